// Long operations: the window disabled but for the progress bar and Cancel, progress, errors.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>
#include <utility>

#include "engine/uQuorix.h"
#include "ui/fAbout.h"
#include "ui/fBaseFrame.h"
#include "ui/fMain.h"
#include "ui/fOptions.h"
#include "ui/fResult.h"
#include "ui/uCellTreeView.h"
#include "ui/uDialogs.h"
#include "ui/uTaskbarProgress.h"
#include "ui/uTextProgressBar.h"
#include "ui/uUpdateCheck.h"
#include "ui/uVirtualTreeView.h"
#include "update/uUpdater.h"

bool TfrmMain::Running() const { return FRunner->Running(); }

void TfrmMain::WaitForOperation() { FRunner->Wait(); }

void TfrmMain::btnCancelClick() { FRunner->Cancel(); }

// The trees paint nothing while the work runs: it may change what they show (filter marks,
// options an import reads from its side file).
bool TfrmMain::RunOperation(std::function<void()> Work, TOperationDone Done) {
    // Running from here on, so that the focus leaving a panel as it is disabled starts nothing.
    if (!FRunner->Run(std::move(Work), [this, Done = std::move(Done)](const TQXRunResult& Result) { EndOperation(Result, Done); }))
        return false;
    lblStatus->clear();
    FFocusBefore = QApplication::focusWidget();
    EnablePanels(false);
    frmResult->vstResult->setUpdatesEnabled(false);
    frmOptions->vstOptions->setUpdatesEnabled(false);
    return true;
}

void TfrmMain::EndOperation(const TQXRunResult& Result, const TOperationDone& Done) {
    pbMain->setVisible(false);
    pbMain->SetProgressText({});
    FTaskbar->SetState(TQXTaskbarState::None);
    frmResult->vstResult->setUpdatesEnabled(true);
    frmOptions->vstOptions->setUpdatesEnabled(true);
    EnablePanels(true);
    if (FFocusBefore && FFocusBefore->isEnabled()) FFocusBefore->setFocus();
    for (auto [Option, IsSave] : std::exchange(FPendingOptionChanges, {})) OptionsChanged(Option, IsSave);
    if (Done) Done(Result);
    if (Result.Kind == TQXRunResult::rkCancelled) lblStatus->setText(Result.Message);
    else if (Result.Kind != TQXRunResult::rkOk) ReportError(Result.Message, Result.Kind == TQXRunResult::rkError);
}

// Everything but the progress bar and Cancel.
void TfrmMain::EnablePanels(bool Enabled) {
    pnlMain->setEnabled(Enabled);
    pnlPresets->setEnabled(Enabled);
    // The buttons get back the states they had: Export and Pack follow the store, "C" its option.
    for (QWidget* Child : pnlButtons->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        if (Child == pbMain || Child == btnCancel) continue;
        if (!Enabled) Child->setProperty("EnabledBefore", Child->isEnabled());
        Child->setEnabled(Enabled && Child->property("EnabledBefore").toBool());
    }
    btnCancel->setVisible(!Enabled);
    nCancel->setEnabled(!Enabled);
    lblStatus->setVisible(Enabled);
    if (!Enabled) btnCancel->setFocus();
}

void TfrmMain::DoStartProgress(qint64 Max) {
    pbMain->setRange(0, 1000);
    pbMain->setValue(0);
    pbMain->setProperty("Max", std::max<qint64>(Max, 1));
    pbMain->setVisible(true);
    FTaskbar->SetMax(Max);
    FTaskbar->SetValue(0);
    FTaskbar->SetState(TQXTaskbarState::Normal);
}

// The bar counts in thousandths: a total of bytes may pass what its int can hold.
void TfrmMain::DoProgress(qint64 Position) {
    qint64 Max = pbMain->property("Max").toLongLong();
    pbMain->setValue(int(std::min<qint64>(1000, Position * 1000 / std::max<qint64>(Max, 1))));
    FTaskbar->SetValue(Position);
}

void TfrmMain::DoProgressText(const QString& Text) { pbMain->SetProgressText(Text); }

void TfrmMain::ReportError(const QString& Message, bool IsError) {
    FTaskbar->SetMax(1);
    FTaskbar->SetValue(1);
    FTaskbar->SetState(IsError ? TQXTaskbarState::Error : TQXTaskbarState::Paused);
    if (IsError) QXDialogs().Error(this, Message);
    else QXDialogs().Warning(this, Message);
    FTaskbar->SetState(TQXTaskbarState::None);
}

void TfrmMain::btnHelpClick() {
    TAboutForm About(FList->CfgFileName(), this);
    About.AddText("Strings of game files to CSV and back, for translators.");
    About.SetDownloadBlinking(tmrNewVersion->isActive());
    if (QXDialogs().Exec(About) != QDialog::Accepted) return;
    if (About.DownloadBlinking()) tmrNewVersion->start();
    else tmrNewVersion->stop();
    UpdateCheckDone(false, false);
}

void TfrmMain::StartUpdateCheck() {
    if (chkCheckUpdate->isChecked() && CanCheckUpdate()) FUpdateCheck->Start();
}

void TfrmMain::tmrNewVersionTimer() {
    int Phase = btnHelp->property("Tag").toInt() == 0 ? 1 : 0;
    btnHelp->setProperty("Tag", Phase);
    btnHelp->setText(Phase == 0 ? "!" : "?");
}

void TfrmMain::UpdateCheckDone(bool FromChecker, bool NewVersion) {
    if (FromChecker) {
        if (NewVersion) tmrNewVersion->start();
        else tmrNewVersion->stop();
    }
    QFont Font = btnHelp->font();
    Font.setBold(tmrNewVersion->isActive());
    btnHelp->setFont(Font);
    if (!tmrNewVersion->isActive()) btnHelp->setText("?");
}
