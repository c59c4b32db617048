// In-place editors made by the edit-link delegate: when they store, what they hold, how they step.
#include <QCheckBox>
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
    QStandardItemModel Model{3, 2};
    QTreeView View;
    TQXEditLinkDelegate* Delegate;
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
        Delegate->OnCreateEditor = [this](const QModelIndex& Node) -> TBasicEditLink* {
            return Node.column() == 1 ? MakeLink() : nullptr;
        };
        View.setItemDelegate(Delegate);
        View.setEditTriggers(QAbstractItemView::NoEditTriggers);
        View.resize(400, 200);
        View.setColumnWidth(0, 120);
        View.show();
        View.activateWindow();
    }
    QModelIndex Cell(int Row, int Column = 1) const { return Model.index(Row, Column); }
    QString Text(int Row) const { return Model.data(Cell(Row)).toString(); }
    // Opens the editor of row Row's value and returns it.
    template <class T = QWidget> T* Open(int Row) {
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

    void NoEditorWhereTheFrameGivesNoLink() {
        TEditedTree Tree;
        QVERIFY(Tree.Active());
        Tree.View.edit(Tree.Cell(0, 0));
        QVERIFY(!Tree.View.indexWidget(Tree.Cell(0, 0)));
    }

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
        QCOMPARE(Edit->geometry().right(), Cell.right());
        QVERIFY(Edit->geometry().left() >= Cell.left());
        GrabToPng(Tree.View, "EditLinkText");
    }
};

QTEST_MAIN(EditLinksTest)
#include "EditLinksTest.moc"
