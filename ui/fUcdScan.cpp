// The character sets frame together with its step-by-step scan.
#include "ui/fScan.h"
#include "ui/fUcd.h"

TfrmUcd* TfrmUcd::CreateWithScan(QWidget* AOwner, TQXList* ADataList) {
    auto* Frame = new TfrmUcd(AOwner, ADataList);
    auto* Scan = new TfrmScan(nullptr, &Frame->DataList());
    Frame->SetScanFrame(Scan);
    Scan->SetTextPanelMaxHeight(Frame->ScanTextMaxHeight());
    // Through ScanFrame, so that a frame put in its place later is never reached through a stale pointer.
    auto CurrentScan = [Frame] { return qobject_cast<TfrmScan*>(Frame->ScanFrame()); };
    Scan->OnCharClick = [Frame](char32_t CP, bool Down) { Frame->ScanCharClick(CP, Down); };
    Frame->OnRefreshScanChars = [CurrentScan] {
        if (TfrmScan* Current = CurrentScan()) Current->RefreshCharButtons();
    };
    Frame->OnScanResize = [CurrentScan](int MaxTextHeight) {
        if (TfrmScan* Current = CurrentScan()) Current->SetTextPanelMaxHeight(MaxTextHeight);
    };
    return Frame;
}
