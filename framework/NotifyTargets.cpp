#include "framework/NotifyTargets.h"

namespace fw
{

std::string NotifyText(std::span<const std::uint8_t>, std::size_t, std::size_t)
{
    return {};
}

} // namespace fw
