// The strips under a tree: the search panel and the edit panel.
#include <QLineEdit>
#include <QStandardItemModel>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>
#include <QtTest>

#include "UiTestUtil.h"
#include "ui/uVirtualTreeFindPanel.h"

namespace {
// A frame of a tree over Rows (one row each, a second column "-") with the search panel under it.
struct TSearchedTree {
    QWidget Frame;
    QStandardItemModel Model;
    QTreeView* View;
    TVirtualTreeFindPanel* Panel;

    explicit TSearchedTree(const QStringList& Rows) {
        for (const QString& Row : Rows)
            Model.appendRow({new QStandardItem(Row), new QStandardItem("-")});
        auto* Layout = new QVBoxLayout(&Frame);
        View = new QTreeView(&Frame);
        View->setModel(&Model);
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
            Rows << (After != Before ? After.row() : -1);
        }
        return Rows;
    }
};
} // namespace

class TreePanelsTest : public QObject {
    Q_OBJECT
private slots:
    void MatchModes_data() {
        QTest::addColumn<QString>("Text");
        QTest::addColumn<QString>("Search");
        QTest::addColumn<QList<bool>>("Matches"); // Contains, ContainsCase, Whole, WholeCase
        QTest::newRow("inside") << "xABCx" << "abc" << QList<bool>{true, false, false, false};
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
        for (M Mode : {M::Contains, M::ContainsCase, M::Whole, M::WholeCase})
            Actual << TVirtualTreeFindPanel::TextMatches(Text, Search, Mode);
        QCOMPARE(Actual, Matches);
    }

    void EachClickFindsTheNextMatchAndAPassEndsWithAMessage() {
        TQXScriptedDialogs Dialogs;
        TSearchedTree Tree({"x", "xABCx", "ABC", "abc", "zzz"});
        QCOMPARE(Tree.Panel->objectName(), QString("grpSearch"));
        QCOMPARE(Tree.Panel->title(), QString("Search"));
        // Nothing focused: the pass starts at the first row; after the last match it goes round.
        QCOMPARE(Tree.Find("abc", 4), QList<int>({1, 2, 3, -1}));
        QCOMPARE(Dialogs.Shown, QStringList({"Information: Search completed."}));
        // The next click starts over after the focused row.
        QCOMPARE(Tree.Find("abc", 1), QList<int>({1}));
        GrabToPng(Tree.Frame, "FindPanel");
    }

    void OptionButtonsNarrowTheMatchAndRestartTheSearch() {
        TQXScriptedDialogs Dialogs;
        TSearchedTree Tree({"x", "xABCx", "ABC", "abc", "zzz"});
        QToolButton* Case = Tree.Panel->AddCaseButton();
        QToolButton* Whole = Tree.Panel->AddWholeButton();
        QCOMPARE(Tree.Panel->GetOptionButton(0), Case);
        QCOMPARE(Tree.Panel->GetOptionButton(1), Whole);
        QCOMPARE(Tree.Panel->GetOptionButton(2), nullptr);
        QCOMPARE(Case->text() + Case->toolTip(), QString("CCase Sensitive"));
        QCOMPARE(Whole->text() + Whole->toolTip(), QString("WWhole String"));

        QTest::mouseClick(Whole, Qt::LeftButton);
        QCOMPARE(Tree.Find("abc", 3), QList<int>({2, 3, -1}));
        QCOMPARE(Dialogs.Shown, QStringList({"Information: Search completed."}));
        QTest::mouseClick(Case, Qt::LeftButton);
        Tree.View->setCurrentIndex({});
        QCOMPARE(Tree.Find("abc", 2), QList<int>({3, -1}));

        // A button change in mid-pass starts over from the focused row.
        QTest::mouseClick(Case, Qt::LeftButton);
        QVERIFY(Tree.Panel->RestartMark());
        QCOMPARE(Tree.Find("abc", 1), QList<int>({2}));
        QCoreApplication::processEvents(); // buttons added to a shown strip appear on the next pass
        QVERIFY(Case->isVisible());
        GrabToPng(Tree.Frame, "FindPanelOptions");
    }

    void NoMatchSaysSoEveryPass() {
        TQXScriptedDialogs Dialogs;
        TSearchedTree Tree({"a", "b"});
        Tree.View->setCurrentIndex(Tree.Model.index(0, 0));
        QCOMPARE(Tree.Find("q", 2), QList<int>({-1, -1}));
        QCOMPARE(Dialogs.Shown, QStringList({"Information: No matches found.", "Information: No matches found."}));
        // An empty text does nothing.
        QCOMPARE(Tree.Find("", 1), QList<int>({-1}));
        QCOMPARE(Dialogs.Shown.size(), 2);
        TSearchedTree Empty({});
        QCOMPARE(Empty.Find("q", 1), QList<int>({-1}));
        QCOMPARE(Dialogs.Shown.size(), 2);
    }

    void EnterInTheBoxSearchesAndLeavingItRestarts() {
        TQXScriptedDialogs Dialogs;
        TSearchedTree Tree({"abc", "x", "abc"});
        Tree.Frame.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&Tree.Frame));
        Tree.Panel->edtSearch->setFocus();
        QModelIndex Before = Tree.View->currentIndex();
        QTest::keyClicks(Tree.Panel->edtSearch, "abc");
        QTest::keyClick(Tree.Panel->edtSearch, Qt::Key_Return);
        QVERIFY(Tree.View->currentIndex() != Before);
        QCOMPARE(Tree.View->currentIndex().data().toString(), QString("abc"));
        QVERIFY(Tree.Panel->edtSearch->hasFocus());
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
        Tree.Model.item(0)->appendRow({new QStandardItem("abc"), new QStandardItem("-")});
        Tree.Model.item(1)->appendRow({new QStandardItem("abc"), new QStandardItem("-")});
        // Collapsed: the children are out of sight.
        QCOMPARE(Tree.Find("abc", 1), QList<int>({-1}));
        QCOMPARE(Dialogs.Shown.last(), QString("Information: No matches found."));
        Tree.View->expand(Tree.Model.index(1, 0));
        QModelIndex Found = (Tree.Find("abc", 1), Tree.View->currentIndex());
        QCOMPARE(Found.parent().row(), 1);

        // Hooks: top-level rows only, compared by a text of the frame's choosing.
        Tree.View->expandAll();
        Tree.View->setCurrentIndex({});
        Tree.Panel->OnGetNextNode = [&](const QModelIndex& Node) {
            return Tree.Model.index(Node.row() + 1, 0);
        };
        Tree.Panel->OnGetText = [](const QModelIndex& Node, QStringList& Texts) { Texts << "name " + Node.data().toString(); };
        QCOMPARE(Tree.Find("abc", 1), QList<int>({-1}));
        QCOMPARE(Tree.Find("name file2", 1), QList<int>({1}));
        QVERIFY(!Tree.View->currentIndex().parent().isValid());
    }
};

QTEST_MAIN(TreePanelsTest)
#include "TreePanelsTest.moc"
