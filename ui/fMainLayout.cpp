// Building the window: the path box, the three panels, the preset bars and the button row.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <tuple>

#include "engine/uQuorix.h"
#include "ui/fBaseFrame.h"
#include "ui/fFilter.h"
#include "ui/fMain.h"
#include "ui/fOptions.h"
#include "ui/fResult.h"
#include "ui/uTextProgressBar.h"
#include "ui/uUpdateCheck.h"
#include "ui/uVirtualTreeEditPanel.h"
#include "ui/uVirtualTreeFindPanel.h"

namespace {

// Builds a group box around one frame. It has no parent yet and is reparented when the caller adds
// it to a splitter or layout.
QGroupBox* FrameBox(const QString& Caption, const char* Name, QWidget* Frame) {
    auto* Box = new QGroupBox(Caption);
    Box->setObjectName(Name);
    auto* Layout = new QVBoxLayout(Box);
    Layout->setContentsMargins(2, 2, 2, 2);
    Layout->addWidget(Frame);
    return Box;
}

// A panel holding a frame's group box with the frame's edit and search panels below it.
QWidget* FramePanel(const char* Name, QGroupBox* Box, QWidget* EditPanel, QWidget* SearchPanel) {
    auto* Panel = new QWidget;
    Panel->setObjectName(Name);
    auto* Layout = new QVBoxLayout(Panel);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    // Only the box stretches, so the edit and search panels keep their natural height below it.
    Layout->addWidget(Box, 1);
    Layout->addWidget(EditPanel);
    Layout->addWidget(SearchPanel);
    return Panel;
}

// A flat, checkable 23×23 button. Callers that need a plain button turn checkable off afterwards,
// as CreateButtonRow does for Help.
QToolButton* ToggleButton(QWidget* Parent, const char* Name, const QString& Caption, const QString& Hint) {
    auto* Button = new QToolButton(Parent);
    Button->setObjectName(Name);
    Button->setText(Caption);
    Button->setToolTip(Hint);
    Button->setCheckable(true);
    Button->setAutoRaise(true);
    Button->setFixedSize(23, 23);
    return Button;
}

} // namespace

// Builds the client area from top to bottom: the path group and the splitter inside pnlMain, then
// the preset bars, then the button row. frmOptions, frmResult, frmFilter and FList must exist
// before this runs, since they are placed or passed here.
void TfrmMain::CreateLayout() {
    auto* Central = new QWidget(this);
    // Object names matter: WriteConfig finds the stored widgets by them.
    Central->setObjectName("pnlClient");
    auto* Layout = new QVBoxLayout(Central);
    Layout->setContentsMargins(8, 8, 8, 8);

    pnlMain = new QWidget(Central);
    pnlMain->setObjectName("pnlMain");
    auto* MainLayout = new QVBoxLayout(pnlMain);
    MainLayout->setContentsMargins(0, 0, 0, 0);

    grpPath = new QGroupBox("Path to Files", pnlMain);
    grpPath->setObjectName("grpPath");
    auto* PathLayout = new QHBoxLayout(grpPath);
    PathLayout->setContentsMargins(4, 2, 4, 4);
    cbbPath = new QComboBox(grpPath);
    cbbPath->setObjectName("cbbPath");
    cbbPath->setProperty("Tag", 10);
    cbbPath->setEditable(true);
    // Typed text is not added to the list by the combo itself. AddPathToHistory does that, after a
    // successful open.
    cbbPath->setInsertPolicy(QComboBox::NoInsert);
    cbbPath->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // Key events of the edit line reach the window's own event filter.
    cbbPath->lineEdit()->installEventFilter(this);
    btnPath = new QPushButton("...", grpPath);
    btnPath->setObjectName("btnPath");
    btnCsv = new QPushButton("csv", grpPath);
    btnCsv->setObjectName("btnCsv");
    for (QPushButton* Button : {btnPath, btnCsv}) Button->setFixedSize(28, 23);
    PathLayout->addWidget(cbbPath, 1);
    PathLayout->addWidget(btnPath);
    PathLayout->addWidget(btnCsv);
    MainLayout->addWidget(grpPath);

    // Options | result | filter, each side panel with its own handle and stored width.
    grpOptions = FrameBox("Options", "grpOptions", frmOptions);
    grpResult = FrameBox("Result", "grpResult", frmResult);
    pnlResult = FramePanel("pnlResult", grpResult, frmResult->grpEdit, frmResult->grpSearch);
    grpFilter = FrameBox("Filter", "grpFilter", frmFilter);
    pnlFilter = FramePanel("pnlFilter", grpFilter, frmFilter->grpEdit, frmFilter->grpSearch);
    // The property that SetFilterPending writes; it starts at 0.
    pnlFilter->setProperty("Tag", 0);
    splMain = new QSplitter(Qt::Horizontal, pnlMain);
    // Panels cannot be collapsed to nothing, so splMainMoved always measures a real width.
    splMain->setChildrenCollapsible(false);
    splMain->addWidget(grpOptions);
    splMain->addWidget(pnlResult);
    splMain->addWidget(pnlFilter);
    // Extra width from resizing the window goes to the result panel.
    splMain->setStretchFactor(1, 1);
    splMain->installEventFilter(this);
    // Handle 1 stands between options and result, and handle 2 between result and filter.
    splOptions = splMain->handle(1);
    splFilter = splMain->handle(2);
    // Tag: the panel's width in percent of the client width; MinSize and HelpContext: its bounds.
    for (auto [Handle, Name, Max] : {std::tuple(splOptions, "splOptions", 30), std::tuple(splFilter, "splFilter", 50)}) {
        Handle->setObjectName(Name);
        Handle->setProperty("Tag", 20);
        Handle->setProperty("MinSize", 5);
        Handle->setProperty("HelpContext", Max);
    }
    // Both side panels start hidden. ReadWriteConfig shows them according to the stored button
    // states.
    grpOptions->setVisible(false);
    pnlFilter->setVisible(false);
    MainLayout->addWidget(splMain, 1);
    Layout->addWidget(pnlMain, 1);

    // The bars sit between the main area and the button row and stay hidden until Presets or
    // character mode shows them.
    pnlPresets = new TfrmPresetBars(*FList, *this, Central);
    pnlPresets->setVisible(false);
    Layout->addWidget(pnlPresets);

    CreateButtonRow();
    Layout->addWidget(pnlButtons);
    // Set last, once the whole tree is built. The window takes ownership of the central widget.
    setCentralWidget(Central);
}

