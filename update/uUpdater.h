#pragma once
// The published archive on the cloud disk service: its modification date, its download link, and
// the program's own version to compare the date with.
#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Names the published archive.
struct TYadData {
    std::string ParentDirKey; // public key of the folder holding the archive, already percent-encoded
    std::string DownloadPath; // the archive's path in that folder ("/Quorix.7z")
    std::string DownloadLink; // the archive's own public link; the service accepts it as a key too

    // The three values; a link without "//" gets "http://" in front.
    static TYadData Create(std::string AKey, std::string APath, std::string ALink);
};

// The program's file version, fields in the order of the version resource it stands for.
struct TVersion {
    uint16_t Minor = 0;
    uint16_t Major = 0;
    uint16_t Build = 0;
    uint16_t Release = 0; // days from 2000-01-01 to the build day

    bool operator==(const TVersion&) const = default;
};

// "major.minor.release.build" as four numbers of at most 65535; all zero when Text is not that.
TVersion ParseVersion(std::string_view Text);
// The version this program was built as; zero when the build did not say.
TVersion GetFileVersion();

// How each request of the check behaves.
struct TUpdateRequestOptions {
    long TimeoutMs = 10000; // connecting, and the whole exchange, per request
    // When set and true, no further request starts and a running one stops (see THttpClient).
    const std::atomic<bool>* Cancel = nullptr;
};

// A "modified" value of the service ("2018-09-24T10:42:52+00:00"): the date before "T" and the time
// between "T" and the first "+", the offset dropped; without "+" the time is lost and the date
// alone counts. Nothing when the date or a present time is not a valid yyyy-MM-dd / hh:mm:ss.
std::optional<std::chrono::sys_seconds> ParseModified(std::string_view Value);
// Whole days from 2000-01-01 00:00 to Time, truncated toward zero.
int64_t DaysSince2000(std::chrono::sys_seconds Time);

// The archive's modification time as the service at BaseUrl reports it. A request without 2xx
// answer (or a connection that fails) is retried once with the link as public key when there is a
// link. Nothing when no answer came, the answer is not a JSON object with a valid "modified", or
// there is nothing to ask (no BaseUrl, neither key nor link): then no request is made.
std::optional<std::chrono::sys_seconds> GetResourceModified(const std::string& BaseUrl,
                                                            const TYadData& AYadData,
                                                            const TUpdateRequestOptions& Options = {});

// The link the archive can be downloaded from: the service's "href" when it answers with an http(s)
// address; when it does not answer, the public link if that answers a HEAD request over plain HTTP
// (after one retry with the link as key when both key and link are set); Fallback otherwise.
std::string GetDownloadLink(const std::string& BaseUrl, const TYadData& AYadData, const std::string& Fallback,
                            const TUpdateRequestOptions& Options = {});

// Whether this machine's HTTP client can make HTTPS requests; check for updates only then.
bool CanCheckUpdate();
