// Writing the store back into data files.
#include <filesystem>
#include <memory>
#include <sys/stat.h>
#include <thread>

#include "engine/uPackWriter.h"
#include "engine/uQuorix.h"
#include "engine/uTextForm.h"
#include "strings/uStrings.h"

namespace fs = std::filesystem;

namespace {

void AppendField(std::string& Dest, uint64_t Value, int S, bool BigEndian) {
    size_t At = Dest.size();
    Dest.resize(At + size_t(S));
    TQXTextForm::PutField(Dest.data() + At, Value, S, BigEndian);
}

uint64_t FieldLimit(int S) { return TQXTextForm::FieldLimit(S); }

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

TQXTextForm TQXList::TextForm() const {
    return TQXTextForm{const_cast<TQXList*>(this)->ScanOptions(), *FEncoding, FMinCharSize,
                       FEncoding->CodePage() == 65001, FStore->Padding, FPaddingRewritten};
}

void TQXList::WriteField(std::string& Dest, uint64_t Value) const {
    const TQXScanOptions& O = const_cast<TQXList*>(this)->ScanOptions();
    AppendField(Dest, Value, O.S, O.BigEndian);
}

void TQXList::WriteTextBinary(std::string& Dest, const TQXText& Item, const TQXText* PaddingOf) const {
    const TQXTextForm Form = TextForm();
    thread_local std::string Scratch;
    std::string_view Data = Form.Encoded(Item, Scratch);
    const size_t At = Dest.size();
    Dest.resize(At + Form.Room(Item, Data.size()));
    char* End = Form.Write(Dest.data() + At, Item, Data, PaddingOf);
    Dest.resize(size_t(End - Dest.data()));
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

void TQXList::WriteText(TQXOutputFile& Dest, TQXInputFile* Source, const TQXText& Item) {
    TextForm().WriteItem(Dest, Source, Item);
}

void TQXList::SaveToBin(const std::string& Folder) {
    TQXProgressScope Stop(FProgress, true, [this] { return int64_t(Count()); });
    FPaddingRewritten = 0;
    ScanOptions(); // refreshed here, so that the checks and writers only read them
    const fs::path Output = Canonical(Folder);
    SaveToBinCheck(Output);
    SaveToBinWrite(Output);
}

// Everything that could refuse the run is checked before the first file is written.
void TQXList::SaveToBinCheck(const fs::path& Output) const {
    const std::vector<TQXBinFile>& BinFiles = FStore->BinFiles;
    // The CSV file and the side files of an import are sources whether an item reads them or not:
    // a record may be named like one of them.
    std::vector<std::string> ImportFiles{FStore->ImportedCsv};
    for (size_t Slot = 1; Slot < BinFiles.size(); ++Slot) ImportFiles.push_back(BinFiles[Slot].Name);
    for (const std::string& Name : ImportFiles)
        if (!Name.empty() && FolderHolds(Output, Canonical(Name)))
            throw EQuorixError(QXStrings::Format(QXStrings::SOutputHoldsSource, {Output.string(), Name}));
    // The records are checked in ranges of about equal item counts, one thread each; the error
    // reported is the one of the first record at fault, as a check in file order would find.
    const int Records = Count();
    const int Threads = WorkersFor(size_t(Records));
    auto ItemsOf = [&](int f) {
        const TQXData& Record = FStore->Records[size_t(f)];
        return Record.Error == qxeNone ? uint64_t(Record.FStopIndex - Record.FStartIndex) + 1 : 0;
    };
    uint64_t Items = 0, Seen = 0;
    for (int f = 0; f < Records; ++f) Items += ItemsOf(f);
    std::vector<int> Bounds{0};
    for (int f = 0; f < Records && int(Bounds.size()) < Threads; ++f) {
        Seen += ItemsOf(f);
        if (Seen * uint64_t(Threads) >= Items * Bounds.size()) Bounds.push_back(f + 1);
    }
    Bounds.push_back(Records);
    std::vector<std::exception_ptr> Errors(Bounds.size() - 1);
    auto CheckRange = [&](size_t Range) {
        try {
            SaveToBinCheckRecords(Output, Bounds[Range], Bounds[Range + 1]);
        } catch (...) {
            Errors[Range] = std::current_exception();
        }
    };
    std::vector<std::thread> Helpers;
    for (size_t Range = 1; Range + 1 < Bounds.size(); ++Range) {
        try {
            Helpers.emplace_back(CheckRange, Range);
        } catch (const std::system_error&) {
            CheckRange(Range); // no thread to be had: checked here
        }
    }
    CheckRange(0);
    for (std::thread& Helper : Helpers) Helper.join();
    for (const std::exception_ptr& Error : Errors)
        if (Error) std::rethrow_exception(Error);
}

void TQXList::SaveToBinCheckRecords(const fs::path& Output, int From, int To) const {
    const TQXScanOptions& O = FScanOptions;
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
    for (int f = From; f < To; ++f) {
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
            if (Item.LeadNull < 0 || Item.TrailNull < 0 || uint64_t(Item.MultiCount) > Limit)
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
    TQXPackWriter(*this, Output, WorkersFor(size_t(Count()))).Run();
}
