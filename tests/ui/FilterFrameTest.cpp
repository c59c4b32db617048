// The filter frame: patterns with their options, "[New Pattern]", the edit panel, the menu, search.
#include <QtTest>

#include <QAbstractItemModelTester>
#include <QAction>
#include <QCheckBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QSpinBox>
#include <QToolButton>
#include <memory>

#include "UiTestUtil.h"
#include "engine/uQuorix.h"
#include "strings/uStrings.h"
#include "ui/fFilter.h"
#include "ui/uCellTreeView.h"
#include "ui/uFilterModel.h"
#include "ui/uVirtualTreeEditPanel.h"
#include "ui/uVirtualTreeFindPanel.h"

namespace {

// Rows under a pattern: Case, Whole, RegEx, Neigbor (with its two dependents), FileMask.
enum { RowCase, RowWhole, RowRegEx, RowNeigbor, RowFileMask };

// Members are built in declaration order: the temporary folder comes first, then the config path
// inside it, then the list that uses that path. Destruction runs in reverse, so Tester is dropped
// before Frame, and Frame is dropped before the folder is deleted.
struct TFixture {
    QTemporaryDir Dir;
    // The config file lives in the temporary folder, so stored filters and panel state never reach
    // a real configuration. This line depends on Dir being declared above it.
    std::string CfgFileName = (Dir.path() + "/test.cfg").toStdString();
    TQXList List{CfgFileName};
    // This reference points into List and is valid only while List lives. Tests change patterns
    // through it, and the frame's model shows the same list.
    TQXFilterList& Filters = List.FilterList();
    // Tests script the answers to asks with Answer and record each shown message in Shown as
    // "Kind: text". Tests compare those strings exactly.
    TQXScriptedDialogs Dialogs;
    // Frame is held by pointer so that Open can destroy it and build a fresh one over the same
    // list. SearchPanelStateIsStoredAndRestored relies on this to test storing and restoring.
    std::unique_ptr<TfrmFilter> Frame;
    TQXCellTreeView* View = nullptr;
    TQXFilterModel* Model = nullptr;
    // Checks the model's answers after every change the tests make.
    std::unique_ptr<QAbstractItemModelTester> Tester;

