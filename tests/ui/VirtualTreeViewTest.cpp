// The view over two-level models: row mapping, expansion, scrolling, keys, mouse, editors, painting.
#include <QLineEdit>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QtTest>

#include "UiTestUtil.h"
#include "ui/uVirtualTreeView.h"

namespace {

// Files a (3 strings), b (none), c (2 strings); columns Name, Value.
void FillFiles(QStandardItemModel& Model) {
    Model.setColumnCount(2);
    Model.setHorizontalHeaderLabels({"Name", "Value"});
    // A file with Strings children gets rows whose column 0 is empty and whose column 1 is the
    // file name plus the index: a0, a1, a2 for a.
    const auto AddFile = [&](const QString& Name, int Strings) {
        QList<QStandardItem*> Row{new QStandardItem(Name), new QStandardItem(Name + " value")};
        for (int i = 0; i < Strings; ++i)
            Row[0]->appendRow({new QStandardItem(), new QStandardItem(QString("%1%2").arg(Name).arg(i))});
        Model.appendRow(Row);
    };
    AddFile("a", 3);
    AddFile("b", 0);
    AddFile("c", 2);
}

// Three files, the middle one with 100 000 strings; texts are made up on request.
class TBigModel : public QAbstractItemModel {
public:
    // These are the string counts of the three files. Fully expanded, the flat list has 100 011
    // rows, far too many to measure or lay out one by one.
    static constexpr int Children[] = {5, 100000, 3};

    // internalId encodes the level: 0 for a file, or the file row plus 1 for a string. A string of
    // file 1 carries id 2, so parent can rebuild its file without stored nodes.
    QModelIndex index(int Row, int Column, const QModelIndex& Parent = {}) const override {
        if (Parent.isValid()) return createIndex(Row, Column, quintptr(Parent.row() + 1));
        return createIndex(Row, Column, quintptr(0));
    }
    QModelIndex parent(const QModelIndex& Index) const override {
        // This reverses the encoding: id 2 gives file row 1 at column 0.
        return Index.internalId() == 0 ? QModelIndex() : createIndex(int(Index.internalId() - 1), 0, quintptr(0));
    }
    int rowCount(const QModelIndex& Parent) const override {
        if (!Parent.isValid()) return 3;
        // Strings have no children, and a file takes its count from Children.
        return Parent.internalId() == 0 ? Children[Parent.row()] : 0;
    }
    int columnCount(const QModelIndex&) const override { return 2; }
    QVariant data(const QModelIndex& Index, int Role) const override {
        if (Role != Qt::DisplayRole && Role != Qt::EditRole) return {};
        // Files show fileN in column 0 only. Strings show an empty name, and in column 1 a stored
        // edit if there is one, else "string F.R": "string 1.103" for row 103 of file 1.
        if (Index.internalId() == 0) return Index.column() == 0 ? QString("file%1").arg(Index.row()) : QString();
        if (Index.column() == 0) return QString();
        const auto It = Edits.find({int(Index.internalId() - 1), Index.row()});
        return It != Edits.end() ? It->second : QString("string %1.%2").arg(Index.internalId() - 1).arg(Index.row());
    }
    bool setData(const QModelIndex& Index, const QVariant& Value, int Role) override {
        // Edits are keyed by file and row, not column, and file rows reject them.
        if (Role != Qt::EditRole || Index.internalId() == 0) return false;
        Edits[{int(Index.internalId() - 1), Index.row()}] = Value.toString();
        // dataChanged lets the view repaint the edited cell and the test read the new text.
        emit dataChanged(Index, Index);
        return true;
    }
    Qt::ItemFlags flags(const QModelIndex& Index) const override {
        // Column 1 is flagged editable on every row, files included, though setData then refuses
        // file rows.
        return QAbstractItemModel::flags(Index) | (Index.column() == 1 ? Qt::ItemIsEditable : Qt::NoItemFlags);
    }
    std::map<std::pair<int, int>, QString> Edits;
};

QModelIndex Child(const QAbstractItemModel& Model, int File, int Row, int Column = 0) {
    // Column applies to the string; its file is always addressed at column 0, as a parent must be.
    return Model.index(Row, Column, Model.index(File, 0));
}

// The center of the branch indicator of a top-level row.
QPoint ArrowOf(const TQXVirtualTreeView& View, const QModelIndex& Index) {
    const QRect Cell = View.visualRect(Index.siblingAtColumn(0));
    // The arrow sits in the indentation left of the column-0 cell, so half an indentation left of
    // the cell's edge is its middle.
    return {Cell.left() - View.indentation() / 2, Cell.center().y()};
}

// The style may shade a fill slightly (a gradient over the selection).
bool Near(const QColor& L, const QColor& R) {
    // If the red, green and blue differences add up to less than 16, the colors count as the same;
    // alpha is ignored.
    return qAbs(L.red() - R.red()) + qAbs(L.green() - R.green()) + qAbs(L.blue() - R.blue()) < 16;
}

// A frame-like owner whose row-height hook must not be called once its destructor has begun.
class TOwner : public QWidget {
public:
    // The hook captures the caller's variables, not the owner, so it can still count calls made
    // during the owner's teardown.
    explicit TOwner(QAbstractItemModel& Model, bool& Destroying, int& LateCalls) : FDestroying(Destroying) {
        View = new TQXVirtualTreeView(this);
        // It counts every measurement asked for after Destroying was set, and gives every row 20
        // pixels.
        View->OnMeasureItem = [&Destroying, &LateCalls](const QModelIndex&) {
            if (Destroying) ++LateCalls;
            return 20;
        };
        View->setModel(&Model);
        View->resize(200, 200);
    }
    // This body runs before the QWidget base destructor deletes the child view, so any measuring
    // during that teardown is counted as late.
    ~TOwner() override { FDestroying = true; }
    TQXVirtualTreeView* View;

private:
    bool& FDestroying;
};

} // namespace

