/*
 * Turns a '|'-separated column spec into column records and looks a column up by title. The text
 * is first cut into fields that only point into the caller's spec, then each group of three is
 * copied into a record. The lookup parses the whole spec anew on each call.
 */
#include "controls/ColumnSpec.h"

#include "controls/ChatMarkup.h"

namespace ctl
{
namespace
{

std::vector<std::string_view> SplitFields(std::string_view spec)
{
    std::vector<std::string_view> fields;
    std::size_t begin = 0;
    // Text beyond the last allowed field is dropped; 1024 fields hold 341 whole columns.
    while (fields.size() < kMaxSpecFields) {
        const std::size_t bar = spec.find('|', begin);
        if (bar == std::string_view::npos) {
            fields.push_back(spec.substr(begin));
            break;
        }
        fields.push_back(spec.substr(begin, bar - begin));
        begin = bar + 1;
    }
    return fields;
}

char Lower(char c)
{
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Case folds ASCII letters only, stepping over GBK characters whole so that a trail byte is never
// folded.
bool EqualNoCase(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // A lead byte at the very end has no trail byte and is compared alone.
        if (static_cast<unsigned char>(a[i]) >= 0x81 && i + 1 < a.size()) {
            if (a[i] != b[i] || a[i + 1] != b[i + 1])
                return false;
            ++i;
        } else if (Lower(a[i]) != Lower(b[i])) {
            return false;
        }
    }
    return true;
}

} // namespace

std::vector<ColumnDef> ParseColumnSpec(std::string_view spec)
{
    const std::vector<std::string_view> fields = SplitFields(spec);
    std::vector<ColumnDef> columns;
    // The final '|' leaves an empty last field: "A|140|0|" gives four fields, and at i = 3 the
    // test 5 < 4 fails, so one column results.
    for (std::size_t i = 0; i + 2 < fields.size(); i += 3)
        columns.push_back(
            {std::string(fields[i]), ReadDecimal(fields[i + 1]), ReadDecimal(fields[i + 2])});
    return columns;
}

int FindColumnInSpec(std::string_view spec, std::string_view title)
{
    const std::vector<ColumnDef> columns = ParseColumnSpec(spec);
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (EqualNoCase(columns[i].title, title))
            return static_cast<int>(i);
    }
    return -1;
}

} // namespace ctl
