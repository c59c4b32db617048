/*
 * Asks the cloud disk service's public-resource API when the published archive changed and where
 * it can be downloaded, and turns version strings and service dates into numbers the check can
 * compare. Both requests build one query from the key, path or link, go through Ask with a fresh
 * HTTP client each, and read one string member of the JSON answer. A failed request is retried
 * with the public link as key. Each step first looks at the shared cancel flag, so an abandoned
 * check stops between requests.
 */
#include "update/uUpdater.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <array>
#include <charconv>

#include "base/uHttp.h"

using namespace std::chrono;

TYadData TYadData::Create(std::string AKey, std::string APath, std::string ALink) {
    if (!ALink.empty() && ALink.find("//") == std::string::npos) ALink = "http://" + ALink;
    return TYadData{std::move(AKey), std::move(APath), std::move(ALink)};
}

namespace {

// A decimal number of MinDigits to MaxDigits digits that is all of Text.
std::optional<unsigned> Number(std::string_view Text, size_t MinDigits, size_t MaxDigits) {
    // The length check comes first, so with MaxDigits 5 the value is at most 99999 and cannot
    // overflow unsigned. from_chars must then consume every character, so "12a" fails.
    if (Text.size() < MinDigits || Text.size() > MaxDigits) return std::nullopt;
    unsigned Value = 0;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Value);
    if (Error != std::errc() || End != Text.data() + Text.size()) return std::nullopt;
    return Value;
}

// Text split at each Separator into exactly Count parts, or nothing.
template <size_t Count>
std::optional<std::array<std::string_view, Count>> Split(std::string_view Text, char Separator) {
    std::array<std::string_view, Count> Parts;
    for (size_t I = 0; I < Count; ++I) {
        const size_t At = I + 1 < Count ? Text.find(Separator) : Text.size();
        if (At == std::string_view::npos) return std::nullopt;
        Parts[I] = Text.substr(0, At);
        Text.remove_prefix(std::min(At + 1, Text.size()));
    }
    // Extra separators end up in the last part, so "1.2.3.4.5" leaves "4.5" there and is refused.
    if (Parts[Count - 1].find(Separator) != std::string_view::npos) return std::nullopt;
    return Parts;
}

std::string WithoutTrailingSlash(std::string Url) {
    while (!Url.empty() && Url.back() == '/') Url.pop_back();
    return Url;
}

// The query of both requests; values go in as stored (the key is percent-encoded already).
std::string QueryPart(const TYadData& AYadData) {
    // Without a folder key the link itself serves as public key and no path is sent; with a key
    // the path is appended only when set.
    if (AYadData.ParentDirKey.empty()) return "public_key=" + AYadData.DownloadLink;
    std::string Query = "public_key=" + AYadData.ParentDirKey;
    if (!AYadData.DownloadPath.empty()) Query += "&path=" + AYadData.DownloadPath;
    return Query;
}

bool Cancelled(const TUpdateRequestOptions& Options) {
    // A null flag means the check cannot be cancelled.
    return Options.Cancel && Options.Cancel->load();
}

// One attempt with a fresh client; an answer only with a 2xx status.
std::optional<std::string> Ask(const std::string& Url, const TUpdateRequestOptions& Options) {
    // Checked before the client is built, so a retry after cancellation opens no connection.
    if (Cancelled(Options)) return std::nullopt;
    THttpClient Http;
    Http.ConnectTimeoutMs = Options.TimeoutMs;
    Http.TimeoutMs = Options.TimeoutMs;
    Http.MaxBodySize = size_t(1) << 20; // the answers are a few hundred bytes
    Http.Cancel = Options.Cancel;
    std::string Body;
    if (!Http.Get(Url, Body)) return std::nullopt;
    return Body;
}

// The string member Name of the JSON object Body; nothing when Body is not such an object.
std::optional<std::string> JsonString(const std::string& Body, const char* Name) {
    // Parsing with exceptions turned off yields a discarded value on malformed text, which is not
    // an object, so bad JSON gives nothing instead of throwing.
    const nlohmann::json Json = nlohmann::json::parse(Body, nullptr, false);
    if (!Json.is_object()) return std::nullopt;
    const auto Member = Json.find(Name);
    if (Member == Json.end() || !Member->is_string()) return std::nullopt;
    return Member->get<std::string>();
}

// The service's link is opened by the desktop later; anything but a web address is not used.
bool IsWebAddress(const std::string& Link) {
    return Link.rfind("https://", 0) == 0 || Link.rfind("http://", 0) == 0;
}

} // namespace

TVersion ParseVersion(std::string_view Text) {
    const auto Parts = Split<4>(Text, '.');
    if (!Parts) return {};
    std::array<uint16_t, 4> Values{};
    for (size_t I = 0; I < 4; ++I) {
        const auto Value = Number((*Parts)[I], 1, 5);
        // Five digits allow up to 99999, so values above 65535 are refused here. Any bad field, as
        // in "1.2.3.x", makes the whole version zero.
        if (!Value || *Value > 65535) return {};
        Values[I] = uint16_t(*Value);
    }
    TVersion Version;
    Version.Major = Values[0];
    Version.Minor = Values[1];
    Version.Release = Values[2];
    Version.Build = Values[3];
    return Version;
}

TVersion GetFileVersion() {
#ifdef QUORIX_VERSION
    // The macro is read as an "a.b.c.d" string; a malformed one gives an all-zero version.
    return ParseVersion(QUORIX_VERSION);
#else
    return {};
#endif
}