class VirtualTreeViewTest : public QObject {
    Q_OBJECT
private slots:
    void MapsFlatRowsThroughExpansion() {
        QStandardItemModel Model;
        FillFiles(Model);
        TQXVirtualTreeView View;
        View.setModel(&Model);
        QSignalSpy Expanded(&View, &TQXVirtualTreeView::expanded), Collapsed(&View, &TQXVirtualTreeView::collapsed);
        const QModelIndex A = Model.index(0, 0), B = Model.index(1, 0), C = Model.index(2, 0);

        // Collapsed files show only themselves: 3 rows, and a hidden string has no flat row, -1.
        QCOMPARE(View.visibleRowCount(), 3);
        QCOMPARE(View.flatRow(Child(Model, 0, 0)), -1);
        View.expand(A);
        View.expand(B); // no children: stays a single row
        View.expand(C);
        // 3 files + 3 strings of a + 2 strings of c = 8.
        QCOMPARE(View.visibleRowCount(), 8);
        QCOMPARE(Expanded.count(), 3);
        // a, a0, a1, a2, b, c, c0, c1
        const QModelIndex Order[] = {A, Child(Model, 0, 0), Child(Model, 0, 1), Child(Model, 0, 2), B, C,
                                     Child(Model, 2, 0), Child(Model, 2, 1)};
        // Flat row and index must map both ways for every visible row.
        for (int Flat = 0; Flat < 8; ++Flat) {
            QCOMPARE(View.indexAtFlatRow(Flat), Order[Flat]);
            QCOMPARE(View.flatRow(Order[Flat]), Flat);
        }
        // Rows out of range on either side give an invalid index.
        QCOMPARE(View.indexAtFlatRow(8), QModelIndex());
        QCOMPARE(View.indexAtFlatRow(-1), QModelIndex());

        // Walking across files, keeping the column.
        QCOMPARE(View.indexBelow(Child(Model, 0, 2, 1)), B.siblingAtColumn(1));
        // Going up from b crosses into a's last string, not to file a.
        QCOMPARE(View.indexAbove(B), Child(Model, 0, 2));
        QCOMPARE(View.indexAbove(C), B);
        QCOMPARE(View.indexBelow(C), Child(Model, 2, 0));
        QCOMPARE(View.indexBelow(Child(Model, 2, 1)), QModelIndex());
        QCOMPARE(View.indexAbove(A), QModelIndex());

        View.collapse(A);
        QCOMPARE(Collapsed.count(), 1);
        // Collapsing a hides its 3 strings, 8 - 3 = 5, and c0 moves up to flat row 3 (a, b, c,
        // c0).
        QCOMPARE(View.visibleRowCount(), 5);
        QCOMPARE(View.flatRow(Child(Model, 0, 1)), -1);
        QCOMPARE(View.indexBelow(A), B);
        QCOMPARE(View.indexAtFlatRow(3), Child(Model, 2, 0));

        View.collapseAll();
        QCOMPARE(View.visibleRowCount(), 3);
        View.expandAll();
        QCOMPARE(View.visibleRowCount(), 8);
        QVERIFY(View.isExpanded(A) && View.isExpanded(C));
        // expandAll opens files only; a string has no children to expand.
        QVERIFY(!View.isExpanded(Child(Model, 0, 0)));
    }

