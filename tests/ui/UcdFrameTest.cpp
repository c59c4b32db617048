// The character sets frame over the bundled Unicode data: the grid, the mouse gestures, "☑", the
// range editor, alphabets, fonts, the stored state and the download.
#include <QtTest>

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QFontDatabase>
#include <QGroupBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <fstream>
#include <memory>
#include <sstream>

#include "UiTestUtil.h"
#include "charset/uUcdCache.h"
#include "engine/uQuorix.h"
#include "strings/uStrings.h"
#include "tests/charset/LocalHttpServer.h"
#include "ui/fUcd.h"
#include "ui/uOperationRunner.h"
#include "ui/uUcdDelegate.h"
#include "ui/uUcdModel.h"
#include "ui/uUcdRangeEditor.h"
#include "ui/uUcdView.h"

namespace {

// The table made from the bundled data, loaded once and copied into every fixture.
const TQXCharList& RealTable() {
    // Built on the first call only. The temporary directory and the list die with the lambda. The
    // lambda's deduced return type is a value, so only a copy of the char list lives on in the
    // static, and each fixture copies that in turn.
    static const TQXCharList Table = [] {
        QTemporaryDir Dir;
        TQXList List((Dir.path() + "/seed.cfg").toStdString());
        List.LoadData();
        return List.CharList();
    }();
    return Table;
}

// Reads the whole file as raw bytes. If the file cannot be opened, nothing is inserted and the
// result is an empty string.
std::string ReadAll(const std::string& FileName) {
    std::ifstream In(FileName, std::ios::binary);
    std::ostringstream Out;
    Out << In.rdbuf();
    return Out.str();
}

// Member order matters. Dir must exist before CfgFileName is formed, and CfgFileName before List
// reads it. Frame is declared after List, so it is destroyed first and never outlives the list it
// points to.
struct TFixture {
    QTemporaryDir Dir;
    std::string CfgFileName = (Dir.path() + "/test.cfg").toStdString();
    TQXList List{CfgFileName};
    TQXCharList& Chars = List.CharList();
    TQXScriptedDialogs Dialogs;
    std::unique_ptr<TfrmUcd> Frame;
    TQXUcdModel* Model = nullptr;
    TQXUcdView* View = nullptr;
    int CheckedEvents = 0;

    // Config: the configuration file's text to start with, if any.
    explicit TFixture(const std::string& Config = {}) {
        // The temporary stream is flushed and closed at the end of this statement, before the
        // frame is built and reads the file.
        if (!Config.empty()) std::ofstream(CfgFileName, std::ios::binary) << Config;
        // Assigns through the reference, filling the list's own char list with the bundled table
        // before the frame first builds its model from it.
        Chars = RealTable();
        Open();
    }
    void Open() {
        // Resetting first destroys the old frame before the new one is built. Otherwise
        // make_unique would construct the new frame while the old one still exists, and the new
        // frame would read the configuration before the old one's state is written to it.
        Frame.reset();
        Frame = std::make_unique<TfrmUcd>(nullptr, &List);
        // Counts every check change the frame reports. Tests compare this count to see how many
        // notifications a gesture causes.
        Frame->OnChecked = [this](const TQXCharsSelection&) { ++CheckedEvents; };
        Model = Frame->UcdModel;
        View = Frame->vstUcd;
        // Mouse positions and focus changes only work on a shown, exposed and active window. A
        // failing QVERIFY here returns from Open early and marks the test failed.
        Frame->resize(1400, 900);
        Frame->show();
        QVERIFY(QTest::qWaitForWindowExposed(Frame.get()));
        QApplication::setActiveWindow(Frame.get());
        QVERIFY(QTest::qWaitForWindowActive(Frame.get()));
    }
    // FindRow gives the 16-character row inside its block, so its parent's row is the block's
    // top-level row.
    int BlockOf(UCS4Char CP) const { return Model->FindRow(CP).parent().row(); }
    QModelIndex Block(UCS4Char CP) const { return Model->index(BlockOf(CP), 0); }
    // The centre of CP's cell, its block expanded and the cell scrolled into view.
    QPoint CellPoint(UCS4Char CP) const {
        // Each row holds 16 code points, so the column is the offset within the row. For example,
        // U+0045 lands in column ColFirstChar + 5. Scrolling first also expands the block, so
        // visualRect is not empty.
        const QModelIndex Cell = Model->FindRow(CP, TQXUcdModel::ColFirstChar + int(CP % 16));
        View->scrollTo(Cell);
        return View->visualRect(Cell).center();
    }
    // Walks the node's rectangle pixel by pixel from the left until the view reports a hit on its
    // check box. It returns a point 3 pixels further in. If no pixel hits, it returns a null
    // point, which callers test with isNull.
    QPoint CheckBoxPoint(const QModelIndex& Node) const {
        View->scrollTo(Node);
        const QRect Rect = View->visualRect(Node);
        for (int x = Rect.left(); x < Rect.right(); ++x)
            if (View->OnCheckBox(Node, {x, Rect.center().y()})) return {x + 3, Rect.center().y()};
        return {};
    }
    void Press(Qt::MouseButton Button, QPoint Pos) { QTest::mousePress(View->viewport(), Button, {}, Pos); }
    void Move(QPoint Pos) {
        // Sent by hand so the move carries the left button as held, which the view treats as a
        // drag in progress. The button that caused the event is NoButton, as for any move.
        QMouseEvent Event(QEvent::MouseMove, Pos, View->viewport()->mapToGlobal(Pos), Qt::NoButton, Qt::LeftButton, {});
        QApplication::sendEvent(View->viewport(), &Event);
    }
    void Release(Qt::MouseButton Button, QPoint Pos) { QTest::mouseRelease(View->viewport(), Button, {}, Pos); }
    void Click(Qt::MouseButton Button, QPoint Pos) {
        Press(Button, Pos);
        Release(Button, Pos);
    }
    // The checked code points within First..Last.
    int CheckedIn(UCS4Char First, UCS4Char Last) const {
        // Both ends are inclusive. GetChecked's result adds as 0 or 1, so the result is the count
        // of checked code points.
        int Count = 0;
        for (UCS4Char CP = First; CP <= Last; ++CP) Count += Chars.GetChecked(CP);
        return Count;
    }
    // Blocks are top-level rows, so the root index is passed as the parent.
    bool Hidden(UCS4Char CP) const { return View->isRowHidden(BlockOf(CP), {}); }
};

// An alphabet list in the configuration file, as the download writes it.
const char* const AlphabetConfig =
    "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Config><UCD><Alphabets>"
    "<Alphabet Name=\"Abc\"><Chars Start=\"0041\" Stop=\"0043\"/><Chars Start=\"0061\" Stop=\"0061\"/></Alphabet>"
    "<Alphabet Name=\"Greek\"><Chars Start=\"0391\" Stop=\"03A9\"/></Alphabet>"
    "<Alphabet Name=\"Beyond\"><Chars Start=\"10FFFE\" Stop=\"110005\"/></Alphabet>"
    "</Alphabets></UCD></Config>";

} // namespace

