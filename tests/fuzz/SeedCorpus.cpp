// Writes the starting corpus of one fuzz target into a folder: exports of the import target's own
// game folder in several CSV layouts, data files in several string layouts, small documents and
// slices of the shipped Unicode data. Usage: fuzz_seeds <source folder> <target> <corpus folder>
#include <filesystem>
#include <iostream>

#include "FuzzUtil.h"

using namespace QXFuzz;
using namespace QXTest;
namespace fs = std::filesystem;

namespace {

// Writes each seed to its own file, seed-0, seed-1 and so on; FCount names the next file and gives
// the total reported by main.
class TSeeds {
public:
    explicit TSeeds(std::string Folder) : FFolder(std::move(Folder)) {}
    // Puts the option byte that a target reads first in front of the body.
    void Add(uint8_t Head, const std::string& Body) { Add(std::string(1, char(Head)) + Body); }
    void Add(const std::string& Bytes) {
        const std::string Name = FFolder + "/seed-" + std::to_string(FCount++);
        WriteFile(Name, TBytes(Bytes.begin(), Bytes.end()));
    }
    int Count() const { return FCount; }

private:
    std::string FFolder;
    int FCount = 0;
};

// Returns at most Limit leading bytes; the default reads the whole file.
std::string ReadText(const std::string& Name, size_t Limit = std::string::npos) {
    TBytes Bytes = ReadFile(Name);
    return std::string(Bytes.begin(), Bytes.begin() + std::ptrdiff_t(std::min(Limit, Bytes.size())));
}

// The game folder exported in the CSV layouts of the mode bytes, as the import target reads them.
void CsvExports(TSeeds& Seeds, bool ForImport) {
    TTempDir Dir;
    WriteGameFolder(Dir / "game");
    // The bits are those ConfigureCsv reads: 0x26, for example, sets the two multi-column flags
    // and picks code page 65001. Layout 5 picks delimiter index 1, a comma, and the single quote.
    static const uint8_t Modes[] = {0x01, 0x00, 0x03, 0x07, 0x09, 0x08, 0x11, 0x21, 0x20, 0x41, 0x0F, 0x26};
    for (uint8_t Mode : Modes)
        for (uint8_t Layout : {uint8_t(0), uint8_t(5)}) {
            // The table seeds are limited to layout 0 (tab, double quote) and modes without the
            // append bit, since the head byte written for them always selects tab and double
            // quote.
            if (!ForImport && (Layout != 0 || (Mode & 64))) continue;
            auto List = NewGameList(Dir / "quorix.cfg");
            ConfigureCsv(List->Options(), Mode, Layout);
            List->ScanPath(Dir / "game/", false);
            std::error_code Error;
            // Removed before each export so that the existence check further down only sees a side
            // file this export wrote.
            fs::remove(Dir / "t.bin", Error);
            List->SaveToCsv(Dir / "t.csv");
            std::string Csv = ReadText(Dir / "t.csv");
            // Mode bit 32 exports UTF-8, giving a head byte of 0x21, which selects table code page
            // index 1 (65001). Otherwise the head byte is 0x41, which selects index 2 (1200).
            if (!ForImport) {
                // The table target: tab delimiter, double quote, the code page of the export.
                Seeds.Add(uint8_t(1 | ((Mode & 32) ? 1 << 5 : 2 << 5)), Csv);
                continue;
            }
            // Same layout the import target splits: mode byte, layout byte, the CSV, then
            // SideSeparator and the side file.
            std::string Seed = std::string(1, char(Mode)) + char(Layout) + Csv;
            if (fs::exists(Dir / "t.bin")) Seed += std::string(SideSeparator) + ReadText(Dir / "t.bin");
            Seeds.Add(Seed);
        }
}

void CsvTable(TSeeds& Seeds) {
    CsvExports(Seeds, false);
    // With the table target's head byte, 0x02 is a comma with double quotes, 0x07 is a semicolon
    // with single quotes, and 0x11 is a tab with Trim. 0x41 is a tab with code page 1200, and its
    // body has an explicit length because it holds NUL bytes.
    Seeds.Add(0x02, "name,\"quoted, with comma\",\"say \"\"hi\"\"\"\r\nsecond,\"two\r\nlines\",\r\n");
    Seeds.Add(0x07, "a;'b;c';'it''s'\n\n;;\n");
    Seeds.Add(0x11, "  padded  \t\" quoted \"\t\r\nx");
    Seeds.Add(0x41, std::string("\xFF\xFE" "a\0\t\0b\0\r\0\n\0", 12));
}

// Data files in several layouts; the option bytes are those scan_pack reads.
void ScanPack(TSeeds& Seeds) {
    // B0 and B1 are scan_pack's first two option bytes. For example, 0x63 gives 4-byte lengths
    // counting the terminator with zero padding, and 0x1B gives step 4 and alignment 4. CodePage
    // becomes byte 2 through its index in the engine's table.
    struct TLayout {
        uint8_t B0, B1, B2Page;
        uint32_t CodePage;
        int S, Align;
        bool BigEndian;
    };
    const TLayout Layouts[] = {
        {0x63, 0x1B, 0, 65001, 4, 4, false}, // the defaults: 4-byte fields, step 4, align 4
        {0x41, 0x01, 0, 1200, 2, 1, false},  // UTF-16 LE, 2-byte fields
        {0x49, 0x01, 0, 1201, 2, 1, true},   // UTF-16 BE, big-endian
        {0x40, 0x00, 0, 1252, 1, 1, false},  // single-byte page, 1-byte fields
        {0x47, 0x07, 0, 932, 8, 1, false},   // Shift-JIS, 8-byte fields
    };
    const std::vector<uint32_t>& Pages = ScanCodePages();
    for (const TLayout& L : Layouts) {
        size_t Index = 0;
        while (Index < Pages.size() && Pages[Index] != L.CodePage) ++Index;
        // A layout whose code page the engine does not list is skipped.
        if (Index == Pages.size()) continue;
        auto Encoding = TQXEncoding::ForCodePage(L.CodePage);
        // Six leading bytes that are not a string, so the scan must find the first string past
        // them.
        std::string File = std::string(3, '\0') + "\x07\x01\x02";
        for (const char* Text : {"Hello world", "Sword", "caf\xC3\xA9 au lait", "a", "Menu: Options"}) {
            std::string Data;
            Encoding->Encode(Text, Data);
            for (int i = 0; i < L.S; ++i) {
                // For example, with S=2 big-endian and 11 data bytes, i=0 shifts by 8 and writes
                // 0x00, then i=1 writes 0x0B. The Shift<64 test keeps the shift within the width
                // of the size.
                int Shift = L.BigEndian ? 8 * (L.S - 1 - i) : 8 * i;
                File += char(Shift < 64 ? (Data.size() >> Shift) & 0xFF : 0);
            }
            File += Data;
            // Pads each string to the alignment: 5 UTF-8 bytes with Align 4 get 3 zero bytes.
            if (L.Align > 1 && Data.size() % size_t(L.Align)) File += std::string(size_t(L.Align) - Data.size() % size_t(L.Align), '\0');
            File += std::string(size_t(L.S), '\0');
        }
        // Byte 3 is 0x03: skip non-letters, the wide range from U+0020, and bits 2-5 clear for
        // minimal size 1 and frequency 1.
        Seeds.Add(std::string{char(L.B0), char(L.B1), char(Index), char(0x03)} + File);
    }
}

void XmlDoc(TSeeds& Seeds) {
    // A configuration shaped like the one the engine writes, with an entity inside an attribute.
    Seeds.Add(0, "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<Config>\r\n\t<Filters>\r\n\t\t<Filter Pattern=\"a&amp;b\" "
                 "On=\"True\"/>\r\n\t</Filters>\r\n\t<Components>\r\n\t\t<frmMain Height=\"600\" Width=\"800\"/>\r\n"
                 "\t</Components>\r\n</Config>\r\n");
    // A declaration without an encoding, a single-quoted attribute, mixed text, a comment and
    // CDATA.
    Seeds.Add(1, "<?xml version=\"1.0\"?><a x='1'>text<b/> tail <!-- note --><![CDATA[raw <data>]]></a>");
    Seeds.Add(0, "<Config><Presets><Preset Name=\"x\" Encoding=\"1252\"/></Presets></Config>");
    // UTF-16 LE text behind a byte order mark; the explicit length keeps the NUL bytes.
    Seeds.Add(0, std::string("\xFF\xFE<\0a\0>\0\xE9\0<\0/\0a\0>\0", 16));
    Seeds.Add(0, "<?xml version=\"1.0\" encoding=\"windows-1251\"?><a>\xC0\xC1</a>");
    TTempDir Dir;
    TQXList List(Dir / "quorix.cfg");
    // The engine's own preset XML from a freshly made list.
    Seeds.Add(0, List.GetPresetAsXml());
}

void UcdLoaders(TSeeds& Seeds, const std::string& Source) {
    const std::string Data = Source + "/data/";
    // The loader target takes the byte modulo 5, so 0 and 8 both reach the block loader; bit 8
    // sets its flag.
    std::string Blocks = ReadText(Data + "Blocks.txt", 6000);
    Seeds.Add(0, Blocks);
    Seeds.Add(8, Blocks);
    std::string Aliases = ReadText(Data + "PropertyValueAliases.txt");
    // A 4000-byte slice starting up to 200 bytes before the first gc line, for the category
    // loader.
    size_t Gc = Aliases.find("\ngc ;");
    if (Gc != std::string::npos) Seeds.Add(1, Aliases.substr(Gc > 200 ? Gc - 200 : 0, 4000));
    std::string Chars = ReadText(Data + "UnicodeData.txt", 4000);
    // Cut at the last full line so the limited read does not end mid-record. If there is no LF,
    // rfind gives npos, and npos+1 makes the slice empty. The First/Last pair then adds a range
    // entry.
    Seeds.Add(2, Chars.substr(0, Chars.rfind('\n') + 1) +
                     "3400;<CJK Ideograph Extension A, First>;Lo;0;L;;;;;N;;;;;\n"
                     "4DBF;<CJK Ideograph Extension A, Last>;Lo;0;L;;;;;N;;;;;\n");
    const std::string Alphabets = "[latin]\nset: a, b, c, d, e, \xC3\xA9\n[russian-cyrillic]\n"
                                  "set: \xD0\xB0, \xD0\xB1, \xD0\xB2\n# comment\n[greek]\nset: \xCE\xB1,\xCE\xB2\n";
    Seeds.Add(3, Alphabets);
    // The same text with name lines appended, which the locale loader reads after the alphabets.
    Seeds.Add(4, Alphabets + "latin: Latin letters\nrussian-cyrillic: Cyrillic (Russian)\n");
}

} // namespace

// Returns 2 on a wrong argument count or an unknown target; the corpus folder is created before
// the target is checked.
int main(int argc, char** argv) {
    if (argc != 4) {
        std::cerr << "usage: fuzz_seeds <source folder> <target> <corpus folder>\n";
        return 2;
    }
    const std::string Source = argv[1], Target = argv[2];
    fs::create_directories(argv[3]);
    TSeeds Seeds(argv[3]);
    if (Target == "csv_table") CsvTable(Seeds);
    else if (Target == "csv_import_pack") CsvExports(Seeds, true);
    else if (Target == "scan_pack") ScanPack(Seeds);
    else if (Target == "xml_doc") XmlDoc(Seeds);
    else if (Target == "ucd_loaders") UcdLoaders(Seeds, Source);
    else {
        std::cerr << "fuzz_seeds: unknown target " << Target << "\n";
        return 2;
    }
    std::cerr << "fuzz_seeds: " << Seeds.Count() << " seeds for " << Target << "\n";
    return 0;
}