void TfrmMain::CreateButtonRow() {
    pnlButtons = new QWidget;
    pnlButtons->setObjectName("pnlButtons");
    auto* Row = new QHBoxLayout(pnlButtons);
    Row->setContentsMargins(0, 0, 0, 0);
    btnHelp = ToggleButton(pnlButtons, "btnHelp", "?", "About...");
    // Help is a plain button. Its Tag holds the blink phase that tmrNewVersionTimer flips.
    btnHelp->setCheckable(false);
    btnHelp->setProperty("Tag", 0);
    btnOptions = ToggleButton(pnlButtons, "btnOptions", "O", "Options");
    btnFilter = ToggleButton(pnlButtons, "btnFilter", "F", "Filter");
    btnPresets = ToggleButton(pnlButtons, "btnPresets", "P", "Presets");
    // No hint here: UpdateCharsButton sets it according to the printable-only option.
    btnChars = ToggleButton(pnlButtons, "btnChars", "C", {});
    for (QToolButton* Button : {btnHelp, btnOptions, btnFilter, btnPresets, btnChars}) Row->addWidget(Button);

    // The bar and lblStatus both stretch and take turns in the row. EnablePanels hides the label
    // while an operation runs, and the bar is shown from the first progress.
    pbMain = new TQXTextProgressBar(pnlButtons);
    pbMain->setObjectName("pbMain");
    pbMain->setTextVisible(false);
    pbMain->SetProgressTextIsPath(true);
    pbMain->setVisible(false);
    Row->addWidget(pbMain, 1);
    btnCancel = new QPushButton("Cancel", pnlButtons);
    btnCancel->setObjectName("btnCancel");
    // Escape cancels at once (a button's own shortcut clicks it only after its press animation);
    // only while an operation runs, so that Escape keeps its meaning in editors otherwise.
    nCancel = new QAction(this);
    nCancel->setObjectName("nCancel");
    nCancel->setShortcut(QKeySequence(Qt::Key_Escape));
    nCancel->setEnabled(false);
    // Added to the window so the shortcut works from any child. It stays disabled until
    // EnablePanels disables the panels.
    addAction(nCancel);
    connect(nCancel, &QAction::triggered, this, &TfrmMain::btnCancelClick);
    btnCancel->setVisible(false);
    Row->addWidget(btnCancel);
    // Where the bar stands while no operation runs: what the last operation ended with.
    lblStatus = new QLabel(pnlButtons);
    lblStatus->setObjectName("lblStatus");
    Row->addWidget(lblStatus, 1);

    // Hidden and checked by default. Its state decides whether StartUpdateCheck contacts the
    // update check.
    chkCheckUpdate = new QCheckBox("Upd", pnlButtons);
    chkCheckUpdate->setObjectName("chkCheckUpdate");
    chkCheckUpdate->setChecked(true);
    chkCheckUpdate->setVisible(false);
    btnExport = new QToolButton(pnlButtons);
    btnExport->setObjectName("btnExport");
    btnExport->setText("Export");
    // A click on the main part runs btnExportClick, while the arrow opens pmExport.
    btnExport->setPopupMode(QToolButton::MenuButtonPopup);
    btnExport->setFixedWidth(105);
    // Export and Pack start disabled. An opening that yields files enables them.
    btnExport->setEnabled(false);
    btnPack = new QPushButton("Pack", pnlButtons);
    btnPack->setObjectName("btnPack");
    btnPack->setFixedWidth(105);
    btnPack->setEnabled(false);
    Row->addWidget(btnExport);
    Row->addWidget(btnPack);

    tmrNewVersion = new QTimer(this);
    tmrNewVersion->setObjectName("tmrNewVersion");
    // Each tick flips Help between "?" and "!", so one full blink takes a second.
    tmrNewVersion->setInterval(500);
}

