#include "ui/fMain.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QScreen>
#include <QSplitter>
#include <QThread>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "config/uXml.h"
#include "engine/uQuorix.h"
#include "strings/uWindowStrings.h"
#include "ui/fBaseFrame.h"
#include "ui/fFilter.h"
#include "ui/fOptions.h"
#include "ui/fResult.h"
#include "ui/uCellTreeView.h"
#include "ui/uDialogs.h"
#include "ui/uTaskbarProgress.h"
#include "ui/uUpdateCheck.h"
#include "ui/uFilterModel.h"
#include "ui/uTextProgressBar.h"
#include "ui/uVirtualTreeEditPanel.h"
#include "ui/uVirtualTreeFindPanel.h"
#include "ui/uVirtualTreeView.h"

namespace {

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
    Layout->addWidget(Box, 1);
    Layout->addWidget(EditPanel);
    Layout->addWidget(SearchPanel);
    return Panel;
}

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

TfrmMain::TfrmMain(const std::string& CfgFileName, QWidget* Parent)
    : QMainWindow(Parent), FList(std::make_unique<TQXList>(CfgFileName)) {
    setObjectName("frmMain");
    setWindowTitle("Quorix 2");
    setProperty("Tag", 0);
    setMinimumSize(640, 480);
    setAcceptDrops(true);
    try {
        FList->LoadData();
    } catch (const std::exception& E) {
        ShowXmlError(this, E);
    }
    frmOptions = new TfrmOptions(nullptr, FList.get());
    frmResult = new TfrmResult(nullptr, FList.get());
    frmResult->OnToFilter = [this](const TQXFilterData* Filter) { SelectFilterPattern(Filter); };
    frmFilter = new TfrmFilter(nullptr, FList.get());
    frmFilter->OnUpdate = [this] { pnlFilterExit(true); };
    FRunner = new TQXOperationRunner(*FList, this);
    FTaskbar = std::make_unique<TQXTaskbarProgress>();
    FUpdateCheck = new TQXUpdateCheck(FList->CfgFileName(), this);
    CreateLayout();
    CreateExportMenu();
    ConnectHandlers();
    // An import sets options on the worker thread that runs it: the window hears of it on its own.
    FList->OnOptionsChange = [this](uint8_t Option, bool IsSave) {
        if (QThread::currentThread() == thread()) OptionsChanged(Option, IsSave);
        else QMetaObject::invokeMethod(this, [this, Option, IsSave] { OptionsChanged(Option, IsSave); }, Qt::QueuedConnection);
    };
    FList->SetOnFilterChange([this](uint8_t) { FilterChanged(); });

    resize(1000, 700);
    if (QScreen* Screen = QGuiApplication::primaryScreen())
        move(Screen->availableGeometry().center() - rect().center());
    ReadWriteConfig(true);
    // On a first start printable ASCII counts as text, so that a scan finds something before the
    // user has chosen the game's characters.
    if (FList->CharList().GetCharRange().empty()) FList->CharList().SetCharRange({TQXCharRange::Create(0x20, 0x7E)});
    StartUpdateCheck();
    QColor Window = palette().color(QPalette::Base);
    FList->CharList().SetDefaultColor(Window.red() | Window.green() << 8 | Window.blue() << 16);
    FList->SetMaxPathCount(pnlPresets->btnPresetPathAdd->property("Tag").toInt());
    FList->StoreFilterOn(pnlFilter->isVisibleTo(this));
}

// The frames store their state through the engine object: they go first.
TfrmMain::~TfrmMain() {
    if (Running()) {
        btnCancelClick();
        WaitForOperation();
    }
    FUpdateCheck->Abandon();
    PresetAction([this] { pnlPresets->StoreOnExit(); });
    WriteConfig();
    disconnect(FFocusWatch);
    cbbPath->lineEdit()->removeEventFilter(this);
    splMain->removeEventFilter(this);
    FList->OnOptionsChange = nullptr;
    FList->SetOnFilterChange({});
    delete takeCentralWidget();
    delete FRunner; // it listens to the list's progress
}

void TfrmMain::CreateLayout() {
    auto* Central = new QWidget(this);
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
    cbbPath->setInsertPolicy(QComboBox::NoInsert);
    cbbPath->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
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
    pnlFilter->setProperty("Tag", 0);
    splMain = new QSplitter(Qt::Horizontal, pnlMain);
    splMain->setChildrenCollapsible(false);
    splMain->addWidget(grpOptions);
    splMain->addWidget(pnlResult);
    splMain->addWidget(pnlFilter);
    splMain->setStretchFactor(1, 1);
    splMain->installEventFilter(this);
    splOptions = splMain->handle(1);
    splFilter = splMain->handle(2);
    // Tag: the panel's width in percent of the client width; MinSize and HelpContext: its bounds.
    for (auto [Handle, Name, Max] : {std::tuple(splOptions, "splOptions", 30), std::tuple(splFilter, "splFilter", 50)}) {
        Handle->setObjectName(Name);
        Handle->setProperty("Tag", 20);
        Handle->setProperty("MinSize", 5);
        Handle->setProperty("HelpContext", Max);
    }
    grpOptions->setVisible(false);
    pnlFilter->setVisible(false);
    MainLayout->addWidget(splMain, 1);
    Layout->addWidget(pnlMain, 1);

    pnlPresets = new TfrmPresetBars(*FList, *this, Central);
    pnlPresets->setVisible(false);
    Layout->addWidget(pnlPresets);

    CreateButtonRow();
    Layout->addWidget(pnlButtons);
    setCentralWidget(Central);
}

