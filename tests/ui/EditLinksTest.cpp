// In-place editors made by the edit-link delegate: when they store, what they hold, how they step.
#include <QApplication>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QSpinBox>
#include <QStandardItemModel>
#include <QTreeView>
#include <QtTest>

#include "UiTestUtil.h"
#include "ui/uVirtualTreeEditor.h"

namespace {
// A tree of three rows, "Name" and "Value" columns; column 1 is edited through the links that
// MakeLink returns.
struct TEditedTree {
    // Three rows and two columns. The labels and texts are filled in by the constructor.
    QStandardItemModel Model{3, 2};
    QTreeView View;
    // The delegate is created with the view as its parent, so the view owns and deletes it.
    TQXEditLinkDelegate* Delegate;
    // MakeLink is called each time an editor opens on column 1, so a test can swap it between
    // opens. The new link applies from the next editor on.
    std::function<TBasicEditLink*()> MakeLink = [] { return new TBasicEditLink; };
    int Begins = 0;

    TEditedTree() {
        Model.setHorizontalHeaderLabels({"Name", "Value"});
        for (int Row = 0; Row < 3; ++Row) {
            Model.setItem(Row, 0, new QStandardItem(QString("name%1").arg(Row)));
            Model.setItem(Row, 1, new QStandardItem(QString("value%1").arg(Row)));
        }
        View.setModel(&Model);
        Delegate = new TQXEditLinkDelegate(&View);
        // Returning nullptr for column 0 means no editor there, which is what
        // NoEditorWhereTheFrameGivesNoLink checks.
        Delegate->OnCreateEditor = [this](const QModelIndex& Node) -> TBasicEditLink* {
            return Node.column() == 1 ? MakeLink() : nullptr;
        };
        View.setItemDelegate(Delegate);
        // Editing starts only through Open or edit(), so clicks in the tests do not open editors
        // unless a test changes the triggers.
        View.setEditTriggers(QAbstractItemView::NoEditTriggers);
        View.resize(400, 200);
        View.setColumnWidth(0, 120);
        View.show();
        // The window must be active, waited for through Active(), because storing on focus loss
        // and key delivery depend on it.
        View.activateWindow();
    }
    QModelIndex Cell(int Row, int Column = 1) const { return Model.index(Row, Column); }
    QString Text(int Row) const { return Model.data(Cell(Row)).toString(); }
    // Opens the editor of row Row's value and returns it.
    template <class T = QWidget> T* Open(int Row) {
        // The cell is made current before edit() so the editor belongs to the current cell.
        // qobject_cast gives null when the editor is not of type T, which the tests check.
        View.setCurrentIndex(Cell(Row));
        View.edit(Cell(Row));
        return qobject_cast<T*>(View.indexWidget(Cell(Row)));
    }
    bool Active() { return QTest::qWaitForWindowActive(&View); }
    bool EditorOpen(int Row) const { return View.indexWidget(Cell(Row)) != nullptr; }
    void Click(const QModelIndex& Index) {
        QTest::mouseClick(View.viewport(), Qt::LeftButton, {}, View.visualRect(Index).center());
    }
};
} // namespace

class EditLinksTest : public QObject {
    Q_OBJECT
private slots:
    // On opening, typing replaces the text instead of adding to it: "typed" replaces "value0".
    // Enter stores and closes, Escape keeps "value1", and a click on another cell stores "left".
    // The click case stores asynchronously, hence QTRY.
    void EnterStoresEscapeDiscardsLeavingStores() {
        TEditedTree Tree;
        QVERIFY(Tree.Active());
        auto* Edit = Tree.Open<QLineEdit>(0);
        QVERIFY(Edit);
        QCOMPARE(Edit->text(), QString("value0"));
        QTest::keyClicks(Edit, "typed");
        QTest::keyClick(Edit, Qt::Key_Return);
        QCOMPARE(Tree.Text(0), QString("typed"));
        QVERIFY(!Tree.EditorOpen(0));

        Edit = Tree.Open<QLineEdit>(1);
        QTest::keyClicks(Edit, "dropped");
        QTest::keyClick(Edit, Qt::Key_Escape);
        QCOMPARE(Tree.Text(1), QString("value1"));
        QVERIFY(!Tree.EditorOpen(1));

        Edit = Tree.Open<QLineEdit>(2);
        QVERIFY(Edit->hasFocus());
        QTest::keyClicks(Edit, "left");
        Tree.Click(Tree.Cell(0, 0));
        QTRY_VERIFY(!Tree.EditorOpen(2));
        QCOMPARE(Tree.Text(2), QString("left"));
    }