// "Direct Export", then one check item per Boolean option of the CSV export group.
void TfrmMain::CreateExportMenu() {
    pmExport = new QMenu(this);
    pmExport->setObjectName("pmExport");
    pmExport->setToolTipsVisible(true);
    // Owned by the window, not the menu, so that its stored state reaches it.
    nExportAfterOpening = new QAction("Direct Export", this);
    nExportAfterOpening->setObjectName("nExportAfterOpening");
    nExportAfterOpening->setToolTip("To export data at once after scaning of files.");
    nExportAfterOpening->setCheckable(true);
    pmExport->addAction(nExportAfterOpening);
    pmExport->addSeparator();
    // After the action and the separator this is 2, the index of the first option item.
    pmExport->setProperty("Tag", int(pmExport->actions().size()));
    const std::vector<TQXOptionInfo>& Infos = OptionInfos();
    for (TQXOption Option : OptionGroups()[qxoCsvExport].Members) {
        const TQXOptionInfo& Info = Infos[Option];
        // Only Boolean options get a check item; the rest of the group is skipped.
        if (Info.ValueType != otBool) continue;
        auto* Item = new QAction(QXStr(Info.Name), pmExport);
        Item->setToolTip(QXStr(Info.Hint));
        // Tag keeps the option's number so that nExportOptionClick knows which option the item
        // sets.
        Item->setProperty("Tag", int(Option));
        Item->setCheckable(true);
        // The checked state is taken from the options once, when the menu is built.
        Item->setChecked(FList->Options().Bool(Option));
        connect(Item, &QAction::triggered, this, [this, Item] { nExportOptionClick(Item); });
        pmExport->addAction(Item);
    }
    btnExport->setMenu(pmExport);
}

void TfrmMain::ConnectHandlers() {
    connect(btnPath, &QPushButton::clicked, this, &TfrmMain::btnPathClick);
    connect(btnCsv, &QPushButton::clicked, this, &TfrmMain::btnCsvClick);
    connect(btnExport, &QToolButton::clicked, this, &TfrmMain::btnExportClick);
    connect(btnPack, &QPushButton::clicked, this, &TfrmMain::btnPackClick);
    connect(btnOptions, &QToolButton::clicked, this, &TfrmMain::btnOptionsClick);
    connect(btnFilter, &QToolButton::clicked, this, &TfrmMain::btnFilterClick);
    connect(btnPresets, &QToolButton::clicked, this, &TfrmMain::btnPresetsClick);
    connect(btnChars, &QToolButton::clicked, this, &TfrmMain::btnCharsClick);
    connect(btnHelp, &QToolButton::clicked, this, &TfrmMain::btnHelpClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmMain::btnCancelClick);
    connect(tmrNewVersion, &QTimer::timeout, this, &TfrmMain::tmrNewVersionTimer);
    connect(splMain, &QSplitter::splitterMoved, this, &TfrmMain::splMainMoved);
    // Progress of any operation on the runner feeds the bar. Finished also reaches
    // FrameOperationFinished, which clears the bar only when Cancel is hidden, i.e. for operations
    // not started through RunOperation.
    connect(FRunner, &TQXOperationRunner::ProgressStarted, this, &TfrmMain::DoStartProgress);
    connect(FRunner, &TQXOperationRunner::ProgressMoved, this, &TfrmMain::DoProgress);
    connect(FRunner, &TQXOperationRunner::ProgressText, this, &TfrmMain::DoProgressText);
    connect(FRunner, &TQXOperationRunner::Finished, this, &TfrmMain::FrameOperationFinished);
    // true marks the call as coming from the checker, so the blink timer follows its answer.
    connect(FUpdateCheck, &TQXUpdateCheck::Done, this, [this](bool NewVersion) { UpdateCheckDone(true, NewVersion); });
    // Leaving the filter or the result panel re-applies a changed filter list.
    FFocusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* Old, QWidget* Now) {
        // Moving focus within a panel does nothing. Only leaving one of the two panels for a
        // widget outside it, or for none, runs pnlFilterExit, and at most once per focus change.
        for (QWidget* Panel : {pnlFilter, pnlResult})
            if (Old && Panel->isAncestorOf(Old) && !(Now && Panel->isAncestorOf(Now))) {
                pnlFilterExit(false);
                return;
            }
    });
}
