#pragma once

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// The six fixed amounts of the coffer menu, kept in the user's file, section [FIXDEPOSIT].
namespace fw
{

using FixedAmounts = std::array<int, 6>;

constexpr FixedAmounts kDefaultAmounts{100, 200, 500, 1000, 10000, 30000};

// Where they are kept: [FIXDEPOSIT] Fix0 to Fix5.
inline constexpr char kFixDepositSection[] = "FIXDEPOSIT";
inline std::string FixedAmountKey(std::size_t slot)
{
    return "Fix" + std::to_string(slot);
}

// A decimal amount from 0 to 2^31-1, blanks around it allowed; nullopt for anything else.
std::optional<int> ParseAmount(std::string_view text);

// Fix0..Fix5; all six defaults when Fix5 is empty or missing, a slot's default for a value that
// is no amount.
FixedAmounts LoadFixedAmounts(const std::string& userFile);

} // namespace fw