class UcdFrameTest : public QObject {
    Q_OBJECT
private slots:
    void gridShowsBlocksRowsHintsAndLargeCharacters() {
        TFixture F;
        // The tester walks every index a change names, too slow for the checks over the whole table.
        QAbstractItemModelTester Tester(F.Model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // One top-level row per block of the table.
        QCOMPARE(F.Model->rowCount(), int(F.Chars.Blocks().size()));
        QVERIFY(F.Model->rowCount() > 300);
        const QModelIndex Latin = F.Block(0x41);
        // Basic Latin starts at U+0020 because the control characters form their own first block.
        // Range bounds are printed in lowercase hex.
        QCOMPARE(Latin.data().toString(), QString("Basic Latin (U+0020 - U+007f)"));
        // U+0020..U+007F is 0x60 code points, and 0x60 / 16 gives 6 rows.
        QCOMPARE(F.Model->rowCount(Latin), 6);
        QCOMPARE(F.Model->index(0, 0).data().toString(), QString("Control characters (U+0000 - U+001f)"));
        const QModelIndex Last = F.Model->index(F.Model->rowCount() - 1, 0);
        QVERIFY2(Last.data().toString().endsWith("(U+100000 - U+10ffff)"), qPrintable(Last.data().toString()));
        // The last block spans 0x10000 code points, giving 4096 rows of 16.
        QCOMPARE(F.Model->rowCount(Last), 0x10000 / 16);

        // U+0041 is at offset 1 in its row and shows in column 2, so the character columns start
        // at column 1 in this grid.
        const QModelIndex CellA = F.Model->FindRow(0x41, 2);
        QCOMPARE(CellA.data().toString(), QString("A"));
        const QString Category = QString::fromStdString(F.Chars.GetCategoryName(0x41));
        QVERIFY(!Category.isEmpty());
        // The tooltip is the code point in U+ form followed by the category name the table gives
        // for it.
        QCOMPARE(CellA.data(Qt::ToolTipRole).toString(), "U+0041 " + Category);
        // A surrogate shows a space; cells past a block's end are blank.
        QCOMPARE(F.Model->FindRow(0xD800, 1).data().toString(), QString(" "));
        const QModelIndex ShortRow = F.Model->FindRow(0x24F, 0); // Latin Extended-B ends at U+024F
        // With characters starting at column 1, column 16 holds the row's sixteenth code point. In
        // the row U+0240..U+024F that is U+024F, the block's last.
        QCOMPARE(F.Model->index(ShortRow.row(), 16, ShortRow.parent()).data().toString(), QString(QChar(0x24F)));
        const QModelIndex Tail = F.Model->FindRow(0x1DBF, 0); // Phonetic Extensions Supplement: full rows
        QVERIFY(Tail.isValid());

        // The character font is three times the view's font. Cells are 72 pixels wide and high,
        // while block rows stay 24 pixels high.
        QCOMPARE(F.Frame->UcdDelegate->CharFont().pointSizeF(), F.View->font().pointSizeF() * 3);
        QCOMPARE(F.View->header()->sectionSize(1), 72);
        F.View->expand(Latin);
        QCOMPARE(F.View->visualRect(F.Model->index(0, 1, Latin)).height(), 72);
        QCOMPARE(F.View->visualRect(Latin).height(), 24);
    }

    void clickChecksAndRightClickInverts() {
        TFixture F;
        // A plain click toggles the single cell. The row and the block both report a partial
        // check, and exactly one OnChecked event is sent. No highlighted range is left (Allowed is
        // false).
        F.Click(Qt::LeftButton, F.CellPoint(0x41));
        QVERIFY(F.Chars.GetChecked(0x41));
        QCOMPARE(F.CheckedIn(0, 0x10FFFF), 1);
        QCOMPARE(F.Model->FindRow(0x41).data(Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
        QCOMPARE(F.Block(0x41).data(Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
        QCOMPARE(F.CheckedEvents, 1);
        QVERIFY(!F.Frame->CharsSelection().Allowed);
        // A second left click unchecks; a right click inverts either way.
        F.Click(Qt::LeftButton, F.CellPoint(0x41));
        QVERIFY(!F.Chars.GetChecked(0x41));
        F.Click(Qt::RightButton, F.CellPoint(0x42));
        QVERIFY(F.Chars.GetChecked(0x42));
        F.Click(Qt::RightButton, F.CellPoint(0x42));
        QVERIFY(!F.Chars.GetChecked(0x42));
        QCOMPARE(F.CheckedIn(0, 0x10FFFF), 0);
        QCOMPARE(F.Block(0x41).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

        // A click in the check box column takes the whole row.
        const QModelIndex Row = F.Model->FindRow(0x50);
        // The centre of column 0 is the row's check box column. It toggles all 16 code points
        // U+0050..U+005F, and a second click clears them.
        F.View->scrollTo(Row);
        F.Click(Qt::LeftButton, F.View->visualRect(Row).center());
        QCOMPARE(F.CheckedIn(0x50, 0x5F), 16);
        QCOMPARE(Row.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        F.Click(Qt::LeftButton, F.View->visualRect(Row).center());
        QCOMPARE(F.CheckedIn(0x50, 0x5F), 0);
    }

    void dragThreeRowsUpChecksTheRangeBetween() {
        TFixture F;
        F.View->expand(F.Block(0x41));
        // From U+0073 up to U+0045: three rows up, in the other direction across the columns too.
        const QPoint Start = F.CellPoint(0x73), End = F.CellPoint(0x45);
        F.Press(Qt::LeftButton, Start);
        // The pass through U+0060 is an intermediate move. During the drag the range is unsorted,
        // and its last end follows the pointer, which the hex field already shows.
        F.Move(F.CellPoint(0x60));
        F.Move(End);
        QVERIFY(F.Frame->CharsSelection().Allowed);
        QCOMPARE(F.Frame->CharsSelection().Range.front().LastChar, UCS4Char(0x45));
        QCOMPARE(F.Frame->gpnlUcdRange->edtUcdLastH->text(), QString("0045"));
        F.Release(Qt::LeftButton, End);
        // U+0045..U+0073 is 0x2F, or 47, code points, and nothing outside it is checked.
        QCOMPARE(F.CheckedIn(0x45, 0x73), 0x73 - 0x45 + 1);
        QCOMPARE(F.CheckedIn(0, 0x10FFFF), 0x73 - 0x45 + 1);
        // Put in order on release.
        QCOMPARE(F.Frame->CharsSelection().Range.front(), (TQXCharRange{0x45, 0x73}));
        QCOMPARE(F.Frame->gpnlUcdRange->edtUcdFirstH->text(), QString("0045"));

        // Starting on a checked cell unchecks; with "P" down a drag still takes non-printables.
        QVERIFY(F.Frame->btnOnlyPrint->isChecked());
        // U+0050 was checked by the first drag, so this drag back to U+0040 unchecks
        // U+0040..U+0050.
        F.Press(Qt::LeftButton, F.CellPoint(0x50));
        F.Move(F.CellPoint(0x40));
        F.Release(Qt::LeftButton, F.CellPoint(0x40));
        QCOMPARE(F.CheckedIn(0x40, 0x50), 0);
        F.Press(Qt::LeftButton, F.CellPoint(0x05));
        F.Move(F.CellPoint(0x15));
        F.Release(Qt::LeftButton, F.CellPoint(0x15));
        // U+0005..U+0015 is 0x11, or 17, cells, all in the Control characters block. They are
        // checked even though "P" is down.
        QCOMPARE(F.CheckedIn(0x05, 0x15), 0x11);
    }

    void printableBlockCheckThenSecondClickUnchecksAll() {
        TFixture F;
        QVERIFY(F.Frame->btnOnlyPrint->isChecked());
        const QModelIndex Latin = F.Block(0x41);
        const QPoint Box = F.CheckBoxPoint(Latin);
        QVERIFY(!Box.isNull());
        F.Click(Qt::LeftButton, Box);
        // With "P", only U+0020..U+007E is checked: 95 code points. U+007F and the control block
        // stay unchecked.
        QCOMPARE(F.CheckedIn(0x20, 0x7E), 0x7E - 0x20 + 1);
        QCOMPARE(F.CheckedIn(0x00, 0x1F) + F.CheckedIn(0x7F, 0x7F), 0);
        QCOMPARE(F.CheckedIn(0, 0x10FFFF), 0x7E - 0x20 + 1);
        QCOMPARE(Latin.data(Qt::CheckStateRole).toInt(), int(Qt::PartiallyChecked));
        // Clicking the check box checks the block without expanding it.
        QVERIFY(!F.View->isExpanded(Latin));
        F.Click(Qt::LeftButton, F.CheckBoxPoint(Latin));
        QCOMPARE(F.CheckedIn(0, 0x7F), 0);
        QCOMPARE(Latin.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));

        // "L": letters only; without "P" or "L" the whole block.
        F.Frame->btnOnlyLetter->click();
        // "L" and "P" exclude each other: turning on one turns off the other.
        QVERIFY(!F.Frame->btnOnlyPrint->isChecked());
        F.Click(Qt::LeftButton, F.CheckBoxPoint(Latin));
        // 52 is A–Z plus a–z.
        QCOMPARE(F.CheckedIn(0, 0x7F), 52);
        // This click clears the letters again: as shown above, a second click on a partly checked
        // block unchecks it all.
        F.Click(Qt::LeftButton, F.CheckBoxPoint(Latin));
        F.Frame->btnOnlyLetter->click();
        F.Click(Qt::LeftButton, F.CheckBoxPoint(Latin));
        // With neither filter, all 0x60 code points of Basic Latin are checked, U+007F included,
        // and the block reads fully checked.
        QCOMPARE(F.CheckedIn(0, 0x10FFFF), 0x60);
        QCOMPARE(Latin.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        // A right click inverts; a click beside the check box expands the block.
        F.Click(Qt::RightButton, F.CheckBoxPoint(Latin));
        QCOMPARE(F.CheckedIn(0, 0x7F), 0);
        // The centre of the block row lies beside the check box, so this click only expands.
        F.Click(Qt::LeftButton, F.View->visualRect(Latin).center());
        QVERIFY(F.View->isExpanded(Latin));
        QCOMPARE(F.CheckedIn(0, 0x10FFFF), 0);
    }

    void onlyCheckedHidesUncheckedBlocksAndShowsTheOneGoneTo() {
        TFixture F;
        F.Chars.SetChecked(0x41, true);
        F.Frame->UpdateCheck();
        F.Frame->btnOnlyChecked->click();
        QVERIFY(!F.Hidden(0x41));
        QVERIFY(F.Hidden(0x391));
        // Exactly one block, the one holding U+0041, stays visible.
        QCOMPARE(F.View->model()->rowCount() - 1, [&] {
            int Hidden = 0;
            for (int Row = 0; Row < F.Model->rowCount(); ++Row) Hidden += F.View->isRowHidden(Row, {});
            return Hidden;
        }());
        // Unchecking the last checked code point hides its block.
        F.Click(Qt::LeftButton, F.CellPoint(0x41));
        QVERIFY(!F.Chars.GetChecked(0x41));
        QVERIFY(F.Hidden(0x41));
        // Going to a code point of a hidden block shows it.
        F.Frame->GoToChar(0x3A3);
        QVERIFY(!F.Hidden(0x3A3));
        // GoToChar also makes the code point's row the current index.
        QCOMPARE(F.View->currentIndex(), F.Model->FindRow(0x3A3));
        // Going on from there hides it again as it has nothing checked.
        F.Frame->GoToChar(0x41);
        QVERIFY(F.Hidden(0x3A3));
        F.Frame->btnOnlyChecked->click();
        QVERIFY(!F.Hidden(0x3A3));
    }

    void rangeEditorFieldsFollowEachOther() {
        TFixture F;
        TQXUcdRangeEditor& E = *F.Frame->gpnlUcdRange;
        E.edtUcdFirstD->setFocus();
        E.edtUcdFirstD->selectAll();
        // Typing into the decimal field updates the character and hex fields and the selection's
        // first end. It also moves the grid's current index to U+0041.
        QTest::keyClicks(E.edtUcdFirstD, "65");
        QCOMPARE(E.edtUcdFirst->text(), QString("A"));
        QCOMPARE(E.edtUcdFirstH->text(), QString("0041"));
        QCOMPARE(F.Frame->CharsSelection().Range.front().FirstChar, UCS4Char(65));
        QVERIFY(F.Frame->CharsSelection().Allowed); // the group has the focus: the range is highlighted
        QCOMPARE(F.View->currentIndex(), F.Model->FindRow(65));
        // Letters do not go into a decimal edit; hexadecimal digits into a hexadecimal one.
        QTest::keyClicks(E.edtUcdFirstD, "x");
        QCOMPARE(E.edtUcdFirstD->text(), QString("65"));
        E.edtUcdLastH->setFocus();
        E.edtUcdLastH->selectAll();
        // "g" is not a hex digit and is dropped. Hex 3a9 is decimal 937, shown as the character
        // U+03A9.
        QTest::keyClicks(E.edtUcdLastH, "3a9g");
        QCOMPARE(E.edtUcdLastH->text(), QString("3a9"));
        QCOMPARE(E.edtUcdLastD->text(), QString("937"));
        QCOMPARE(E.edtUcdLast->text(), QString(QChar(0x3A9)));
        // A character typed into a character edit replaces it.
        E.edtUcdLast->setFocus();
        // Typing one character replaces the field's content. "z" is code point 122.
        QTest::keyClicks(E.edtUcdLast, "z");
        QCOMPARE(E.edtUcdLast->text(), QString("z"));
        QCOMPARE(E.edtUcdLastD->text(), QString("122"));
        // Values beyond the table are clamped to its last code point.
        E.edtUcdLastD->setFocus();
        E.edtUcdLastD->selectAll();
        // The number is far beyond U+10FFFF, so the end is clamped to U+10FFFF and the range
        // becomes {65, 0x10FFFF}.
        QTest::keyClicks(E.edtUcdLastD, "99999999999");
        QCOMPARE(E.edtUcdLastH->text(), QString("10FFFF"));
        QCOMPARE(F.Frame->CharsSelection().Range.front(), (TQXCharRange{65, 0x10FFFF}));
        // "+" and "-" act on the range as it stands, reversed or not.
        E.edtUcdLastD->selectAll();
        // Now the last end (60) is below the first (65). "+" still checks 60..65, six code points,
        // and "-" clears them.
        QTest::keyClicks(E.edtUcdLastD, "60");
        F.Frame->btnUcdSelect->click();
        QCOMPARE(F.CheckedIn(0, 0x10FFFF), 6);
        QCOMPARE(F.CheckedIn(60, 65), 6);
        F.Frame->btnUcdUnselect->click();
        QCOMPARE(F.CheckedIn(0, 0x10FFFF), 0);
        // Leaving the group ends the highlight.
        F.View->setFocus();
        QVERIFY(!F.Frame->CharsSelection().Allowed);
    }

    void arrowsAndWheelStepAndStopAtZero() {
        TFixture F;
        TQXUcdRangeEditor& E = *F.Frame->gpnlUcdRange;
        E.edtUcdFirstH->setFocus();
        // Down at zero stays at zero instead of wrapping.
        QTest::keyClick(E.edtUcdFirstH, Qt::Key_Down);
        QCOMPARE(E.edtUcdFirstD->text(), QString("0"));
        QTest::keyClick(E.edtUcdFirstH, Qt::Key_Up);
        QTest::keyClick(E.edtUcdFirstH, Qt::Key_Up);
        QCOMPARE(F.Frame->CharsSelection().Range.front().FirstChar, UCS4Char(2));
        QCOMPARE(E.edtUcdFirstH->text(), QString("0002"));
        // An angle delta of 120 is one wheel notch forward, so the first end goes from 2 to 3.
        QWheelEvent Forward(QPointF(5, 5), E.edtUcdFirst->mapToGlobal(QPointF(5, 5)), {}, {0, 120}, Qt::NoButton, {},
                            Qt::NoScrollPhase, false);
        QApplication::sendEvent(E.edtUcdFirst, &Forward);
        QCOMPARE(F.Frame->CharsSelection().Range.front().FirstChar, UCS4Char(3));
        // The spin buttons step the end they belong to.
        E.btnUcdLastUp->click();
        // The last end was 0, so one step up gives 1.
        QCOMPARE(F.Frame->CharsSelection().Range.front().LastChar, UCS4Char(1));
        E.btnUcdFirstDown->click();
        // First 3 steps down to 2, leaving the reversed range {2, 1}. Editing the range alone
        // checks nothing.
        QCOMPARE(F.Frame->CharsSelection().Range.front(), (TQXCharRange{2, 1}));
        QCOMPARE(F.CheckedIn(0, 0x10FFFF), 0);
    }

    void alphabetListChecksAndUnchecksItsRanges() {
        TFixture F(AlphabetConfig);
        QVERIFY(F.Frame->btnUcdACToggle->isVisible());
        // One combo entry per alphabet in the configuration.
        QCOMPARE(F.Frame->cbbAlphabet->count(), 3);
        // U+0030 is checked directly, outside any alphabet, to show later that "-" leaves it
        // alone.
        F.Chars.SetChecked(0x30, true);
        F.Frame->btnUcdACToggle->click();
        // After the toggle, the button names the mode it leads back to. The alphabet combo
        // replaces the range editor.
        QCOMPARE(F.Frame->btnUcdACToggle->text(), QString("C"));
        QCOMPARE(F.Frame->btnUcdACToggle->toolTip(), QString("Char set"));
        QVERIFY(F.Frame->cbbAlphabet->isVisible());
        QVERIFY(!F.Frame->gpnlUcdRange->isVisible());
        F.Frame->cbbAlphabet->setCurrentText("Abc");
        F.Frame->cbbAlphabetSelect();
        QVERIFY(F.Frame->CharsSelection().Allowed);
        // The selection is the alphabet's ranges in order: U+0041..U+0043 and U+0061.
        QCOMPARE(F.Frame->CharsSelection().Range, (TQXCharRangeList{{0x41, 0x43}, {0x61, 0x61}}));
        F.Frame->btnUcdSelect->click();
        // The 4 alphabet code points plus the pre-checked U+0030 give 5.
        QCOMPARE(F.CheckedIn(0, 0x10FFFF), 5);
        QCOMPARE(F.CheckedIn(0x41, 0x43) + F.CheckedIn(0x61, 0x61) + F.CheckedIn(0x30, 0x30), 5);
        F.Frame->btnUcdUnselect->click();
        QCOMPARE(F.CheckedIn(0, 0x10FFFF), 1);
        QVERIFY(F.Chars.GetChecked(0x30));
        // A range reaching past the table checks what lies in it.
        F.Frame->cbbAlphabet->setCurrentText("Beyond");
        F.Frame->cbbAlphabetSelect();
        F.Frame->btnUcdSelect->click();
        // Of U+10FFFE..U+110005, only U+10FFFE and U+10FFFF are in the table. Together with U+0030
        // that gives 3.
        QCOMPARE(F.CheckedIn(0, 0x10FFFF), 3);
        QVERIFY(F.Chars.GetChecked(0x10FFFE) && F.Chars.GetChecked(0x10FFFF));
        F.Frame->btnUcdUnselect->click();
        F.Frame->cbbAlphabet->setCurrentText("Abc");
        F.Frame->cbbAlphabetSelect();
        // Back to the range editor: its range is the alphabet's first.
        F.Frame->btnUcdACToggle->click();
        QCOMPARE(F.Frame->btnUcdACToggle->text(), QString("A"));
        QVERIFY(F.Frame->gpnlUcdRange->isVisible());
        // The range editor takes the first range of the selected alphabet, U+0041..U+0043.
        QCOMPARE(F.Frame->gpnlUcdRange->edtUcdFirstH->text(), QString("0041"));
        QCOMPARE(F.Frame->gpnlUcdRange->edtUcdLastH->text(), QString("0043"));

        // Without alphabets the toggle is hidden.
        TFixture Empty;
        // With no configuration file there are no alphabets to switch to.
        QVERIFY(!Empty.Frame->btnUcdACToggle->isVisible());
    }

    void stateIsStoredAndRestored() {
        TFixture F(AlphabetConfig);
        F.Frame->chkUcdBlockData->setChecked(false);
        F.Frame->chkUcdCharData->setChecked(true);
        F.Frame->chkUcdCategory->setChecked(false);
        F.Frame->chkUcdC0ControlBlock->setChecked(false);
        F.Frame->cbbAlphabet->setCurrentText("Greek");
        F.Frame->btnOnlyChecked->setChecked(true);
        F.Frame->btnOnlyLetter->setChecked(true);
        F.Frame->cbbUcdFont->setEditText("No Such Font");
        // Open destroys this frame and builds a new one on the same configuration file, so every
        // value below must come back from what was stored.
        F.Open();
        QVERIFY(!F.Frame->chkUcdBlockData->isChecked());
        // The C0 control box depends on the block data box and is disabled while that box is off.
        QVERIFY(!F.Frame->chkUcdC0ControlBlock->isEnabled());
        QVERIFY(F.Frame->chkUcdCharData->isChecked());
        QVERIFY(F.Frame->chkUcdCategory->isEnabled());
        QVERIFY(!F.Frame->chkUcdCategory->isChecked());
        QCOMPARE(F.Frame->cbbAlphabet->currentText(), QString("Greek"));
        QVERIFY(F.Frame->btnOnlyChecked->isChecked());
        QVERIFY(F.Frame->btnOnlyLetter->isChecked());
        // Turning on "L" turned "P" off, and that state is restored too.
        QVERIFY(!F.Frame->btnOnlyPrint->isChecked());
        // A font name that no installed family matches is still restored as typed.
        QCOMPARE(F.Frame->cbbUcdFont->currentText(), QString("No Such Font"));
        // Each widget's state is written under its object name, so every name must appear in the
        // file.
        const std::string Stored = ReadAll(F.CfgFileName);
        for (const char* Name : {"cbbUcdFont", "chkUcdBlockData", "chkUcdC0ControlBlock", "chkUcdCharData",
                                 "chkUcdCategory", "chkAlphabets", "cbbAlphabet", "btnOnlyChecked", "btnOnlyLetter",
                                 "btnOnlyPrint"})
            QVERIFY2(Stored.find(Name) != std::string::npos, Name);
    }

    void fontFileIsRegisteredAndReplaced() {
        const QString First = "/usr/share/fonts/truetype/dejavu/DejaVuSerif.ttf";
        const QString Second = "/usr/share/fonts/truetype/dejavu/DejaVuSansMono.ttf";
        // The test needs real TrueType files. It skips rather than fails where these paths do not
        // exist.
        if (!QFile::exists(First) || !QFile::exists(Second)) QSKIP("the DejaVu font files are not installed");
        TFixture F;
        const int Families = F.Frame->cbbUcdFont->count();
        F.Frame->cbbUcdFont->setEditText(First);
        // Entering a font file path registers the file as an application font. Its family is
        // inserted at index 0, the path is put in the tooltip, and the font id is stored under
        // Qt::UserRole + 1.
        F.Frame->cbbUcdFontKeyPress();
        QCOMPARE(F.Frame->cbbUcdFont->count(), Families + 1);
        QCOMPARE(F.Frame->cbbUcdFont->itemText(0), QString("DejaVu Serif"));
        QCOMPARE(F.Frame->cbbUcdFont->currentIndex(), 0);
        QCOMPARE(F.Frame->cbbUcdFont->toolTip(), First);
        QCOMPARE(F.Frame->UcdDelegate->CharFont().family(), QString("DejaVu Serif"));
        const QStringList Before = QFontDatabase::applicationFontFamilies(F.Frame->cbbUcdFont->itemData(0, Qt::UserRole + 1).toInt());
        QVERIFY(!Before.isEmpty());
        const int FirstId = F.Frame->cbbUcdFont->itemData(0, Qt::UserRole + 1).toInt();
        F.Frame->cbbUcdFont->setEditText(Second);
        F.Frame->cbbUcdFontKeyPress();
        // A second file replaces entry 0 instead of adding one. The first font is removed from the
        // database, so its id no longer maps to any family.
        QCOMPARE(F.Frame->cbbUcdFont->count(), Families + 1);
        QCOMPARE(F.Frame->cbbUcdFont->itemText(0), QString("DejaVu Sans Mono"));
        QVERIFY(QFontDatabase::applicationFontFamilies(FirstId).isEmpty()); // released
        // A file that is no font changes nothing.
        QVERIFY(!F.Frame->LoadFontFile(QString::fromStdString(F.CfgFileName)));
        QCOMPARE(F.Frame->cbbUcdFont->itemText(0), QString("DejaVu Sans Mono"));
        // The font file comes back with the frame.
        F.Open();
        // The new frame loads the stored font file again and selects its family.
        QCOMPARE(F.Frame->cbbUcdFont->itemText(0), QString("DejaVu Sans Mono"));
        QCOMPARE(F.Frame->cbbUcdFont->currentText(), QString("DejaVu Sans Mono"));
    }

    void incrementalSearchGoesToTheBlockAndShowsTheText() {
        TFixture F;
        F.View->setFocus();
        // Keys typed into the view search block names. "gre" lands on the first block whose name
        // begins with "Greek", and the label echoes the typed text.
        QTest::keyClicks(F.View, "gre");
        QCOMPARE(F.View->currentIndex().data().toString().left(5), QString("Greek"));
        QVERIFY(F.Frame->lblSearch->isVisible());
        QCOMPARE(F.Frame->lblSearch->text(), QString("gre"));
        const QRect Label = F.Frame->lblSearch->geometry();
        // The label's right edge sits 10 pixels in from the view's right edge.
        QCOMPARE(Label.right() + 1, F.View->width() - 10);
        F.View->EndSearch();
        QVERIFY(!F.Frame->lblSearch->isVisible());
        // Hidden blocks are not searched.
        F.Chars.SetChecked(0x41, true);
        F.Frame->UpdateCheck();
        F.Frame->btnOnlyChecked->click();
        const QModelIndex Greek = F.View->currentIndex();
        // The Greek block is hidden now, so "gre" finds no visible block and the current index
        // stays put.
        QTest::keyClicks(F.View, "gre");
        QCOMPARE(F.View->currentIndex(), Greek);
        F.View->EndSearch();
        // "BAS" matches "Basic Latin" despite the case.
        QTest::keyClicks(F.View, "BAS");
        QCOMPARE(F.View->currentIndex(), F.Block(0x41));
    }

    void downloadReplacesBlocksFailsVisiblyAndCancels() {
        QXTest::TLocalHttpServer Server;
        // The served Blocks.txt defines only two blocks.
        Server.Serve("/ucd/Blocks.txt", "0000..007F; Basic Latin\n0080..00FF; Latin-1 Supplement\n");
        TFixture F;
        // Downloads come from the sources written into the configuration file: one for the data
        // and one for alphabets.
        WriteUcdSources(F.CfgFileName, {Server.Url("/ucd/"), Server.Url("/alpha/")});
        F.Chars.SetChecked(0x41, true);
        F.Frame->chkUcdC0ControlBlock->setChecked(false);
        // The download runs through the operation runner. Updating stays true until the runner has
        // finished.
        F.Frame->btnUcdUpdate->click();
        QVERIFY(F.Frame->Updating());
        F.Frame->OperationRunner().Wait();
        QVERIFY(!F.Frame->Updating());
        QCOMPARE(F.Dialogs.Shown, QStringList());
        // The grid is rebuilt from the two served blocks. Since the C0 box is off, the control
        // characters are not split from Basic Latin. The check on U+0041 survives the rebuild.
        QCOMPARE(F.Model->rowCount(), 2);
        QCOMPARE(F.Model->index(1, 0).data().toString(), QString("Latin-1 Supplement (U+0080 - U+00ff)"));
        QVERIFY(F.Chars.GetChecked(0x41));
        QVERIFY(ReadAll(UcdXmlFileName(F.CfgFileName)).find("Latin-1 Supplement") != std::string::npos);

        // No answer: it says so and leaves the caches as they were.
        const std::string Cache = ReadAll(UcdXmlFileName(F.CfgFileName));
        WriteUcdSources(F.CfgFileName, {Server.Url("/missing/"), Server.Url("/alpha/")});
        F.Frame->btnUcdUpdate->click();
        F.Frame->OperationRunner().Wait();
        // A failed download shows exactly one warning with the incomplete-download text. The
        // cached XML and the grid are unchanged.
        QCOMPARE(F.Dialogs.Shown, QStringList{QString("Warning: ") + QXStrings::SUcdDownloadIncomplete});
        QCOMPARE(ReadAll(UcdXmlFileName(F.CfgFileName)), Cache);
        QCOMPARE(F.Model->rowCount(), 2);

        // A second click cancels a download waiting for its answer; nothing changes.
        F.Dialogs.Shown.clear();
        // Under the hold prefix the server delays its answer, so the download is still waiting
        // when the button is clicked again.
        WriteUcdSources(F.CfgFileName, {Server.Url(std::string(QXTest::TLocalHttpServer::HoldPrefix)), Server.Url("/alpha/")});
        F.Frame->btnUcdUpdate->click();
        QVERIFY(F.Frame->Updating());
        // The group is disabled for as long as the download runs, and it is enabled again once the
        // cancelled operation ends.
        QVERIFY(!F.Frame->grpUcd->isEnabled());
        F.Frame->btnUcdUpdate->click();
        F.Frame->OperationRunner().Wait();
        QVERIFY(F.Frame->grpUcd->isEnabled());
        QCOMPARE(F.Model->rowCount(), 2);
        QCOMPARE(ReadAll(UcdXmlFileName(F.CfgFileName)), Cache);
    }

    void grabOfTheRealTable() {
        TFixture F;
        // UpdateCheck is called after checking A–Z directly in the table so the grid shows those
        // checks.
        for (UCS4Char CP = 0x41; CP <= 0x5A; ++CP) F.Chars.SetChecked(CP, true);
        F.Frame->UpdateCheck();
        const QModelIndex Latin = F.Block(0x41);
        F.View->expand(Latin);
        F.View->scrollTo(Latin, QAbstractItemView::PositionAtTop);
        // The grab is taken mid-drag, so the image shows the highlighted range U+0061..U+006A as
        // well as the checked capitals.
        F.Press(Qt::LeftButton, F.CellPoint(0x61));
        F.Move(F.CellPoint(0x6A));
        QVERIFY(!GrabToPng(*F.Frame, "UcdFrame").isEmpty());
        F.Release(Qt::LeftButton, F.CellPoint(0x6A));
        // The release then checks the ten dragged code points.
        QCOMPARE(F.CheckedIn(0x61, 0x6A), 10);
    }
};

// Generates main, which creates the application object and runs every private slot as a test.
QTEST_MAIN(UcdFrameTest)
#include "UcdFrameTest.moc"
