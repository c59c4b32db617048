// Marking the texts of the store from the filter list, with neighbour rules.
#include "engine/uQuorix.h"

void TQXList::Filter(bool OnlyNeigbor) {
    for (size_t i = 0; i < FTextList.Count(); ++i) FTextList[i].SetFiltered(false, nullptr);
    bool AnyChecked = false;
    for (int f = 0; f < FFilterList.Count() && !AnyChecked; ++f) AnyChecked = FFilterList[f].Checked();
    if (!AnyChecked) return;

    if (OnStartProgress) OnStartProgress(GetTextCount(true));
    TStopProgress Stop(*this, true); // also when a filter's expression does not compile
    for (int f = 0; f < Count(); ++f) {
        const TQXData& Record = FRecords[size_t(f)];
        if (Record.Error != qxeNone) continue;
        FFilterList.PrepareWork(Record.FileName);
        for (uint32_t i = Record.FStartIndex; i < Record.FStopIndex; ++i) ApplyFilters(i, f, OnlyNeigbor);
        DoProgress(Record.TextCount());
    }
}

void TQXList::ApplyFilters(uint32_t ItemIndex, int FileIndex, bool OnlyNeigbor) {
    TQXText& Text = FTextList[ItemIndex];
    for (int w = 0; w < FFilterList.WorkCount(); ++w) {
        const TQXFilterData& F = FFilterList.GetWorkItem(w);
        const int64_t N = F.Neigbor();
        if ((OnlyNeigbor || Text.Filtered) && N == 0) continue;
        if (!F.GetMainFiltered(Text.Value)) continue;
        if (N != 0) MarkNeighbours(F, ItemIndex, FileIndex);
        else if (!Text.Filtered) Text.SetFiltered(true, &F);
        if (Text.Filtered) return;
    }
}

void TQXList::MarkNeighbours(const TQXFilterData& F, uint32_t ItemIndex, int FileIndex) {
    const TQXData& Record = FRecords[size_t(FileIndex)];
    auto Mark = [&](int64_t i) {
        TQXText& T = FTextList[size_t(i)];
        if (!T.Filtered) T.SetFiltered(true, &F);
    };
    if (F.BoolOption(qxfNeigborMain)) Mark(ItemIndex);
    const int64_t N = F.Neigbor();
    const int64_t Target = int64_t(ItemIndex) + N;
    if (Target < int64_t(Record.FStartIndex) || Target > int64_t(Record.FStopIndex) - 1) return;
    if (F.BoolOption(qxfNeigborTween)) {
        const int64_t Step = N > 0 ? 1 : -1;
        for (int64_t i = int64_t(ItemIndex) + Step;; i += Step) {
            Mark(i);
            if (i == Target) break;
        }
    } else {
        Mark(Target);
    }
}