void TfrmMain::CreateButtonRow() {
    pnlButtons = new QWidget;
    pnlButtons->setObjectName("pnlButtons");
    auto* Row = new QHBoxLayout(pnlButtons);
    Row->setContentsMargins(0, 0, 0, 0);
    btnHelp = ToggleButton(pnlButtons, "btnHelp", "?", "About...");
    btnHelp->setCheckable(false);
    btnHelp->setProperty("Tag", 0);
    btnOptions = ToggleButton(pnlButtons, "btnOptions", "O", "Options");
    btnFilter = ToggleButton(pnlButtons, "btnFilter", "F", "Filter");
    btnPresets = ToggleButton(pnlButtons, "btnPresets", "P", "Presets");
    btnChars = ToggleButton(pnlButtons, "btnChars", "C", {});
    for (QToolButton* Button : {btnHelp, btnOptions, btnFilter, btnPresets, btnChars}) Row->addWidget(Button);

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
    addAction(nCancel);
    connect(nCancel, &QAction::triggered, this, &TfrmMain::btnCancelClick);
    btnCancel->setVisible(false);
    Row->addWidget(btnCancel);
    // Where the bar stands while no operation runs: what the last operation ended with.
    lblStatus = new QLabel(pnlButtons);
    lblStatus->setObjectName("lblStatus");
    Row->addWidget(lblStatus, 1);

    chkCheckUpdate = new QCheckBox("Upd", pnlButtons);
    chkCheckUpdate->setObjectName("chkCheckUpdate");
    chkCheckUpdate->setChecked(true);
    chkCheckUpdate->setVisible(false);
    btnExport = new QToolButton(pnlButtons);
    btnExport->setObjectName("btnExport");
    btnExport->setText("Export");
    btnExport->setPopupMode(QToolButton::MenuButtonPopup);
    btnExport->setFixedWidth(105);
    btnExport->setEnabled(false);
    btnPack = new QPushButton("Pack", pnlButtons);
    btnPack->setObjectName("btnPack");
    btnPack->setFixedWidth(105);
    btnPack->setEnabled(false);
    Row->addWidget(btnExport);
    Row->addWidget(btnPack);

    tmrNewVersion = new QTimer(this);
    tmrNewVersion->setObjectName("tmrNewVersion");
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
    pmExport->setProperty("Tag", int(pmExport->actions().size()));
    const std::vector<TQXOptionInfo>& Infos = OptionInfos();
    for (TQXOption Option : OptionGroups()[qxoCsvExport].Members) {
        const TQXOptionInfo& Info = Infos[Option];
        if (Info.ValueType != otBool) continue;
        auto* Item = new QAction(QXStr(Info.Name), pmExport);
        Item->setToolTip(QXStr(Info.Hint));
        Item->setProperty("Tag", int(Option));
        Item->setCheckable(true);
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
    connect(btnHelp, &QToolButton::clicked, this, &TfrmMain::btnHelpClick);
    connect(btnCancel, &QPushButton::clicked, this, &TfrmMain::btnCancelClick);
    connect(tmrNewVersion, &QTimer::timeout, this, &TfrmMain::tmrNewVersionTimer);
    connect(splMain, &QSplitter::splitterMoved, this, &TfrmMain::splMainMoved);
    connect(FRunner, &TQXOperationRunner::ProgressStarted, this, &TfrmMain::DoStartProgress);
    connect(FRunner, &TQXOperationRunner::ProgressMoved, this, &TfrmMain::DoProgress);
    connect(FRunner, &TQXOperationRunner::ProgressText, this, &TfrmMain::DoProgressText);
    connect(FUpdateCheck, &TQXUpdateCheck::Done, this, [this](bool NewVersion) { UpdateCheckDone(true, NewVersion); });
    // Leaving the filter or the result panel re-applies a changed filter list.
    FFocusWatch = connect(qApp, &QApplication::focusChanged, this, [this](QWidget* Old, QWidget* Now) {
        for (QWidget* Panel : {pnlFilter, pnlResult})
            if (Old && Panel->isAncestorOf(Old) && !(Now && Panel->isAncestorOf(Now))) {
                pnlFilterExit(false);
                return;
            }
    });
}

void TfrmMain::SelectFilterPattern(const TQXFilterData* Filter) {
    TQXFilterList& Filters = FList->FilterList();
    for (int i = 0; i < Filters.Count(); ++i)
        if (&Filters[i] == Filter) {
            frmFilter->vstFilter->setCurrentIndex(frmFilter->FilterModel->index(i, 0));
            frmFilter->vstFilter->setFocus();
            return;
        }
}

// Enter in the path box opens the path; the key goes no further (the box would add an item).
bool TfrmMain::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == splMain && Event->type() == QEvent::Resize) FormResize();
    if (Watched == cbbPath->lineEdit() && Event->type() == QEvent::KeyPress) {
        auto* Key = static_cast<QKeyEvent*>(Event);
        if (Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter) {
            cbbPathKeyDown(Key->modifiers() & ~Qt::KeypadModifier);
            return true;
        }
    }
    return QMainWindow::eventFilter(Watched, Event);
}