    void KeepsExpansionAcrossInsertsRemovalsAndResets() {
        QStandardItemModel Model;
        FillFiles(Model);
        TQXVirtualTreeView View;
        View.setModel(&Model);
        View.expand(Model.index(0, 0));
        View.expand(Model.index(2, 0));
        QCOMPARE(View.visibleRowCount(), 8);

        // Inserting at row 1 shifts the later files, and their expansion follows them, so c, now
        // at row 3, stays open.
        Model.insertRow(1, {new QStandardItem("new"), new QStandardItem()});
        Model.item(1)->appendRow(new QStandardItem("n0"));
        // 8 plus the new file row gives 9; its child n0 stays hidden because the new file starts
        // collapsed.
        QCOMPARE(View.visibleRowCount(), 9); // the new file comes collapsed
        QVERIFY(View.isExpanded(Model.index(0, 0)));
        QVERIFY(!View.isExpanded(Model.index(1, 0)));
        QVERIFY(View.isExpanded(Model.index(3, 0)));

        // Removing a drops its row and its 3 visible strings: 9 - 4 = 5.
        Model.removeRow(0);
        QCOMPARE(View.visibleRowCount(), 5); // new, b, c, c0, c1
        QVERIFY(!View.isExpanded(Model.index(0, 0)));
        QVERIFY(View.isExpanded(Model.index(2, 0)));
        // A string appended to an open file shows at once, as c2 at flat row 5 after new, b, c,
        // c0, c1.
        Model.item(2)->appendRow(new QStandardItem("c2"));
        QCOMPARE(View.visibleRowCount(), 6);
        QCOMPARE(View.indexAtFlatRow(5), Child(Model, 2, 2));
        // Removing c0 shifts c1 up to child 0 at flat row 3.
        Model.item(2)->removeRow(0);
        QCOMPARE(View.indexAtFlatRow(3), Child(Model, 2, 0));
        QCOMPARE(View.visibleRowCount(), 5);

        // After clear and refill nothing is expanded, so only the 3 files show.
        Model.clear();
        FillFiles(Model);
        QCOMPARE(View.visibleRowCount(), 3);
    }

