#include "engine/uScannedFile.h"

void TQXScannedFile::Clear(const std::string& FileName) {
    FRecord = TQXData(FileName, 0, 0, qxeNone);
    FItems.clear();
    FPadding.clear();
    FConverted.clear();
}

void TQXScannedFile::Add(std::string_view Text, int64_t Offset, int32_t Length, int32_t LeadNull, int32_t MultiCount) {
    const auto At = reinterpret_cast<const uint8_t*>(Text.data());
    TItem Item{0, uint32_t(Offset), uint32_t(Text.size()), 0, Length, LeadNull, MultiCount, 0};
    if (!Text.empty()) {
        if (At >= FBytes.data() && At + Text.size() <= FBytes.data() + FBytes.size()) {
            Item.TextAt = uint64_t(At - FBytes.data());
        } else {
            Item.TextAt = FConverted.size();
            Item.Converted = 1;
            FConverted.append(Text);
        }
    }
    FItems.push_back(Item);
}

void TQXScannedFile::Finish(int64_t ChunkStart, int64_t Size) {
    if (FItems.empty()) {
        FRecord.Error = qxeEmpty;
        return;
    }
    FItems.push_back(TItem{0, uint32_t(ChunkStart), 0, 0, int32_t(Size - ChunkStart), 0, 0, 0});
}

void TQXScannedFile::SetError(TQXScanError Error) {
    FRecord.Error = Error;
    FItems.clear();
    FPadding.clear();
}

std::string_view TQXScannedFile::TextOf(const TItem& Item) const {
    if (Item.TextSize == 0) return {};
    const char* Base = Item.Converted ? FConverted.data() : reinterpret_cast<const char*>(FBytes.data());
    return {Base + Item.TextAt, Item.TextSize};
}

void TQXScannedFile::AddTo(TQXStore& Store) {
    if (FRecord.Error == qxeNone && !FItems.empty()) {
        TQXTextList& Texts = Store.Texts;
        const size_t Start = Texts.Count();
        size_t NextPadding = 0;
        for (size_t i = 0; i < FItems.size(); ++i) {
            const TItem& Item = FItems[i];
            TQXText& Added = Texts.Add(TQXText(Texts.StoreText(TextOf(Item)), int64_t(Item.Offset), Item.Length, Item.LeadNull,
                                               Item.MultiCount, Item.TrailNull, -1));
            if (NextPadding < FPadding.size() && FPadding[NextPadding].first == i)
                Store.Padding.emplace(&Added, std::move(FPadding[NextPadding++].second));
        }
        FRecord.FStartIndex = uint32_t(Start);
        FRecord.FStopIndex = uint32_t(Start + FItems.size() - 1);
    }
    Store.Records.push_back(std::move(FRecord));
    FItems.clear();
    FPadding.clear();
    FConverted.clear();
}