std::optional<sys_seconds> ParseModified(std::string_view Value) {
    const size_t T = Value.find('T');
    if (T == std::string_view::npos) return std::nullopt;
    // The first "+" anywhere is taken. When it is missing or comes before "T", Time stays empty
    // and the date counts as midnight. Example: "2018-09-24T10:42:52+00:00" has "T" at 10 and "+"
    // at 19, so Time is "10:42:52".
    const size_t Plus = Value.find('+');
    const std::string_view Date = Value.substr(0, T);
    const std::string_view Time = Plus == std::string_view::npos || Plus < T ? std::string_view()
                                                                            : Value.substr(T + 1, Plus - T - 1);

    const auto DateParts = Split<3>(Date, '-');
    if (!DateParts) return std::nullopt;
    const auto Y = Number((*DateParts)[0], 4, 4), M = Number((*DateParts)[1], 1, 2),
               D = Number((*DateParts)[2], 1, 2);
    if (!Y || !M || !D) return std::nullopt;
    // Day.ok() refuses dates such as month 13 or February 30, which the digit counts alone let
    // through.
    const year_month_day Day{year(int(*Y)), month(*M), day(*D)};
    if (!Day.ok()) return std::nullopt;

    seconds Clock{0};
    if (!Time.empty()) {
        const auto TimeParts = Split<3>(Time, ':');
        if (!TimeParts) return std::nullopt;
        const auto H = Number((*TimeParts)[0], 1, 2), Mi = Number((*TimeParts)[1], 1, 2),
                   S = Number((*TimeParts)[2], 1, 2);
        if (!H || !Mi || !S || *H > 23 || *Mi > 59 || *S > 59) return std::nullopt;
        Clock = hours(*H) + minutes(*Mi) + seconds(*S);
    }
    // The dropped offset means the clock time is taken as UTC.
    return sys_days(Day) + Clock;
}

int64_t DaysSince2000(sys_seconds Time) {
    constexpr sys_days Epoch = sys_days(year(2000) / January / 1);
    // Example: 2000-01-02 12:00 is 129600 seconds past the epoch, giving 1. One second before 2000
    // gives 0, not -1.
    return (Time - Epoch).count() / 86400; // integer division truncates toward zero
}

std::optional<sys_seconds> GetResourceModified(const std::string& BaseUrl, const TYadData& AYadData,
                                               const TUpdateRequestOptions& Options) {
    if (BaseUrl.empty() || (AYadData.ParentDirKey.empty() && AYadData.DownloadLink.empty()))
        return std::nullopt;
    const auto Body =
        Ask(WithoutTrailingSlash(BaseUrl) + "/v1/disk/public/resources?" + QueryPart(AYadData), Options);
    if (Body) {
        const auto Modified = JsonString(*Body, "modified");
        // A 2xx answer without a usable "modified" ends here with no retry; only a missing answer
        // falls through.
        return Modified ? ParseModified(*Modified) : std::nullopt;
    }
    if (AYadData.DownloadLink.empty() || Cancelled(Options)) return std::nullopt;
    // The retry puts the link in the key slot with no path and no link, so that call's failure
    // branch returns and at most two requests are made.
    return GetResourceModified(BaseUrl, TYadData::Create(AYadData.DownloadLink, "", ""), Options);
}

std::string GetDownloadLink(const std::string& BaseUrl, const TYadData& AYadData, const std::string& Fallback,
                            const TUpdateRequestOptions& Options) {
    const bool HasKey = !AYadData.ParentDirKey.empty() || !AYadData.DownloadLink.empty();
    // Without a base address no GET is made, but the branches below still run, so the HEAD probe
    // of the link can still decide.
    const auto Body = BaseUrl.empty() || !HasKey
                          ? std::nullopt
                          : Ask(WithoutTrailingSlash(BaseUrl) + "/v1/disk/public/resources/download?" +
                                    QueryPart(AYadData),
                                Options);
    if (Body) {
        const auto Link = JsonString(*Body, "href");
        // A missing or non-web href gives Fallback at once, without trying the link.
        return Link && IsWebAddress(*Link) ? *Link : Fallback;
    }
    if (Cancelled(Options)) return Fallback;
    // With only the link left, the next call uses it as public key and, if that fails too, reaches
    // the HEAD probe. That makes at most two GETs and one HEAD.
    if (!AYadData.ParentDirKey.empty() && !AYadData.DownloadLink.empty())
        return GetDownloadLink(BaseUrl, TYadData::Create("", "", AYadData.DownloadLink), Fallback, Options);
    if (AYadData.DownloadLink.empty()) return Fallback;
    // The public link itself, asked over plain HTTP: does it answer at all?
    const size_t Scheme = AYadData.DownloadLink.find("//");
    const std::string Rest =
        Scheme == std::string::npos ? AYadData.DownloadLink : AYadData.DownloadLink.substr(Scheme + 2);
    THttpClient Http;
    Http.ConnectTimeoutMs = Options.TimeoutMs;
    Http.TimeoutMs = Options.TimeoutMs;
    Http.Cancel = Options.Cancel;
    return Http.Head("http://" + Rest) ? AYadData.DownloadLink : Fallback;
}

bool CanCheckUpdate() {
    // Only the HTTP client's TLS support is consulted; neither the configuration nor the network
    // is.
    return HttpTlsAvailable();
}