    void ScrollsToAnyRowMeasuringOnlyWhatItShows() {
        TBigModel Model;
        TQXVirtualTreeView View;
        int Measured = 0;
        // Rows whose number divides by 3 are 30 pixels high and the others 18. Measured counts the
        // calls, to show the view never measures all 100 011 rows.
        View.OnMeasureItem = [&](const QModelIndex& Index) {
            ++Measured;
            return Index.row() % 3 == 0 ? 30 : 18; // uneven heights
        };
        View.setModel(&Model);
        View.resize(400, 300);
        View.expandAll();
        View.show();
        QVERIFY(QTest::qWaitForWindowExposed(&View));
        QCOMPARE(View.visibleRowCount(), 3 + 5 + 100000 + 3);

        // This is row 2 of file 2; 2 % 3 is not 0, so it is 18 pixels high, as checked below.
        const QModelIndex Last = Child(Model, 2, 2, 1);
        View.scrollTo(Last);
        QCoreApplication::processEvents();
        const QRect LastRect = View.visualRect(Last);
        QVERIFY(View.viewport()->rect().contains(LastRect));
        QCOMPARE(LastRect.height(), 18);
        QCOMPARE(View.indexAt(LastRect.center()), Last);
        // At the bottom the viewport is filled: one more row above would not fit.
        const int64_t First = View.firstShownRow();
        // Scrolling to the last row must leave the bar at its maximum.
        QCOMPARE(View.verticalScrollBar()->value(), View.verticalScrollBar()->maximum());
        const QRect Above = View.visualRect(View.indexAtFlatRow(First - 1));
        // Either a 30-pixel row, the tallest, would overflow below the last row, or the row before
        // the first shown one lies wholly above the viewport; either way no space is left empty.
        QVERIFY(LastRect.bottom() + 1 + 30 > View.viewport()->height() || Above.bottom() < 0);

        // Row 50000 of the big file lies far beyond anything measured so far; 50000 % 3 is 2, so
        // it is 18 pixels high.
        const QModelIndex Middle = Child(Model, 1, 50000, 1);
        View.scrollTo(Middle, QAbstractItemView::PositionAtTop);
        QCOMPARE(View.visualRect(Middle).top(), 0);
        QCOMPARE(View.indexAt(QPoint(200, 5)), Middle);
        View.scrollTo(Middle, QAbstractItemView::PositionAtCenter);
        // It must be within one tall row of the center, since a row cannot always be centered
        // exactly.
        QVERIFY(qAbs(View.visualRect(Middle).center().y() - View.viewport()->height() / 2) <= 30);
        View.scrollTo(Middle, QAbstractItemView::PositionAtBottom);
        QVERIFY(View.visualRect(Middle).bottom() < View.viewport()->height());
        // At the bottom position the row ends inside the viewport, less than one 30-pixel row
        // above its lower edge.
        QVERIFY(View.visualRect(Middle).bottom() + 30 >= View.viewport()->height());
        View.scrollTo(Model.index(0, 0));
        QCOMPARE(View.firstShownRow(), 0);
        QCoreApplication::processEvents();
        // Fewer than 2000 measurements after jumps across 100 011 rows means only rows near what
        // is shown were measured.
        QVERIFY2(Measured < 2000, qPrintable(QString::number(Measured)));
    }

    void MovesByKeys() {
        QStandardItemModel Model;
        FillFiles(Model);
        TQXVirtualTreeView View;
        View.setModel(&Model);
        // With no edit triggers, keys move the current index instead of opening an editor.
        View.setEditTriggers(QAbstractItemView::NoEditTriggers);
        View.expandAll();
        View.show();
        QVERIFY(QTest::qWaitForWindowExposed(&View));
        const QModelIndex A = Model.index(0, 0);
        View.setCurrentIndex(A);
        // Each step gives a key, then the current index and visible row count expected after it.
        // Minus collapses a, 8 - 3 = 5; Plus reopens it; Asterisk expands everything, which is
        // already open.
        const struct {
            Qt::Key Key;
            QModelIndex Current;
            int64_t Rows;
        } Steps[] = {
            {Qt::Key_Down, Child(Model, 0, 0), 8},
            {Qt::Key_End, Child(Model, 2, 1), 8},
            {Qt::Key_Left, Model.index(2, 0), 8},  // from a string to its file
            {Qt::Key_Left, Model.index(2, 0), 6},  // collapses the file
            {Qt::Key_Up, Model.index(1, 0), 6},
            {Qt::Key_Right, Model.index(1, 0), 6}, // b has nothing to expand
            {Qt::Key_Down, Model.index(2, 0), 6},
            {Qt::Key_Right, Model.index(2, 0), 8}, // expands
            {Qt::Key_Right, Child(Model, 2, 0), 8}, // to the first string
            {Qt::Key_Home, A, 8},
            {Qt::Key_Minus, A, 5},
            {Qt::Key_Plus, A, 8},
            {Qt::Key_Asterisk, A, 8},
        };
        for (const auto& Step : Steps) {
            QTest::keyClick(&View, Step.Key);
            QCOMPARE(View.currentIndex(), Step.Current);
            QCOMPARE(View.visibleRowCount(), Step.Rows);
            // After every key the current row must also be the selected row.
            QVERIFY(View.selectionModel()->isRowSelected(Step.Current.row(), Step.Current.parent()));
        }
    }

