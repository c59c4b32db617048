// The strips under a tree: the search panel and the edit panel.
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtTest>

#include "UiTestUtil.h"
#include "ui/uVirtualTreeEditPanel.h"
#include "ui/uVirtualTreeFindPanel.h"

namespace {
// A frame of a tree over Rows (one row each, a second column "-") with the search panel under it.
struct TSearchedTree {
    // Model belongs to the struct; View and Panel are children of Frame and are deleted with it.
    QWidget Frame;
    QStandardItemModel Model;
    QTreeView* View;
    TVirtualTreeFindPanel* Panel;

    // Each entry becomes a top-level row of two columns, the text and "-".
    explicit TSearchedTree(const QStringList& Rows) {
        for (const QString& Row : Rows)
            Model.appendRow({new QStandardItem(Row), new QStandardItem("-")});
        auto* Layout = new QVBoxLayout(&Frame);
        View = new QTreeView(&Frame);
        View->setModel(&Model);
        // The panel is given the view it searches.
        Panel = new TVirtualTreeFindPanel(View, &Frame);
        Layout->addWidget(View);
        Layout->addWidget(Panel);
        Frame.resize(451, 305);
        Frame.show();
    }
    // Clicks ">" Clicks times searching Text; returns the row each click selected (-1: none new).
    QList<int> Find(const QString& Text, int Clicks) {
        Panel->edtSearch->setText(Text);
        QList<int> Rows;
        for (int Click = 0; Click < Clicks; ++Click) {
            QModelIndex Before = View->currentIndex();
            QTest::mouseClick(Panel->btnNextSearch, Qt::LeftButton);
            QModelIndex After = View->currentIndex();
            // A click that leaves the current index where it was, as the completing click or a
            // failed search does, records -1.
            Rows << (After != Before ? After.row() : -1);
        }
        return Rows;
    }
};

// A frame of a tree with the edit panel under it, hidden; row 0 is focused.
struct TEditedTree {
    QWidget Frame;
    QStandardItemModel Model;
    QTreeView* View;
    TVirtualTreeEditPanel* Panel;
    // Records every dataChanged, so a test can prove that no cell was written.
    QSignalSpy Changes{&Model, &QStandardItemModel::dataChanged};

    TEditedTree() {
        Model.appendRow(new QStandardItem("one"));
        Model.appendRow(new QStandardItem("two\nlines"));
        auto* Layout = new QVBoxLayout(&Frame);
        View = new QTreeView(&Frame);
        View->setModel(&Model);
        Panel = new TVirtualTreeEditPanel(View, false, &Frame);
        Layout->addWidget(View);
        Layout->addWidget(Panel);
        Frame.resize(451, 305);
        Frame.show();
        // Row 0 is current so that Show loads "one" unless a test moves it.
        View->setCurrentIndex(Model.index(0, 0));
    }
    // Key and focus tests need the frame to be the active window; returns whether it became
    // active.
    bool Active() {
        Frame.activateWindow();
        return QTest::qWaitForWindowActive(&Frame);
    }
    // The display text of the row's first column.
    QString Text(int Row) const { return Model.index(Row, 0).data().toString(); }
};
} // namespace

class TreePanelsTest : public QObject {
    Q_OBJECT
private slots:
    void MatchModes_data() {
        QTest::addColumn<QString>("Text");
        QTest::addColumn<QString>("Search");
        // Each row lists the expected result of the four modes in the order MatchModes runs them.
        QTest::addColumn<QList<bool>>("Matches"); // Contains, ContainsCase, Whole, WholeCase
        QTest::newRow("inside") << "xABCx" << "abc" << QList<bool>{true, false, false, false};
        // Whole ignores case, so "ABC" matches "abc" as a whole text; only the case-sensitive
        // modes fail.
        QTest::newRow("other case") << "ABC" << "abc" << QList<bool>{true, false, true, false};
        QTest::newRow("same") << "abc" << "abc" << QList<bool>{true, true, true, true};
        QTest::newRow("inside, same case") << "xabcx" << "abc" << QList<bool>{true, true, false, false};
        // Whole text ignores the case of ASCII letters only; the no-option mode uses the locale.
        QTest::newRow("non-ASCII case") << QString("ÄBC") << QString("äbc") << QList<bool>{true, false, false, false};
        QTest::newRow("none") << "xyz" << "abc" << QList<bool>{false, false, false, false};
    }
    void MatchModes() {
        QFETCH(QString, Text);
        QFETCH(QString, Search);
        QFETCH(QList<bool>, Matches);
        using M = TVirtualTreeFindPanel::TMatchMode;
        QList<bool> Actual;
        // Same mode order as the Matches column.
        for (M Mode : {M::Contains, M::ContainsCase, M::Whole, M::WholeCase})
            Actual << TVirtualTreeFindPanel::TextMatches(Text, Search, Mode);
        QCOMPARE(Actual, Matches);
    }

