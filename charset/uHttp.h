#pragma once
// A small blocking HTTP(S) GET client over libcurl, used by the Unicode data download.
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

    // GETs Url (http or https), following redirects. True with the body when the final status is
    // 2xx; any other status, a transfer error, a timeout or a body above MaxBodySize gives false and
    // an empty Body. Throws only std::bad_alloc.
    bool Get(const std::string& Url, std::string& Body);
    // The final HTTP status of the last request, 0 when no response came.
    long Status() const { return FStatus; }
    // Why the last request gave false; empty after a success.
    const std::string& ErrorText() const { return FError; }

private:
    void* FCurl;
    long FStatus = 0;
    std::string FError;
};

// Whether libcurl was built with TLS, so that https addresses can be asked.
bool HttpTlsAvailable();
