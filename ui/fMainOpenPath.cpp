// Opening a path, the history of paths, export and pack, and paths dropped onto the window.
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QPushButton>
#include <QToolButton>
#include <QUrl>
#include <filesystem>

#include "engine/uQuorix.h"
#include "strings/uWindowStrings.h"
#include "ui/fBaseFrame.h"
#include "ui/fDirSelect.h"
#include "ui/fMain.h"
#include "ui/fOptions.h"
#include "ui/fResult.h"
#include "ui/uDialogs.h"
#include "ui/uExportDialog.h"
#include "ui/uOpenPath.h"

namespace {

// The local folder or CSV file a drag carries, or "".
QString DroppedPath(const QMimeData* Data) {
    // Exactly one URL is accepted; dropping several items is refused.
    if (!Data || !Data->hasUrls() || Data->urls().size() != 1) return {};
    const QUrl& Url = Data->urls().front();
    if (!Url.isLocalFile()) return {};
    QFileInfo Info(Url.toLocalFile());
    // Any folder is taken. A file is taken only with a csv suffix in any case: "a.CSV" passes,
    // "a.txt" does not.
    if (Info.isDir()) return Info.absoluteFilePath();
    if (Info.isFile() && Info.suffix().compare("csv", Qt::CaseInsensitive) == 0) return Info.absoluteFilePath();
    return {};
}

} // namespace

// Opens the text of the path box. It is refused while an operation runs or when the text has
// invalid characters, and DecideOpenKind, given the modifiers, chooses between scan and import.
void TfrmMain::cbbPathKeyDown(Qt::KeyboardModifiers Shift) {
    if (Running()) return;
    QString Text = cbbPath->currentText();
    if (HasInvalidPathChars(Text)) {
        QXDialogs().Error(this, QXStrings::SInvalidPathChars);
        return;
    }
    PresetAction([this] { pnlPresets->cbbPresetNameSelect(nullptr); });
    // Restored when the opening is cancelled, so a cancel leaves Export as it was.
    FExportEnabledBefore = btnExport->isEnabled();
    btnExport->setEnabled(false);
    lblStatus->clear();
    TQXOpenKind Kind;
    try {
        Kind = DecideOpenKind(Text, Shift);
    } catch (const EQuorix& E) {
        // An undecidable path is reported as a warning and leaves Export and Pack disabled.
        ReportError(QXStr(E.what()), false);
        SetButtonsAfterOpening(false);
        return;
    }
    if (Kind == TQXOpenKind::Scan) OpenScan(Text);
    else OpenImport(Text);
}

// The scan builds a store aside; it takes the present one's place unless it was cancelled (a
// warning or error ends it with what it found, as a scan always has).
void TfrmMain::OpenScan(const QString& Path) {
    // The shared pointer lets the work and the done callback share one store. The work fills it on
    // the runner and the callback moves it into the list.
    auto Store = std::make_shared<std::unique_ptr<TQXStore>>(FList->NewStore(false));
    RunOperation([this, Store, Path] { FList->ScanPathInto(**Store, StdStr(Path)); },
                 [this, Store, Path](const TQXRunResult& Result) {
                     if (Result.Kind != TQXRunResult::rkCancelled) FList->SwapStore(std::move(*Store));
                     frmResult->vstResultReload();
                     // Unless the scan succeeded, Export comes back only on a cancel with Export
                     // enabled before. After a warning or error it stays off even though the store
                     // was swapped in.
                     if (Result.Kind == TQXRunResult::rkOk) OpenDone(Path, true);
                     else SetButtonsAfterOpening(Result.Kind == TQXRunResult::rkCancelled && FExportEnabledBefore);
                 });
}

// A failed import takes the present store's place once it got past reading the CSV; refused
// before that, the present store stays (and knows the CSV, so that no export replaces it).
void TfrmMain::OpenImport(const QString& Path) {
    auto Store = std::make_shared<std::unique_ptr<TQXStore>>(FList->NewStore(false));
    // LoadFromCsvInto sets this through the pointer; the done callback reads it.
    auto Began = std::make_shared<bool>(false);
    RunOperation([this, Store, Began, Path] { FList->LoadFromCsvInto(**Store, StdStr(Path), false, Began.get()); },
                 [this, Store, Began, Path](const TQXRunResult& Result) {
                     bool Ok = Result.Kind == TQXRunResult::rkOk;
                     if (Ok || (Result.Kind != TQXRunResult::rkCancelled && *Began))
                         FList->SwapStore(std::move(*Store));
                     else if (Result.Kind != TQXRunResult::rkCancelled)
                         FList->SetImportedCsvFileName((*Store)->ImportedCsv);
                     frmResult->vstResultReload();
                     // The import may have changed options, so the options tree and the export
                     // menu items are refreshed.
                     frmOptions->Repaint();
                     RefreshExportOptions(QXNoOption);
                     if (Ok) OpenDone(Path, false);
                     else SetButtonsAfterOpening(Result.Kind == TQXRunResult::rkCancelled && FExportEnabledBefore);
                 });
}

