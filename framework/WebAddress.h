#pragma once

#include <string_view>

namespace fw
{

// An address the client may hand to the browser: "http://" or "https://" (any case), then a host
// of letters, digits, '-' and '.', an optional ":port", and a path, query or fragment without
// blanks or control characters. Everything else (other schemes, no host, user parts) is refused.
bool IsWebAddress(std::string_view url);

} // namespace fw
