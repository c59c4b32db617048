/*
 * Collects one scanned file's record and items before they enter a store. Add keeps each text as
 * an offset into the file bytes when it points there; otherwise it copies the text into FConverted
 * and flags the offset with kConverted. Finish closes the list and SetError discards it. AddTo
 * copies the items and their padding into a store, pushes the record and empties the object for
 * the next file.
 */
#include "engine/uScannedFile.h"

void TQXScannedFile::Clear(const std::string& FileName) {
    FRecord = TQXData(FileName, 0, 0, qxeNone);
    FItems.clear();
    FPadding.clear();
    FConverted.clear();
}

void TQXScannedFile::Add(std::string_view Text, int64_t Offset, int32_t Length, int32_t LeadNull, int32_t MultiCount) {
    // Filled in place: a copy assembled on the stack costs more than the item itself.
    TItem& Item = FItems.emplace_back();
    Item.Offset = uint32_t(Offset);
    Item.TextSize = uint32_t(Text.size());
    Item.Length = Length;
    Item.LeadNull = LeadNull;
    Item.MultiCount = MultiCount;
    Item.TrailNull = 0;
    const auto At = reinterpret_cast<const uint8_t*>(Text.data());
    // With 10 bytes already in FConverted, a decoded "abc" gets TextAt 10|kConverted and
    // FConverted grows to 13; an empty text stores 0.
    if (Text.empty() || (At >= FBytes.data() && At + Text.size() <= FBytes.data() + FBytes.size())) {
        Item.TextAt = Text.empty() ? 0 : uint64_t(At - FBytes.data());
    } else {
        Item.TextAt = FConverted.size() | kConverted;
        FConverted.append(Text);
    }
}

void TQXScannedFile::Finish(int64_t ChunkStart, int64_t Size) {
    if (FItems.empty()) {
        FRecord.Error = qxeEmpty;
        return;
    }
    // A text-less last item covers the remainder: ChunkStart 900 and Size 1000 give Offset 900,
    // Length 100.
    Add({}, ChunkStart, int32_t(Size - ChunkStart), 0, 0);
}

void TQXScannedFile::SetError(TQXScanError Error) {
    FRecord.Error = Error;
    FItems.clear();
    FPadding.clear();
}

std::string_view TQXScannedFile::TextOf(const TItem& Item) const {
    if (Item.TextSize == 0) return {};
    if (Item.TextAt & kConverted) return {FConverted.data() + (Item.TextAt & ~kConverted), Item.TextSize};
    return {reinterpret_cast<const char*>(FBytes.data()) + Item.TextAt, Item.TextSize};
}

void TQXScannedFile::AddTo(TQXStore& Store) {
    if (FRecord.Error == qxeNone && !FItems.empty()) {
        TQXTextList& Texts = Store.Texts;
        const size_t Start = Texts.Count();
        size_t NextPadding = 0;
        for (size_t i = 0; i < FItems.size(); ++i) {
            const TItem& Item = FItems[i];
            TQXText& Added = Texts.Add();
            Added.Value = Texts.StoreText(TextOf(Item));
            Added.Offset = Item.Offset;
            Added.Length = Item.Length;
            Added.LeadNull = Item.LeadNull;
            Added.TrailNull = Item.TrailNull;
            Added.MultiCount = Item.MultiCount;
            Added.BinFileIndex = -1;
            // Pairs advance only on a match, so they must be sorted by item index; each is keyed
            // by the new item's address.
            if (NextPadding < FPadding.size() && FPadding[NextPadding].first == i)
                Store.Padding.emplace(&Added, std::move(FPadding[NextPadding++].second));
        }
        FRecord.FStartIndex = uint32_t(Start);
        // Start 40 with three items gives 40..42; a record with an error or no items is pushed
        // without setting them.
        FRecord.FStopIndex = uint32_t(Start + FItems.size() - 1);
    }
    Store.Records.push_back(std::move(FRecord));
    FItems.clear();
    FPadding.clear();
    FConverted.clear();
}
