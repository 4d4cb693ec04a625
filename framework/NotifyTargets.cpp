#include "framework/NotifyTargets.h"

#include <algorithm>

#include "platform/core/Text.h"

namespace fw
{

std::string NotifyText(std::span<const std::uint8_t> body, std::size_t offset, std::size_t maxBytes)
{
    if (offset >= body.size())
        return {};
    const auto* first = reinterpret_cast<const char*>(body.data()) + offset;
    const std::size_t room = body.size() - offset;
    const std::size_t length = std::find(first, first + room, '\0') - first;
    const std::string_view text(first, length);
    // A text that runs to the body's end may stop inside a character: cut it back as well.
    return std::string(plat::CutGbk(text, std::min(maxBytes, length)));
}

} // namespace fw
