// Writing the store back into data files.
#include <filesystem>
#include <memory>
#include <sys/stat.h>

#include "engine/uPackWriter.h"
#include "engine/uQuorix.h"
#include "strings/uStrings.h"

namespace fs = std::filesystem;

namespace {

// Writes an S-byte unsigned field at At; bytes beyond the low 32 bits are zero.
void PutField(char* At, uint64_t Value, int S, bool BigEndian) {
    for (int i = 0; i < S; ++i) {
        int Shift = BigEndian ? 8 * (S - 1 - i) : 8 * i;
        At[i] = char(Shift < 32 ? (Value >> Shift) & 0xFF : 0);
    }
}

void AppendField(std::string& Dest, uint64_t Value, int S, bool BigEndian) {
    size_t At = Dest.size();
    Dest.resize(At + size_t(S));
    PutField(Dest.data() + At, Value, S, BigEndian);
}

// The largest value an S-byte field holds as written (never more than 32 bits).
uint64_t FieldLimit(int S) { return S >= 4 ? 0xFFFFFFFFull : (uint64_t(1) << (8 * S)) - 1; }

// Whether a relative name stays below its folder: no absolute path, no "." or ".." part.
bool StaysInside(const std::string& ShortName) {
    fs::path Name(ShortName);
    if (Name.empty() || Name.is_absolute()) return false;
    for (const fs::path& Part : Name)
        if (Part == "." || Part == ".." || Part.empty()) return false;
    return true;
}

// Whether Folder is File's folder or one of its ancestors.
bool FolderHolds(const fs::path& Folder, const fs::path& File) {
    auto F = Folder.begin(), P = File.begin();
    for (; F != Folder.end(); ++F, ++P) {
        if (F->empty()) continue; // a trailing separator
        if (P == File.end() || *F != *P) return false;
    }
    return true;
}

fs::path Canonical(const std::string& Name) {
    std::error_code Error;
    fs::path Path = fs::weakly_canonical(fs::absolute(Name), Error);
    return Error ? fs::absolute(Name).lexically_normal() : Path;
}

} // namespace

void TQXList::WriteField(std::string& Dest, uint64_t Value) const {
    const TQXScanOptions& O = const_cast<TQXList*>(this)->ScanOptions();
    AppendField(Dest, Value, O.S, O.BigEndian);
}

void TQXList::WriteTextBinary(std::string& Dest, const TQXText& Item, const TQXText* PaddingOf) const {
    const TQXScanOptions& O = const_cast<TQXList*>(this)->ScanOptions();
    if (Item.MultiCount > 0) AppendField(Dest, uint64_t(Item.MultiCount), O.S, O.BigEndian);
    Dest.append(size_t(Item.LeadNull) * size_t(O.S), '\0');
    size_t LengthAt = Dest.size();
    AppendField(Dest, 0, O.S, O.BigEndian);
    size_t DataAt = Dest.size();
    FEncoding->Encode(Item.Value, Dest);
    uint64_t Length;
    if (O.InChars) {
        Dest.append(size_t(FMinCharSize), '\0'); // the terminator takes one code unit
        Length = TQXEncoding::Utf16Length(Item.Value) + (O.WithNull ? 1 : 0);
    } else {
        Length = Dest.size() - DataAt;
        size_t r = O.Align > 1 ? Length % O.Align : 0;
        // Padding read as other bytes than zeros goes back as read while the text keeps its size.
        const auto& Padding = FStore->Padding;
        auto Kept = Padding.empty() ? Padding.end() : Padding.find(PaddingOf ? PaddingOf : &Item);
        if (Kept != Padding.end() && Kept->second.Length == Length && Kept->second.Bytes.size() == O.Align - r) {
            Dest.append(Kept->second.Bytes);
        } else {
            if (r) Dest.append(O.Align - r, '\0');
            if (Kept != Padding.end()) ++FPaddingRewritten;
        }
    }
    if (Length > FieldLimit(O.S)) // the check before packing keeps this from happening
        throw EQuorixError(QXStrings::Format(QXStrings::STextTooLong, {"", "", std::to_string(Length),
                                                                        std::to_string(O.S), std::to_string(FieldLimit(O.S))}));
    PutField(Dest.data() + LengthAt, Length, O.S, O.BigEndian);
    Dest.append(size_t(Item.TrailNull) * size_t(O.S), '\0');
}

TQXList::TQXTextBudget TQXList::TextBudget(std::string_view Value) const {
    const TQXScanOptions& O = const_cast<TQXList*>(this)->ScanOptions();
    TQXTextBudget Budget;
    Budget.Limit = FieldLimit(O.S);
    Budget.InChars = O.InChars;
    if (O.InChars) {
        Budget.Length = TQXEncoding::Utf16Length(Value) + (O.WithNull ? 1 : 0);
    } else {
        std::string Encoded;
        FEncoding->Encode(Value, Encoded);
        Budget.Length = Encoded.size();
    }
    return Budget;
}

bool TQXList::TextFits(std::string_view Value) const {
    const TQXScanOptions& O = const_cast<TQXList*>(this)->ScanOptions();
    // No encoding makes a text more than four times its UTF-8 size.
    if (uint64_t(Value.size()) * 4 + 1 <= FieldLimit(O.S)) return true;
    return TextBudget(Value).Fits();
}