    // The patterns are added with true as the second argument, and the tests expect them checked.
    // They are added before Open, so the frame's first model already shows them. With the default
    // list, the model has three top-level rows.
    explicit TFixture(std::initializer_list<const char*> Patterns = {"abc", "x\\d+"}) {
        for (const char* P : Patterns) Filters.Add(std::make_unique<TQXFilterData>(P, true));
        Open();
    }
    void Open() {
        // The tester is dropped before the old frame and its model are replaced. Otherwise it
        // would keep watching a model that is being destroyed.
        Tester.reset();
        Frame = std::make_unique<TfrmFilter>(nullptr, &List);
        View = Frame->vstFilter;
        Model = Frame->FilterModel;
        // In QtTest reporting mode, any inconsistent answer from the model fails the running test
        // function itself.
        Tester = std::make_unique<QAbstractItemModelTester>(Model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        Frame->resize(451, 400);
        Frame->show();
        // The tests wait for the window to be exposed and active. Without this, synthetic clicks
        // and key presses could reach a window that cannot take focus yet, and the focus-based
        // editor lookups would fail.
        QVERIFY(QTest::qWaitForWindowExposed(Frame.get()));
        QApplication::setActiveWindow(Frame.get());
        QVERIFY(QTest::qWaitForWindowActive(Frame.get()));
    }
    // This returns a top-level row: the patterns in list order, followed by "[New Pattern]". With
    // the default fixture that last row is row 2.
    QModelIndex Row(int R, int Column = 0) const { return Model->index(R, Column); }
    // Option rows are children of a pattern row and are indexed with the Row enum. Column 1 holds
    // the value and column 0 holds the option name.
    QModelIndex OptionRow(int Pattern, int Option, int Column = 1) const { return Model->index(Option, Column, Row(Pattern)); }
    void Click(const QModelIndex& Index) {
        // Scrolling first keeps visualRect inside the viewport. For a row that is off-screen, the
        // click would land outside any item.
        View->scrollTo(Index);
        QTest::mouseClick(View->viewport(), Qt::LeftButton, {}, View->visualRect(Index).center());
    }
    // A right click: the press, then the context menu event the platform sends.
    void RightClick(QPoint Pos) {
        // A synthetic right click does not make the platform send a context menu event, so the
        // event is built and sent by hand. It carries both the viewport position and the global
        // position.
        QTest::mouseClick(View->viewport(), Qt::RightButton, {}, Pos);
        QContextMenuEvent Event(QContextMenuEvent::Mouse, Pos, View->viewport()->mapToGlobal(Pos));
        QApplication::sendEvent(View->viewport(), &Event);
    }
    // After an edit starts, the editor is taken to be whatever widget holds the focus. Callers
    // check its type with qobject_cast.
    QWidget* Editor() const { return QApplication::focusWidget(); }
    // This reads the filter list itself, not the model, so the comparisons check what was really
    // stored.
    QStringList Patterns() const {
        QStringList Out;
        for (int i = 0; i < Filters.Count(); ++i) Out << QString::fromStdString(Filters[i].Pattern());
        return Out;
    }
    // Opens the menu on the focused row from the keyboard and clicks Item.
    void MenuItem(QAction* Item) {
        View->setFocus();
        // Key_Menu opens the context menu for the current row. QTRY_VERIFY polls because the popup
        // appears asynchronously.
        QTest::keyClick(View, Qt::Key_Menu);
        QTRY_VERIFY(Frame->pmFilter->isVisible());
        // The click goes to the centre of the action's own rectangle, so it reaches exactly that
        // item. The test then waits for the menu to close, so later steps see its effect.
        QTest::mouseClick(Frame->pmFilter, Qt::LeftButton, {}, Frame->pmFilter->actionGeometry(Item).center());
        QTRY_VERIFY(!Frame->pmFilter->isVisible());
    }
};

} // namespace

class FilterFrameTest : public QObject {
    Q_OBJECT
private slots:
    void ShowsPatternsTheirOptionsAndNewPatternLast() {
        TFixture F;
        // There are three rows: the two default patterns plus "[New Pattern]". The new row has no
        // check state and cannot be checked, so it can never be disabled like a pattern.
        QCOMPARE(F.Model->rowCount(), 3);
        QCOMPARE(F.Row(0).data().toString(), QString("abc"));
        QCOMPARE(F.Row(0).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(F.Row(2).data().toString(), QString("[New Pattern]"));
        QVERIFY(!F.Row(2).data(Qt::CheckStateRole).isValid());
        QVERIFY(!(F.Model->flags(F.Row(2)) & Qt::ItemIsUserCheckable));
        QStringList Names, Values;
        // This reads the names and values of the option rows under "[New Pattern]". They are the
        // defaults a new pattern gets: three No flags, a Neigbor value of 0 and the mask *.*.
        for (int r = 0; r < F.Model->rowCount(F.Row(2)); ++r) {
            Names << F.OptionRow(2, r, 0).data().toString();
            Values << F.OptionRow(2, r).data().toString();
        }
        QCOMPARE(Names, QStringList({"Case Sensitive", "Whole String Only", "Use Regular Expressions",
                                     "Neigbor String", "File Mask"}));
        QCOMPARE(Values, QStringList({"No", "No", "No", "0", "*.*"}));
        // Neigbor has child rows of its own. Column 0 of its first child holds a name, and column
        // 1 of its second child holds a value.
        QModelIndex Neigbor = F.OptionRow(0, RowNeigbor, 0);
        QCOMPARE(F.Model->index(0, 0, Neigbor).data().toString(), QString("Include Pattern Item"));
        QCOMPARE(F.Model->index(1, 1, Neigbor).data().toString(), QString("No"));
        QCOMPARE(F.Model->headerData(0, Qt::Horizontal).toString(), QString("Pattern Text"));
        // Both the search panel and the edit panel start hidden. The menu items below toggle them
        // on before the screenshot is taken.
        QVERIFY(!F.Frame->grpSearch->isVisible());
        QVERIFY(!F.Frame->grpEdit->isVisible());
        // A focused pattern opens; the picture shows one open pattern with both panels.
        F.Click(F.Row(0));
        QVERIFY(F.View->isExpanded(F.Row(0)));
        F.MenuItem(F.Frame->nSearchPanel);
        F.MenuItem(F.Frame->nEdit);
        GrabToPng(*F.Frame, "FilterFrame");
    }

    void NewPatternRowAddsAPatternAboveItWithTheOptionsSetOnIt() {
        TFixture F;
        // Case Sensitive on the "[New Pattern]" row: the click toggles it, leaving stores.
        F.Click(F.OptionRow(2, RowCase));
        QVERIFY(qobject_cast<QCheckBox*>(F.Editor()));
        QTest::keyClick(F.Editor(), Qt::Key_Return);
        QCOMPARE(F.OptionRow(2, RowCase).data().toString(), QString("Yes"));
        QCOMPARE(F.Filters.Count(), 2); // options alone add nothing

        F.Click(F.Row(2));
        // F2 on the "[New Pattern]" row opens an empty line edit. The placeholder text is not used
        // as the edit text.
        QTest::keyClick(F.View, Qt::Key_F2);
        auto* Edit = qobject_cast<QLineEdit*>(F.Editor());
        QVERIFY(Edit);
        QCOMPARE(Edit->text(), QString());
        // The text box spans the row's empty value column too.
        QVERIFY(Edit->geometry().right() >= F.View->visualRect(F.Row(2, 1)).right() - 1);
        QTest::keyClicks(Edit, "new one");
        QTest::keyClick(Edit, Qt::Key_Return);

        // The new pattern is appended after the existing two, checked, and carrying the Case
        // option set earlier. "[New Pattern]" moves down to row 3. Its text is reset, but its
        // options stay for the next addition.
        QCOMPARE(F.Patterns(), QStringList({"abc", "x\\d+", "new one"}));
        QVERIFY(F.Filters[2].Checked());
        QVERIFY(F.Filters[2].BoolOption(qxfCase));
        QCOMPARE(F.Row(2).data().toString(), QString("new one"));
        QCOMPARE(F.Row(2).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
        QCOMPARE(F.Row(3).data().toString(), QString("[New Pattern]"));
        QCOMPARE(F.Frame->NewItem().Pattern(), std::string());
        QCOMPARE(F.OptionRow(3, RowCase).data().toString(), QString("Yes")); // kept for the next one
    }

    void EmptyOrUnchangedTextsChangeNoPattern() {
        TFixture F;
        int Changes = 0;
        // This counts every Changed signal of the list while the test runs. The scoped connection
        // disconnects when the test function returns.
        TQXScopedConnection Counter(F.Filters.Changed, [&](uint8_t) { ++Changes; });
        // In place: an emptied pattern stays as it was; an empty "[New Pattern]" adds nothing.
        for (int Row : {0, 2}) {
            F.Click(F.Row(Row));
            QTest::keyClick(F.View, Qt::Key_F2);
            QTest::keyClick(F.Editor(), Qt::Key_Backspace);
            QTest::keyClick(F.Editor(), Qt::Key_Return);
        }
        // The edit panel: Apply with the text unchanged.
        F.Click(F.Row(1));
        F.MenuItem(F.Frame->nEdit);
        QVERIFY(F.Frame->grpEdit->isVisible());
        // "=" on Apply marks the panel as editing an existing pattern; the Add command shows "+"
        // instead. The panel is filled with the focused pattern's text.
        QCOMPARE(F.Frame->grpEdit->btnApply->text(), QString("="));
        QCOMPARE(F.Frame->grpEdit->mmoPattern->toPlainText(), QString("x\\d+"));
        QTest::mouseClick(F.Frame->grpEdit->btnApply, Qt::LeftButton);
        QVERIFY(!F.Frame->grpEdit->isVisible());
        QCOMPARE(F.Patterns(), QStringList({"abc", "x\\d+"}));
        // A zero count covers both the in-place edits above and the unchanged Apply, so none of
        // them signalled a change.
        QCOMPARE(Changes, 0);
        QCOMPARE(F.Model->rowCount(), 3);
    }

    void EditOnAnOptionRowEditsItsPatternAndAddTakesMultipleLines() {
        TFixture F;
        F.Click(F.Row(1));
        // Clicking the FileMask value opens its editor, and Escape closes it. The current index
        // stays on that option row, which is what Edit then acts on.
        F.Click(F.OptionRow(1, RowFileMask));
        QTest::keyClick(F.Editor(), Qt::Key_Escape);
        QCOMPARE(F.View->currentIndex(), F.OptionRow(1, RowFileMask));
        F.MenuItem(F.Frame->nEdit);
        QCOMPARE(F.Frame->grpEdit->mmoPattern->toPlainText(), QString("x\\d+"));
        F.Frame->grpEdit->mmoPattern->selectAll();
        QTest::keyClicks(F.Frame->grpEdit->mmoPattern, "y+");
        // In the multi-line pattern box, Ctrl+Return applies the text. A plain Return would insert
        // a new line.
        QTest::keyClick(F.Frame->grpEdit->mmoPattern, Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(F.Patterns(), QStringList({"abc", "y+"}));

        F.MenuItem(F.Frame->nAdd);
        // Add clears the panel, shows "+" and moves focus to "[New Pattern]". Text containing a
        // newline is stored as a single pattern.
        QCOMPARE(F.Frame->grpEdit->btnApply->text(), QString("+"));
        QCOMPARE(F.Frame->grpEdit->mmoPattern->toPlainText(), QString());
        QCOMPARE(F.View->currentIndex(), F.Row(2));
        F.Frame->grpEdit->mmoPattern->setPlainText("line one\nline two");
        QTest::mouseClick(F.Frame->grpEdit->btnApply, Qt::LeftButton);
        QCOMPARE(F.Patterns(), QStringList({"abc", "y+", "line one\nline two"}));
        QCOMPARE(F.Row(3).data().toString(), QString("[New Pattern]"));
    }

    void OptionValuesAreEditedInPlace() {
        TFixture F;
        F.Click(F.Row(0));
        F.Click(F.OptionRow(0, RowNeigbor));
        // The focused widget may be the spin box itself or the line edit inside it, so the code
        // falls back to the parent widget.
        auto* Spin = qobject_cast<QSpinBox*>(F.Editor()) ? qobject_cast<QSpinBox*>(F.Editor())
                                                          : qobject_cast<QSpinBox*>(F.Editor()->parentWidget());
        QVERIFY(Spin);
        // The Neigbor value is limited to -100 through 100.
        QCOMPARE(Spin->minimum(), -100);
        QCOMPARE(Spin->maximum(), 100);
        Spin->setValue(-2);
        QTest::keyClick(F.Editor(), Qt::Key_Return);
        QCOMPARE(F.Filters[0].Neigbor(), -2);
        QCOMPARE(F.OptionRow(0, RowNeigbor).data().toString(), QString("-2"));

        F.Click(F.OptionRow(0, RowFileMask));
        auto* Mask = qobject_cast<QLineEdit*>(F.Editor());
        QVERIFY(Mask);
        QCOMPARE(Mask->text(), QString("*.*"));
        // Selecting all first makes the typed mask replace "*.*" rather than being appended to it.
        Mask->selectAll();
        QTest::keyClicks(Mask, "*.txt");
        QTest::keyClick(Mask, Qt::Key_Return);
        QCOMPARE(F.Filters[0].GetOption(qxfFileMask).AsString(), std::string("*.txt"));
        // An empty text value is ignored.
        F.Click(F.OptionRow(0, RowFileMask));
        QTest::keyClick(F.Editor(), Qt::Key_Backspace);
        QTest::keyClick(F.Editor(), Qt::Key_Return);
        QCOMPARE(F.Filters[0].GetOption(qxfFileMask).AsString(), std::string("*.txt"));
    }

    void UncheckingAPatternDisablesIt() {
        TFixture F;
        // By mouse on the check box, and by Space on the focused row.
        QStyleOptionViewItem Option;
        Option.initFrom(F.View);
        Option.rect = F.View->visualRect(F.Row(0));
        Option.features |= QStyleOptionViewItem::HasCheckIndicator;
        QRect Box = F.View->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &Option, F.View);
        QTest::mouseClick(F.View->viewport(), Qt::LeftButton, {}, Box.center());
        QVERIFY(!F.Filters[0].Checked());
        QCOMPARE(F.Row(0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // Space on the focused pattern row toggles the check back on.
        QTest::keyClick(F.View, Qt::Key_Space);
        QVERIFY(F.Filters[0].Checked());
        // The run of the filter leaves out a disabled pattern.
        F.Filters[0].SetChecked(false);
        // PrepareWork builds the list of patterns that apply to a file. The address comparison
        // shows that the one work item is the second pattern itself, not a copy.
        F.Filters.PrepareWork("a.txt");
        QCOMPARE(F.Filters.WorkCount(), 1);
        QCOMPARE(&F.Filters.GetWorkItem(0), &F.Filters[1]);
    }

    void DeleteAndClearAskFirst() {
        TFixture F;
        F.Click(F.Row(0));
        // The scripted "No" makes the ask refuse, so the patterns stay as they were. The following
        // "Yes" deletes the focused first pattern.
        F.Dialogs.Answer(false);
        F.MenuItem(F.Frame->nDelete);
        QCOMPARE(F.Patterns(), QStringList({"abc", "x\\d+"}));
        F.Dialogs.Answer(true);
        F.MenuItem(F.Frame->nDelete);
        QCOMPARE(F.Patterns(), QStringList({"x\\d+"}));
        QCOMPARE(F.Model->rowCount(), 2);

        F.Dialogs.Answer(false);
        F.MenuItem(F.Frame->nClear);
        QCOMPARE(F.Filters.Count(), 1);
        F.Dialogs.Answer(true);
        F.MenuItem(F.Frame->nClear);
        QCOMPARE(F.Filters.Count(), 0);
        // After Clear, only "[New Pattern]" remains. The exact strings in Shown show that each
        // command asked once per attempt.
        QCOMPARE(F.Model->rowCount(), 1);
        QCOMPARE(F.Row(0).data().toString(), QString("[New Pattern]"));
        QCOMPARE(F.Dialogs.Shown, QStringList({"Ask: Do you wish to delete this filter?",
                                               "Ask: Do you wish to delete this filter?",
                                               "Ask: Do you wish to clear filter list?",
                                               "Ask: Do you wish to clear filter list?"}));
        // The configuration holds the list as it was before the clear, as the working list.
        TQXFilterList Stored;
        Stored.FCfgFileName = F.CfgFileName;
        // The list is read back from the same config file under the "Config\\Filters" key. It
        // holds the single pattern that was there just before the clear.
        QVERIFY(Stored.LoadFromXml("", "Config\\Filters"));
        QCOMPARE(Stored.Count(), 1);
        QCOMPARE(Stored[0].Pattern(), std::string("x\\d+"));
    }

    void ClearKeepsTheListWhenItCannotBeStored() {
        TFixture F;
        // The config file name is used as a folder here, so the path cannot be created and storing
        // fails.
        F.List.FilterList().FCfgFileName = F.CfgFileName + "/missing/folder.cfg";
        F.Dialogs.Answer(true);
        F.MenuItem(F.Frame->nClear);
        QCOMPARE(F.Patterns(), QStringList({"abc", "x\\d+"}));
        QCOMPARE(F.Model->rowCount(), 3);
        // Two messages are expected: the ask, and then an error whose text starts with "Error:
        // Xml: ". The list and the rows stay unchanged.
        QCOMPARE(F.Dialogs.Shown.size(), 2);
        QVERIFY2(F.Dialogs.Shown[1].startsWith("Error: Xml: "), qPrintable(F.Dialogs.Shown[1]));
    }

    void AListLoadedElsewhereIsShownAnew() {
        TFixture F;
        TQXFilterList Other;
        Other.Add(std::make_unique<TQXFilterData>("one", false));
        // Loading XML from another list replaces the contents. The model shows one row plus "[New
        // Pattern]", and the unchecked state comes through.
        F.Filters.LoadFromText(Other.GetAsXml());
        QCOMPARE(F.Model->rowCount(), 2);
        QCOMPARE(F.Row(0).data().toString(), QString("one"));
        QCOMPARE(F.Row(0).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        // A value changed elsewhere repaints its row.
        QSignalSpy Changed(F.Model, &QAbstractItemModel::dataChanged);
        F.Filters[0].SetPattern("two");
        QVERIFY(!Changed.isEmpty());
        QCOMPARE(F.Row(0).data().toString(), QString("two"));
    }

    void RightClickFocusesThePatternUnderTheMouse() {
        TFixture F;
        // After the left click on row 0, the right click on row 1 must move the focus. RootNode
        // maps the current index to its top-level pattern row, whatever level the focus landed on.
        F.Click(F.Row(0));
        F.View->scrollTo(F.Row(1));
        F.RightClick(F.View->visualRect(F.Row(1)).center());
        QTRY_VERIFY(F.Frame->pmFilter->isVisible());
        QCOMPARE(F.Model->RootNode(F.View->currentIndex()), F.Row(1));
        QVERIFY(F.Frame->nEdit->isEnabled());
        F.Frame->pmFilter->hide();
        // Below the rows: the "[New Pattern]" row, where Edit and Delete have nothing to act on.
        F.RightClick(QPoint(20, F.View->viewport()->height() - 5));
        QTRY_VERIFY(F.Frame->pmFilter->isVisible());
        QCOMPARE(F.View->currentIndex(), F.Row(2));
        QVERIFY(!F.Frame->nEdit->isEnabled());
        QVERIFY(!F.Frame->nDelete->isEnabled());
        // The menu is hidden by hand because nothing in the test closes it.
        F.Frame->pmFilter->hide();
    }

    void SearchVisitsPatternsOnly() {
        // Two of the three patterns contain "New", and "new" finds both, so the match ignores case
        // here.
        TFixture F({"New abc", "abc New", "other"});
        auto* Search = F.Frame->grpSearch;
        F.MenuItem(F.Frame->nSearchPanel);
        QVERIFY(Search->isVisible());
        QTest::keyClicks(Search->edtSearch, "new");
        // The pass starts after the focused pattern (the first, focused when the tree got the focus).
        QCOMPARE(F.View->currentIndex(), F.Row(0));
        QList<int> Visited;
        for (int i = 0; i < 3; ++i) {
            QTest::mouseClick(Search->btnNextSearch, Qt::LeftButton);
            QVERIFY(F.View->currentIndex().isValid());
            Visited << F.View->currentIndex().row();
            QVERIFY(!F.Model->IsNewItem(F.View->currentIndex()));
        }
        // The search starts at row 0 and finds row 1, then wraps to row 0, then finds row 1 again.
        // The single "Search completed." message is shown at the wrap. No option row or "[New
        // Pattern]" is ever visited.
        QCOMPARE(Visited, QList<int>({1, 0, 1}));
        QCOMPARE(F.Dialogs.Shown, QStringList("Information: Search completed."));
        // "[New Pattern]" itself is never a match.
        F.Dialogs.Shown.clear();
        Search->edtSearch->setText("[New Pattern]");
        // SetRestartMark starts a fresh pass, so the result reports on the whole list: no match
        // anywhere.
        Search->SetRestartMark(true);
        QTest::mouseClick(Search->btnNextSearch, Qt::LeftButton);
        QCOMPARE(F.Dialogs.Shown, QStringList("Information: No matches found."));
    }

    void KeyboardShortcuts() {
        TFixture F;
        int Updates = 0;
        // OnUpdate is replaced with a counter, so the test can see that Ctrl+U calls it exactly
        // once.
        F.Frame->OnUpdate = [&] { ++Updates; };
        F.View->setFocus();
        QTest::keyClick(F.View, Qt::Key_U, Qt::ControlModifier);
        QCOMPARE(Updates, 1);
        // Shift+F10 opens the menu on the focused row; Enter opens the focused pattern's editor.
        QCOMPARE(F.View->currentIndex(), F.Row(0));
        QTest::keyClick(F.View, Qt::Key_F10, Qt::ShiftModifier);
        QTRY_VERIFY(F.Frame->pmFilter->isVisible());
        // Delete is enabled because the menu opened on a real pattern row. Escape closes the menu
        // and leaves the current row unchanged.
        QVERIFY(F.Frame->nDelete->isEnabled());
        QTest::keyClick(F.Frame->pmFilter, Qt::Key_Escape);
        QTRY_VERIFY(!F.Frame->pmFilter->isVisible());
        QCOMPARE(F.View->currentIndex(), F.Row(0));
        F.View->setFocus();
        QTest::keyClick(F.View, Qt::Key_Return);
        auto* Edit = qobject_cast<QLineEdit*>(F.Editor());
        QVERIFY(Edit);
        QCOMPARE(Edit->text(), QString("abc"));
        QTest::keyClicks(Edit, "zzz");
        // Escape drops the typed text, so the stored patterns stay as they were.
        QTest::keyClick(Edit, Qt::Key_Escape);
        QCOMPARE(F.Patterns(), QStringList({"abc", "x\\d+"}));
    }

    void SearchPanelStateIsStoredAndRestored() {
        TFixture F;
        F.MenuItem(F.Frame->nSearchPanel);
        QVERIFY(F.Frame->grpSearch->isVisible());
        // The tester is dropped before the frame is destroyed. Destroying the frame stores the
        // panel state to the config file.
        F.Tester.reset();
        F.Frame.reset(); // stores
        F.Open();
        QVERIFY(!F.Frame->grpSearch->isVisible());
        // The reopened frame starts with the search panel hidden. Option(true) applies the stored
        // state, which checks the menu item and shows the panel without any error dialog.
        F.Frame->Option(true);
        QVERIFY(F.Frame->nSearchPanel->isChecked());
        QVERIFY(F.Frame->grpSearch->isVisible());
        QVERIFY2(F.Dialogs.Shown.isEmpty(), qPrintable(F.Dialogs.Shown.join('\n')));
    }
};

// QTEST_MAIN supplies main(). The moc include is needed because the Q_OBJECT class is declared in
// this .cpp file.
QTEST_MAIN(FilterFrameTest)
#include "FilterFrameTest.moc"
