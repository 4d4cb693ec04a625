#include "client/ResultLayout.h"

#include <gtest/gtest.h>

#include "platform/core/Text.h"

namespace
{

using client::ResultBadge;
using client::ResultLayout;

constexpr int kOwnChair = 2;

std::string Utf8(const std::string& gbk)
{
    return plat::GbkToUtf8(gbk);
}

struct ResultLayoutTest : testing::Test {
    // Computes from the members as they stand, so change them before the call.
    ResultLayout Lay() { return client::LayOutResult(record, names, points, kOwnChair); }
    rules::GameResultRecord record;
    // By view position: left (chair 3), top (0), right (1), own (2).
    std::array<std::string, 4> names{"dave", "bob", "carol", plat::Utf8ToGbk("阿丽")};
    std::array<int, 4> points{12, 0, -12, -100}; // by chair
};

TEST_F(ResultLayoutTest, SignsColumnsAndRowsFollowTheNumbers)
{
    record.scoreChange[3] = -5;
    record.scoreChange[0] = 0;
    record.scoreChange[1] = 7;
    record.scoreChange[2] = -300;
    const ResultLayout r = Lay();
    EXPECT_EQ(Utf8(r.lines[0].name), "dave:");
    EXPECT_EQ(Utf8(r.lines[0].points), "得分-100,"); // chair 3
    EXPECT_EQ(Utf8(r.lines[1].points), "得分+12,");  // chair 0
    EXPECT_EQ(Utf8(r.lines[2].points), "得分+0,");
    EXPECT_EQ(Utf8(r.lines[3].points), "得分-12,");
    EXPECT_EQ(Utf8(r.lines[0].change), "积-5分");
    EXPECT_EQ(Utf8(r.lines[1].change), "积+0分");
    EXPECT_EQ(Utf8(r.lines[3].change), "积-300分");
    // "阿丽:" is 5 GBK bytes, the longest name text 6 ("carol:"); "得分-100," is 9 bytes.
    EXPECT_EQ(r.pointsX, 6 * 6 + 20);
    // Six pixels per GBK byte: the points start at 56, the changes at 110.
    EXPECT_EQ(r.changeX, 6 * (6 + 9) + 20);
    EXPECT_EQ(r.rowY, (std::array<int, 4>{100, 120, 140, 160}));
}

TEST_F(ResultLayoutTest, BadgeBandOnlyWithAChairThatTookEverything)
{
    struct Case {
        const char* name;
        int flags;
        int collector;
        ResultBadge badge;
        int height;
        int okY;
    } cases[] = {
        {"none", 0x1, 0, ResultBadge::kNone, 190, 158},
        {"all scoring", 0x21, 0, ResultBadge::kAllScoring, 235, 203},
        {"all hearts", 0x11, 0, ResultBadge::kAllHearts, 235, 203},
        {"both", 0x31, 0, ResultBadge::kAllScoring, 235, 203},
        // A collector off the table is no chair to name: the band stays out.
        {"collector -1", 0x21, -1, ResultBadge::kNone, 190, 158},
        {"collector 9", 0x11, 9, ResultBadge::kNone, 190, 158},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Bit 0x20 selects all scoring and 0x10 all hearts; with both set, all scoring wins. The
        // band adds 45 to the height and to the button's y.
        record.resultFlags = c.flags;
        record.collector = c.collector;
        const ResultLayout r = Lay();
        EXPECT_EQ(r.badge, c.badge);
        EXPECT_EQ(r.height, c.height);
        EXPECT_EQ(r.okButton, MakeRect(93, c.okY, 64, 27));
        if (c.badge != ResultBadge::kNone) {
            EXPECT_EQ(r.badgeName, "bob"); // chair 0 sits at the top
            // "bob" is 3 * 6 = 18 pixels wide and centred on 95, so it starts at 86 and the badge
            // follows at 104.
            EXPECT_EQ(r.badgeNameAt, (POINT{95 - 9, 60}));
            EXPECT_EQ(r.badgeRect, MakeRect(95 + 9, 36, 70, 55));
        }
    }
}

} // namespace

TEST_F(ResultLayoutTest, MeasuredColumnsStartAfterTheWidestTextAndLongNamesGetWhatIsLeft)
{
    // Every byte 7 pixels wide, where the fixed rule counts 6.
    const auto width = [](const std::string& gbk) { return 7 * static_cast<int>(gbk.size()); };
    ResultLayout r = Lay();
    client::PlaceResultColumns(r, width, 242);
    // "carol:" 42, "得分-100," 63.
    EXPECT_EQ(r.nameWidth, 42);
    EXPECT_EQ(r.pointsX, 20 + 42 + client::kResultColumnGap);
    EXPECT_EQ(r.changeX, r.pointsX + 63 + client::kResultColumnGap);

    names[0] = std::string(31, 'W');
    r = Lay();
    client::PlaceResultColumns(r, width, 242);
    // The changes ("积+0分") are 42 wide: 242 - 20 - 63 - 42 - 2 gaps leaves the names 105.
    EXPECT_EQ(r.nameWidth, 242 - 20 - 63 - 42 - 2 * client::kResultColumnGap);
    EXPECT_LE(r.changeX + 42, 242);
    // However narrow the dialog, a name keeps a little room.
    client::PlaceResultColumns(r, width, 100);
    EXPECT_EQ(r.nameWidth, client::kResultMinNameWidth);
}