    void PagesThroughALongFile() {
        TBigModel Model;
        TQXVirtualTreeView View;
        View.setModel(&Model);
        View.resize(300, 200);
        View.expandAll();
        View.show();
        QVERIFY(QTest::qWaitForWindowExposed(&View));
        View.setCurrentIndex(Model.index(0, 0));
        QTest::keyClick(&View, Qt::Key_PageDown);
        // Page Down from flat row 0 should land about one page further on.
        const int64_t AfterPage = View.flatRow(View.currentIndex());
        const int RowHeight = View.visualRect(Model.index(0, 0)).height();
        // With no hook, every row is taken to have the height of file0's row. For example, a
        // 170-pixel viewport with 20-pixel rows gives 8 per page, and a landing row of 7 or 8 is
        // accepted.
        const int64_t PerPage = View.viewport()->height() / RowHeight;
        QVERIFY2(AfterPage >= PerPage - 1 && AfterPage <= PerPage, qPrintable(QString::number(AfterPage)));
        QTest::keyClick(&View, Qt::Key_PageDown);
        QVERIFY(View.flatRow(View.currentIndex()) > AfterPage);
        QVERIFY(View.viewport()->rect().contains(View.visualRect(View.currentIndex())));
        QTest::keyClick(&View, Qt::Key_PageUp);
        // Page Up undoes the second Page Down exactly.
        QCOMPARE(View.flatRow(View.currentIndex()), AfterPage);
        QTest::keyClick(&View, Qt::Key_End);
        // End goes to row 2 of file 2, the last string of the last file.
        QCOMPARE(View.currentIndex(), Child(Model, 2, 2));
        QVERIFY(View.viewport()->rect().contains(View.visualRect(View.currentIndex())));
    }

    void TogglesByArrowAndDoubleClick() {
        QStandardItemModel Model;
        FillFiles(Model);
        TQXVirtualTreeView View;
        View.setModel(&Model);
        View.setEditTriggers(QAbstractItemView::NoEditTriggers);
        View.resize(300, 200);
        View.show();
        QVERIFY(QTest::qWaitForWindowExposed(&View));
        const QModelIndex A = Model.index(0, 0), C = Model.index(2, 0);

        // Current is first put on b's value cell, so the arrow click can be seen not to move it.
        View.setCurrentIndex(Model.index(1, 1));
        QTest::mouseClick(View.viewport(), Qt::LeftButton, {}, ArrowOf(View, A));
        QVERIFY(View.isExpanded(A));
        // Expanding a adds its 3 strings: 3 + 3 = 6.
        QCOMPARE(View.visibleRowCount(), 6);
        QCOMPARE(View.currentIndex(), Model.index(1, 1)); // the arrow does not select
        QTest::mouseClick(View.viewport(), Qt::LeftButton, {}, ArrowOf(View, A));
        QVERIFY(!View.isExpanded(A));

        // A double click on c's column 1, away from the arrow, toggles the file.
        const QPoint OnC = View.visualRect(C.siblingAtColumn(1)).center();
        QTest::mouseDClick(View.viewport(), Qt::LeftButton, {}, OnC);
        QVERIFY(View.isExpanded(C));
        QTest::mouseDClick(View.viewport(), Qt::LeftButton, {}, OnC);
        QVERIFY(!View.isExpanded(C));

        // A click on a string's text selects its whole row.
        View.expand(C);
        QTest::mouseClick(View.viewport(), Qt::LeftButton, {}, View.visualRect(Child(Model, 2, 1, 1)).center());
        QCOMPARE(View.currentIndex(), Child(Model, 2, 1, 1));
        // selectedRows reports column-0 indexes, so this shows that c1's whole row is selected.
        QCOMPARE(View.selectionModel()->selectedRows(), QModelIndexList{Child(Model, 2, 1)});
    }

