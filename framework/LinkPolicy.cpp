/*
 * Decides which web addresses may be opened, navigated to or signed, and reads the enciphered
 * domain list behind those decisions. Two host parsers feed the checks: OpenableHostPort, which
 * takes http and https and refuses a user part, serves OpenableHost and ShouldSignUrl, while
 * HttpUrlHost, which takes http only and skips a user part, serves IsUrlAllowed. Both lead to
 * IsHostListed, which compares exactly and so relies on hosts and list entries being lower-cased
 * beforehand.
 */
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

bool IsHostChar(unsigned char c)
{
    return std::isalnum(c) != 0 || c == '-' || c == '.' || c == '_';
}

bool IsPort(std::string_view port)
{
    return !port.empty() && port.size() <= 5 &&
           std::all_of(port.begin(), port.end(),
                       [](unsigned char c) { return std::isdigit(c) != 0; });
}

// The host as the domain list names it: with ":port" when the address carries one, since a
// listed host stands for its default port only.
std::string ListedName(std::string_view host, std::string_view port)
{
    std::string name = Lower(host);
    if (!port.empty())
        name.append(":").append(port);
    return name;
}

// An openable address's lower-cased host and its port ("" when none); nullopt when not openable.
std::optional<std::string> OpenableHostPort(std::string_view url, std::string_view& port)
{
    // The port is a view into `url`, so it lives no longer than that text, and it means something
    // only when a host is returned.
    port = {};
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
    // A backslash does not end the authority here. It stays in the host or port and fails the
    // character checks, so such an address is refused.
    const std::string_view authority = rest.substr(0, rest.find_first_of("/?#"));
    // A user part before '@' would let the visible text name another host.
    if (authority.find('@') != std::string_view::npos)
        return std::nullopt;
    std::string_view host = authority;
    if (const std::size_t colon = host.find(':'); colon != std::string_view::npos) {
        port = host.substr(colon + 1);
        if (!IsPort(port))
            return std::nullopt;
        host = host.substr(0, colon);
    }
    if (host.empty() || host.front() == '.' || host.front() == '-' ||
        !std::all_of(host.begin(), host.end(), IsHostChar))
        return std::nullopt;
    return Lower(host);
}

} // namespace

bool StartsWithNoCase(std::string_view text, std::string_view prefix)
{
    return text.size() >= prefix.size() && Lower(text.substr(0, prefix.size())) == Lower(prefix);
}

std::optional<std::string> OpenableHost(std::string_view url)
{
    std::string_view port;
    return OpenableHostPort(url, port);
}

std::optional<std::string> HttpUrlHost(std::string_view url)
{
    if (!StartsWithNoCase(url, "http://"))
        return std::nullopt;
    std::string_view authority = url.substr(7);
    authority = authority.substr(0, authority.find_first_of("/?#\\"));
    if (const std::size_t at = authority.rfind('@'); at != std::string_view::npos)
        authority.remove_prefix(at + 1);
    const std::size_t colon = authority.find(':');
    const std::string_view host = authority.substr(0, colon);
    const std::string_view port =
        colon == std::string_view::npos ? std::string_view() : authority.substr(colon + 1);
    // A colon with nothing after it is refused, since IsPort rejects empty text.
    if (host.empty() || host.front() == '.' || !std::all_of(host.begin(), host.end(), IsHostChar) ||
        (colon != std::string_view::npos && !IsPort(port)))
        return std::nullopt;
    return ListedName(host, port);
}

// Tries the full name, the name after its first dot, then its last two labels: "a.b.c.d.e" is
// looked up as itself, "b.c.d.e" and "d.e", but not as "c.d.e". A port stays attached throughout,
// so "a.b.c:81" can match only entries ending in ":81".
bool IsHostListed(std::string_view host, const std::vector<std::string>& domains)
{
    const auto listed = [&](std::string_view name) {
        return !name.empty() && std::find(domains.begin(), domains.end(), name) != domains.end();
    };
    if (host.empty())
        return false;
    if (listed(host))
        return true;
    if (const std::size_t dot = host.find('.');
        dot != std::string_view::npos && listed(host.substr(dot + 1)))
        return true;
    const std::size_t last = host.rfind('.');
    // With the last dot at position 0, `last - 1` would wrap round and rfind would search the
    // whole name.
    if (last != std::string_view::npos && last > 0) {
        const std::size_t second = host.rfind('.', last - 1);
        if (second != std::string_view::npos && listed(host.substr(second + 1)))
            return true;
    }
    return false;
}

bool IsUrlAllowed(std::string_view url, const std::vector<std::string>& domains)
{
    if (StartsWithNoCase(url, "javascript:"))
        return true;
    const std::optional<std::string> host = HttpUrlHost(url);
    // An empty list refuses every http address, and an https one fails already because HttpUrlHost
    // returns nothing for it.
    return host && !domains.empty() && IsHostListed(*host, domains);
}

std::string AppendUrlQuery(std::string_view url, std::string_view query)
{
    std::string out(url);
    if (!query.empty()) {
        out += url.find('?') == std::string_view::npos ? '?' : '&';
        out += query;
    }
    return out;
}

bool ShouldSignUrl(std::string_view url, std::string_view webRoot,
                   const std::vector<std::string>& domains)
{
    std::string_view port;
    // This comes before the web root test, so even an address under the root must pass the
    // openable checks first.
    const std::optional<std::string> host = OpenableHostPort(url, port);
    if (!host)
        return false;
    // The root ends in '/', so a longer host that merely begins like the root's never matches.
    if (!webRoot.empty() && webRoot.back() == '/' && StartsWithNoCase(url, webRoot))
        return true;
    // The port is put back for the lookup: "h:80" needs an entry of its own and does not match a
    // plain "h".
    return IsHostListed(ListedName(*host, port), domains);
}

std::vector<std::string> ReadDomainList(const std::string& path, const plat::Key128& key)
{
    constexpr std::size_t kRecord = 64;
    constexpr std::size_t kMaxRecords = 4096;
    std::vector<std::string> out;
    std::ifstream in(path, std::ios::binary);
    std::vector<std::uint8_t> record(kRecord);
    // Records are 64 bytes, each deciphered on its own. A missing file gives an empty list, a
    // shorter tail ends the loop, and the limit counts accepted names, not skipped records.
    while (out.size() < kMaxRecords && in.read(reinterpret_cast<char*>(record.data()), kRecord)) {
        const auto plain = DecipherHallRecord(key, record, kRecord);
        if (!plain)
            continue;
        // A name must end with a zero byte inside its record, which leaves at most 63 bytes for
        // it; a record without one is skipped.
        const auto end = std::find(plain->begin(), plain->end(), 0);
        if (end == plain->end())
            continue;
        const std::string name(plain->begin(), end);
        const std::size_t colon = name.find(':');
        const std::string_view host = std::string_view(name).substr(0, colon);
        if (!host.empty() && std::all_of(host.begin(), host.end(), IsHostChar) &&
            (colon == std::string::npos || IsPort(std::string_view(name).substr(colon + 1))))
            out.push_back(Lower(name));
    }
    return out;
}

} // namespace fw