    void EachClickFindsTheNextMatchAndAPassEndsWithAMessage() {
        TQXScriptedDialogs Dialogs;
        // In the default Contains mode "abc" matches rows 1, 2 and 3; rows 0 and 4 never match.
        TSearchedTree Tree({"x", "xABCx", "ABC", "abc", "zzz"});
        QCOMPARE(Tree.Panel->objectName(), QString("grpSearch"));
        QCOMPARE(Tree.Panel->title(), QString("Search"));
        // Nothing focused: the pass starts at the first row; after the last match it goes round.
        QCOMPARE(Tree.Find("abc", 4), QList<int>({1, 2, 3, -1}));
        // The completing click shows its message only once.
        QCOMPARE(Dialogs.Shown, QStringList({"Information: Search completed."}));
        // The next click starts over after the focused row.
        QCOMPARE(Tree.Find("abc", 1), QList<int>({1}));
        GrabToPng(Tree.Frame, "FindPanel");
    }

    void OptionButtonsNarrowTheMatchAndRestartTheSearch() {
        TQXScriptedDialogs Dialogs;
        TSearchedTree Tree({"x", "xABCx", "ABC", "abc", "zzz"});
        // Option buttons are numbered in the order they are added; an index past the last one
        // gives nullptr.
        QToolButton* Case = Tree.Panel->AddCaseButton();
        QToolButton* Whole = Tree.Panel->AddWholeButton();
        QCOMPARE(Tree.Panel->GetOptionButton(0), Case);
        QCOMPARE(Tree.Panel->GetOptionButton(1), Whole);
        QCOMPARE(Tree.Panel->GetOptionButton(2), nullptr);
        // Caption and tooltip are joined: "C" plus "Case Sensitive".
        QCOMPARE(Case->text() + Case->toolTip(), QString("CCase Sensitive"));
        QCOMPARE(Whole->text() + Whole->toolTip(), QString("WWhole String"));

        // With Whole on, only "ABC" (row 2) and "abc" (row 3) equal the whole text; the third
        // click ends the pass with the message.
        QTest::mouseClick(Whole, Qt::LeftButton);
        QCOMPARE(Tree.Find("abc", 3), QList<int>({2, 3, -1}));
        QCOMPARE(Dialogs.Shown, QStringList({"Information: Search completed."}));
        QTest::mouseClick(Case, Qt::LeftButton);
        // With no current row, the pass starts again at the first row; with Case also on, only row
        // 3 matches.
        Tree.View->setCurrentIndex({});
        QCOMPARE(Tree.Find("abc", 2), QList<int>({3, -1}));

        // A button change in mid-pass starts over from the focused row.
        QTest::mouseClick(Case, Qt::LeftButton);
        // The option change has set the mark, so the next click starts over.
        QVERIFY(Tree.Panel->RestartMark());
        // Case off again, Whole on: the search after focused row 3 skips row 4, wraps past rows 0
        // and 1, and stops at "ABC" in row 2.
        QCOMPARE(Tree.Find("abc", 1), QList<int>({2}));
        QCoreApplication::processEvents(); // buttons added to a shown strip appear on the next pass
        QVERIFY(Case->isVisible());
        GrabToPng(Tree.Frame, "FindPanelOptions");
    }

