// Long operations: the window disabled but for the progress bar and Cancel, progress, errors.
#include <QApplication>
#include <QFont>
#include <QLabel>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "engine/uQuorix.h"
#include "ui/fBaseFrame.h"
#include "ui/fMain.h"
#include "ui/fOptions.h"
#include "ui/fResult.h"
#include "ui/uCellTreeView.h"
#include "ui/uDialogs.h"
#include "ui/uTextProgressBar.h"
#include "ui/uVirtualTreeView.h"

namespace {

// Forwards the engine's progress to the window while an operation runs on the UI thread.
class TQXWindowProgress final : public IQXProgressListener {
public:
    explicit TQXWindowProgress(std::function<void(qint64)> AStart, std::function<void(qint64)> AMove,
                               std::function<void(const QString&)> AText)
        : FStart(std::move(AStart)), FMove(std::move(AMove)), FText(std::move(AText)) {}
    void Start(int64_t Total) override {
        FPosition = 0;
        FStart(Total);
    }
    void Step(int64_t Step) override {
        FPosition += Step;
        FMove(FPosition);
        QApplication::processEvents();
    }
    void Text(const std::string& Text) override { FText(QXStr(Text)); }
    void Stop(bool, int64_t) override {}

private:
    std::function<void(qint64)> FStart, FMove;
    std::function<void(const QString&)> FText;
    int64_t FPosition = 0;
};

} // namespace

bool TfrmMain::Running() const { return FRunning; }

void TfrmMain::WaitForOperation() {}

void TfrmMain::btnCancelClick() {
    if (Running()) FList->CancelFlag().Set();
}

bool TfrmMain::RunOperation(std::function<void()> Work, TOperationDone Done) {
    if (FRunning) return false;
    FRunning = true;
    EnablePanels(false);
    TQXWindowProgress Listener([this](qint64 Max) { DoStartProgress(Max); }, [this](qint64 At) { DoProgress(At); },
                               [this](const QString& Text) { DoProgressText(Text); });
    FList->Progress().AddListener(&Listener);
    TOperationResult Result;
    try {
        Work();
    } catch (const EQuorixCancelled& E) {
        Result = {TOperationResult::rkCancelled, QXStr(E.what())};
    } catch (const EQuorix& E) {
        Result = {TOperationResult::rkWarning, QXStr(E.what())};
    } catch (const std::exception& E) {
        Result = {TOperationResult::rkError, QXStr(E.what())};
    }
    FList->Progress().RemoveListener(&Listener);
    FRunning = false;
    DoStopProgress(true);
    if (Done) Done(Result);
    frmResult->vstResultReload();
    if (Result.Kind == TOperationResult::rkCancelled) lblStatus->setText(Result.Message);
    else if (Result.Kind != TOperationResult::rkOk) ReportError(Result.Message, Result.Kind == TOperationResult::rkError);
    return true;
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
    lblStatus->setVisible(Enabled);
    if (!Enabled) btnCancel->setFocus();
}

void TfrmMain::DoStartProgress(qint64 Max) {
    pbMain->setRange(0, 1000);
    pbMain->setValue(0);
    pbMain->setProperty("Max", std::max<qint64>(Max, 1));
    pbMain->setVisible(true);
    frmResult->vstResult->setUpdatesEnabled(false);
    frmOptions->vstOptions->setUpdatesEnabled(false);
}

void TfrmMain::DoProgress(qint64 Position) {
    qint64 Max = pbMain->property("Max").toLongLong();
    pbMain->setValue(int(std::min<qint64>(1000, Position * 1000 / std::max<qint64>(Max, 1))));
}

void TfrmMain::DoProgressText(const QString& Text) { pbMain->SetProgressText(Text); }

void TfrmMain::DoStopProgress(bool) {
    pbMain->setVisible(false);
    pbMain->SetProgressText({});
    frmResult->vstResult->setUpdatesEnabled(true);
    frmOptions->vstOptions->setUpdatesEnabled(true);
    EnablePanels(true);
}

void TfrmMain::ReportError(const QString& Message, bool IsError) {
    if (IsError) QXDialogs().Error(this, Message);
    else QXDialogs().Warning(this, Message);
}

void TfrmMain::btnHelpClick() {}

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
