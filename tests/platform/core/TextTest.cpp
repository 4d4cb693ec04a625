#include "platform/core/Text.h"

#include <gtest/gtest.h>

namespace
{

// "游戏" in GBK is D3 CE CF B7.
const std::string kGbk = "\xD3\xCE\xCF\xB7";

TEST(Text, ConvertsBothWays)
{
    EXPECT_EQ(plat::GbkToUtf8(kGbk), "游戏");
    EXPECT_EQ(plat::Utf8ToGbk("游戏"), kGbk);
    EXPECT_EQ(plat::GbkToUtf8("abc"), "abc");
}

TEST(Text, BadBytesBecomeQuestionMarks)
{
    EXPECT_EQ(plat::GbkToUtf8("a\xFF"
                              "b"),
              "a?b");
    EXPECT_EQ(plat::GbkToUtf8("a\xD3"), "a?"); // a lead byte cut off at the end
}

TEST(Text, CutsOnCharacterBoundaries)
{
    const std::string mixed = "a" + kGbk; // a, then two 2-byte characters
    EXPECT_EQ(plat::CutGbk(mixed, 5), mixed);
    EXPECT_EQ(plat::CutGbk(mixed, 4), "a\xD3\xCE");
    EXPECT_EQ(plat::CutGbk(mixed, 2), "a");
    EXPECT_EQ(plat::CutGbk("\xD3", 4), ""); // a lone lead byte is no character
}

TEST(Text, FieldStopsAtNulOrEnd)
{
    const char field[4] = {'a', 'b', 0, 'c'};
    EXPECT_EQ(plat::FieldText(field, 4), "ab");
    const char full[2] = {'x', 'y'};
    EXPECT_EQ(plat::FieldText(full, 2), "xy");
}

} // namespace
