// A remembered-amounts value as the user's INI file may hold it: read, then one amount more, as
// the coffer dialog does before it stores the list again.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/CofferLogic.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view value(reinterpret_cast<const char*>(data), size);
    fw::AmountHistory history = fw::AmountHistory::Parse(value);
    const auto& amounts = history.Amounts();
    if (amounts.size() > fw::AmountHistory::kMaxParts ||
        std::count(amounts.begin(), amounts.end(), 0) != 0)
        __builtin_trap();
    // What is written reads back the same, as long as it fits the part of a value that is read.
    const auto read = amounts;
    if (const std::string text = history.Format(); text.size() <= fw::AmountHistory::kMaxValue &&
                                                   fw::AmountHistory::Parse(text).Amounts() != read)
        __builtin_trap();
    const int added = read.empty() ? 1 : read.back() + (read.back() < 0 ? 1 : -1);
    if (history.Remember(added) &&
        (amounts.size() > fw::AmountHistory::kMaxEntries || amounts.back() != added))
        __builtin_trap();
    return 0;
}
