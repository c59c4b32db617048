// The options frame: tree shape, texts, styles, hints, the menu and in-place editing.
#include <QtTest>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QSpinBox>

#include "UiTestUtil.h"
#include "engine/uQuorix.h"
#include "strings/uStrings.h"
#include "ui/fOptions.h"
#include "ui/uCellTreeView.h"
#include "ui/uOptionsModel.h"

namespace {

// Members are built in declaration order, and each one uses the one before it. The folder must
// exist before the list takes a file path inside it. The list must exist before the frame takes
// its address. The frame must exist before the tester reads its OptionsModel. Options is a
// reference into the list, so tests change values there directly and not through the view.
struct TFixture {
    QTemporaryDir Dir;
    TQXList List{(Dir.path() + "/test.cfg").toStdString()};
    // Every message the frame raises lands in Dialogs.Shown as text such as "Information: ...".
    // The tests compare those texts.
    TQXScriptedDialogs Dialogs;
    TfrmOptions Frame{nullptr, &List};
    TQXOptionData& Options = List.Options();
    // Checks the model's answers after every change the tests make.
    QAbstractItemModelTester Tester{Frame.OptionsModel, QAbstractItemModelTester::FailureReportingMode::QtTest};

    // Clicks, key presses and focus checks need a window that is shown, exposed and active.
    // QVERIFY inside the constructor returns early when any of these waits fails.
    TFixture() {
        Frame.resize(451, 600);
        Frame.show();
        QVERIFY(QTest::qWaitForWindowExposed(&Frame));
        QApplication::setActiveWindow(&Frame);
        QVERIFY(QTest::qWaitForWindowActive(&Frame));
    }
    // The open editor of the tree (the widget that has the focus).
    QWidget* Editor() const { return QApplication::focusWidget(); }
    // The editor as a T: the focused widget itself or the box whose line edit has the focus.
    template <class T> T* EditorAs() const {
        // Editors with an inner line edit give the focus to that line edit. An example is the
        // encoding cell's QComboBox, so for it the cast goes to the parent widget.
        QWidget* W = Editor();
        // Nothing has the focus when no editor is open, so the result is null.
        if (!W) return nullptr;
        // This branch covers a QCheckBox editor, which takes the focus itself.
        if (auto* Self = qobject_cast<T*>(W)) return Self;
        return qobject_cast<T*>(W->parentWidget());
    }
    // Columns used here: 0 is the name, 1 the value (TQXOptionsModel::ColValue), 2 the save flag
    // (headed "Save").
    QString Text(TQXOption Option, int Column) const {
        return Frame.OptionsModel->OptionIndex(Option, Column).data().toString();
    }
    // The font comes from the index OptionIndex gives with its default column.
    bool Bold(TQXOption Option) const {
        return Frame.OptionsModel->OptionIndex(Option).data(Qt::FontRole).value<QFont>().bold();
    }
    // The point is in viewport coordinates, so every click built from it goes to View->viewport().
    QPoint CellCenter(TQXOption Option, int Column) const {
        return Frame.vstOptions->visualRect(Frame.OptionsModel->OptionIndex(Option, Column)).center();
    }
    // Opens the context menu from the keyboard and clicks Item in it.
    void ClickMenuItem(QAction* Item) {
        // The Menu key only opens the popup when the view has the focus.
        Frame.vstOptions->setFocus();
        QTest::keyClick(Frame.vstOptions, Qt::Key_Menu);
        // The popup may appear after later events, so the check retries until it is visible.
        QTRY_VERIFY(Frame.pmOptions->isVisible());
        // actionGeometry is in the menu's own coordinates, so the click is sent to the menu
        // widget.
        QTest::mouseClick(Frame.pmOptions, Qt::LeftButton, {}, Frame.pmOptions->actionGeometry(Item).center());
        // The wait for the menu to close keeps the next step from running while the popup still
        // holds input.
        QTRY_VERIFY(!Frame.pmOptions->isVisible());
    }
};

// Returns the column-0 texts of the root rows, in row order.
QStringList TopLevelNames(const QAbstractItemModel& Model) {
    QStringList Names;
    for (int r = 0; r < Model.rowCount(); ++r) Names << Model.index(r, 0).data().toString();
    return Names;
}

} // namespace

