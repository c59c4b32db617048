// Character-set mode: the character sets frame in place of the main area, with the presets bar kept
// so that character ranges can be stored in presets.
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "engine/uQuorix.h"
#include "strings/uWindowStrings.h"
#include "ui/fMain.h"
#include "ui/fScan.h"
#include "ui/fUcd.h"
#include "ui/uTaskbarProgress.h"
#include "ui/uTextProgressBar.h"

void TfrmMain::btnCharsClick() {
    const bool On = btnChars->isChecked();
    if (On && !frmUcd) {
        frmUcd = TfrmUcd::CreateWithScan(centralWidget(), FList.get());
        if (auto* Scan = qobject_cast<TfrmScan*>(frmUcd->ScanFrame())) Scan->edtPath->setText(cbbPath->currentText());
        frmUcd->SetOperationRunner(FRunner);
        frmUcd->UpdateCheck();
        // Right after the main area, which it stands in for.
        auto* Layout = static_cast<QVBoxLayout*>(centralWidget()->layout());
        Layout->insertWidget(Layout->indexOf(pnlMain) + 1, frmUcd, 1);
        frmUcd->show();
        frmUcd->OnChecked = [this](const TQXCharsSelection&) { CharsChecked(); };
    } else if (!On && frmUcd) {
        // A download of the frame would otherwise go on for nothing on the window's runner.
        if (frmUcd->Updating()) FRunner->Cancel();
        delete frmUcd;
        frmUcd = nullptr;
    }
    FList->Options().SetValue(qxoTestScan, TQXVariant(On));
    btnPresets->setEnabled(!On);
    pnlPresets->SetCharMode(On);
    pnlPresets->setVisible(On || (btnPresets->isEnabled() && btnPresets->isChecked()));
    btnOptions->setEnabled(!On);
    btnFilter->setEnabled(!On);
    btnExport->setEnabled(!On && !FList->IsEmty());
    btnPack->setEnabled(btnExport->isEnabled());
    pnlMain->setVisible(!On);
    pnlPresets->grpFilterPreset->setVisible(!pnlMain->isHidden() && !pnlFilter->isHidden());
    if (!On) FormResize();
}

// The window's own operations end in EndOperation; Cancel is shown only while one of them runs.
void TfrmMain::FrameOperationFinished() {
    if (!btnCancel->isHidden()) return;
    pbMain->setVisible(false);
    pbMain->SetProgressText({});
    FTaskbar->SetState(TQXTaskbarState::None);
}

void TfrmMain::CharsChecked() { pnlPresets->MarkModified(pnlPresets->cbbPresetName); }

void TfrmMain::RefreshCharChecks() {
    if (frmUcd) frmUcd->UpdateCheck();
}

// "C" needs ranges: with printable characters standing in for them there is nothing to choose.
void TfrmMain::UpdateCharsButton() {
    const bool Ranges = !FList->Options().Bool(qxoOnlyPrintable);
    btnChars->setEnabled(Ranges);
    btnChars->setToolTip(Ranges ? QXStr(QXStrings::SCharRanges)
                                : QXStr(QXStrings::Format(QXStrings::SEnabledOption, {QXStrings::SOptionNames[qxoOnlyPrintable]})));
    // A preset loaded in character-set mode may turn ranges off: the mode ends rather than leave a
    // down button that can no longer be released.
    if (!Ranges && btnChars->isChecked()) {
        btnChars->setChecked(false);
        btnCharsClick();
    }
}