void TQXList::WriteText(TQXOutputFile& Dest, const TQXInputFile* Source, const TQXText& Item) {
    if (Item.Length > 0) {
        if (!Source) throw std::system_error(std::make_error_code(std::errc::bad_file_descriptor), "raw chunk");
        Dest.CopyFrom(*Source, Item.Offset, Item.Length);
    }
    WriteTextBinary(Dest.Buffer(), Item);
    Dest.Flushed();
}

void TQXList::SaveToBin(const std::string& Folder) {
    TQXProgressScope Stop(FProgress, true, [this] { return int64_t(Count()); });
    FPaddingRewritten = 0;
    const fs::path Output = Canonical(Folder);
    SaveToBinCheck(Output);
    SaveToBinWrite(Output);
}

// Everything that could refuse the run is checked before the first file is written.
void TQXList::SaveToBinCheck(const fs::path& Output) const {
    const TQXScanOptions& O = const_cast<TQXList*>(this)->ScanOptions();
    const uint64_t Limit = FieldLimit(O.S);
    const std::vector<TQXData>& Records = FStore->Records;
    const std::vector<TQXBinFile>& BinFiles = FStore->BinFiles;
    const TQXTextList& Texts = FStore->Texts;
    std::string Scratch;
    // Each source is resolved once: a record's data file, and each side-file slot.
    std::vector<int8_t> SlotInside(BinFiles.size(), -1);
    auto HoldsSource = [&](int f, const TQXText& Item) {
        int Slot = Item.BinFileIndex;
        if (Slot < 0 || size_t(Slot) >= BinFiles.size()) return FolderHolds(Output, Canonical(Records[size_t(f)].FileName));
        if (SlotInside[size_t(Slot)] < 0) SlotInside[size_t(Slot)] = FolderHolds(Output, Canonical(BinFiles[size_t(Slot)].Name));
        return SlotInside[size_t(Slot)] == 1;
    };
    // The CSV file and the side files of an import are sources whether an item reads them or not:
    // a record may be named like one of them.
    std::vector<std::string> ImportFiles{FStore->ImportedCsv};
    for (size_t Slot = 1; Slot < BinFiles.size(); ++Slot) ImportFiles.push_back(BinFiles[Slot].Name);
    for (const std::string& Name : ImportFiles)
        if (!Name.empty() && FolderHolds(Output, Canonical(Name)))
            throw EQuorixError(QXStrings::Format(QXStrings::SOutputHoldsSource, {Output.string(), Name}));
    for (int f = 0; f < Count(); ++f) {
        const TQXData& Record = Records[size_t(f)];
        if (Record.Error != qxeNone) continue;
        std::string ShortName = GetShortFileName(f);
        // Neither the name nor a symbolic link among its folders may lead out of the output folder.
        if (!StaysInside(ShortName) || !FolderHolds(Output, Canonical((Output / ShortName).parent_path().string())))
            throw EQuorixError(QXStrings::Format(QXStrings::SUnsafeFileName, {ShortName}));
        // A pipe would block the run, a link would redirect it, a folder would end it half done.
        struct stat Info;
        if (::lstat((Output / ShortName).c_str(), &Info) == 0 && !S_ISREG(Info.st_mode))
            throw EQuorixError(QXStrings::Format(QXStrings::SPackNotRegularFile, {ShortName}));
        bool DataFileChecked = false;
        for (uint32_t i = Record.FStartIndex; i <= Record.FStopIndex; ++i) {
            const TQXText& Item = Texts[i];
            bool FromDataFile = Item.BinFileIndex < 0 || size_t(Item.BinFileIndex) >= BinFiles.size();
            if (Item.Length > 0 && !(FromDataFile && DataFileChecked)) {
                if (HoldsSource(f, Item))
                    throw EQuorixError(QXStrings::Format(QXStrings::SOutputHoldsSource,
                                                         {Output.string(), GetSourceFileName(f, i)}));
                DataFileChecked = DataFileChecked || FromDataFile;
            }
            if (i == Record.FStopIndex) continue;
            if (Item.LeadNull < 0 || Item.TrailNull < 0 || Item.MultiCount < 0 || uint64_t(Item.MultiCount) > Limit)
                throw EQuorixError(QXStrings::Format(QXStrings::SPackBadCounts,
                                                     {ShortName, std::to_string(i - Record.FStartIndex + 1)}));
            // No encoding makes a text more than four times its UTF-8 size: most need no exact count.
            if (uint64_t(Item.Value.size()) * 4 <= Limit) continue;
            uint64_t Length;
            if (O.InChars) {
                Length = TQXEncoding::Utf16Length(Item.Value) + (O.WithNull ? 1 : 0);
            } else {
                Scratch.clear();
                FEncoding->Encode(Item.Value, Scratch);
                Length = Scratch.size();
            }
            if (Length > Limit)
                throw EQuorixError(QXStrings::Format(
                    QXStrings::STextTooLong, {ShortName, std::to_string(i - Record.FStartIndex + 1),
                                              std::to_string(Length), std::to_string(O.S), std::to_string(Limit)}));
        }
    }
}

// Writes several files at a time (as many as the machine has cores); a cancel request ends the run
// after the files being written.
void TQXList::SaveToBinWrite(const fs::path& Output) {
    FProgress.Start(GetTextCount(true));
    ScanOptions(); // refreshed here, so that the writers only read them
    TQXPackWriter(*this, Output, WorkersFor(size_t(Count()))).Run();
}
