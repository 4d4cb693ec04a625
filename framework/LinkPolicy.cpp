#include "framework/LinkPolicy.h"

#include <algorithm>
#include <cctype>
#include <fstream>

#include "framework/HallPayloads.h"

namespace fw
{
namespace
{

std::string Lower(std::string_view text)
{
    std::string out(text);
    std::transform(out.begin(), out.end(), out.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return out;
}

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && Lower(text.substr(0, prefix.size())) == Lower(prefix);
}

bool IsHostChar(unsigned char c)
{
    return std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_';
}

} // namespace

std::optional<std::string> OpenableHost(std::string_view url)
{
    for (unsigned char c : url) {
        if (c <= 0x20 || c == 0x7F)
            return std::nullopt;
    }
    std::string_view rest;
    if (StartsWithNoCase(url, "http://"))
        rest = url.substr(7);
    else if (StartsWithNoCase(url, "https://"))
        rest = url.substr(8);
    else
        return std::nullopt;
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // A user part before '@' would let the visible text name another host.
    if (authority.find('@') != std::string_view::npos)
        return std::nullopt;
    std::string_view host = authority;
    if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
        const std::string_view port = host.substr(colon + 1);
        if (port.empty() || port.size() > 5 ||
            !std::all_of(port.begin(), port.end(),
                         [](unsigned char c) { return std::isdigit(c) != 0; }))
            return std::nullopt;
        host = host.substr(0, colon);
    }
    if (host.empty() || host.front() == '.' || host.front() == '-' ||
        !std::all_of(host.begin(), host.end(), IsHostChar))
        return std::nullopt;
    return Lower(host);
}

bool ShouldSignUrl(std::string_view url, std::string_view webRoot,
                   const std::vector<std::string>& domains)
{
    const std::optional<std::string> host = OpenableHost(url);
    if (!host)
        return false;
    // The root ends in '/', so a longer host that merely begins like the root's never matches.
    if (!webRoot.empty() && webRoot.back() == '/' && StartsWithNoCase(url, webRoot))
        return true;
    const auto listed = [&](const std::string& name) {
        return !name.empty() && std::find(domains.begin(), domains.end(), name) != domains.end();
    };
    if (listed(*host))
        return true;
    if (const std::size_t dot = host->find('.');
        dot != std::string::npos && listed(host->substr(dot + 1)))
        return true;
    const std::size_t last = host->rfind('.');
    if (last != std::string::npos && last > 0) {
        const std::size_t second = host->rfind('.', last - 1);
        if (second != std::string::npos && listed(host->substr(second + 1)))
            return true;
    }
    return false;
}

std::vector<std::string> ReadDomainList(const std::string& path, const plat::Key128& key)
{
    constexpr std::size_t kRecord = 64;
    constexpr std::size_t kMaxRecords = 4096;
    std::vector<std::string> out;
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> record(kRecord);
    while (out.size() < kMaxRecords && in.read(reinterpret_cast<char*>(record.data()), kRecord)) {
        const auto plain = DecipherHallRecord(key, record, kRecord);
        if (!plain)
            continue;
        const auto end = std::find(plain->begin(), plain->end(), 0);
        std::string name(plain->begin(), end);
        if (!name.empty())
            out.push_back(Lower(name));
    }
    return out;
}

} // namespace fw
