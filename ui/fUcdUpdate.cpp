// The character sets frame's "Update Data": the download runs on a copy of the character table on
// a worker thread, so that the grid keeps painting the table it shows; the copy replaces the table
// on the UI thread when the download has ended.
#include "ui/fUcd.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QPointer>
#include <QToolButton>
#include <system_error>

#include "base/uProgress.h"
#include "charset/uUcdCache.h"
#include "config/uXml.h"
#include "engine/uQuorix.h"
#include "strings/uStrings.h"
#include "ui/fPresetBars.h"
#include "ui/uDialogs.h"
#include "ui/uOperationRunner.h"
#include "ui/uUcdModel.h"

// The runner the frame was given takes precedence. Otherwise one is built over DataList() on first
// use and kept in FOwnRunner, so that later Run and Cancel calls reach the same runner.
TQXOperationRunner& TfrmUcd::OperationRunner() {
    if (FRunner) return *FRunner;
    if (!FOwnRunner) FOwnRunner = std::make_unique<TQXOperationRunner>(DataList());
    return *FOwnRunner;
}

void TfrmUcd::btnUcdUpdateClick() {
    // While a download runs, the same button cancels it. The end then still arrives through Done,
    // which unlocks the frame.
    if (FUpdating) {
        OperationRunner().Cancel();
        return;
    }
    const TQXUcdDownload What{chkUcdBlockData->isChecked(), chkUcdC0ControlBlock->isChecked(),
                              chkUcdCharData->isChecked(), chkUcdCategory->isChecked(),
                              chkAlphabets->isEnabled() && chkAlphabets->isChecked()};
    // Fresh is a copy of the shown table, and the worker writes only into it. Shared pointers keep
    // Fresh and Answered alive for both lambdas, whichever of them runs last.
    auto Fresh = std::make_shared<TQXCharList>(DataList().CharList());
    auto Answered = std::make_shared<bool>(false);
    TQXList& List = DataList();
    auto Work = [&List, Fresh, Answered, What] {
        TQXProgressScope Scope(List.Progress(), true, [] { return int64_t(0); });
        *Answered = LoadUcdDataFromWeb(*Fresh, List.CfgFileName(), What, &List.Progress());
    };
    // The window's runner may outlive the frame.
    QPointer<TfrmUcd> Self(this);
    // If the frame has been destroyed by the time the runner finishes, the QPointer is null and
    // the result is dropped.
    auto Done = [Self, Fresh, Answered, What](const TQXRunResult& Result) {
        if (Self) Self->UpdateDone(Result, *Fresh, *Answered, What);
    };
    // The frame is locked only when the runner accepted the work; a refused Run leaves everything
    // as it was.
    if (OperationRunner().Run(Work, Done)) SetUpdating(true);
}

void TfrmUcd::SetUpdating(bool On) {
    FUpdating = On;
    // Check boxes stay enabled but ignore the mouse, so they keep showing the chosen parts while a
    // download runs.
    for (QWidget* Part : {grpUcdFont, grpUcdSelectRange, grpUcd}) Part->setEnabled(!On);
    for (QCheckBox* Check : {chkUcdBlockData, chkUcdC0ControlBlock, chkUcdCharData, chkUcdCategory, chkAlphabets})
        Check->setAttribute(Qt::WA_TransparentForMouseEvents, On);
    // The checked state shows a running download, and the tooltip names what the next click does.
    btnUcdUpdate->setCheckable(true);
    btnUcdUpdate->setChecked(On);
    btnUcdUpdate->setToolTip(On ? "Cancel" : "Update");
}

void TfrmUcd::UpdateDone(const TQXRunResult& Result, TQXCharList& Fresh, bool Answered, const TQXUcdDownload& What) {
    // Unlocked first, so a cancelled, failed or warned run leaves the frame usable again.
    SetUpdating(false);
    // A cancelled download changed nothing.
    if (Result.Kind == TQXRunResult::rkCancelled) return;
    TQXCharList& Chars = DataList().CharList();
    // Checks made elsewhere while the download ran are kept.
    const TQXCharRangeList Checked = Chars.GetCharRange();
    // The move runs inside the model's Reload, so the grid is told of the replacement around the
    // swap.
    UcdModel->Reload([&] { Chars = std::move(Fresh); });
    // No earlier checks and a non-empty table: every character from 0 to Count-1 is set unchecked,
    // e.g. 500 characters give the range {0, 499}. An empty table gets no range.
    if (Checked.empty() && Chars.Count() > 0) Chars.SetCharRange(csUnchecked, {{0, Chars.Count() - 1}}, qxcAny);
    else Chars.SetCharRange(Checked);
    Chars.NoteChanged(clcData | clcChecked);
    BlocksChanged();
    UpdateCheck();
    if (Result.Kind == TQXRunResult::rkWarning) QXDialogs().Warning(this, Result.Message);
    else if (Result.Kind == TQXRunResult::rkError) QXDialogs().Error(this, Result.Message);
    // Warnings and errors are shown above; only a fully successful run goes on to the alphabets
    // and the completeness check.
    if (Result.Kind != TQXRunResult::rkOk) return;
    // The alphabet list is reread from the configuration file only when alphabets were downloaded.
    // After a read error, the toggle button follows whatever the combo still holds.
    if (What.Alphabets) {
        try {
            FillComboFromXml(DataList().CfgFileName(), UcdAlphabetsPath, "Alphabet", false, cbbAlphabet);
        } catch (const EXmlError& E) {
            ShowXmlError(E);
        } catch (const std::system_error& E) {
            ShowXmlError(E);
        }
        btnUcdACToggle->setVisible(cbbAlphabet->count() > 0);
    }
    // The loader's false result after an otherwise successful run still warns that the download is
    // incomplete.
    if (!Answered) QXDialogs().Warning(this, QXStrings::SUcdDownloadIncomplete);
}
