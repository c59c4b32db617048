#pragma once
// A small blocking HTTP(S) client over libcurl, used by the Unicode data download and the update
// check.
#include <atomic>
#include <cstddef>
#include <string>

// One client for a series of requests; it reuses its connection. Not for use by two threads at once.
class THttpClient {
public:
    // A client with the default limits; throws std::runtime_error when libcurl cannot start.
    THttpClient();
    ~THttpClient();
    THttpClient(const THttpClient&) = delete;
    THttpClient& operator=(const THttpClient&) = delete;

    // Limits of every request: connecting, the whole exchange (milliseconds, 0 = none), redirects
    // followed, and the largest body accepted.
    long ConnectTimeoutMs = 15000;
    long TimeoutMs = 120000;
    long MaxRedirects = 5;
    size_t MaxBodySize = size_t(64) << 20;
    // When set, a request stops within about a second of the flag becoming true and gives false.
    // The flag is read from the requesting thread while another thread may set it.
    const std::atomic<bool>* Cancel = nullptr;

    // GETs Url (http or https), following redirects. True with the body when the final status is
    // 2xx; any other status, a transfer error, a timeout or a body above MaxBodySize gives false and
    // an empty Body. Throws only std::bad_alloc.
    bool Get(const std::string& Url, std::string& Body);
    // HEADs Url under the same rules as Get: true when the final status is 2xx.
    bool Head(const std::string& Url);
    // The final HTTP status of the last request, 0 when no response came.
    long Status() const { return FStatus; }
    // Why the last request gave false; empty after a success.
    const std::string& ErrorText() const { return FError; }

private:
    bool Perform(const std::string& Url, std::string& Body, bool HeadOnly);

    void* FCurl;
    long FStatus = 0;
    std::string FError;
};

// Whether libcurl was built with TLS and speaks https, so that https addresses can be asked.
bool HttpTlsAvailable();
