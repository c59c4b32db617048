#include "ui/fMain.h"

#include <QApplication>
#include <QComboBox>
#include <QDateTime>
#include <QFileDialog>
#include <QFileInfo>
#include <QGroupBox>
#include <QKeyEvent>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

#include "config/uXml.h"
#include "engine/uQuorix.h"
#include "ui/fBaseFrame.h"
#include "ui/fFilter.h"
#include "ui/fOptions.h"
#include "ui/fResult.h"
#include "ui/uCellTreeView.h"
#include "ui/uFilterModel.h"
#include "ui/uVirtualTreeView.h"
#include "ui/uDialogs.h"
#include "ui/uTextProgressBar.h"

namespace {

QGroupBox* FrameBox(const QString& Caption, const char* Name, QWidget* Frame) {
    auto* Box = new QGroupBox(Caption);
    Box->setObjectName(Name);
    auto* Layout = new QVBoxLayout(Box);
    Layout->setContentsMargins(2, 2, 2, 2);
    Layout->addWidget(Frame);
    return Box;
}

} // namespace

TfrmMain::TfrmMain(const std::string& CfgFileName, QWidget* Parent)
    : QMainWindow(Parent), FList(std::make_unique<TQXList>(CfgFileName)) {
    setObjectName("frmMain");
    setWindowTitle("Quorix");
    try {
        FList->LoadData();
    } catch (const EXmlError& E) {
        ShowXmlError(this, E);
    }
    // The working preset of the last run; on a first start, printable ASCII counts as text, so a
    // scan finds something before the user has chosen the game's characters.
    try {
        FList->LoadPresetFromXml("", false, "Config\\Presets");
    } catch (const std::exception& E) {
        ShowXmlError(this, E);
    }
    if (FList->CharList().GetCharRange().empty()) FList->CharList().SetCharRange({TQXCharRange::Create(0x20, 0x7E)});
    FList->Progress().AddListener(this);

    auto* Central = new QWidget(this);
    auto* Layout = new QVBoxLayout(Central);
    cbbPath = new QComboBox(Central);
    cbbPath->setObjectName("cbbPath");
    cbbPath->setEditable(true);
    cbbPath->setInsertPolicy(QComboBox::NoInsert);
    cbbPath->lineEdit()->setPlaceholderText("Folder (with masks such as *.dat) or CSV file; Enter opens it");
    cbbPath->lineEdit()->installEventFilter(this);
    Layout->addWidget(cbbPath);

    frmOptions = new TfrmOptions(nullptr, FList.get());
    frmOptions->setObjectName("frmOptions");
    frmResult = new TfrmResult(nullptr, FList.get());
    frmResult->setObjectName("frmResult");
    frmFilter = new TfrmFilter(nullptr, FList.get());
    frmFilter->setObjectName("frmFilter");
    splMain = new QSplitter(Qt::Horizontal, Central);
    splMain->setObjectName("splMain");
    splMain->addWidget(FrameBox("Options", "grpOptions", frmOptions));
    splMain->addWidget(FrameBox("Result", "grpResult", frmResult));
    splMain->addWidget(FrameBox("Filter", "grpFilter", frmFilter));
    splMain->setStretchFactor(1, 1);
    splMain->setSizes({420, 600, 360});
    Layout->addWidget(splMain, 1);

    auto* Bottom = new QHBoxLayout;
    pbProgress = new TQXTextProgressBar(Central);
    pbProgress->setObjectName("pbProgress");
    pbProgress->setTextVisible(false);
    pbProgress->SetProgressTextIsPath(true);
    btnExport = new QPushButton("Export", Central);
    btnExport->setObjectName("btnExport");
    btnPack = new QPushButton("Pack", Central);
    btnPack->setObjectName("btnPack");
    connect(btnExport, &QPushButton::clicked, this, &TfrmMain::btnExportClick);
    connect(btnPack, &QPushButton::clicked, this, &TfrmMain::btnPackClick);
    Bottom->addWidget(pbProgress, 1);
    Bottom->addWidget(btnExport);
    Bottom->addWidget(btnPack);
    Layout->addLayout(Bottom);
    setCentralWidget(Central);
    resize(1400, 800);
    frmResult->Option(true);
    frmFilter->Option(true);
    frmResult->OnToFilter = [this](const TQXFilterData* Filter) { SelectFilter(Filter); };
    frmFilter->OnUpdate = [this] { UpdateFilter(); };
}

