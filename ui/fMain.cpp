#include "ui/fMain.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QScreen>
#include <QSplitter>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include "engine/uQuorix.h"
#include "strings/uWindowStrings.h"
#include "ui/fBaseFrame.h"
#include "ui/fFilter.h"
#include "ui/fOptions.h"
#include "ui/fResult.h"
#include "ui/uAppIcon.h"
#include "ui/uCellTreeView.h"
#include "ui/uDialogs.h"
#include "ui/uFilterModel.h"
#include "ui/uTaskbarProgress.h"
#include "ui/uUpdateCheck.h"
#include "ui/uVirtualTreeView.h"

TfrmMain::TfrmMain(const std::string& CfgFileName, QWidget* Parent)
    : QMainWindow(Parent), FList(std::make_unique<TQXList>(CfgFileName)) {
    setObjectName("frmMain");
    setWindowTitle("Quorix 2");
    setWindowIcon(QXAppIcon());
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
    // An import sets options on the worker thread that runs it: the window hears of it on its own,
    // through the runner, so that the news comes before the runner's end of the operation.
    FList->OnOptionsChange = [this](uint8_t Option, bool IsSave) {
        if (QThread::currentThread() == thread()) OptionsChanged(Option, IsSave);
        else QMetaObject::invokeMethod(FRunner, [this, Option, IsSave] { OptionsChanged(Option, IsSave); }, Qt::QueuedConnection);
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
    // Leaving character-set mode first: the window's state is stored as in the normal view.
    if (btnChars->isChecked()) {
        btnChars->setChecked(false);
        btnCharsClick();
    }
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
    // A preset may turn the filter on in character-set mode, where the main area is away.
    pnlPresets->grpFilterPreset->setVisible(On && !pnlMain->isHidden());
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
