#pragma once

#include <atomic>
#include <cstddef>
#include <optional>
#include <string>

// One page of the hall's web site over libcurl: http and https only, no redirects (each address
// goes through the view's own navigation check), bounded in time and size.
namespace fw
{

struct FetchedPage {
    std::string body;
    std::string contentType;
};

inline constexpr std::size_t kMaxPageBytes = 1 << 20;
inline constexpr long kPageTimeoutS = 10;

// GET, or POST with the body when post is set; nullopt on any failure or a status other than 2xx.
// Setting *cancel (may be null) ends the transfer soon after.
std::optional<FetchedPage> FetchPage(const std::string& url, const std::string& headers,
                                     const std::optional<std::string>& post,
                                     const std::atomic<bool>* cancel = nullptr);

} // namespace fw
