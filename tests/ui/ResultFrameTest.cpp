// The result frame over a scanned folder: tree shape, texts, colours, filter marks, editing that
// reaches the packed files, the context menu, row heights, the search panel and its stored state.
#include <QtTest>

#include <QAction>
#include <QContextMenuEvent>
#include <QApplication>
#include <QHeaderView>
#include <QLineEdit>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QToolButton>
#include <sys/stat.h>
#include <unistd.h>

#include "UiTestUtil.h"
#include "engine/uQuorix.h"
#include "tests/TestUtil.h"
#include "ui/fResult.h"
#include "ui/uResultModel.h"
#include "ui/uVirtualTreeEditPanel.h"
#include "ui/uVirtualTreeFindPanel.h"

using namespace QXTest;

namespace {

QColor Background(const QModelIndex& Index) { return Index.data(Qt::BackgroundRole).value<QBrush>().color(); }
QColor Foreground(const QModelIndex& Index) { return Index.data(Qt::ForegroundRole).value<QBrush>().color(); }
QFont Font(const QModelIndex& Index) { return Index.data(Qt::FontRole).value<QFont>(); }

// A scanned folder of four files: one string, three strings, an empty file and one the scan
// cannot read.
struct TScannedFolder {
    TScannedFolder() {
        WriteFile(Dir / "in/a_one.dat", StringField("Alone"));
        WriteFile(Dir / "in/b_three.dat", Concat({StringField("First"), StringField("Second"), StringField("Third")}));
        WriteFile(Dir / "in/c_empty.dat", {});
        const std::string Locked = Dir / "in/d_locked.dat";
        WriteFile(Locked, StringField("Locked"));
        ::chmod(Locked.c_str(), 0);
        // Root reads any file: then the record of an unreadable file is put in by hand.
        ReadErrorFromDisk = ::access(Locked.c_str(), R_OK) != 0;
        if (!ReadErrorFromDisk) std::filesystem::remove(Locked);
        List->ScanPath(Dir / "in/", false);
        if (!ReadErrorFromDisk) List->AddRecord(TQXData(Locked, 0, 0, qxeRead));
    }
    ~TScannedFolder() { ::chmod((Dir / "in/d_locked.dat").c_str(), 0600); }

    TTempDir Dir;
    std::unique_ptr<TQXList> List = NewList(Dir);
    bool ReadErrorFromDisk = false;
};

// A shown frame over a list, reloaded as after a scan.
struct TShownFrame {
    explicit TShownFrame(TQXList& List) : Frame(nullptr, &List) {
        Frame.resize(500, 400);
        Frame.show();
        Frame.vstResultReload();
        Frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Frame));
    }
    QModelIndex Index(int File, int Column = TQXResultModel::colText) { return Model().index(File, Column); }
    QModelIndex Child(int File, int Row, int Column = TQXResultModel::colText) {
        return Model().index(Row, Column, Index(File, 0));
    }
    TQXResultModel& Model() { return *Frame.ResultModel; }
    TResultView& View() { return *Frame.vstResult; }
    void Click(const QModelIndex& Index) {
        View().scrollTo(Index);
        QTest::mouseClick(View().viewport(), Qt::LeftButton, {}, View().visualRect(Index).center());
    }
    // A right click, and the context menu event the platform sends with it.
    void RightClick(const QModelIndex& Index) {
        View().scrollTo(Index);
        const QPoint At = View().visualRect(Index).center();
        QTest::mouseClick(View().viewport(), Qt::RightButton, {}, At);
        QContextMenuEvent Event(QContextMenuEvent::Mouse, At, View().viewport()->mapToGlobal(At));
        QApplication::sendEvent(View().viewport(), &Event);
    }
    // The in-place editor open on Index, or null.
    QLineEdit* Editor(const QModelIndex& Index) { return qobject_cast<QLineEdit*>(View().indexWidget(Index)); }

    TfrmResult Frame;
};

} // namespace