    void OneClickOpensTheNextClickStoresAndMovesOn() {
        // The frames' way: an editor opens as soon as a cell becomes current.
        TEditedTree Tree;
        QVERIFY(Tree.Active());
        Tree.MakeLink = [] { return new TCheckBoxEditLink; };
        // With CurrentChanged, a single click opens the check box. Moving to row 1 stores true in
        // row 0 and opens a new editor there, leaving row 1's false untouched.
        Tree.View.setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked);
        Tree.Model.setData(Tree.Cell(0), false);
        Tree.Model.setData(Tree.Cell(1), false);
        Tree.Click(Tree.Cell(0));
        auto* Box = qobject_cast<QCheckBox*>(Tree.View.indexWidget(Tree.Cell(0)));
        QVERIFY(Box);
        QTest::mouseClick(Box, Qt::LeftButton);
        Tree.Click(Tree.Cell(1));
        QTRY_VERIFY(!Tree.EditorOpen(0));
        QCOMPARE(Tree.Model.data(Tree.Cell(0)).toBool(), true);
        QVERIFY(Tree.EditorOpen(1));
        QCOMPARE(Tree.Model.data(Tree.Cell(1)).toBool(), false);
    }

    void FrameMadeEditorsLoadAndStoreThroughTheirUserProperty() {
        // Only CreateEdit is overridden. Loading and storing go through the widget's user
        // property, the spin box value here: 7, then Up, stores 8.
        struct TSpinLink : TBasicEditLink {
            QWidget* CreateEdit(QWidget* Parent) override { return new QSpinBox(Parent); }
        };
        TEditedTree Tree;
        QVERIFY(Tree.Active());
        Tree.Model.setData(Tree.Cell(0), 7);
        Tree.MakeLink = [] { return new TSpinLink; };
        auto* Spin = Tree.Open<QSpinBox>(0);
        QVERIFY(Spin);
        QCOMPARE(Spin->value(), 7);
        QTest::keyClick(Spin, Qt::Key_Up);
        QTest::keyClick(Spin, Qt::Key_Return);
        QCOMPARE(Tree.Model.data(Tree.Cell(0)).toInt(), 8);
    }

    void NoEditorWhereTheFrameGivesNoLink() {
        TEditedTree Tree;
        QVERIFY(Tree.Active());
        Tree.View.edit(Tree.Cell(0, 0));
        QVERIFY(!Tree.View.indexWidget(Tree.Cell(0, 0)));
    }

    // OnBeginEdit takes the place of loading from the model, so the editor shows "loaded", not
    // "value1". OnEndEdit takes the place of storing, so the model keeps "changed". Each hook runs
    // exactly once.
    void HooksLoadAndStoreOnceInPlaceOfTheModel() {
        TEditedTree Tree;
        QVERIFY(Tree.Active());
        QStringList Calls;
        Tree.MakeLink = [&] {
            auto* Link = new TBasicEditLink;
            Link->OnBeginEdit = [&](QAbstractItemView* View, const QModelIndex& Node, QWidget* Edit) {
                QCOMPARE(View, &Tree.View);
                Calls << "begin " + Node.data().toString();
                static_cast<QLineEdit*>(Edit)->setText("loaded");
            };
            Link->OnEndEdit = [&](QAbstractItemView*, const QModelIndex& Node, QWidget* Edit) {
                Calls << "end " + QString::number(Node.row()) + " " + static_cast<QLineEdit*>(Edit)->text();
            };
            return Link;
        };
        auto* Edit = Tree.Open<QLineEdit>(1);
        QCOMPARE(Edit->text(), QString("loaded"));
        // A change of the cell under the open editor does not load it again.
        Tree.Model.setData(Tree.Cell(1), "changed");
        QCOMPARE(Edit->text(), QString("loaded"));
        QTest::keyClick(Edit, Qt::Key_Enter);
        QCOMPARE(Calls, QStringList({"begin value1", "end 1 loaded"}));
        QCOMPARE(Tree.Text(1), QString("changed"));
    }

    void EditorReachesTheColumnsRightEdge() {
        TEditedTree Tree;
        QVERIFY(Tree.Active());
        Tree.View.setColumnWidth(1, 150);
        QWidget* Edit = Tree.Open(0);
        QRect Cell = Tree.View.visualRect(Tree.Cell(0));
        // The editor's right edge matches the cell's right edge exactly, and its left edge is not
        // before the cell's.
        QCOMPARE(Edit->geometry().right(), Cell.right());
        QVERIFY(Edit->geometry().left() >= Cell.left());
        GrabToPng(Tree.View, "EditLinkText");
    }

    void CheckBoxCaptionFollowsItsState() {
        TEditedTree Tree;
        QVERIFY(Tree.Active());
        // The text "No" loads as unchecked, and the caption follows the state. The stored value is
        // a bool, and the text "Yes" in row 1 loads as checked.
        Tree.Model.setData(Tree.Cell(0), "No");
        Tree.MakeLink = [] { return new TCheckBoxEditLink; };
        auto* Box = Tree.Open<QCheckBox>(0);
        QVERIFY(Box);
        QVERIFY(!Box->isChecked());
        QCOMPARE(Box->text(), QString("No"));
        QTest::mouseClick(Box, Qt::LeftButton);
        QCOMPARE(Box->text(), QString("Yes"));
        GrabToPng(Tree.View, "EditLinkCheckBox");
        QTest::keyClick(Box, Qt::Key_Return);
        QCOMPARE(Tree.Model.data(Tree.Cell(0)).toBool(), true);
        Tree.Model.setData(Tree.Cell(1), "Yes");
        QVERIFY(Tree.Open<QCheckBox>(1)->isChecked());
    }

    void PowerOfTwoSteps_data() {
        QTest::addColumn<int>("From");
        QTest::addColumn<int>("Up");
        QTest::addColumn<int>("Down");
        // Minimum 2, maximum 8: both directions wrap; values between powers go to the next power.
        QTest::newRow("2") << 2 << 4 << 8;
        QTest::newRow("3") << 3 << 4 << 2;
        QTest::newRow("4") << 4 << 8 << 2;
        QTest::newRow("8") << 8 << 2 << 4;
    }
    void PowerOfTwoSteps() {
        QFETCH(int, From);
        QFETCH(int, Up);
        QFETCH(int, Down);
        QCOMPARE(TSpinEditLink::PowerStepUp(From, 2, 8), Up);
        QCOMPARE(TSpinEditLink::PowerStepDown(From, 2, 8), Down);
    }

    void SpinKeysStepByPowersOrByIncrement() {
        TEditedTree Tree;
        QVERIFY(Tree.Active());
        Tree.Model.setData(Tree.Cell(0), 3);
        // With this link Up walks the powers of two: 3, 4, 8, then wraps to 2, then 4. Two presses
        // of Down from 4 give 2, then wrap to 8.
        Tree.MakeLink = [] { return new TSpinEditLink(2, 8, 1, 2); };
        auto* Spin = Tree.Open<QSpinBox>(0);
        QVERIFY(Spin);
        QCOMPARE(Spin->value(), 3);
        QList<int> Walk;
        for (int Step = 0; Step < 4; ++Step) {
            QTest::keyClick(Spin, Qt::Key_Up);
            Walk << Spin->value();
        }
        QCOMPARE(Walk, QList<int>({4, 8, 2, 4}));
        QTest::keyClick(Spin, Qt::Key_Down);
        QTest::keyClick(Spin, Qt::Key_Down);
        QCOMPARE(Spin->value(), 8);
        GrabToPng(Tree.View, "EditLinkSpin");
        // Read-only: the steps only beep.
        Spin->setReadOnly(true);
        // A read-only box leaves 8 unchanged, and Return still stores 8.
        QTest::keyClick(Spin, Qt::Key_Up);
        QCOMPARE(Spin->value(), 8);
        QTest::keyClick(Spin, Qt::Key_Return);
        QCOMPARE(Tree.Model.data(Tree.Cell(0)).toInt(), 8);

        // This link steps by the fixed increment instead: 10 plus 5 gives 15.
        Tree.MakeLink = [] { return new TSpinEditLink(0, 100, 5, 1); };
        Tree.Model.setData(Tree.Cell(1), 10);
        Spin = Tree.Open<QSpinBox>(1);
        QTest::keyClick(Spin, Qt::Key_Up);
        QCOMPARE(Spin->value(), 15);
        // Typed digits count even when Enter comes before the box read them.
        Spin->findChild<QLineEdit*>()->setText("42");
        // The digits go straight into the line edit without the box reading them. Return must
        // still store 42, not 15.
        QTest::keyClick(Spin, Qt::Key_Return);
        QCOMPARE(Tree.Model.data(Tree.Cell(1)).toInt(), 42);
    }

    void CharComboHoldsOneCharacter() {
        TEditedTree Tree;
        QVERIFY(Tree.Active());
        // A character with a name shows that name. Other characters show as the character plus
        // "(U+" and its lowercase hex code. Each item's data holds the code point.
        Tree.MakeLink = [] { return new TCharComboEditLink({{9, "Tab"}, {U'|', {}}, {0x1F600, {}}}); };
        auto* Box = Tree.Open<QComboBox>(0);
        QVERIFY(Box);
        QCOMPARE(Box->count(), 3);
        QCOMPARE(Box->itemText(0), QString("Tab"));
        QCOMPARE(Box->itemText(1), QString("| (U+007c)"));
        QCOMPARE(Box->itemText(2), QString::fromUcs4(U"\U0001F600 (U+1f600)"));
        QCOMPARE(Box->itemData(1).toUInt(), uint('|'));

        // The box holds one character: typing "a" then "b" leaves "b", and pasting "xyz" keeps
        // only "x".
        QTest::keyClick(Box, Qt::Key_A);
        QTest::keyClick(Box, Qt::Key_B);
        QCOMPARE(Box->currentText(), QString("b"));
        QApplication::clipboard()->setText("xyz");
        QTest::keyClick(Box, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(Box->currentText(), QString("x"));
        GrabToPng(Tree.View, "EditLinkCharCombo");
        QTest::keyClick(Box, Qt::Key_Return);
        QCOMPARE(Tree.Text(0), QString("x"));

        // A character with a name shows its item; storing gives the character, not the name.
        Tree.Model.setData(Tree.Cell(1), "\t");
        // The tab character loads as the item named "Tab", item 0. Storing writes the character
        // back, not the name.
        Box = Tree.Open<QComboBox>(1);
        QCOMPARE(Box->currentText(), QString("Tab"));
        auto* Link = static_cast<TCharComboEditLink*>(TBasicEditLink::OfEdit(Box));
        QCOMPARE(Link->SelectedItem(), 0);
        QTest::keyClick(Box, Qt::Key_Return);
        QCOMPARE(Tree.Text(1), QString("\t"));
    }

    void EncodingChoiceLeavesItsNumberAndCloses() {
        TEditedTree Tree;
        QVERIFY(Tree.Active());
        // Each of the six items starts with its number. There is no completer, so typing cannot
        // pick an entry by name.
        Tree.MakeLink = [] { return new TEncodingEditLink; };
        auto* Box = Tree.Open<QComboBox>(0);
        QVERIFY(Box);
        QStringList Names;
        for (int Item = 0; Item < Box->count(); ++Item)
            Names << Box->itemText(Item);
        QCOMPARE(Names.size(), 6);
        QVERIFY2(Names[0].startsWith("1252 ") && Names[1].startsWith("65001 ") && Names[2].startsWith("1200 ") &&
                     Names[3].startsWith("20127 ") && Names[4].startsWith("65000 ") && Names[5].startsWith("1201 "),
                 qPrintable(Names.join(", ")));
        QVERIFY(!Box->completer());
        GrabToPng(Tree.View, "EditLinkEncoding");
        Box->showPopup();
        QAbstractItemView* List = Box->view();
        QTRY_VERIFY(List->isVisible());
        QModelIndex Utf8 = List->model()->index(1, 0);
        // Clicking the second item in the popup closes the editor and stores only its number,
        // "65001".
        QTest::mouseClick(List->viewport(), Qt::LeftButton, {}, List->visualRect(Utf8).center());
        QTRY_VERIFY(!Tree.EditorOpen(0));
        QCOMPARE(Tree.Text(0), QString("65001"));
    }
};

QTEST_MAIN(EditLinksTest)
#include "EditLinksTest.moc"
