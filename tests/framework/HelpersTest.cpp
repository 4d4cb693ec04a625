/*
 * Checks text, colour and path helpers against tables of inputs and results. The tests share no
 * objects; the last one alone changes process-wide state, pointing environment variables at a
 * temporary directory and removing them afterwards.
 */
#include "framework/Helpers.h"

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "platform/core/Profile.h"
#include "tests/platform/core/TempDir.h"

namespace
{

TEST(Helpers, TrimSpacesKeepsTabsAndInnerBlanks)
{
    const std::pair<std::string, std::string> cases[] = {
        {"  a b  ", "a b"}, {"\ta\t", "\ta\t"}, {"   ", ""}, {"", ""}, {"x", "x"}};
    // The binding is a copy of the pair, so TrimSpaces can edit its argument in place. Both the
    // return value and the edited argument must then equal the expected text.
    for (auto [in, out] : cases) {
        SCOPED_TRACE(in);
        EXPECT_EQ(fw::TrimSpaces(in), out);
        EXPECT_EQ(in, out);
    }
}

TEST(Helpers, ParseColorReadsRedGreenBlue)
{
    // Red sits in the lowest byte: 46 70 26 is 2E 46 1A in hex and gives 0x1A462E. A missing
    // number repeats the one before it, so "10 20" becomes 10 20 20. Numbers keep their low eight
    // bits: 256 gives 0 and -1 gives FF.
    const std::pair<const char*, std::uint32_t> cases[] = {{"255 0 0", 0x0000FF},
                                                           {"46 70 26", 0x1A462E},
                                                           {"128", 0x808080},
                                                           {"1   2    3", 0x030201},
                                                           {"256 257 -1", 0xFF0100},
                                                           {"10 20", 0x14140A},
                                                           {"abc", 0}};
    for (auto [text, colour] : cases) {
        SCOPED_TRACE(text);
        EXPECT_EQ(fw::ParseColor(text, 0x123456), colour);
    }
    // Only the empty text yields the fallback colour; "abc" above gives 0 instead.
    EXPECT_EQ(fw::ParseColor("", 0x123456), 0x123456u);
}

TEST(Helpers, WealthTitleFollowsThePowersOfTwo)
{
    // The steps are 100 times a power of two: 51200 is 100 x 2^9, and the top title starts at
    // 26214400, which is 100 x 2^18.
    const std::pair<int, const char*> cases[] = {{-1, "负债"},           {0, "待业"},
                                                 {99, "待业"},           {100, "临时工"},
                                                 {199, "临时工"},        {200, "合同工"},
                                                 {51200, "副总裁"},      {26214399, "超级大富豪"},
                                                 {26214400, "世界首富"}, {2147483647, "世界首富"}};
    for (auto [silver, title] : cases) {
        SCOPED_TRACE(silver);
        EXPECT_EQ(fw::GetWealthTitle(silver), title);
    }
}

TEST(Helpers, EnsureHttpPrefixIgnoresCase)
{
    const std::pair<std::string, std::string> cases[] = {{"a.b/c", "http://a.b/c"},
                                                         {"HTTP://a", "HTTP://a"},
                                                         {"http:/", "http://http:/"},
                                                         {"", "http://"}};
    for (auto [in, out] : cases) {
        fw::EnsureHttpPrefix(in);
        EXPECT_EQ(in, out);
    }
    EXPECT_EQ(fw::IntToString(-42), "-42");
}

TEST(Helpers, HallFilesFollowTheHallProgramNamedInHmlqIni)
{
    TempDir dir;
    ::setenv("HALL_SYSTEM_DIR", dir.Path().c_str(), 1);
    EXPECT_EQ(fw::GetHallSystemIniPath(), dir.File("hmlq.ini"));
    // The ini file does not exist yet, so no program path is known and the directory is empty.
    EXPECT_EQ(fw::GetHallDir(), "");
    WritePrivateProfileString("SYSTEM", "ExePath", "/opt/hall/hall.exe", dir.File("hmlq.ini"));
    EXPECT_EQ(fw::GetHallDir(), "/opt/hall/");
    EXPECT_EQ(fw::GetUserDataPath(1001), "/opt/hall/users/1001.dat");
    EXPECT_EQ(fw::GetHallIniPath(), "/opt/hall/DedeVere.ini");
    EXPECT_EQ(fw::GetPortraitDir(), "/opt/hall/Share/Image/portrait/");
    EXPECT_EQ(fw::GetDomainListPath(), "/opt/hall/Share/advert/domain.dat");

    ::unsetenv("HALL_SYSTEM_DIR");
    ::setenv("XDG_CONFIG_HOME", dir.Path().c_str(), 1);
    // Without HALL_SYSTEM_DIR the directory is "hall/" below XDG_CONFIG_HOME.
    EXPECT_EQ(fw::GetHallSystemDir(), dir.File("hall") + "/");
    ::unsetenv("XDG_CONFIG_HOME");
}

} // namespace
