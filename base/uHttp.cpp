/*
 * Runs blocking HTTP GET and HEAD requests through one libcurl easy handle per client. The
 * constructor makes sure libcurl's global setup runs once per process and then creates the handle.
 * Get and Head both go through Perform, which resets the handle and sets every option anew.
 * Perform streams the body into the caller's string through WriteBody under a size cap, and lets
 * CheckCancel poll the client's cancel flag. After each request, Status and ErrorText hold the
 * outcome, and a failed request leaves Body empty.
 */
#include "base/uHttp.h"

#include <curl/curl.h>

#include <mutex>
#include <stdexcept>
#include <string_view>

namespace {

// call_once keeps curl_global_init to a single run, even when clients are created on several
// threads at once.
void GlobalInit() {
    static std::once_flag Once;
    std::call_once(Once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// The write target handed to libcurl: the caller's body string, the cap taken from MaxBodySize,
// and a mark that lets Perform tell an oversized answer from other write errors.
struct TSink {
    std::string* Body;
    size_t Max;
    bool TooLarge = false;
};

// The size check runs before appending, so the body never grows past Max. Example: with Max 100,
// 90 bytes held and 20 arriving, TooLarge is set and 0 is returned.
size_t WriteBody(char* Data, size_t Size, size_t Count, void* User) {
    TSink& Sink = *static_cast<TSink*>(User);
    const size_t Bytes = Size * Count;
    if (Sink.Body->size() + Bytes > Sink.Max) {
        Sink.TooLarge = true;
        return 0; // makes libcurl stop with a write error
    }
    Sink.Body->append(Data, Bytes);
    return Bytes;
}

// Only the flag is read; the transfer counters are ignored. libcurl calls this only when Perform
// has set NOPROGRESS to 0.
int CheckCancel(void* User, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::atomic<bool>*>(User)->load() ? 1 : 0; // non-zero aborts the transfer
}

} // namespace

THttpClient::THttpClient() {
    GlobalInit();
    FCurl = curl_easy_init();
    if (!FCurl) throw std::runtime_error("Cannot start the HTTP client");
}

THttpClient::~THttpClient() {
    curl_easy_cleanup(static_cast<CURL*>(FCurl));
}

bool THttpClient::Get(const std::string& Url, std::string& Body) {
    return Perform(Url, Body, false);
}

bool THttpClient::Head(const std::string& Url) {
    std::string Body;
    return Perform(Url, Body, true);
}

bool THttpClient::Perform(const std::string& Url, std::string& Body, bool HeadOnly) {
    CURL* Curl = static_cast<CURL*>(FCurl);
    Body.clear();
    FStatus = 0;
    FError.clear();
    TSink Sink{&Body, MaxBodySize};
    // The buffer lives on this stack frame, which is why the option is cleared again right after
    // the transfer.
    char ErrorBuffer[CURL_ERROR_SIZE] = {};
    // Options are set anew each time, so nothing of an earlier request carries over.
    curl_easy_reset(Curl);
    curl_easy_setopt(Curl, CURLOPT_URL, Url.c_str());
    if (HeadOnly)
        curl_easy_setopt(Curl, CURLOPT_NOBODY, 1L);
    else
        curl_easy_setopt(Curl, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(Curl, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(Curl, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(Curl, CURLOPT_FOLLOWLOCATION, 1L);
    curl_easy_setopt(Curl, CURLOPT_MAXREDIRS, MaxRedirects);
    curl_easy_setopt(Curl, CURLOPT_CONNECTTIMEOUT_MS, ConnectTimeoutMs);
    curl_easy_setopt(Curl, CURLOPT_TIMEOUT_MS, TimeoutMs);
    curl_easy_setopt(Curl, CURLOPT_NOSIGNAL, 1L); // no SIGALRM for DNS timeouts in a threaded program
    // An empty string asks libcurl to offer every encoding it supports and to decode the body
    // before WriteBody sees it.
    curl_easy_setopt(Curl, CURLOPT_ACCEPT_ENCODING, "");
    curl_easy_setopt(Curl, CURLOPT_USERAGENT, "Quorix/" QUORIX_VERSION);
    curl_easy_setopt(Curl, CURLOPT_WRITEFUNCTION, WriteBody);
    curl_easy_setopt(Curl, CURLOPT_WRITEDATA, &Sink);
    curl_easy_setopt(Curl, CURLOPT_ERRORBUFFER, ErrorBuffer);
    if (Cancel) {
        curl_easy_setopt(Curl, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(Curl, CURLOPT_XFERINFOFUNCTION, CheckCancel);
        curl_easy_setopt(Curl, CURLOPT_XFERINFODATA, Cancel);
    }
    const CURLcode Code = curl_easy_perform(Curl);
    // Read even after a failed transfer, so Status gives the last status received, or 0 when none
    // came.
    curl_easy_getinfo(Curl, CURLINFO_RESPONSE_CODE, &FStatus);
    curl_easy_setopt(Curl, CURLOPT_ERRORBUFFER, nullptr);
    // The cause is chosen in order: the size cap first, since it shows up as a write error, then
    // libcurl's detailed message, then its generic text for the code. A completed transfer with
    // status 404 gives "HTTP status 404".
    if (Code != CURLE_OK)
        FError = Sink.TooLarge ? "The answer is larger than " + std::to_string(MaxBodySize) + " bytes"
                               : (ErrorBuffer[0] ? ErrorBuffer : curl_easy_strerror(Code));
    else if (FStatus < 200 || FStatus > 299)
        FError = "HTTP status " + std::to_string(FStatus);
    if (FError.empty()) return true;
    Body.clear();
    return false;
}

bool HttpTlsAvailable() {
    GlobalInit();
    const curl_version_info_data* Info = curl_version_info(CURLVERSION_NOW);
    // Both TLS in the feature bits and "https" in the protocol list are required.
    if (!Info || (Info->features & CURL_VERSION_SSL) == 0) return false;
    for (const char* const* Protocol = Info->protocols; Protocol && *Protocol; ++Protocol)
        if (std::string_view(*Protocol) == "https") return true;
    return false;
}