    void ShiftClickSelectsRowsAcrossFiles() {
        QStandardItemModel Model;
        FillFiles(Model);
        TQXVirtualTreeView View;
        View.setModel(&Model);
        View.setSelectionMode(QAbstractItemView::ExtendedSelection);
        View.setEditTriggers(QAbstractItemView::NoEditTriggers);
        View.expandAll();
        View.resize(300, 300);
        View.show();
        QVERIFY(QTest::qWaitForWindowExposed(&View));
        QTest::mouseClick(View.viewport(), Qt::LeftButton, {}, View.visualRect(Child(Model, 0, 1, 1)).center());
        QTest::mouseClick(View.viewport(), Qt::LeftButton, Qt::ShiftModifier, View.visualRect(Child(Model, 2, 0, 1)).center());
        QModelIndexList Rows = View.selectionModel()->selectedRows();
        // selectedRows has no set order, so the rows are sorted by flat row before comparing.
        std::sort(Rows.begin(), Rows.end(), [&](const QModelIndex& L, const QModelIndex& R) { return View.flatRow(L) < View.flatRow(R); });
        // From a1 to c0 in flat order the range is a1, a2, b, c, c0, and the file rows in between
        // are included.
        const QModelIndexList Expected{Child(Model, 0, 1), Child(Model, 0, 2), Model.index(1, 0), Model.index(2, 0), Child(Model, 2, 0)};
        QCOMPARE(Rows, Expected);
    }

    void EditorOpensOnClickAndFollowsScrolling() {
        TBigModel Model;
        TQXVirtualTreeView View;
        View.setModel(&Model);
        // CurrentChanged opens the editor as soon as the click makes the cell current.
        View.setEditTriggers(QAbstractItemView::CurrentChanged | QAbstractItemView::SelectedClicked);
        View.resize(400, 300);
        View.expandAll();
        View.show();
        QVERIFY(QTest::qWaitForWindowExposed(&View));
        // String 100 of file 1 is the top row, so 103 is the fourth row shown.
        View.scrollTo(Child(Model, 1, 100, 1), QAbstractItemView::PositionAtTop);
        const QModelIndex Cell = Child(Model, 1, 103, 1);
        QTest::mouseClick(View.viewport(), Qt::LeftButton, {}, View.visualRect(Cell).center());
        // The editor may be an index widget or only the focus widget; either way it must be a
        // QLineEdit.
        auto* Editor = qobject_cast<QLineEdit*>(View.indexWidget(Cell) ? View.indexWidget(Cell) : QApplication::focusWidget());
        QVERIFY(Editor);
        QCOMPARE(Editor->text(), QString("string 1.103"));
        // The text is TBigModel's made-up value for file 1, row 103.
        QCOMPARE(Editor->geometry().top(), View.visualRect(Cell).top());

        const int Before = Editor->geometry().top();
        // The test expects a scroll bar step of 2 to move the content by two heights of row 100.
        const int Step = View.visualRect(Child(Model, 1, 100)).height();
        View.verticalScrollBar()->setValue(View.verticalScrollBar()->value() + 2);
        QCOMPARE(Editor->geometry().top(), Before - 2 * Step);
        QCOMPARE(Editor->geometry().top(), View.visualRect(Cell).top());
        QVERIFY(Editor->geometry().left() >= View.visualRect(Cell).left());

        // Scrolled far away the editor leaves the viewport; back again it sits on its cell.
        View.scrollTo(Child(Model, 1, 90000));
        // The editor may be hidden or placed outside the viewport; either is accepted.
        QVERIFY(!Editor->isVisible() || !View.viewport()->rect().intersects(Editor->geometry()));
        View.scrollTo(Cell, QAbstractItemView::PositionAtTop);
        // Back at the top, the editor's top is 0 again: it follows its cell rather than staying
        // where it was left.
        QCOMPARE(Editor->geometry().top(), 0);

        Editor->setFocus();
        Editor->selectAll();
        // The typed text replaces the selected old value, and Return commits it through setData
        // into Edits.
        QTest::keyClicks(Editor, "changed");
        QTest::keyClick(Editor, Qt::Key_Return);
        // QTRY gives the commit time to reach the model through the event loop.
        QTRY_COMPARE(Model.data(Cell, Qt::DisplayRole).toString(), QString("changed"));
    }

