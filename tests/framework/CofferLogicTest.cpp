/*
 * Checks the parts of the coffer that need no window or server: reading typed numbers, the
 * remembered amounts and the drawing of the protection challenge. The history tests go through
 * Parse, Remember and Format, and through Load and Store with a temporary profile file. The
 * challenge tests follow a number from its digits to glyph places and on to the bits of a glyph.
 */
#include "framework/CofferLogic.h"

#include <string>

#include <gtest/gtest.h>

#include "platform/core/Profile.h"
#include "tests/platform/core/TempDir.h"

namespace
{

TEST(CofferLogic, TypedNumbersAreReadWithRangeChecks)
{
    // Each text is read in two ways. An amount below zero becomes 0, while an answer keeps its
    // sign. A number too large for an int gives 0 in both and is not cut to the limit: 2147483647
    // is kept and 2147483648 becomes 0.
    const struct {
        const char* text;
        int amount;
        int answer;
    } cases[] = {
        {"500", 500, 500},
        {"  42abc", 42, 42},
        {"-7", 0, -7},
        {"0", 0, 0},
        {"abc", 0, 0},
        {"", 0, 0},
        {"2147483647", 2147483647, 2147483647},
        {"2147483648", 0, 0},
        {"99999999999999", 0, 0},
        {"-2147483648", 0, -2147483647 - 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(fw::ParseCofferAmount(c.text), c.amount);
        EXPECT_EQ(fw::ParseProtectAnswer(c.text), c.answer);
    }
}

TEST(AmountHistory, KnownAmountsAndZeroChangeNothing)
{
    fw::AmountHistory history = fw::AmountHistory::Parse("500|1000|");
    // False means the list was left as it was, either for a known amount or for zero.
    EXPECT_FALSE(history.Remember(500));
    EXPECT_FALSE(history.Remember(0));
    EXPECT_TRUE(history.Remember(200));
    EXPECT_EQ(history.Format(), "500|1000|200|");
}

TEST(AmountHistory, SeventeenthDropsTheOldestAndTheFileKeepsSixteen)
{
    TempDir dir;
    const std::string ini = dir.File("ruvo.ini");
    fw::AmountHistory history = fw::AmountHistory::Load(ini, fw::kSaveHistoryKey);
    // The file does not exist yet, and loading from it gives an empty history.
    EXPECT_TRUE(history.Amounts().empty());
    // Remembers 100 to 1700. The seventeenth pushes out 100, so 200 to 1700 remain, oldest first.
    for (int i = 1; i <= 17; ++i)
        ASSERT_TRUE(history.Remember(i * 100));
    ASSERT_TRUE(history.Store(ini, fw::kSaveHistoryKey));
    std::string expected;
    for (int i = 2; i <= 17; ++i)
        expected += std::to_string(i * 100) + "|";
    EXPECT_EQ(GetPrivateProfileString("DEPOSIT", "Save", "", ini), expected);
    EXPECT_EQ(fw::AmountHistory::Load(ini, fw::kSaveHistoryKey).Amounts().size(), 16u);
    // Saved and taken amounts have separate keys in one file.
    EXPECT_TRUE(fw::AmountHistory::Load(ini, fw::kTakeHistoryKey).Amounts().empty());
}

TEST(AmountHistory, ReadingSkipsZerosAndBoundsTheValue)
{
    // The x reads as 0 and the empty part has no number, so both are skipped like the plain 0.
    EXPECT_EQ(fw::AmountHistory::Parse("7|x|0||9").Format(), "7|9|");
    // Only the first 1023 characters and 100 parts are read.
    std::string many;
    // 150 parts take only 300 characters, so it is the limit of 100 parts that applies. Parsing
    // keeps repeated amounts, although Remember refuses them.
    for (int i = 0; i < 150; ++i)
        many += "1|";
    EXPECT_EQ(fw::AmountHistory::Parse(many).Amounts().size(), 100u);
    // The 7, the bar and 1020 zeros make 1022 characters. Only the first 5 still fits within 1023,
    // so the second part reads as 5 and not as 55.
    const std::string longValue = "7|" + std::string(1020, '0') + "55";
    EXPECT_EQ(fw::AmountHistory::Parse(longValue).Format(), "7|5|");
}

TEST(ProtectChallenge, OnlyEightDigitValuesAreDrawn)
{
    EXPECT_EQ(fw::ChallengeDigits(1234), (std::array<int, 8>{0, 0, 0, 0, 1, 2, 3, 4}));
    EXPECT_EQ(fw::ChallengeDigits(99'999'999), (std::array<int, 8>{9, 9, 9, 9, 9, 9, 9, 9}));
    // Zero is a valid challenge of eight zeros, unlike the values below, which give no digits at
    // all.
    EXPECT_EQ(fw::ChallengeDigits(0), (std::array<int, 8>{}));
    EXPECT_FALSE(fw::ChallengeDigits(100'000'000));
    EXPECT_FALSE(fw::ChallengeDigits(-1));
}

TEST(ProtectChallenge, GlyphsGoFourAGapAndFour)
{
    const auto places = fw::ChallengeGlyphPlaces(*fw::ChallengeDigits(1234), 30, 7);
    // From 30 the digits go in steps of 15 up to 75, and the second four start at 30 + 80 = 110.
    // The last entry is the separator, at 30 + 64 = 94.
    const int xs[] = {30, 45, 60, 75, 110, 125, 140, 155, 94};
    // Glyph 0 is the separator, so a digit uses the glyph one above its value: 0 uses 1, and 4
    // uses 5.
    const int glyphs[] = {1, 1, 1, 1, 2, 3, 4, 5, 0};
    for (std::size_t i = 0; i < places.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(places[i].x, xs[i]);
        EXPECT_EQ(places[i].glyph, glyphs[i]);
        EXPECT_EQ(places[i].y, 7);
    }
    // The separator sits in the gap, clear of both neighbours.
    EXPECT_GE(places[8].x, places[3].x + fw::kGlyphWidth);
    // The separator at 94 must end by 110, so a glyph may be at most 16 wide.
    EXPECT_LE(places[8].x + fw::kGlyphWidth, places[4].x);
}

TEST(ProtectChallenge, GlyphsAreDistinctAndStayInTheirCell)
{
    const auto& glyphs = fw::DigitGlyphs();
    for (std::size_t g = 0; g < glyphs.size(); ++g) {
        SCOPED_TRACE(g);
        int ink = 0;
        for (const std::uint16_t row : glyphs[g]) {
            EXPECT_EQ(row & 0x3, 0x3) << "columns 14 and 15 lie outside the glyph";
            // Ink is a cleared bit, so a row with every bit set adds nothing.
            ink += 16 - __builtin_popcount(row);
        }
        EXPECT_GT(ink, 0);
        for (std::size_t h = g + 1; h < glyphs.size(); ++h)
            EXPECT_NE(glyphs[g], glyphs[h]);
    }
    const auto bytes = fw::GlyphBytes(glyphs[1]);
    // Two bytes for each row, high byte first, so bytes 4 and 5 form row 2.
    EXPECT_EQ(bytes.size(), 36u);
    EXPECT_EQ((bytes[4] << 8) | bytes[5], glyphs[1][2]);
}

} // namespace
