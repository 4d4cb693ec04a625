#include "controls/ColumnSpec.h"

#include <gtest/gtest.h>

using ctl::ColumnDef;

TEST(ColumnSpec, SplitsIntoWholeColumns)
{
    const struct {
        const char* name;
        std::string spec;
        std::vector<ColumnDef> columns;
    } cases[] = {
        {"five columns with a trailing bar",
         "A|1|0|B|2|1|C|3|2|D|4|0|E|5|0|",
         {{"A", 1, 0}, {"B", 2, 1}, {"C", 3, 2}, {"D", 4, 0}, {"E", 5, 0}}},
        {"trailing incomplete column dropped", "A|10|0|B|20", {{"A", 10, 0}}},
        {"last column without a trailing bar", "A|10|0|B|20|1", {{"A", 10, 0}, {"B", 20, 1}}},
        {"numbers read as atoi", "A| 12px|x|", {{"A", 12, 0}}},
        {"empty spec", "", {}},
        {"GBK titles kept as bytes",
         "\xD3\xC3\xBB\xA7\xC3\xFB|140|0|",
         {{"\xD3\xC3\xBB\xA7\xC3\xFB", 140, 0}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(ctl::ParseColumnSpec(c.spec), c.columns);
    }
}

TEST(ColumnSpec, StopsAtTheFieldLimit)
{
    std::string spec;
    for (int i = 0; i < 400; ++i)
        spec += "T|1|0|";
    // 1024 fields hold 341 whole columns; the rest of the spec is not read.
    EXPECT_EQ(ctl::ParseColumnSpec(spec).size(), 341u);
}

TEST(ColumnSpec, FindsFirstTitleWithoutRegardToCase)
{
    const std::string spec = "Name|10|0|Level|20|0|name|30|0|\xC3\xFB|5|0|";
    EXPECT_EQ(ctl::FindColumnInSpec(spec, "NAME"), 0);
    EXPECT_EQ(ctl::FindColumnInSpec(spec, "level"), 1);
    EXPECT_EQ(ctl::FindColumnInSpec(spec, "\xC3\xFB"), 3);
    EXPECT_EQ(ctl::FindColumnInSpec(spec, "\xC3\xDB"), -1); // trail bytes are not case-folded
    EXPECT_EQ(ctl::FindColumnInSpec(spec, "Silver"), -1);
}