class ResultFrameTest : public QObject {
    Q_OBJECT
private slots:
    void FilesStringsAndErrorRows() {
        TScannedFolder Folder;
        TShownFrame F(*Folder.List);
        TQXResultModel& M = F.Model();
        QCOMPARE(M.rowCount(), 4);
        QCOMPARE(F.Index(0, 0).data().toString(), QString("a_one.dat"));
        QCOMPARE(F.Index(0).data().toString(), QString("Alone"));
        QCOMPARE(M.rowCount(F.Index(0, 0)), 0);
        // Expanded after a reload: the file row shows its first string, two child rows the rest.
        QVERIFY(F.View().isExpanded(F.Index(1, 0)));
        QCOMPARE(F.Index(1).data().toString(), QString("First"));
        QCOMPARE(M.rowCount(F.Index(1, 0)), 2);
        QCOMPARE(F.Child(1, 0).data().toString(), QString("Second"));
        QCOMPARE(F.Child(1, 1).data().toString(), QString("Third"));
        QCOMPARE(F.Child(1, 1, 0).data().toString(), QString());
        QVERIFY(!Font(F.Index(1)).bold());
        QCOMPARE(F.Index(2).data().toString(), QString("#FileEmpty#"));
        QCOMPARE(F.Index(3).data().toString(), QString("#ReadError#"));
        if (!Folder.ReadErrorFromDisk) qInfo("running as root: the read error record was put in by hand");

        // Stripes by shown position: a_one 0, b_three 1, Second 2, Third 3, c_empty 4, d_locked 5.
        struct {
            QModelIndex Index;
            QColor Color;
        } Expanded[] = {{F.Index(0, 0), QColor(242, 242, 242)}, {F.Index(1, 0), QColor()},
                        {F.Child(1, 0), QColor(242, 242, 242)}, {F.Child(1, 1), QColor()},
                        {F.Index(2), QColor(182, 221, 232)},   {F.Index(3, 0), QColor(242, 221, 220)}};
        for (const auto& Row : Expanded) {
            QCOMPARE(Row.Index.data(Qt::BackgroundRole).isValid(), Row.Color.isValid());
            if (Row.Color.isValid()) QCOMPARE(Background(Row.Index), Row.Color);
        }

        // Collapsing through the keyboard: the file row shows the count, in bold, and the rows
        // below move up two stripes.
        F.Click(F.Index(1));
        QTest::keyClick(&F.View(), Qt::Key_Escape);
        QTest::keyClick(&F.View(), Qt::Key_Left);
        QVERIFY(!F.View().isExpanded(F.Index(1, 0)));
        QCOMPARE(F.Index(1).data().toString(), QString("Strings in file: 3"));
        QVERIFY(Font(F.Index(1)).bold());
        QVERIFY(Font(F.Index(1, 0)).bold());
        QCOMPARE(M.AbsoluteIndex(F.Index(2)), 2);
        QCOMPARE(M.AbsoluteIndex(F.Index(3)), 3);
        QCOMPARE(Background(F.Index(2)), QColor(182, 221, 232));
        QCOMPARE(Background(F.Index(3)), QColor(242, 221, 220));
        F.View().expand(F.Index(1, 0));
        QCOMPARE(F.Index(1).data().toString(), QString("First"));
        QCOMPARE(M.AbsoluteIndex(F.Index(3)), 5);
        GrabToPng(F.Frame, "ResultFrame-Rows");
    }