// The path enters the history only after a successful opening. Direct export follows only a scan
// that found files.
void TfrmMain::OpenDone(const QString& Path, bool Scanned) {
    AddPathToHistory(*cbbPath, Path);
    bool HasFiles = FList->Count() > 0;
    SetButtonsAfterOpening(HasFiles);
    if (Scanned && HasFiles && nExportAfterOpening->isChecked()) ExportTo(DefaultCsvName(cbbPath->currentText()));
}

void TfrmMain::SetButtonsAfterOpening(bool ExportEnabled) {
    btnExport->setEnabled(ExportEnabled);
    // Pack always follows Export.
    btnPack->setEnabled(btnExport->isEnabled());
}

void TfrmMain::btnPathClick() {
    QString Text = cbbPath->currentText();
    // An empty box starts at the application's folder. Otherwise it starts at the parent of the
    // text resolved against the current folder, e.g. "data/game" starts in ".../data".
    QString Start = Text.isEmpty() ? QCoreApplication::applicationDirPath()
                                   : QFileInfo(QDir::current().absoluteFilePath(Text)).absolutePath();
    TfrmDirSelect Dialog(this, Start, doWithFilter | doWithAllFiles);
    if (QXDialogs().Exec(Dialog) != QDialog::Accepted) return;
    cbbPath->setEditText(Dialog.Path());
    // Opens the chosen folder as if it had been typed, with no modifiers.
    cbbPathKeyDown(Qt::NoModifier);
}

void TfrmMain::btnCsvClick() {
    QFileDialog Dialog(this);
    Dialog.setObjectName("dlgCsvOpen");
    Dialog.setFileMode(QFileDialog::ExistingFile);
    Dialog.setOption(QFileDialog::DontUseNativeDialog);
    Dialog.setNameFilters({"*.csv", "*.*"});
    Dialog.setDefaultSuffix("csv");
    if (QXDialogs().Exec(Dialog) != QDialog::Accepted) return;
    cbbPath->setEditText(Dialog.selectedFiles().value(0));
    cbbPathKeyDown(Qt::NoModifier);
}

void TfrmMain::btnExportClick() {
    QString Working = QDir::current().absoluteFilePath(cbbPath->currentText());
    TQXExportDialog Dialog(this, DefaultCsvName(Working));
    Dialog.OnCanClose = [this](const QString& FileName) { return dlgExportCanClose(FileName); };
    if (QXDialogs().Exec(Dialog) != QDialog::Accepted) return;
    ExportTo(Dialog.FileName());
}

bool TfrmMain::dlgExportCanClose(const QString& FileName) {
    QString Working = QDir::cleanPath(QDir::current().absoluteFilePath(cbbPath->currentText()));
    // Paths are cleaned and compared without case, so "C:/x/./a.csv" and "c:/X/a.CSV" match and
    // the export is refused.
    if (QDir::cleanPath(FileName).compare(Working, Qt::CaseInsensitive) != 0) return true;
    QXDialogs().Warning(this, QXStrings::SFileNameIsWorkingFile);
    return false;
}

void TfrmMain::ExportTo(const QString& FileName) {
    // No done callback: failures are reported by EndOperation.
    RunOperation([this, FileName] { FList->SaveToCsv(StdStr(FileName)); });
}

// Into a sibling of the scanned folder (after an import: of the CSV file without its extension).
void TfrmMain::btnPackClick() {
    // Without a scan folder nothing is packed. Example: "C:/game/data" packs into
    // "C:/game/data_new".
    if (FList->ScanDir().empty()) return;
    std::string Output = FList->ScanDir() + "_new";
    // Every failure of a pack is an error, its warnings too; a cancel only says how far it got.
    RunOperation([Output, this] {
        try {
            std::filesystem::create_directories(Output);
            FList->SaveToBin(Output);
        } catch (const EQuorixCancelled&) {
            throw;
        } catch (const EQuorix& E) {
            throw EQuorixError(E.what());
        }
    });
}

bool TfrmMain::OpenDroppedPath(const QString& Path) {
    // Refused while an operation runs and while the main area is disabled or hidden, as it is in
    // character-set mode.
    if (Running() || !pnlMain->isEnabled() || !pnlMain->isVisible()) return false;
    cbbPath->setEditText(Path);
    cbbPathKeyDown(Qt::NoModifier);
    return true;
}

void TfrmMain::dragEnterEvent(QDragEnterEvent* Event) {
    // The drag is refused while an operation runs or without a usable path, so the cursor shows
    // the refusal.
    if (!Running() && !DroppedPath(Event->mimeData()).isEmpty()) Event->acceptProposedAction();
}

void TfrmMain::dropEvent(QDropEvent* Event) {
    QString Path = DroppedPath(Event->mimeData());
    // The drop is accepted only when the path was actually opened.
    if (!Path.isEmpty() && OpenDroppedPath(Path)) Event->acceptProposedAction();
}
