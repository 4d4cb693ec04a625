/*
 * Performs one blocking HTTP request and returns the body with its content type, or nothing unless
 * the transfer succeeds with a 2xx status. FetchPage splits the header text into a list, sets up
 * the transfer and runs it, while Append collects the body under the size limit.
 */
#include "framework/PageFetch.h"

#include <memory>

#include "framework/CurlLibrary.h"

namespace fw
{
namespace
{

struct ListDeleter {
    void operator()(curl_slist* list) const { Curl()->slistFreeAll(list); }
};

std::size_t Append(char* data, std::size_t size, std::size_t count, void* user)
{
    auto* body = static_cast<std::string*>(user);
    const std::size_t n = size * count;
    if (body->size() + n > kMaxPageBytes)
        return 0; // ends the transfer with an error
    body->append(data, n);
    return n;
}

} // namespace

std::optional<FetchedPage> FetchPage(const std::string& url, const std::string& headers,
                                     const std::optional<std::string>& post,
                                     const std::atomic<bool>* cancel)
{
    const CurlEasy curl = MakeCurlEasy();
    if (!curl)
        return std::nullopt;
    const CurlApi& api = *Curl();
    FetchedPage page;
    std::unique_ptr<curl_slist, ListDeleter> list;
    std::size_t start = 0;
    // Splits at CR or LF and skips empty pieces, so "A: 1\r\nB: 2" gives two headers and the gap
    // inside the line break adds none.
    while (start < headers.size()) {
        std::size_t end = headers.find_first_of("\r\n", start);
        end = end == std::string::npos ? headers.size() : end;
        if (end > start) {
            const std::string line = headers.substr(start, end - start);
            // Appending returns the list's head, so ownership is let go first and taken back with
            // the result.
            list.reset(api.slistAppend(list.release(), line.c_str()));
        }
        start = end + 1;
    }
    CURL* c = curl.get();
    api.easySetopt(c, CURLOPT_URL, url.c_str());
    api.easySetopt(c, CURLOPT_PROTOCOLS_STR, "http,https");
    // A redirect is not followed; its 3xx status fails the range check below.
    api.easySetopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    api.easySetopt(c, CURLOPT_NOSIGNAL, 1L);
    api.easySetopt(c, CURLOPT_TIMEOUT, kPageTimeoutS);
    // This limit works on a size the server declares; Append enforces it when none is declared.
    api.easySetopt(c, CURLOPT_MAXFILESIZE_LARGE, static_cast<curl_off_t>(kMaxPageBytes));
    api.easySetopt(c, CURLOPT_WRITEFUNCTION, &Append);
    api.easySetopt(c, CURLOPT_WRITEDATA, &page.body);
    api.easySetopt(c, CURLOPT_NOPROGRESS, 0L);
    api.easySetopt(c, CURLOPT_XFERINFOFUNCTION, &CancelProgress);
    api.easySetopt(c, CURLOPT_XFERINFODATA, cancel);
    if (list)
        api.easySetopt(c, CURLOPT_HTTPHEADER, list.get());
    // An empty string still sends a POST, while nullopt leaves the request a GET. libcurl does not
    // copy these bytes, so they must outlive the transfer; the explicit size lets them contain
    // NULs.
    if (post) {
        api.easySetopt(c, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(post->size()));
        api.easySetopt(c, CURLOPT_POSTFIELDS, post->data());
    }
    if (api.easyPerform(c) != CURLE_OK)
        return std::nullopt;
    long status = 0;
    api.easyGetinfo(c, CURLINFO_RESPONSE_CODE, &status);
    if (status < 200 || status > 299)
        return std::nullopt;
    char* type = nullptr;
    // The text belongs to the curl handle, so it is copied before the handle is released on
    // return.
    if (api.easyGetinfo(c, CURLINFO_CONTENT_TYPE, &type) == CURLE_OK && type != nullptr)
        page.contentType = type;
    return page;
}

} // namespace fw