class OptionsFrameTest : public QObject {
    Q_OBJECT
private slots:
    void ShowsGroupsOptionsAndDependentsExpanded() {
        TFixture F;
        auto& Model = *F.Frame.OptionsModel;
        QCOMPARE(TopLevelNames(Model), QStringList({"Search Options", "Scan Options", "Csv Export Options",
                                                    "Csv Options", "Expert options"}));
        // The group value serves as its row number here. The Search group must sit at that row and
        // have two children.
        QCOMPARE(Model.rowCount(Model.index(qxoSearch, 0)), 2);
        QCOMPARE(F.Text(qxoSearchDepth, 0), QString("Search Depth"));
        // Dependents sit beneath their option, and every node starts expanded.
        QModelIndex MultiCol = Model.OptionIndex(qxoCsvMultiCol);
        QCOMPARE(Model.index(0, 0, MultiCol).data().toString(), QString("Assume Array Length"));
        QVERIFY(F.Frame.vstOptions->isExpanded(MultiCol));
        QVERIFY(F.Frame.vstOptions->isExpanded(Model.OptionIndex(qxoStrAlign)));
        QCOMPARE(Model.index(0, 0, Model.OptionIndex(qxoStrAlign)).data().toString(), QString("Alignment is Null"));
        // Hidden options never show.
        QVERIFY(!Model.OptionIndex(qxoCsvCellStrLen).isValid());
        QVERIFY(!Model.OptionIndex(qxoMinStrLen).isValid());
        QCOMPARE(Model.headerData(2, Qt::Horizontal).toString(), QString("Save"));
        QVERIFY(F.Frame.vstOptions->header()->sectionSize(0) >= 126);
        // Expert mode is on at start, which is why "Expert options" appears as the fifth group.
        QVERIFY(F.Options.Bool(qxoExpertMode));
        GrabToPng(F.Frame, "OptionsFrame");
    }

    // Option is stored as int because it travels through a QTest column. Value is either a bool or
    // an int. Shown is the exact text expected in the value column.
    void ValueTexts_data() {
        QTest::addColumn<int>("Option");
        QTest::addColumn<QVariant>("Value");
        QTest::addColumn<QString>("Shown");
        QTest::newRow("bool yes") << int(qxoBigEndian) << QVariant(true) << "Yes";
        QTest::newRow("bool no") << int(qxoSkipNonLetter) << QVariant(false) << "No";
        QTest::newRow("int") << int(qxoMaxFileSize) << QVariant(2048) << "2048";
        QTest::newRow("delimiter tab") << int(qxoCsvDelim) << QVariant(9) << "Tab";
        // A delimiter with no name shows the character and its lowercase hex code, for example '|'
        // gives "| (U+007c)".
        QTest::newRow("delimiter bar") << int(qxoCsvDelim) << QVariant(int('|')) << "| (U+007c)";
        QTest::newRow("delimiter semicolon") << int(qxoCsvDelim) << QVariant(59) << "Semicolon";
        QTest::newRow("quote") << int(qxoCsvQuote) << QVariant(39) << "Single quote";
        // A character outside the 16-bit range is shown with its five-digit code.
        QTest::newRow("quote not named") << int(qxoCsvQuote) << QVariant(0x1F600) << QString::fromUtf8("\U0001F600 (U+1f600)");
        QTest::newRow("encoding") << int(qxoEncoding) << QVariant(65001) << "65001 (UTF-8)";
        // An encoding number the model cannot name shows only the digits.
        QTest::newRow("unknown encoding") << int(qxoCsvEncod) << QVariant(4242) << "4242";
    }
    void ValueTexts() {
        QFETCH(int, Option);
        QFETCH(QVariant, Value);
        QFETCH(QString, Shown);
        TFixture F;
        // A bool stays a bool and every other value becomes an int, matching the two kinds in the
        // data rows.
        TQXVariant V = Value.typeId() == QMetaType::Bool ? TQXVariant(Value.toBool()) : TQXVariant(Value.toInt());
        // The value is changed behind the view's back, so the model must pick up the change by
        // itself.
        F.Options.SetValue(TQXOption(Option), V);
        QCOMPARE(F.Text(TQXOption(Option), TQXOptionsModel::ColValue), Shown);
    }

