#pragma once

#include <atomic>
#include <memory>

#include <curl/curl.h>

// libcurl loaded on the first transfer rather than linked: its tree of libraries is a good share
// of the program's start-up, and most sessions never fetch a page or a notice.
namespace fw
{

struct CurlApi {
    CURL* (*easyInit)();
    void (*easyCleanup)(CURL*);
    CURLcode (*easySetopt)(CURL*, CURLoption, ...);
    CURLcode (*easyPerform)(CURL*);
    CURLcode (*easyGetinfo)(CURL*, CURLINFO, ...);
    curl_slist* (*slistAppend)(curl_slist*, const char*);
    void (*slistFreeAll)(curl_slist*);
};

// Loaded and globally set up once, whichever thread asks first; null when the library is missing
// or its set-up failed.
const CurlApi* Curl();

// An easy handle of the loaded library; null when it could not be made.
struct CurlEasyDeleter {
    void operator()(CURL* curl) const { Curl()->easyCleanup(curl); }
};
using CurlEasy = std::unique_ptr<CURL, CurlEasyDeleter>;
CurlEasy MakeCurlEasy();

// A transfer's progress callback: ends it once the std::atomic<bool> its data points to is set.
int CancelProgress(void* cancel, curl_off_t, curl_off_t, curl_off_t, curl_off_t);

} // namespace fw