    void LeavesItsOwnersHooksAloneWhileTheOwnerIsDestroyed() {
        QStandardItemModel Model;
        FillFiles(Model);
        bool Destroying = false;
        int LateCalls = 0;
        {
            // The scope ends Owner's life, and its destructor sets Destroying before the view is
            // torn down.
            TOwner Owner(Model, Destroying, LateCalls);
            Owner.View->expandAll();
            Owner.show();
            QVERIFY(QTest::qWaitForWindowExposed(&Owner));
        }
        QVERIFY(Destroying);
        // No measurement was asked for once destruction had begun.
        QCOMPARE(LateCalls, 0);
    }

    void PaintsBackgroundsSelectionAndTallRows() {
        QStandardItemModel Model;
        FillFiles(Model);
        // c0's value cell gets a fill that can be read back from a pixel.
        Model.item(2)->child(0, 1)->setBackground(QColor(182, 221, 232));
        // Three lines make c1's size hint taller, because no height hook is set.
        Model.item(2)->child(1, 1)->setText("line one\nline two\nline three");
        TQXVirtualTreeView View;
        View.setModel(&Model);
        View.setEditTriggers(QAbstractItemView::NoEditTriggers);
        // A narrow first column leaves column 1 wide enough for the probes near its right edge.
        View.header()->resizeSection(0, 80);
        View.expandAll();
        View.resize(320, 220);
        View.show();
        QVERIFY(QTest::qWaitForWindowExposed(&View));
        // This selects a1's row, whose highlight is probed below.
        View.setCurrentIndex(Child(Model, 0, 1, 1));

        // Without a hook the delegate's size hint decides: three lines are taller than one.
        const QRect Tall = View.visualRect(Child(Model, 2, 1, 1));
        const QRect Short = View.visualRect(Child(Model, 2, 0, 1));
        QVERIFY(Tall.height() >= 2 * Short.height());

        // The viewport's own picture is used for the probes; GrabToPng saves a picture of the
        // whole view as a file.
        const QImage Image = View.viewport()->grab().toImage();
        GrabToPng(View, "VirtualTreeView");
        // The probe is five pixels in from the right edge of c0's value cell, where the fill set
        // above should show.
        QCOMPARE(Image.pixelColor(Short.right() - 5, Short.center().y()), QColor(182, 221, 232));
        const QRect Selected = View.visualRect(Child(Model, 0, 1, 1));
        const QColor Highlight = View.palette().color(QPalette::Active, QPalette::Highlight);
        QVERIFY(Near(Image.pixelColor(Selected.right() - 5, Selected.center().y()), Highlight));
        // The branch area of a selected child row is part of the selection too.
        QVERIFY(Near(Image.pixelColor(2, Selected.center().y()), Highlight));
        // c0 is not selected, so its branch area at x = 2 must not show the highlight.
        QVERIFY(!Near(Image.pixelColor(2, Short.center().y()), Highlight));
        // An expanded file draws its arrow: the branch area is not plain background.
        const QRect FileRow = View.visualRect(Model.index(0, 0));
        bool ArrowDrawn = false;
        // Any pixel in a's branch area that differs from a plain spot near the right end of a's
        // row counts as the drawn arrow.
        for (int X = 0; X < View.indentation() && !ArrowDrawn; ++X)
            for (int Y = FileRow.top(); Y <= FileRow.bottom() && !ArrowDrawn; ++Y)
                ArrowDrawn = Image.pixelColor(X, Y) != Image.pixelColor(FileRow.right() - 2, FileRow.top() + 1);
        QVERIFY(ArrowDrawn);
    }
};

QTEST_MAIN(VirtualTreeViewTest)
#include "VirtualTreeViewTest.moc"