    void EditorsOpenOnlyWhereAStringIsShown() {
        TScannedFolder Folder;
        TShownFrame F(*Folder.List);
        // Clicking the "File" cell of a one-string file edits its "Text" cell at once.
        F.Click(F.Index(0, 0));
        QVERIFY(F.Editor(F.Index(0)));
        QCOMPARE(F.Editor(F.Index(0))->text(), QString("Alone"));
        for (const QModelIndex& ErrorRow : {F.Index(2), F.Index(3)}) {
            F.Click(ErrorRow);
            QVERIFY(!F.Editor(ErrorRow));
            QVERIFY(!(ErrorRow.flags() & Qt::ItemIsEditable));
            QVERIFY(!F.Model().setData(ErrorRow, "x"));
        }
        QVERIFY(!F.Frame.nEdit->isEnabled());

        // A collapsed file with several strings shows its count: no editor there either.
        F.View().collapse(F.Index(1, 0));
        F.Click(F.Index(1));
        QVERIFY(!F.Editor(F.Index(1)));
        QVERIFY(!(F.Index(1).flags() & Qt::ItemIsEditable));
        QVERIFY(!F.Frame.nEdit->isEnabled());
        QVERIFY2(F.Frame.nFilter->isEnabled(), "its own string can still be filtered");
        F.View().expand(F.Index(1, 0));

        // Down moves the editor to the next row; Escape discards, F2 and Enter open it again.
        // The row is selected already: a click edits it after the double-click time.
        F.Click(F.Index(1));
        QTRY_VERIFY(F.Editor(F.Index(1)));
        QTest::keyClick(F.Editor(F.Index(1)), Qt::Key_Down);
        QVERIFY(F.Editor(F.Child(1, 0)));
        QTest::keyClicks(F.Editor(F.Child(1, 0)), "zzz");
        QTest::keyClick(F.Editor(F.Child(1, 0)), Qt::Key_Escape);
        QVERIFY(!F.Editor(F.Child(1, 0)));
        QCOMPARE(F.Child(1, 0).data().toString(), QString("Second"));
        QTest::keyClick(&F.View(), Qt::Key_F2);
        QVERIFY(F.Editor(F.Child(1, 0)));
        QTest::keyClick(F.Editor(F.Child(1, 0)), Qt::Key_Escape);
        QTest::keyClick(&F.View(), Qt::Key_Return);
        QVERIFY(F.Editor(F.Child(1, 0)));

        // Passing through a row of several lines leaves its text as it was.
        Folder.List->GetTextData(1, 2).Value = "two\nlines\r\nand\ttab";
        F.Click(F.Child(1, 1));
        QVERIFY(F.Editor(F.Child(1, 1)));
        F.Click(F.Index(0));
        QTRY_VERIFY(!F.Editor(F.Child(1, 1)));
        QCOMPARE(Folder.List->GetTextData(1, 2).Value.Str(), std::string("two\nlines\r\nand\ttab"));
        // Typing into such a row keeps its line breaks.
        F.Click(F.Child(1, 1));
        QTRY_VERIFY(F.Editor(F.Child(1, 1)));
        QTest::keyClick(F.Editor(F.Child(1, 1)), Qt::Key_End);
        QTest::keyClicks(F.Editor(F.Child(1, 1)), "!");
        QTest::keyClick(F.Editor(F.Child(1, 1)), Qt::Key_Return);
        QCOMPARE(Folder.List->GetTextData(1, 2).Value.Str(), std::string("two\nlines\r\nand\ttab!"));
    }

    void InPlaceEditReachesThePackedFiles() {
        TScannedFolder Folder;
        TShownFrame F(*Folder.List);
        F.Click(F.Child(1, 0));
        QLineEdit* Editor = F.Editor(F.Child(1, 0));
        QVERIFY(Editor);
        QTest::keyClick(Editor, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Editor, "Zweite Zeile ");
        QTest::sendKeyEvent(QTest::Click, Editor, Qt::Key_unknown, QString::fromUtf8("\xC3\xBC"), {});
        QTest::keyClick(Editor, Qt::Key_Return);
        QTRY_VERIFY(!F.Editor(F.Child(1, 0)));
        QCOMPARE(Folder.List->GetTextData(1, 1).Value.Str(), std::string("Zweite Zeile \xC3\xBC"));

        Folder.List->SaveToBin(Folder.Dir / "out");
        TQXList Fresh(Folder.Dir / "fresh.cfg");
        SetupCharTable(Fresh.CharList());
        Fresh.CharList().SetCharRange({TQXCharRange::Create(0x20, 0x7E), TQXCharRange::Create(0xC0, 0xFF)});
        TfrmResult Packed(nullptr, &Fresh);
        Fresh.ScanPath(Folder.Dir / "out/", false);
        Packed.vstResultReload();
        const QModelIndex Three = Packed.ResultModel->index(1, 0);
        QCOMPARE(Three.data().toString(), QString("b_three.dat"));
        QCOMPARE(Packed.ResultModel->index(0, 1, Three).data().toString(), QString::fromUtf8("Zweite Zeile \xC3\xBC"));
        QCOMPARE(Packed.ResultModel->index(1, 1, Three).data().toString(), QString("Third"));
    }