bool TfrmMain::event(QEvent* Event) {
    if (Event->type() == QEvent::WindowActivate && !FActivated) {
        FActivated = true;
        // After the activation has been handled, so that the box has a window to stand on.
        QTimer::singleShot(0, this, &TfrmMain::FormActivate);
    }
    return QMainWindow::event(Event);
}

void TfrmMain::FormActivate() {
    FActivated = true;
    if (property("Tag").toInt() != 0) return;
    QXDialogs().Information(this, QXStr(QXStrings::WelcomeText()));
    setProperty("Tag", 1);
}

// A running operation is cancelled and waited for; the window closes after it.
void TfrmMain::closeEvent(QCloseEvent* Event) {
    if (Running()) {
        btnCancelClick();
        WaitForOperation();
    }
    QMainWindow::closeEvent(Event);
}

void TfrmMain::btnOptionsClick() {
    grpOptions->setVisible(btnOptions->isChecked());
    FormResize();
}

void TfrmMain::btnPresetsClick() { pnlPresets->setVisible(btnPresets->isChecked()); }

void TfrmMain::btnFilterClick() {
    bool On = btnFilter->isChecked();
    pnlFilter->setVisible(On);
    pnlPresets->grpFilterPreset->setVisible(On);
    FormResize();
    if (On == FList->FilterOn()) return;
    if (!On || FList->Count() == 0) {
        FList->SetFilterOn(On);
        frmResult->vstResult->viewport()->update();
        return;
    }
    // Turning the filter on runs it over the whole store.
    RunOperation([this] { FList->SetFilterOn(true); },
                 [this](const TQXRunResult&) { frmResult->vstResult->viewport()->update(); });
}

void TfrmMain::pnlFilterExit(bool FromUpdate) {
    if (FList->IsEmty() || !btnFilter->isChecked() || Running()) return;
    if (pnlFilter->property("Tag").toInt() == 0 && !FromUpdate) return;
    pnlFilter->setProperty("Tag", 0);
    RunOperation([this] { FList->Filter(false); },
                 [this](const TQXRunResult&) { frmResult->vstResult->viewport()->update(); });
}

void TfrmMain::OptionsChanged(uint8_t Option, bool IsSave) {
    if (Running()) {
        FPendingOptionChanges.emplace_back(Option, IsSave);
        return;
    }
    if (IsSave || FList->Options().SaveList().Contains(Option)) pnlPresets->MarkModified(pnlPresets->cbbPresetName);
    if (Option == qxoOnlyPrintable) UpdateCharsButton();
    RefreshExportOptions(Option);
}

void TfrmMain::FilterChanged() {
    pnlPresets->MarkModified(pnlPresets->cbbFilterName);
    pnlFilter->setProperty("Tag", -1);
}

// The character frame is not part of this window yet: "C" stays disabled, with the hint that tells
// what it would need.
void TfrmMain::UpdateCharsButton() {
    bool Ranges = !FList->Options().Bool(qxoOnlyPrintable);
    btnChars->setEnabled(false);
    btnChars->setToolTip(Ranges ? QXStr(QXStrings::SCharRanges)
                                : QXStr(QXStrings::Format(QXStrings::SEnabledOption, {QXStrings::SOptionNames[qxoOnlyPrintable]})));
}

void TfrmMain::nExportOptionClick(QAction* Item) {
    FList->Options().SetValue(TQXOption(Item->property("Tag").toInt()), TQXVariant(Item->isChecked()));
    frmOptions->Repaint();
}

void TfrmMain::RefreshExportOptions(uint8_t Option) {
    const QList<QAction*> Items = pmExport->actions();
    int Count = 0;
    for (TQXOption Member : OptionGroups()[qxoCsvExport].Members) {
        if (OptionInfos()[Member].ValueType != otBool) continue;
        int Index = pmExport->property("Tag").toInt() + Count++;
        if ((Member == Option || Option == QXNoOption) && Index < Items.size())
            Items[Index]->setChecked(FList->Options().Bool(Member));
    }
}
