// The download of the Unicode data and the alphabets from their public sources into the caches.
#include <array>
#include <sstream>

#include "charset/uHttp.h"
#include "charset/uUcdCache.h"
#include "config/uXml.h"

namespace {

std::string WithSlash(std::string Url) {
    if (Url.empty() || Url.back() != '/') Url += '/';
    return Url;
}

// Without TLS the Unicode data is asked over plain HTTP, as its server offers both.
std::string UcdBase(const TQXUcdSources& Sources) {
    std::string Base = WithSlash(Sources.UcdBaseUrl);
    if (Base.rfind("https://", 0) == 0 && !HttpTlsAvailable()) Base.erase(4, 1);
    return Base;
}

// Keeps the locale code to one path segment.
std::string EscapeSegment(const std::string& Text) {
    static const char Hex[] = "0123456789ABCDEF";
    std::string Result;
    for (unsigned char C : Text) {
        if ((C >= 'A' && C <= 'Z') || (C >= 'a' && C <= 'z') || (C >= '0' && C <= '9') || C == '-' ||
            C == '_' || C == '.' || C == '~') {
            Result += char(C);
        } else {
            Result += '%';
            Result += Hex[C >> 4];
            Result += Hex[C & 15];
        }
    }
    return Result;
}

// Gives every entry the index its category has in the reloaded list (by alias; unknown ones
// become the placeholder), so entries the next file does not list keep their meaning.
void RemapCategories(TQXCharList& Chars, const std::vector<std::string>& OldAliases) {
    std::array<uint8_t, 128> Map{};
    for (size_t I = 0; I < OldAliases.size() && I < Map.size(); ++I) {
        const int32_t Index = Chars.Categories().IndexOfGc(OldAliases[I], false);
        Map[I] = Index > 0 && Index <= 127 ? uint8_t(Index) : 0;
    }
    for (UCS4Char C = 0; C < Chars.Count(); ++C) {
        const TQXCharData Item = Chars.GetItem(C);
        Chars.SetCategory(C, Map[Item.Category()]);
    }
}

} // namespace

bool LoadUcdDataFromWeb(TQXCharList& Chars, const std::string& CfgFileName, const TQXUcdDownload& What) {
    auto Batch = Chars.Changing();
    const TQXUcdSources Sources = ReadUcdSources(CfgFileName);
    const std::string UcdXml = UcdXmlFileName(CfgFileName);
    THttpClient Http;
    std::string Body;
    bool AllAnswered = true;
    auto Fetch = [&](const std::string& Url) {
        const bool Answered = Http.Get(Url, Body);
        AllAnswered = AllAnswered && Answered;
        return Answered;
    };

    if (What.Chars) {
        if (What.Category && Fetch(UcdBase(Sources) + "PropertyValueAliases.txt")) {
            std::vector<std::string> OldAliases;
            for (const TQXCategory& Category : Chars.Categories())
                OldAliases.push_back(Category.Gc);
            std::istringstream Stream(std::move(Body));
            Chars.Categories().LoadFromStream(Stream);
            Chars.NoteChanged(clcData);
            RemapCategories(Chars, OldAliases);
            Chars.Categories().SaveToXml(CfgFileName, UcdCategoriesPath);
        }
        if (Fetch(UcdBase(Sources) + "UnicodeData.txt")) {
            std::istringstream Stream(std::move(Body));
            Chars.LoadFromStream(Stream);
            Chars.SaveToXml(UcdXml, UcdRepertoirePath);
        }
    }
    if (What.Blocks && Fetch(UcdBase(Sources) + "Blocks.txt")) {
        std::istringstream Stream(std::move(Body));
        Chars.Blocks().LoadFromStream(Stream, What.C0Block);
        Chars.NoteChanged(clcData);
        Chars.Blocks().SaveToXml(UcdXml, UcdBlocksPath);
    }
    if (What.Chars || What.Blocks) Chars.FitToBlocks();

    if (What.Alphabets) {
        const std::string Base = WithSlash(Sources.AlphabetBaseUrl);
        if (Fetch(Base + "data/alphabets.txt")) {
            TQXAlphabetList Alphabets;
            {
                std::istringstream Stream(std::move(Body));
                Alphabets.LoadFromStream(Stream);
            }
            const IXmlDoc Cfg = OpenXmlDoc(CfgFileName, "root");
            const std::string Locale =
                FindPath(Cfg->Document(), UcdAlphabetsPath).attribute("Locale").value();
            if (Fetch(Base + "loc/" + EscapeSegment(Locale) + "/alphabets.txt")) {
                std::istringstream Stream(std::move(Body));
                Alphabets.LoadLocaleFromStream(Stream);
            }
            Alphabets.SaveToXml(CfgFileName, UcdAlphabetsPath);
        }
    }
    return AllAnswered;
}