    void EditOverACsvImport() {
        TTempDir Dir;
        auto List = NewList(Dir);
        ScanSamples(*List);
        const std::string Csv = Dir / "samples.csv";
        List->SaveToCsv(Csv);
        TShownFrame F(*List);
        const int Files = F.Model().rowCount();
        List->LoadFromCsv(Csv, false);
        // The import replaced the store: the model was reset with it.
        QCOMPARE(F.Model().rowCount(), Files);
        F.Frame.vstResultReload();
        const QModelIndex First = F.Child(0, 0);
        const std::string Before = List->GetTextData(0, 1).Value.Str();
        QCOMPARE(First.data().toString(), QXStr(Before));
        F.Click(First);
        QVERIFY(F.Editor(First));
        QTest::keyClick(F.Editor(First), Qt::Key_End);
        QTest::keyClicks(F.Editor(First), " (edited)");
        QTest::keyClick(F.Editor(First), Qt::Key_Return);
        QTRY_VERIFY(!F.Editor(First));

        List->SaveToBin(Dir / "packed");
        auto Fresh = NewList(Dir);
        Fresh->ScanPath(Dir / "packed/", false);
        QCOMPARE(Fresh->GetTextData(0, 1).Value.Str(), Before + " (edited)");
        QCOMPARE(Fresh->GetTextData(0, 2).Value.Str(), List->GetTextData(0, 2).Value.Str());
    }

    void FilterMarksAndManualStates() {
        TScannedFolder Folder;
        TQXList& List = *Folder.List;
        const TQXFilterData& Second = List.FilterList().Add(std::make_unique<TQXFilterData>("Second", true));
        List.Filter(false);
        TShownFrame F(List);
        const QModelIndex SecondRow = F.Child(1, 0), ThirdRow = F.Child(1, 1);
        QVERIFY(List.GetTextData(1, 1).Filtered);
        QVERIFY2(!Font(SecondRow).strikeOut(), "the filter is off");

        List.SetFilterOn(true);
        QVERIFY(Font(SecondRow).strikeOut());
        QVERIFY(!Font(SecondRow.siblingAtColumn(0)).strikeOut());
        QVERIFY(!Font(ThirdRow).strikeOut());

        // "Filter" from the context menu opened by a right click: dark red and struck out.
        F.RightClick(ThirdRow);
        QTRY_VERIFY(F.Frame.pmResult->isVisible());
        QCOMPARE(F.View().currentIndex(), ThirdRow);
        QVERIFY(!F.Frame.nFilter->isChecked() && !F.Frame.nNonFilter->isChecked());
        QVERIFY2(!F.Frame.nToFilter->isEnabled(), "no pattern filtered this string");
        F.Frame.nFilter->trigger();
        F.Frame.pmResult->close();
        QCOMPARE(Foreground(ThirdRow), QColor(139, 0, 0));
        QVERIFY(Font(ThirdRow).strikeOut());
        QVERIFY(F.Frame.nFilter->isChecked());

        // "Non Filter" on the matched string, through Shift+F10: dark green, not struck out.
        F.Click(SecondRow);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(F.Frame.pmResult->isVisible());
        QVERIFY(F.Frame.nToFilter->isEnabled());
        F.Frame.nNonFilter->trigger();
        F.Frame.pmResult->close();
        QCOMPARE(Foreground(SecondRow), QColor(0, 100, 0));
        QVERIFY(!Font(SecondRow).strikeOut());
        QVERIFY(F.Frame.nNonFilter->isChecked() && !F.Frame.nFilter->isChecked());

        // "To Filter" by its shortcut hands over the pattern; "Restore" clears the manual state.
        const TQXFilterData* Reported = nullptr;
        F.Frame.OnToFilter = [&](const TQXFilterData* Filter) { Reported = Filter; };
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(Reported, &Second);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Menu);
        QTRY_VERIFY(F.Frame.pmResult->isVisible());
        F.Frame.nRestoreFilter->trigger();
        F.Frame.pmResult->close();
        QVERIFY(!SecondRow.data(Qt::ForegroundRole).isValid());
        QVERIFY(Font(SecondRow).strikeOut());
        QVERIFY(!F.Frame.nFilter->isChecked() && !F.Frame.nNonFilter->isChecked());