    void HintsNameTheOptionAndTheSaveColumn() {
        TFixture F;
        QModelIndex Depth = F.Frame.OptionsModel->OptionIndex(qxoSearchDepth, 1);
        // The value cell's hint is the option name, a blank line, then the description.
        QCOMPARE(Depth.data(Qt::ToolTipRole).toString(),
                 QString("Search Depth\n\nSubfolders level up to which occurs search of files."));
        QCOMPARE(F.Frame.OptionsModel->OptionIndex(qxoSearchDepth, 2).data(Qt::ToolTipRole).toString(),
                 QString("Save in Preset"));
        // Row 0 under the root is a group row, and a group row has no hint at all.
        QVERIFY(!F.Frame.OptionsModel->index(0, 0).data(Qt::ToolTipRole).isValid());
        // A multi-line hint keeps its lines; a filled template shows its filled text.
        QString Printable = F.Frame.OptionsModel->OptionIndex(qxoOnlyPrintable).data(Qt::ToolTipRole).toString();
        // On failure, QVERIFY2 prints the whole hint.
        QVERIFY2(Printable.endsWith("allowed. Option substitute for\n'Char Ranges'."), qPrintable(Printable));
    }

    void ExpertModeHidesItsGroupAndWarnsOnlyWhenTheUserChecksIt() {
        TFixture F;
        QVERIFY(F.Dialogs.Shown.isEmpty()); // on at start, without a warning
        // Clicking the checked menu item unchecks it and removes the Expert group, leaving four
        // top-level rows.
        F.ClickMenuItem(F.Frame.ExpertMode);
        QVERIFY(!F.Frame.ExpertMode->isChecked());
        QCOMPARE(F.Frame.OptionsModel->rowCount(), 4);
        QVERIFY(!TopLevelNames(*F.Frame.OptionsModel).contains("Expert options"));
        QVERIFY(!F.Options.Bool(qxoExpertMode));
        QVERIFY(F.Dialogs.Shown.isEmpty()); // unchecking asks nothing

        F.ClickMenuItem(F.Frame.ExpertMode);
        QCOMPARE(F.Frame.OptionsModel->rowCount(), 5);
        QVERIFY(F.Options.Bool(qxoExpertMode));
        // The whole list is compared, so checking the item again shows exactly one information box
        // with the expert-mode warning.
        QCOMPARE(F.Dialogs.Shown, QStringList("Information: " + QString(QXStrings::SExpertModeWarning)));
        // Rows that come back after the model is rebuilt are expanded again.
        QVERIFY(F.Frame.vstOptions->isExpanded(F.Frame.OptionsModel->OptionIndex(qxoStrAlign)));
    }

