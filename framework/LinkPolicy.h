#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/DeploymentSettings.h"

// Which links the client opens and which it signs. A link goes to the browser only as an http or
// https address with a host and nothing that a shell or a browser's option parser could take for
// more; the user's signature (user id and sign) goes only to the hall's own web root and to the
// hosts of the hall's domain list, never to any other site.
namespace fw
{

// ASCII case is ignored; the prefix may have any case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix);

// The lower-cased host of an http or https address; nullopt for any other address, one without a
// host, or one holding blanks or control characters.
std::optional<std::string> OpenableHost(std::string_view url);
inline bool IsOpenableUrl(std::string_view url)
{
    return OpenableHost(url).has_value();
}

// The lower-cased host of an http address read as a URL, as the domain list names it: the
// authority ends at the first '/', '?', '#' or '\\', user information is dropped, and a port
// stays as ":port". nullopt for other schemes, a port that is not a number, or a host that is
// empty or holds anything but letters, digits, '-', '_' and '.'.
std::optional<std::string> HttpUrlHost(std::string_view url);

// True when the host is in the list as itself, without its first label, or as its last two
// labels: always whole labels, so "badexample.com" never matches "example.com". A host with a
// port matches only entries listed with that port.
bool IsHostListed(std::string_view host, const std::vector<std::string>& domains);

// The hall pages' navigation check: "javascript:" addresses pass (nothing runs them), http
// addresses pass when their host is listed; everything else, and any address with an empty list,
// is refused.
bool IsUrlAllowed(std::string_view url, const std::vector<std::string>& domains);

// The address, then the query after "?" (or "&" when the address has a query already); the
// address unchanged when the query is empty.
std::string AppendUrlQuery(std::string_view url, std::string_view query);

// True when the address lies under the web root (compared without regard to case) or its host
// (with its port, when it has one) is listed as IsHostListed reads the list.
bool ShouldSignUrl(std::string_view url, std::string_view webRoot,
                   const std::vector<std::string>& domains);

// The hall's allowed-domain list: 64-byte records, each deciphered on its own, holding one
// host or domain, with ":port" or without, up to its NUL; lower-cased. A record without a NUL or
// with anything but host characters and a port is dropped. Empty when the file is missing.
std::vector<std::string> ReadDomainList(const std::string& path, const plat::Key128& key);

} // namespace fw
