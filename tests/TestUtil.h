#pragma once
// Shared fixtures: temporary folders, byte files, and an engine whose character table knows
// letters, so that scans accept ordinary text.
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <initializer_list>
#include <fstream>
#include <memory>
#include <random>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "engine/uQuorix.h"

namespace QXTest {

using TBytes = std::vector<uint8_t>;

// A fresh folder below the system temp folder, removed with its content at the end.
class TTempDir {
public:
    TTempDir() {
        static int Counter = 0;
        FPath = std::filesystem::temp_directory_path() /
                ("quorix-test-" + std::to_string(::getpid()) + "-" + std::to_string(Counter++));
        std::filesystem::remove_all(FPath);
        std::filesystem::create_directories(FPath);
    }
    ~TTempDir() {
        std::error_code Error;
        std::filesystem::remove_all(FPath, Error);
    }
    const std::filesystem::path& Path() const { return FPath; }
    std::string operator/(const std::string& Name) const { return (FPath / Name).string(); }

private:
    std::filesystem::path FPath;
};

inline void WriteFile(const std::string& Name, const TBytes& Bytes) {
    std::filesystem::create_directories(std::filesystem::path(Name).parent_path());
    std::ofstream Out(Name, std::ios::binary);
    Out.write(reinterpret_cast<const char*>(Bytes.data()), std::streamsize(Bytes.size()));
}

inline TBytes ReadFile(const std::string& Name) {
    std::ifstream In(Name, std::ios::binary);
    return TBytes(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// Bytes from a string literal such as "05 00 00 00 48 65".
inline TBytes Hex(const std::string& Text) {
    TBytes Bytes;
    for (size_t i = 0; i + 1 < Text.size() + 1;) {
        while (i < Text.size() && Text[i] == ' ') ++i;
        if (i + 1 >= Text.size() + 1 || i >= Text.size()) break;
        Bytes.push_back(uint8_t(std::stoi(Text.substr(i, 2), nullptr, 16)));
        i += 2;
    }
    return Bytes;
}

// Bytes as "48 65 " for failure messages: a mismatch in bytes reads better than in text.
inline std::string HexDump(std::string_view Bytes) {
    static const char Digits[] = "0123456789ABCDEF";
    std::string Out;
    for (unsigned char C : Bytes) {
        Out += Digits[C >> 4];
        Out += Digits[C & 15];
        Out += ' ';
    }
    return Out;
}

// Appends by resize and copy: GCC 12 warns falsely about inserting ranges at -O3.
inline void AppendRaw(TBytes& Bytes, const void* Data, size_t Size) {
    size_t At = Bytes.size();
    Bytes.resize(At + Size);
    if (Size) std::memcpy(Bytes.data() + At, Data, Size);
}
inline void Append(TBytes& Bytes, const TBytes& More) { AppendRaw(Bytes, More.data(), More.size()); }
inline void Append(TBytes& Bytes, const std::string& Text) { AppendRaw(Bytes, Text.data(), Text.size()); }

// A 4-byte length (below 256), the text, zero padding to 4: the field most fixtures are made of.
inline TBytes StringField(const std::string& Text) {
    TBytes B = {uint8_t(Text.size()), 0, 0, 0};
    Append(B, Text);
    while (B.size() % 4) B.push_back(0);
    return B;
}

inline TBytes Concat(std::initializer_list<TBytes> Parts) {
    TBytes B;
    for (const TBytes& P : Parts) Append(B, P);
    return B;
}

// The seed of a randomised test: QUORIX_SEED when set (to replay a failure), else a fresh one.
inline uint32_t TestSeed() {
    const char* Fixed = std::getenv("QUORIX_SEED");
    return Fixed ? uint32_t(std::stoul(Fixed)) : uint32_t(std::random_device{}());
}

// Gives the table U+0000..U+10FFFF with three categories: letters (Lu: A-Z, a-z and every code
// point from U+00C0 on), digits and punctuation (Nd), and controls (Cc, non-printable).
inline void SetupCharTable(TQXCharList& Chars) {
    Chars.SetCount(0x110000);
    TQXCategoryList& Categories = Chars.Categories();
    Categories.Letters().reset();
    Categories.NonPrintable().reset();
    Categories.NonPrintable().set(0);
    int Letter = Categories.IndexOfGc("Lu", true);
    int Digit = Categories.IndexOfGc("Nd", true);
    int Control = Categories.IndexOfGc("Cc", true);
    Categories.Letters().set(size_t(Letter));
    Categories.NonPrintable().set(size_t(Control));
    for (UCS4Char C = 0; C < 0x110000; ++C) {
        bool IsLetter = (C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || C >= 0xC0;
        uint8_t Category = uint8_t(C < 0x20 || (C >= 0x7F && C < 0xA0) ? Control : IsLetter ? Letter : Digit);
        Chars.SetCategory(C, Category);
    }
}

// An engine with the test character table and the printable ASCII range checked.
inline std::unique_ptr<TQXList> NewList(const TTempDir& Dir) {
    auto List = std::make_unique<TQXList>(Dir / "quorix.cfg");
    SetupCharTable(List->CharList());
    List->CharList().SetCharRange({TQXCharRange::Create(0x20, 0x7E)});
    return List;
}

} // namespace QXTest