    void BoldMarksSavedOptionsUnlessAllAreSaved() {
        TFixture F;
        // With only Scan Freq saved, only its name is bold and its save cell reads "Yes".
        F.Options.SetSaveList({qxoScanFreq});
        QVERIFY(F.Bold(qxoScanFreq));
        QVERIFY(!F.Bold(qxoSearchDepth));
        QCOMPARE(F.Text(qxoScanFreq, 2), QString("Yes"));

        // Once all options are saved, bold no longer marks anything. Every save cell reads "Yes",
        // dependents included.
        F.ClickMenuItem(F.Frame.nSaveAll);
        QVERIFY(F.Options.IsAll());
        QVERIFY(!F.Bold(qxoScanFreq));
        QCOMPARE(F.Text(qxoSearchDepth, 2), QString("Yes"));
        QCOMPARE(F.Text(qxoStrAlignIsNull, 2), QString("Yes"));

        // Reset clears the save list and restores values: the 9 written here goes back to 4.
        F.Options.SetValue(qxoScanFreq, 9);
        F.ClickMenuItem(F.Frame.nReset);
        QVERIFY(F.Options.SaveList().IsEmpty());
        QCOMPARE(F.Text(qxoScanFreq, 1), QString("4"));
        for (TQXOption O : {qxoSearchDepth, qxoScanFreq, qxoCsvDelim, qxoStrAlignIsNull}) {
            QCOMPARE(F.Text(O, 2), QString("No"));
            QVERIFY(!F.Bold(O));
        }
    }

    void RepaintsWhenTheOptionsChangeElsewhere() {
        TFixture F;
        // The spy records each dataChanged emitted while the value is set.
        QSignalSpy Changed(F.Frame.OptionsModel, &QAbstractItemModel::dataChanged);
        F.Options.SetValue(qxoScanFreq, 7);
        QModelIndex Cell = F.Frame.OptionsModel->OptionIndex(qxoScanFreq, 1);
        bool Covered = false;
        // Any one emission whose range holds the Scan Freq row and column 1 under the same parent
        // is enough.
        for (const QList<QVariant>& Args : Changed) {
            QModelIndex From = Args[0].value<QModelIndex>(), To = Args[1].value<QModelIndex>();
            Covered |= From.parent() == Cell.parent() && From.row() <= Cell.row() && Cell.row() <= To.row() &&
                       From.column() <= 1 && 1 <= To.column();
        }
        QVERIFY(Covered);
        QCOMPARE(Cell.data().toString(), QString("7"));
    }