// The frames store their state through the engine object: they go first.
TfrmMain::~TfrmMain() {
    FList->Progress().RemoveListener(this);
    cbbPath->lineEdit()->removeEventFilter(this);
    delete takeCentralWidget();
}

void TfrmMain::SelectFilter(const TQXFilterData* Filter) {
    TQXFilterList& Filters = FList->FilterList();
    for (int i = 0; i < Filters.Count(); ++i)
        if (&Filters[i] == Filter) {
            frmFilter->vstFilter->setCurrentIndex(frmFilter->FilterModel->index(i, 0));
            frmFilter->vstFilter->setFocus();
            return;
        }
}

void TfrmMain::UpdateFilter() {
    RunOperation([&] { FList->Filter(false); });
    frmResult->vstResult->viewport()->update();
}

// Enter in the path box opens the path; the key goes no further (the combo box would add an item).
bool TfrmMain::eventFilter(QObject* Watched, QEvent* Event) {
    if (Watched == cbbPath->lineEdit() && Event->type() == QEvent::KeyPress) {
        int Key = static_cast<QKeyEvent*>(Event)->key();
        if (Key == Qt::Key_Return || Key == Qt::Key_Enter) {
            OpenPath();
            return true;
        }
    }
    return QMainWindow::eventFilter(Watched, Event);
}

template <class F> void TfrmMain::RunOperation(F Work) {
    centralWidget()->setEnabled(false);
    try {
        Work();
    } catch (const EQuorix& E) {
        QXDialogs().Warning(this, QXStr(E.what()));
    } catch (const std::exception& E) {
        QXDialogs().Error(this, QXStr(E.what()));
    }
    centralWidget()->setEnabled(true);
    pbProgress->SetProgressText({});
    pbProgress->setValue(0);
}

void TfrmMain::OpenPath() {
    QString Path = cbbPath->currentText().trimmed();
    if (Path.isEmpty()) return;
    QString Suffix = QFileInfo(Path).suffix().toLower();
    RunOperation([&] {
        if (Suffix == "csv" || Suffix == "txt")
            FList->LoadFromCsv(StdStr(Path), false);
        else
            FList->ScanPath(StdStr(Path), false);
    });
    frmResult->vstResultReload();
}

void TfrmMain::btnExportClick() {
    QString Name = QFileDialog::getSaveFileName(this, "Export", {}, "CSV files (*.csv);;All files (*)");
    if (Name.isEmpty()) return;
    RunOperation([&] { FList->SaveToCsv(StdStr(Name)); });
}

// Into a sibling of the scanned folder (after an import: of the CSV file without its extension).
void TfrmMain::btnPackClick() {
    if (FList->ScanDir().empty()) return;
    RunOperation([&] { FList->SaveToBin(FList->ScanDir() + "_new"); });
}

void TfrmMain::Start(int64_t Total) {
    FPosition = 0;
    pbProgress->setRange(0, 1000);
    pbProgress->setValue(0);
    pbProgress->setProperty("Total", qint64(std::max<int64_t>(Total, 1)));
}

void TfrmMain::Step(int64_t Step) {
    FPosition += Step;
    qint64 Now = QDateTime::currentMSecsSinceEpoch();
    if (Now - FLastRepaint < 40) return;
    FLastRepaint = Now;
    qint64 Total = pbProgress->property("Total").toLongLong();
    pbProgress->setValue(int(std::min<int64_t>(1000, FPosition * 1000 / std::max<qint64>(Total, 1))));
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TfrmMain::Text(const std::string& Text) { pbProgress->SetProgressText(QXStr(Text)); }

void TfrmMain::Stop(bool, int64_t) { pbProgress->setValue(pbProgress->maximum()); }
