// Marking the texts of the store from the filter list, with neighbour rules.
#include <unordered_map>

#include "engine/uQuorix.h"
#include "strings/uStrings.h"

void TQXList::FilterStore(TQXStore& Store, bool OnlyNeigbor) {
    TQXTextList& Texts = Store.Texts;
    const char* Operation = QXStrings::SOpFilter;
    FProgress.CheckCancel(Operation); // nothing is changed yet
    bool AnyChecked = false;
    // The loop stops at the first checked filter. AnyChecked decides whether the old marks are
    // saved, so that a cancelled run can restore them.
    for (int f = 0; f < FFilterList.Count() && !AnyChecked; ++f) AnyChecked = FFilterList[f].Checked();

    // A cancelled run leaves the marks as they were; a run without filters cannot be cancelled.
    std::vector<std::pair<uint16_t, bool>> Before(AnyChecked ? Texts.Count() : 0);
    for (size_t i = 0; i < Before.size(); ++i) Before[i] = {Texts[i].FilterMark, Texts[i].Filtered};
    std::vector<const TQXFilterData*> MarksBefore = Store.FilterMarks;
    auto Restore = [&] {
        for (size_t i = 0; i < Before.size(); ++i) Texts[i].SetFiltered(Before[i].second, Before[i].first);
        Store.FilterMarks = std::move(MarksBefore);
    };
    // Every mark is cleared before the check, so a run with no checked filter leaves all texts
    // unmarked.
    for (size_t i = 0; i < Texts.Count(); ++i) Texts[i].SetFiltered(false, 0);
    Store.FilterMarks.clear();
    if (!AnyChecked) return;

    // Items name the filter that marked them by a 16-bit mark; filters past the last mark mark
    // without naming themselves.
    std::unordered_map<const TQXFilterData*, uint16_t> MarkOf;
    // A filter's mark is its index plus one, so 0 means unmarked. Only filters with index below
    // 0xFFFF get an entry; the rest mark with 0.
    for (int f = 0; f < FFilterList.Count() && f < 0xFFFF; ++f) {
        Store.FilterMarks.push_back(&FFilterList[f]);
        MarkOf.emplace(&FFilterList[f], uint16_t(f + 1));
    }
    std::vector<uint16_t> WorkMarks;

    FProgress.Start(TextCount(Store, true));
    TQXProgressScope Stop(FProgress, true, [&Store] { return int64_t(Store.Records.size()); }); // also when a filter's expression does not compile
    try {
        for (size_t f = 0; f < Store.Records.size(); ++f) {
            const TQXData& Record = Store.Records[f];
            if (Record.Error != qxeNone) continue;
            FProgress.CheckCancel(Operation);
            FFilterList.PrepareWork(Record.FileName);
            // WorkMarks maps each work position of this record's prepared list to its filter's
            // mark. Work items missing from MarkOf keep 0.
            WorkMarks.assign(size_t(FFilterList.WorkCount()), 0);
            for (int w = 0; w < FFilterList.WorkCount(); ++w)
                if (auto Found = MarkOf.find(&FFilterList.GetWorkItem(w)); Found != MarkOf.end()) WorkMarks[size_t(w)] = Found->second;
            // The item at FStopIndex is outside this half-open range and is never filtered.
            for (uint32_t i = Record.FStartIndex; i < Record.FStopIndex; ++i) {
                // Cancel is checked every 4096 items, at offsets 4095, 8191 and so on.
                if (((i - Record.FStartIndex) & 4095) == 4095) FProgress.CheckCancel(Operation);
                ApplyFilters(Store, i, Record, OnlyNeigbor, WorkMarks);
                FProgress.Step(1);
            }
        }
        FProgress.CheckCancel(Operation);
    } catch (const EQuorixCancelled&) {
        // Puts back the marks saved before the run, then rethrows so the caller still sees the
        // cancel.
        Restore();
        throw;
    }
}

void TQXList::ApplyFilters(TQXStore& Store, uint32_t ItemIndex, const TQXData& Record, bool OnlyNeigbor,
                           const std::vector<uint16_t>& WorkMarks) {
    TQXText& Text = Store.Texts[ItemIndex];
    for (int w = 0; w < FFilterList.WorkCount(); ++w) {
        const TQXFilterData& F = FFilterList.GetWorkItem(w);
        const int64_t N = F.Neigbor();
        // Filters without a neighbour distance are skipped when only neighbour rules apply or the
        // text is already marked. Neighbour filters still run, because they mark other texts.
        if ((OnlyNeigbor || Text.Filtered) && N == 0) continue;
        if (!F.GetMainFiltered(Text.Value)) continue;
        // A neighbour filter marks other items and marks this one only through its main option. A
        // plain filter marks this text with its own mark.
        if (N != 0) MarkNeighbours(Store, F, WorkMarks[size_t(w)], ItemIndex, Record);
        else if (!Text.Filtered) Text.SetFiltered(true, WorkMarks[size_t(w)]);
        // Once the text is marked, later work filters are not tried.
        if (Text.Filtered) return;
    }
}

void TQXList::MarkNeighbours(TQXStore& Store, const TQXFilterData& F, uint16_t FilterMark, uint32_t ItemIndex,
                             const TQXData& Record) {
    auto Mark = [&](int64_t i) {
        TQXText& T = Store.Texts[size_t(i)];
        // A text that is already marked keeps the mark of the filter that reached it first.
        if (!T.Filtered) T.SetFiltered(true, FilterMark);
    };
    if (F.BoolOption(qxfNeigborMain)) Mark(ItemIndex);
    const int64_t N = F.Neigbor();
    const int64_t Target = int64_t(ItemIndex) + N;
    // A target outside FStartIndex..FStopIndex-1 marks nothing beyond the optional main item.
    if (Target < int64_t(Record.FStartIndex) || Target > int64_t(Record.FStopIndex) - 1) return;
    if (F.BoolOption(qxfNeigborTween)) {
        const int64_t Step = N > 0 ? 1 : -1;
        // With the tween option, each item from the one next to ItemIndex through Target is
        // marked. For example, ItemIndex 10 with N=-3 marks 9, 8 and 7.
        for (int64_t i = int64_t(ItemIndex) + Step;; i += Step) {
            Mark(i);
            if (i == Target) break;
        }
    } else {
        Mark(Target);
    }
}
