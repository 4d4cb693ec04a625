#pragma once

#include <string>
#include <string_view>
#include <vector>

// The column spec of a list: fields each ended by '|', three per column (title, width in pixels,
// LVCFMT_ format: 0 left, 1 right, 2 centre), e.g. "用户名|140|0|级别|60|0|" in GBK.
namespace ctl
{

inline constexpr std::size_t kMaxSpecFields = 1024;

struct ColumnDef {
    std::string title; // GBK
    int width = 0;
    int format = 0;
    bool operator==(const ColumnDef&) const = default;
};

// Splits at every '|' into at most kMaxSpecFields fields; the text after the last '|' is one more
// field. A trailing incomplete column is dropped.
std::vector<ColumnDef> ParseColumnSpec(std::string_view spec);

// Index of the first column whose title equals `title` without regard to ASCII case; -1 when none.
int FindColumnInSpec(std::string_view spec, std::string_view title);

} // namespace ctl
