#pragma once
// The text of an item. A scan stores millions of them, so a scanned text points into an arena of
// its list instead of owning a heap block; a text assigned later (an edit, a copy) owns its bytes.
#include <cstdint>
#include <cstring>
#include <memory>
#include <ostream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class TQXString {
public:
    TQXString() = default;
    TQXString(std::string_view Text) { AssignOwned(Text); }
    TQXString(const std::string& Text) : TQXString(std::string_view(Text)) {}
    TQXString(const char* Text) : TQXString(std::string_view(Text)) {}
    TQXString(const TQXString& Other) { AssignOwned(Other.View()); }
    TQXString(TQXString&& Other) noexcept : FData(Other.FData), FSizeAndOwned(Other.FSizeAndOwned) {
        Other.FData = nullptr;
        Other.FSizeAndOwned = 0;
    }
    TQXString& operator=(const TQXString& Other) {
        if (this != &Other) AssignOwned(Other.View());
        return *this;
    }
    TQXString& operator=(TQXString&& Other) noexcept {
        if (this != &Other) {
            Release();
            std::swap(FData, Other.FData);
            std::swap(FSizeAndOwned, Other.FSizeAndOwned);
        }
        return *this;
    }
    TQXString& operator=(std::string_view Text) {
        AssignOwned(Text);
        return *this;
    }
    TQXString& operator=(const std::string& Text) { return *this = std::string_view(Text); }
    TQXString& operator=(const char* Text) { return *this = std::string_view(Text); }
    ~TQXString() { Release(); }

    // A text whose bytes live in storage that outlives it (the list's arena).
    static TQXString Borrow(std::string_view Text) {
        TQXString S;
        S.FData = Text.data();
        S.FSizeAndOwned = CheckedSize(Text.size());
        return S;
    }

    std::string_view View() const { return {FData ? FData : "", size()}; }
    operator std::string_view() const { return View(); }
    std::string Str() const { return std::string(View()); }
    const char* data() const { return FData ? FData : ""; }
    size_t size() const { return FSizeAndOwned & SizeMask; }
    bool empty() const { return size() == 0; }

    friend bool operator==(const TQXString& A, std::string_view B) { return A.View() == B; }
    friend bool operator==(const TQXString& A, const TQXString& B) { return A.View() == B.View(); }
    friend bool operator==(const TQXString& A, const char* B) { return A.View() == std::string_view(B); }
    friend std::ostream& operator<<(std::ostream& Out, const TQXString& S) { return Out << S.View(); }

private:
    void Release() {
        if (FSizeAndOwned & OwnedBit) delete[] FData;
        FData = nullptr;
        FSizeAndOwned = 0;
    }
    void AssignOwned(std::string_view Text) {
        char* Copy = nullptr;
        const uint32_t Size = CheckedSize(Text.size());
        if (Size != 0) {
            Copy = new char[Text.size()];
            std::memcpy(Copy, Text.data(), Text.size());
        }
        Release();
        FData = Copy;
        FSizeAndOwned = Size | (Copy ? OwnedBit : 0);
    }

    // The owned flag lives in the size's top bit: an item then has room for its counts in the
    // bytes a separate flag would pad out.
    static constexpr uint32_t OwnedBit = uint32_t(1) << 31, SizeMask = OwnedBit - 1;
    static uint32_t CheckedSize(size_t Size) {
        if (Size > SizeMask) throw std::length_error("text longer than 2 GiB");
        return uint32_t(Size);
    }
    const char* FData = nullptr;
    uint32_t FSizeAndOwned = 0;
};

// Append-only storage for the bytes of scanned texts, freed as a whole.
class TQXTextArena {
public:
    std::string_view Store(std::string_view Text) {
        if (Text.empty()) return {};
        if (Text.size() > FFree) {
            size_t Size = std::max(Text.size(), BlockSize);
            FBlocks.push_back(std::make_unique_for_overwrite<char[]>(Size));
            FNext = FBlocks.back().get();
            FFree = Size;
        }
        char* At = FNext;
        std::memcpy(At, Text.data(), Text.size());
        FNext += Text.size();
        FFree -= Text.size();
        return {At, Text.size()};
    }
    void Clear() {
        FBlocks.clear();
        FNext = nullptr;
        FFree = 0;
    }

private:
    static constexpr size_t BlockSize = size_t(1) << 20;
    std::vector<std::unique_ptr<char[]>> FBlocks;
    char* FNext = nullptr;
    size_t FFree = 0;
};
