/*
 * Reads the fixed coffer amounts from the user's profile file, with strict number parsing and a
 * default for each entry that does not parse.
 */
#include "framework/CofferAmounts.h"

#include <charconv>
#include <system_error>

#include "platform/core/Profile.h"

namespace fw
{

std::optional<int> ParseAmount(std::string_view text)
{
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t'))
        text.remove_prefix(1);
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t'))
        text.remove_suffix(1);
    // from_chars would accept a minus sign, so the first character must be a digit.
    if (text.empty() || text.front() < '0' || text.front() > '9')
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // Rejects trailing text such as "12a" and numbers too large for int.
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

FixedAmounts LoadFixedAmounts(const std::string& userFile)
{
    // Entry 5 decides for the whole section: when it is empty, the other entries are ignored even
    // if they are set.
    if (GetPrivateProfileString(kFixDepositSection, FixedAmountKey(5), "", userFile).empty())
        return kDefaultAmounts;
    FixedAmounts amounts = kDefaultAmounts;
    for (std::size_t i = 0; i < amounts.size(); ++i) {
        const std::string text =
            GetPrivateProfileString(kFixDepositSection, FixedAmountKey(i), "", userFile);
        // Only the first 31 bytes count, and a bad entry falls back alone.
        amounts[i] = ParseAmount(text.substr(0, 31)).value_or(kDefaultAmounts[i]);
    }
    return amounts;
}

} // namespace fw