    void NoMatchSaysSoEveryPass() {
        TQXScriptedDialogs Dialogs;
        TSearchedTree Tree({"a", "b"});
        // Row 0 focused, so every click starts from a known row.
        Tree.View->setCurrentIndex(Tree.Model.index(0, 0));
        // Every pass without a match shows the message again and leaves the selection alone.
        QCOMPARE(Tree.Find("q", 2), QList<int>({-1, -1}));
        QCOMPARE(Dialogs.Shown, QStringList({"Information: No matches found.", "Information: No matches found."}));
        // An empty text does nothing.
        QCOMPARE(Tree.Find("", 1), QList<int>({-1}));
        QCOMPARE(Dialogs.Shown.size(), 2);
        // A tree with no rows shows no message either.
        TSearchedTree Empty({});
        QCOMPARE(Empty.Find("q", 1), QList<int>({-1}));
        QCOMPARE(Dialogs.Shown.size(), 2);
    }

    void EnterInTheBoxSearchesAndLeavingItRestarts() {
        TQXScriptedDialogs Dialogs;
        TSearchedTree Tree({"abc", "x", "abc"});
        // Typing and focus changes need the frame to be the active window.
        Tree.Frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Tree.Frame));
        Tree.Panel->edtSearch->setFocus();
        QModelIndex Before = Tree.View->currentIndex();
        QTest::keyClicks(Tree.Panel->edtSearch, "abc");
        QTest::keyClick(Tree.Panel->edtSearch, Qt::Key_Return);
        QVERIFY(Tree.View->currentIndex() != Before);
        QCOMPARE(Tree.View->currentIndex().data().toString(), QString("abc"));
        // Enter searches without taking the focus from the box.
        QVERIFY(Tree.Panel->edtSearch->hasFocus());
        // Enter leaves the mark clear; leaving the box with text in it sets the mark, while
        // leaving it empty clears the mark.
        QVERIFY(!Tree.Panel->RestartMark());
        Tree.View->setFocus();
        QVERIFY(Tree.Panel->RestartMark());
        Tree.Panel->edtSearch->clear();
        Tree.Panel->edtSearch->setFocus();
        Tree.View->setFocus();
        QVERIFY(!Tree.Panel->RestartMark());
    }

    void DefaultWalkSeesVisibleRowsAndHooksReplaceIt() {
        TQXScriptedDialogs Dialogs;
        TSearchedTree Tree({"file1", "file2"});
        // Each top-level row gets an "abc" child, hidden while its parent is collapsed.
        Tree.Model.item(0)->appendRow({new QStandardItem("abc"), new QStandardItem("-")});
        Tree.Model.item(1)->appendRow({new QStandardItem("abc"), new QStandardItem("-")});
        // Collapsed: the children are out of sight.
        QCOMPARE(Tree.Find("abc", 1), QList<int>({-1}));
        QCOMPARE(Dialogs.Shown.last(), QString("Information: No matches found."));
        Tree.View->expand(Tree.Model.index(1, 0));
        // The comma operator runs the search, then reads the current index it left.
        QModelIndex Found = (Tree.Find("abc", 1), Tree.View->currentIndex());
        QCOMPARE(Found.parent().row(), 1);

        // Hooks: top-level rows only, compared by a text of the frame's choosing.
        Tree.View->expandAll();
        Tree.View->setCurrentIndex({});
        // The hook returns the next top-level row in column 0, so children are never reached.
        Tree.Panel->OnGetNextNode = [&](const QModelIndex& Node) {
            return Tree.Model.index(Node.row() + 1, 0);
        };
        // The hook supplies the texts to compare: here "name file1" and "name file2", so "abc"
        // finds nothing and "name file2" finds row 1.
        Tree.Panel->OnGetText = [](const QModelIndex& Node, QStringList& Texts) { Texts << "name " + Node.data().toString(); };
        QCOMPARE(Tree.Find("abc", 1), QList<int>({-1}));
        QCOMPARE(Tree.Find("name file2", 1), QList<int>({1}));
        QVERIFY(!Tree.View->currentIndex().parent().isValid());
    }

    void EditPanelLoadsTheFocusedCellAndAppliesWithCtrlEnter() {
        TEditedTree Tree;
        QVERIFY(Tree.Active());
        QVERIFY(!Tree.Panel->isVisible());
        // Object name and title are joined with a space.
        QCOMPARE(Tree.Panel->objectName() + " " + Tree.Panel->title(), QString("grpEdit Editing"));
        QCOMPARE(Tree.Panel->btnApply->text() + Tree.Panel->btnApply->toolTip(), QString("=Apply"));
        QCOMPARE(Tree.Panel->btnCancel->text() + Tree.Panel->btnCancel->toolTip(), QString("-Cancel"));
        // No wrapping, so each line of the cell shows as a line of the editor.
        QCOMPARE(Tree.Panel->mmoPattern->lineWrapMode(), QPlainTextEdit::NoWrap);

        Tree.View->setCurrentIndex(Tree.Model.index(1, 0));
        // Show loads the current cell's text into the editor and puts the focus there.
        Tree.Panel->Show();
        QVERIFY(Tree.Panel->isVisible());
        QCOMPARE(Tree.Panel->mmoPattern->toPlainText(), QString("two\nlines"));
        QVERIFY(Tree.Panel->mmoPattern->hasFocus());
        GrabToPng(Tree.Frame, "EditPanel");
        // Ctrl+A selects all, so typing replaces; Tab is typed into the text.
        QTest::keyClick(Tree.Panel->mmoPattern, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(Tree.Panel->mmoPattern, "new");
        QTest::keyClick(Tree.Panel->mmoPattern, Qt::Key_Tab);
        // Ctrl+Return applies: row 1 becomes "new\t", the strip hides and the focus returns to the
        // tree.
        QTest::keyClick(Tree.Panel->mmoPattern, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(Tree.Text(1), QString("new\t"));
        QVERIFY(!Tree.Panel->isVisible());
        QVERIFY(Tree.View->hasFocus());
    }

    void EditPanelClosesWithoutStoringWhenNothingToStore() {
        TEditedTree Tree;
        QVERIFY(Tree.Active());
        // Unchanged, then empty: Apply closes without touching the cell.
        Tree.Panel->Show();
        QTest::mouseClick(Tree.Panel->btnApply, Qt::LeftButton);
        QVERIFY(!Tree.Panel->isVisible());
        Tree.Panel->Show();
        Tree.Panel->mmoPattern->clear();
        QTest::mouseClick(Tree.Panel->btnApply, Qt::LeftButton);
        QVERIFY(!Tree.Panel->isVisible());
        // Escape, "-" and leaving the strip discard the text.
        Tree.Panel->Show();
        QTest::keyClicks(Tree.Panel->mmoPattern, "x");
        QTest::keyClick(Tree.Panel->mmoPattern, Qt::Key_Escape);
        QVERIFY(!Tree.Panel->isVisible());
        Tree.Panel->Show();
        QTest::keyClicks(Tree.Panel->mmoPattern, "x");
        QTest::mouseClick(Tree.Panel->btnCancel, Qt::LeftButton);
        QVERIFY(!Tree.Panel->isVisible());
        Tree.Panel->Show();
        QTest::keyClicks(Tree.Panel->mmoPattern, "x");
        // Another window taking the focus (a message box) leaves the strip and its text alone.
        QLineEdit Other;
        Other.show();
        Other.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Other));
        Other.setFocus();
        QTRY_VERIFY(Other.hasFocus());
        // The strip stays open while another window holds the focus.
        QVERIFY(Tree.Panel->isVisible());
        QVERIFY(Tree.Active());
        Tree.Panel->mmoPattern->setFocus();
        QMenu Menu;
        Menu.addAction("Copy");
        // A popup menu over the strip does not count as leaving it either.
        Menu.popup(Tree.Panel->mapToGlobal(QPoint(10, 10)));
        QTRY_VERIFY(Menu.isVisible());
        QVERIFY(Tree.Panel->isVisible());
        Menu.close();
        QVERIFY(Tree.Active());
        // Each earlier Show reloaded "one", and one typed "x" went in before it, so only the last
        // typing remains: "xone".
        QCOMPARE(Tree.Panel->mmoPattern->toPlainText(), QString("xone"));
        // A mouse focus change to the tree leaves the strip: it hides without storing.
        Tree.View->setFocus(Qt::MouseFocusReason);
        QVERIFY(!Tree.Panel->isVisible());
        // No dataChanged was sent, so no cell was written on any path above.
        QCOMPARE(Tree.Changes.count(), 0);
        QCOMPARE(Tree.Text(0), QString("one"));
    }

    void EditPanelHooksReplaceApplyAndMeasureTheText() {
        TEditedTree Tree;
        int Applied = 0;
        // OnApply replaces the storing: Apply counts, the strip stays visible and the cell is not
        // written.
        Tree.Panel->OnApply = [&] { ++Applied; };
        // The hook returns the label text and sets Over; Over paints the label red.
        Tree.Panel->OnMeasure = [](const QString& Text, bool& Over) {
            Over = Text.size() > 5;
            return QString("%1 of 5").arg(Text.size());
        };
        Tree.Panel->Show();
        QVERIFY(Tree.Panel->lblMeasure->isVisible());
        // "one" has 3 characters, so the label reads "3 of 5".
        QCOMPARE(Tree.Panel->lblMeasure->text(), QString("3 of 5"));
        QColor Normal = Tree.Panel->lblMeasure->palette().color(QPalette::WindowText);
        QTest::keyClicks(Tree.Panel->mmoPattern, "abc");
        // "abc" typed before "one" makes 6 characters, over 5, so the label turns red.
        QCOMPARE(Tree.Panel->lblMeasure->text(), QString("6 of 5"));
        QCOMPARE(Tree.Panel->lblMeasure->palette().color(QPalette::WindowText), QColor(Qt::red));
        GrabToPng(Tree.Frame, "EditPanelMeasure");
        // Removing one character leaves 5, not over the limit, and the normal colour comes back.
        QTest::keyClick(Tree.Panel->mmoPattern, Qt::Key_Backspace);
        QCOMPARE(Tree.Panel->lblMeasure->palette().color(QPalette::WindowText), Normal);
        QTest::mouseClick(Tree.Panel->btnApply, Qt::LeftButton);
        QCOMPARE(Applied, 1);
        QVERIFY(Tree.Panel->isVisible());
        QCOMPARE(Tree.Changes.count(), 0);
    }

    void EditPanelGripResizesBelowHalfTheTree() {
        TEditedTree Tree;
        Tree.Frame.resize(451, 600);
        Tree.Panel->Show();
        QCoreApplication::processEvents();
        // A 4-pixel grip above the editor.
        QWidget* Grip = Tree.Panel->splPattern;
        QCOMPARE(Grip->height(), 4);
        int Start = Tree.Panel->height();
        // Dragging the grip up by 20 pixels grows the strip by 20.
        QPoint At = Grip->rect().center();
        QTest::mousePress(Grip, Qt::LeftButton, {}, At);
        // The move carries LeftButton as held, so the grip sees a drag from its centre to 20
        // pixels higher.
        QMouseEvent Move(QEvent::MouseMove, At - QPoint(0, 20), Grip->mapToGlobal(At - QPoint(0, 20)), Qt::NoButton,
                         Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(Grip, &Move);
        QTest::mouseRelease(Grip, Qt::LeftButton, {}, At - QPoint(0, 20));
        QCOMPARE(Tree.Panel->height(), Start + 20);
        QCoreApplication::processEvents();
        int TreeHeight = Tree.View->height();
        // The strip must stay below half of the tree's height: exactly half is refused, one pixel
        // less is accepted.
        QVERIFY(!Tree.Panel->SetPanelHeight(TreeHeight / 2));
        QVERIFY(Tree.Panel->SetPanelHeight(TreeHeight / 2 - 1));
        QCOMPARE(Tree.Panel->height(), TreeHeight / 2 - 1);
        // In a small frame the strip may already be past the bound: it can still shrink.
        Tree.Frame.resize(451, 200);
        QCoreApplication::processEvents();
        QVERIFY(Tree.Panel->height() >= Tree.View->height() / 2);
        QVERIFY(!Tree.Panel->SetPanelHeight(Tree.Panel->height() + 1));
        QVERIFY(Tree.Panel->SetPanelHeight(Tree.Panel->height() - 1));
    }
};

QTEST_MAIN(TreePanelsTest)
#include "TreePanelsTest.moc"