        // A deleted pattern is not handed on, though the string's mark still names it.
        List.FilterList().Delete(&Second);
        Reported = nullptr;
        F.Click(F.Index(0));
        F.Click(SecondRow);
        QVERIFY(!F.Frame.nToFilter->isEnabled());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        QVERIFY(!Reported);

        // Error rows have no string to filter.
        F.Click(F.Index(2));
        QVERIFY(!F.Frame.nFilter->isEnabled() && !F.Frame.nRestoreFilter->isEnabled());
        GrabToPng(F.Frame, "ResultFrame-Filter");
    }

    void RowHeightsFollowTheLinesUpToHalfTheFrame() {
        TScannedFolder Folder;
        TShownFrame F(*Folder.List);
        Folder.List->GetTextData(1, 1).Value = "two\nlines";
        std::string Long;
        for (int i = 0; i < 200; ++i) Long += "line " + std::to_string(i) + "\n";
        Folder.List->GetTextData(1, 2).Value = Long;
        F.Frame.vstResultReload();
        const int One = F.View().visualRect(F.Index(0)).height();
        const int Two = F.View().visualRect(F.Child(1, 0)).height();
        const int Many = F.View().visualRect(F.Child(1, 1)).height();
        const QFontMetrics Metrics(F.View().font());
        QVERIFY(One >= Metrics.height());
        QCOMPARE(Two - One, Metrics.lineSpacing());
        QCOMPARE(Many, F.Frame.height() / 2);
        GrabToPng(F.Frame, "ResultFrame-Heights");
    }

    void ByteBudgetIsMarkedWhereTheFieldLimitsTheText() {
        TScannedFolder Folder;
        TShownFrame F(*Folder.List);
        const QModelIndex Row = F.Child(1, 0);
        QVERIFY(F.Model().setData(Row, QString(300, 'x')));
        QVERIFY2(!Row.data(Qt::ToolTipRole).isValid(), "a 4-byte field holds it");
        QVERIFY(!Row.data(Qt::DecorationRole).isValid());

        Folder.List->Options().SetValue(qxoStrLenSize, 1);
        QCOMPARE(Row.data(Qt::ToolTipRole).toString(), QString("300 of 255 bytes: too long for its length field"));
        QVERIFY(Row.data(Qt::DecorationRole).isValid());
        QVERIFY(!F.Child(1, 1).data(Qt::ToolTipRole).isValid());
        QVERIFY(F.Model().setData(Row, QString(255, 'x')));
        QVERIFY(!Row.data(Qt::ToolTipRole).isValid());
        // Two-byte UTF-8 characters count as two bytes.
        QVERIFY(F.Model().setData(Row, QString(128, QChar(0xFC))));
        QCOMPARE(Row.data(Qt::ToolTipRole).toString(), QString("256 of 255 bytes: too long for its length field"));
        // Lengths that count characters are told in characters, the terminator included.
        Folder.List->Options().SetValue(qxoStrLenInChars, true);
        Folder.List->Options().SetValue(qxoStrLenWithNull, true);
        QVERIFY(F.Model().setData(Row, QString(255, QChar(0xFC))));
        QCOMPARE(Row.data(Qt::ToolTipRole).toString(), QString("256 of 255 characters: too long for its length field"));
        F.Click(Row);
        F.Frame.nEdit->trigger();
        QCOMPARE(F.Frame.grpEdit->lblMeasure->text(), QString("256 of 255 characters"));
        Folder.List->Options().SetValue(qxoStrLenInChars, false);
        GrabToPng(F.Frame, "ResultFrame-Budget");
    }

    void SearchWithFileNames() {
        TQXScriptedDialogs Dialogs;
        TScannedFolder Folder;
        TShownFrame F(*Folder.List);
        TVirtualTreeFindPanel& Search = *F.Frame.grpSearch;
        QCOMPARE(Search.GetOptionButton(2)->text(), QString("F"));
        QCOMPARE(Search.GetOptionButton(2)->toolTip(), QString("Include File Names"));
        // From the keyboard: Escape leaves the editor, Tab goes on to the search box.
        F.Click(F.Index(0));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), Search.edtSearch);
        QTest::keyClicks(Search.edtSearch, "three");
        QTest::keyClick(Search.edtSearch, Qt::Key_Return);
        QCOMPARE(Dialogs.Shown, QStringList{"Information: No matches found."});

        QTest::mouseClick(Search.GetOptionButton(2), Qt::LeftButton);
        QTest::keyClick(Search.edtSearch, Qt::Key_Return);
        QCOMPARE(F.View().currentIndex().siblingAtColumn(0), F.Index(1, 0));

        // Error rows are found by their error text, strings by their value, with F up.
        QTest::mouseClick(Search.GetOptionButton(2), Qt::LeftButton);
        Search.edtSearch->setFocus();
        Search.edtSearch->selectAll();
        QTest::keyClicks(Search.edtSearch, "readerror");
        QTest::keyClick(Search.edtSearch, Qt::Key_Return);
        QCOMPARE(F.View().currentIndex().siblingAtColumn(0), F.Index(3, 0));
        Search.edtSearch->selectAll();
        QTest::keyClicks(Search.edtSearch, "ird");
        QTest::keyClick(Search.edtSearch, Qt::Key_Return);
        QCOMPARE(F.View().currentIndex().siblingAtColumn(1), F.Child(1, 1));
    }

    void EditPanelMeasuresAgainstTheLengthField() {
        TScannedFolder Folder;
        Folder.List->Options().SetValue(qxoStrLenSize, 1);
        TShownFrame F(*Folder.List);
        TVirtualTreeEditPanel& Panel = *F.Frame.grpEdit;
        QVERIFY(!Panel.isVisible());
        F.Click(F.Child(1, 0));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Menu);
        QTRY_VERIFY(F.Frame.pmResult->isVisible());
        QVERIFY(F.Frame.nEdit->isEnabled());
        F.Frame.nEdit->trigger();
        F.Frame.pmResult->close();
        QVERIFY(Panel.isVisible());
        QCOMPARE(Panel.mmoPattern->toPlainText(), QString("Second"));
        QCOMPARE(Panel.lblMeasure->text(), QString("6 of 255 bytes"));
        QVERIFY(Panel.lblMeasure->palette().color(QPalette::WindowText) != QColor(Qt::red));

        QTest::keyClick(Panel.mmoPattern, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Panel.mmoPattern, QString(256, 'y'));
        QCOMPARE(Panel.lblMeasure->text(), QString("256 of 255 bytes"));
        QCOMPARE(Panel.lblMeasure->palette().color(QPalette::WindowText), QColor(Qt::red));
        GrabToPng(F.Frame, "ResultFrame-EditPanel");
        QTest::keyClick(Panel.mmoPattern, Qt::Key_Return, Qt::ControlModifier);
        QVERIFY(!Panel.isVisible());
        QCOMPARE(Folder.List->GetTextData(1, 1).Value.Str(), std::string(256, 'y'));
        QVERIFY(F.Child(1, 0).data(Qt::DecorationRole).isValid());

        // With 4-byte fields no text can outgrow its field: no measure line.
        Folder.List->Options().SetValue(qxoStrLenSize, 4);
        F.Click(F.Child(1, 1));
        F.Frame.nEdit->trigger();
        QVERIFY(Panel.isVisible());
        QVERIFY(!Panel.lblMeasure->isVisible());
    }

    // A filter run while the focus is elsewhere (the filter frame's Update): back in the tree,
    // Ctrl+F hands on the pattern that now filters the focused string.
    void ToFilterShortcutFollowsAFilterRunElsewhere() {
        TScannedFolder Folder;
        TShownFrame F(*Folder.List);
        const QModelIndex Second = F.Child(1, 0);
        F.Click(Second);
        QVERIFY(!F.Frame.nToFilter->isEnabled());
        F.Frame.grpSearch->edtSearch->setFocus();
        const TQXFilterData& Pattern = Folder.List->FilterList().Add(std::make_unique<TQXFilterData>("Second", true));
        Folder.List->Filter(false);
        const TQXFilterData* Reported = nullptr;
        F.Frame.OnToFilter = [&](const TQXFilterData* Filter) { Reported = Filter; };
        F.Click(Second);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::ControlModifier);
        QCOMPARE(Reported, &Pattern);
    }

    // A menu asked for at a row without a press before it (a pen, a touch) acts on that row, also
    // when it has the focused row's number under another parent.
    void MenuAtARowFocusesThatRow() {
        TScannedFolder Folder;
        TShownFrame F(*Folder.List);
        F.Click(F.Index(0));
        const QModelIndex Second = F.Child(1, 0);
        emit F.View().customContextMenuRequested(F.View().visualRect(Second).center());
        QTRY_VERIFY(F.Frame.pmResult->isVisible());
        F.Frame.nFilter->trigger();
        F.Frame.pmResult->close();
        QCOMPARE(F.View().currentIndex(), Second);
        QCOMPARE(Folder.List->GetTextData(1, 1).ManualFilter, tmfApply);
        QCOMPARE(Folder.List->GetTextData(0, 0).ManualFilter, tmfNone);
    }

    // "Edit" from the menu while the cell's editor holds typed text: the panel starts from that
    // text, and Apply or Cancel keeps it.
    void EditPanelTakesOverTheTextTypedInTheCell() {
        TScannedFolder Folder;
        TShownFrame F(*Folder.List);
        TVirtualTreeEditPanel& Panel = *F.Frame.grpEdit;
        struct {
            QToolButton* Close;
            QString Typed;
        } Cases[] = {{Panel.btnApply, "Second+"}, {Panel.btnCancel, "Second++"}};
        for (const auto& [Close, Typed] : Cases) {
            const QModelIndex Row = F.Child(1, 0);
            F.Click(Row);
            // Again on the focused row: a click so soon after the panel closed opens no editor, F2 does.
            if (!F.Editor(Row)) QTest::keyClick(&F.View(), Qt::Key_F2);
            QLineEdit* Editor = F.Editor(Row);
            QVERIFY(Editor);
            QTest::keyClick(Editor, Qt::Key_End);
            QTest::keyClicks(Editor, "+");
            QTest::keyClick(Editor, Qt::Key_Menu);
            QTRY_VERIFY(F.Frame.pmResult->isVisible());
            F.Frame.pmResult->close();
            F.Frame.nEdit->trigger();
            QVERIFY(Panel.isVisible());
            QCOMPARE(Panel.mmoPattern->toPlainText(), Typed);
            QTest::mouseClick(Close, Qt::LeftButton);
            QVERIFY(!Panel.isVisible());
            QCOMPARE(QXStr(Folder.List->GetTextData(1, 1).Value.Str()), Typed);
        }
    }

    void SearchPanelStateIsStoredAndRestored() {
        TQXScriptedDialogs Dialogs;
        TTempDir Dir;
        auto List = NewList(Dir);
        {
            TfrmResult Frame(nullptr, List.get());
            Frame.show();
            QVERIFY(Frame.nSearchPanel->isChecked() && Frame.grpSearch->isVisible());
            Frame.nSearchPanel->trigger();
            QVERIFY(!Frame.grpSearch->isVisible());
        }
        TfrmResult Again(nullptr, List.get());
        Again.show();
        QVERIFY(Again.nSearchPanel->isChecked());
        Again.Option(true);
        QVERIFY(!Again.nSearchPanel->isChecked());
        QVERIFY(!Again.grpSearch->isVisible());

        WriteFile(List->CfgFileName(), {'<', 'x'});
        Again.Option(true);
        QCOMPARE(Dialogs.Shown.size(), 1);
        QVERIFY2(Dialogs.Shown[0].startsWith("Error: Xml: "), qPrintable(Dialogs.Shown[0]));
    }

    void SamplesPicture() {
        TTempDir Dir;
        auto List = NewList(Dir);
        ScanSamples(*List);
        TShownFrame F(*List);
        F.Frame.resize(640, 480);
        F.View().collapse(F.Index(1, 0));
        F.Click(F.Child(0, 2));
        QVERIFY(F.Model().rowCount() >= 3);
        GrabToPng(F.Frame, "ResultFrame-Samples");
    }
};

QTEST_MAIN(ResultFrameTest)
#include "ResultFrameTest.moc"