    void FocusGoesOnlyToValueAndSaveCells() {
        TFixture F;
        auto* View = F.Frame.vstOptions;
        // A click on a value cell makes it current. The following Escape closes the editor that
        // the click opened.
        QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, F.CellCenter(qxoSearchDepth, 1));
        QCOMPARE(View->currentIndex(), F.Frame.OptionsModel->OptionIndex(qxoSearchDepth, 1));
        QTest::keyClick(View, Qt::Key_Escape);
        // A click on a group row or a name leaves the focus where it was.
        QTest::mouseClick(View->viewport(), Qt::LeftButton, {},
                          View->visualRect(F.Frame.OptionsModel->index(qxoScan, 0)).center());
        QCOMPARE(View->currentIndex(), F.Frame.OptionsModel->OptionIndex(qxoSearchDepth, 1));
        // Moving down steps over the next group's row, keeping the column.
        QTest::keyClick(View, Qt::Key_Escape);
        View->setFocus();
        QTest::keyClick(View, Qt::Key_Down);
        QTest::keyClick(View, Qt::Key_Escape);
        QTest::keyClick(View, Qt::Key_Down);
        QCOMPARE(View->currentIndex(), F.Frame.OptionsModel->OptionIndex(qxoBigEndian, 1));
    }

    void ClicksOnTheSaveColumnToggleTheFlag() {
        TFixture F;
        auto* View = F.Frame.vstOptions;
        // The opening click has toggled the box; leaving it stores.
        QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, F.CellCenter(qxoScanFreq, 2));
        QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, F.CellCenter(qxoSearchDepth, 1));
        QVERIFY(F.Options.SaveList().Contains(qxoScanFreq));
        QCOMPARE(F.Text(qxoScanFreq, 2), QString("Yes"));
        QVERIFY(F.Bold(qxoScanFreq));
        // This Escape closes the editor opened on Search Depth's value by the previous click.
        QTest::keyClick(F.Editor(), Qt::Key_Escape);
        // A second click on it turns it back, Enter stores.
        QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, F.CellCenter(qxoScanFreq, 2));
        // The save cell's editor is a QCheckBox.
        QVERIFY(qobject_cast<QCheckBox*>(F.Editor()));
        QTest::keyClick(F.Editor(), Qt::Key_Return);
        QCOMPARE(F.Text(qxoScanFreq, 2), QString("No"));
        QVERIFY(!F.Options.SaveList().Contains(qxoScanFreq));
        // The same click once more, then Escape: nothing changes. (A click on the focused cell opens
        // its editor after the double-click time, and not when it closed an editor just before.)
        QCoreApplication::processEvents();
        QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, F.CellCenter(qxoScanFreq, 2));
        // The editor opens only after the double-click interval, so the check retries.
        QTRY_VERIFY(qobject_cast<QCheckBox*>(F.Editor()));
        // The click toggled the stored No to Yes. Escape then throws the change away.
        QCOMPARE(qobject_cast<QCheckBox*>(F.Editor())->text(), QString("Yes"));
        QTest::keyClick(F.Editor(), Qt::Key_Escape);
        QVERIFY(!F.Options.SaveList().Contains(qxoScanFreq));
        // A click on a group row stores the open editor and opens none.
        QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, F.CellCenter(qxoCsvDelim, 2));
        QTest::mouseClick(View->viewport(), Qt::LeftButton, {},
                          View->visualRect(F.Frame.OptionsModel->index(qxoSearch, 0)).center());
        QVERIFY(F.Options.SaveList().Contains(qxoCsvDelim));
        // The current cell stays on the save cell because a group row cannot take it.
        QCOMPARE(View->currentIndex(), F.Frame.OptionsModel->OptionIndex(qxoCsvDelim, 2));
        QVERIFY(!qobject_cast<QCheckBox*>(F.Editor()));
        // A later click elsewhere keeps the flag that was already stored.
        QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, F.CellCenter(qxoSearchDepth, 1));
        QVERIFY(F.Options.SaveList().Contains(qxoCsvDelim));
    }

    void BooleanValuesToggleOnClickButNotWhenOpenedByKeys() {
        TFixture F;
        auto* View = F.Frame.vstOptions;
        // A click on a boolean value toggles it at once: false becomes true, and Return stores it.
        QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, F.CellCenter(qxoBigEndian, 1));
        QTest::keyClick(F.Editor(), Qt::Key_Return);
        QVERIFY(F.Options.Bool(qxoBigEndian));
        // From the keyboard: the arrow opens the next cell as it is, Space toggles, Enter stores.
        QTest::keyClick(View, Qt::Key_Down);
        QCOMPARE(View->currentIndex(), F.Frame.OptionsModel->OptionIndex(qxoSubStrLen, 1));
        QTest::keyClick(F.Editor(), Qt::Key_Escape);
        QTest::keyClick(View, Qt::Key_Up);
        // Up opens Big Endian's box without toggling, so it still shows the stored true. Space
        // then flips it and Return stores "No".
        auto* Box = qobject_cast<QCheckBox*>(F.Editor());
        QVERIFY(Box);
        QVERIFY(Box->isChecked());
        QTest::keyClick(Box, Qt::Key_Space);
        QTest::keyClick(Box, Qt::Key_Return);
        QVERIFY(!F.Options.Bool(qxoBigEndian));
        QCOMPARE(F.Text(qxoBigEndian, 1), QString("No"));
    }

    void RightClickOpensTheMenuWithoutChangingTheCell() {
        TFixture F;
        auto* View = F.Frame.vstOptions;
        QPoint Pos = F.CellCenter(qxoBigEndian, 1);
        // The right click only makes the cell current. A QContextMenuEvent for the same point is
        // sent by hand to open the menu.
        QTest::mouseClick(View->viewport(), Qt::RightButton, {}, Pos);
        QContextMenuEvent Event(QContextMenuEvent::Mouse, Pos, View->viewport()->mapToGlobal(Pos));
        QApplication::sendEvent(View->viewport(), &Event);
        QTRY_VERIFY(F.Frame.pmOptions->isVisible());
        F.Frame.pmOptions->hide();
        // The boolean was not toggled by the right click.
        QVERIFY(!F.Options.Bool(qxoBigEndian));
        QCOMPARE(View->currentIndex(), F.Frame.OptionsModel->OptionIndex(qxoBigEndian, 1));
    }

    void IntegerAndCharacterEditors() {
        TFixture F;
        auto* View = F.Frame.vstOptions;
        // The alignment editor is a spin box holding 4. One step up gives 8.
        QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, F.CellCenter(qxoStrAlign, 1));
        auto* Spin = F.EditorAs<QSpinBox>();
        QVERIFY(Spin);
        QCOMPARE(Spin->value(), 4);
        Spin->stepUp(); // powers of two
        QTest::keyClick(F.Editor(), Qt::Key_Return);
        QCOMPARE(F.Options.Int(qxoStrAlign), 8);

        QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, F.CellCenter(qxoCsvDelim, 1));
        // Typing '|' into the character editor stores its code, and the cell then shows the
        // character with its code.
        QTest::keyClicks(F.Editor(), "|");
        QTest::keyClick(F.Editor(), Qt::Key_Return);
        QCOMPARE(F.Options.Int(qxoCsvDelim), int('|'));
        QCOMPARE(F.Text(qxoCsvDelim, 1), QString("| (U+007c)"));
    }

    // Stored 0 marks text that must be rejected.
    void EncodingCells_data() {
        QTest::addColumn<QString>("Typed");
        QTest::addColumn<int>("Stored");
        QTest::newRow("number") << "65001" << 65001;
        // The display name has two blanks. The next row shows that case and blank count do not
        // matter.
        QTest::newRow("display name") << "1251  (ANSI - Cyrillic)" << 1251;
        QTest::newRow("display name, other case and blanks") << "1251 (ansi - cyrillic)" << 1251;
        // An encoding name is accepted and stored as its number, 932.
        QTest::newRow("name the engine knows") << "Shift_JIS" << 932;
        QTest::newRow("unknown number") << "4242" << 0;
        QTest::newRow("unknown name") << "klingon" << 0;
    }
    void EncodingCells() {
        QFETCH(QString, Typed);
        QFETCH(int, Stored);
        TFixture F;
        auto* View = F.Frame.vstOptions;
        // The known starting value lets the rejected rows check that nothing was written.
        F.Options.SetValue(qxoCsvEncod, 1252);
        QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, F.CellCenter(qxoCsvEncod, 1));
        auto* Box = F.EditorAs<QComboBox>();
        QVERIFY(Box);
        QCOMPARE(Box->currentText(), F.Text(qxoCsvEncod, 1));
        // selectAll makes the typed text replace the shown name.
        Box->lineEdit()->selectAll();
        QTest::keyClicks(Box->lineEdit(), Typed);
        QTest::keyClick(Box->lineEdit(), Qt::Key_Return);
        if (Stored) {
            QCOMPARE(F.Options.Int(qxoCsvEncod), Stored);
            // qWait(0) runs pending events, so an error box queued late would show up before the
            // check.
            QTest::qWait(0);
            QVERIFY(F.Dialogs.Shown.isEmpty());
        } else {
            QCOMPARE(F.Options.Int(qxoCsvEncod), 1252);
            // The error box may come after the Return, so the check retries until one message is
            // there.
            QTRY_COMPARE(F.Dialogs.Shown.size(), 1);
            QVERIFY2(F.Dialogs.Shown[0].startsWith("Error: \"" + Typed + "\" is not an encoding"),
                     qPrintable(F.Dialogs.Shown[0]));
        }
    }
};

QTEST_MAIN(OptionsFrameTest)
#include "OptionsFrameTest.moc"
