// The deal log against what the clients were told: the score notice's users, the last trick
// notice's points and the result record's bytes at the offsets the client reads.
#include "standins/server/DealLog.h"

#include <array>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "rules/DealRecords.h"
#include "standins/server/GameTableBodies.h"
#include "tests/platform/core/TempDir.h"
#include "tests/standins/server/GameBodies.h"
#include "tests/standins/server/GameTableFixture.h"

using srvtest::IntAt;

namespace
{

// Byte offsets into notice bodies: the first five into the game result, the last two into the
// scores notice. There the user ids stand 52 bytes apart from byte 20 on, so chair 2's is at 20 +
// 2 * 52 = 124.
constexpr std::size_t kFlagsAt = 0;
constexpr std::size_t kDealAt = 12;
constexpr std::size_t kScoreChangeAt = 288;
constexpr std::size_t kSilverChangeAt = 320;
constexpr std::size_t kCollectorAt = 1008;
constexpr std::size_t kScoreEntryAt = 20;
constexpr std::size_t kScoreEntrySize = 52;

// "key=value" words of a line.
std::map<std::string, std::string> Fields(const std::string& line)
{
    std::map<std::string, std::string> out;
    std::istringstream in(line);
    for (std::string word; in >> word;) {
        // The word is split at its first "=". Words without one are dropped, and a key that comes
        // twice keeps its last value.
        const std::size_t eq = word.find('=');
        if (eq != std::string::npos)
            out[word.substr(0, eq)] = word.substr(eq + 1);
    }
    return out;
}

std::string Four(const std::array<std::int32_t, 4>& v)
{
    // No blanks between the numbers, so that the list stays one word for Fields.
    return std::to_string(v[0]) + "," + std::to_string(v[1]) + "," + std::to_string(v[2]) + "," +
           std::to_string(v[3]);
}

class DealLogTable : public srvtest::GameTableTest, public testing::WithParamInterface<int>
{
};

TEST_P(DealLogTable, EachSettledDealMatchesWhatTheClientsWereTold)
{
    std::vector<std::string> lines;
    // Gathers the lines of both deals. The count is checked after each deal, so one that is logged
    // twice or not at all fails.
    dealSettled = [&lines](const std::string& line) { lines.push_back(line); };
    Open(GetParam());
    for (int deal = 1; deal <= 2; ++deal) {
        SCOPED_TRACE(deal);
        if (deal == 1) {
            Start({1});
        } else {
            // The second deal needs no new table: the ready message of user 102 has to set it
            // running again.
            Tell(102, srv::kReady, {});
            ASSERT_TRUE(table->IsRunning());
        }
        PlayDeal({{1, 102}});
        ASSERT_EQ(lines.size(), static_cast<std::size_t>(deal));
        auto f = Fields(lines.back());
        // The notices of the first deal are still in these lists during the second, hence the
        // expected count and the use of back().
        const auto results = Notices(102, srv::kNotifyGameResult);
        const auto tricks = Notices(102, srv::kNotifyTrickTaken);
        const auto scores = Notices(102, srv::kNotifyScores);
        ASSERT_EQ(results.size(), static_cast<std::size_t>(deal));
        ASSERT_FALSE(tricks.empty());
        ASSERT_FALSE(scores.empty());
        const auto& result = results.back().body;
        ASSERT_EQ(result.size(), rules::GameResultRecord::kSize);

        std::array<std::int32_t, 4> users{}, points{}, change{}, silver{};
        for (std::size_t c = 0; c < 4; ++c) {
            // One value per chair, 4 bytes each in the tricks and result bodies: chair 3's points
            // are at 4 + 12 = 16, its score change at 288 + 12 = 300.
            users[c] = IntAt(scores.back().body, kScoreEntryAt + c * kScoreEntrySize);
            points[c] = IntAt(tricks.back().body, 4 + 4 * c);
            change[c] = IntAt(result, kScoreChangeAt + 4 * c);
            silver[c] = IntAt(result, kSilverChangeAt + 4 * c);
        }
        EXPECT_EQ(f["table"], "0");
        EXPECT_EQ(f["deal"], std::to_string(IntAt(result, kDealAt)));
        // Checked against the loop as well, so that log and notice cannot agree on a wrong number.
        EXPECT_EQ(f["deal"], std::to_string(deal));
        // The log writes the flags in hexadecimal.
        EXPECT_EQ(std::stoi(f["flags"], nullptr, 16), IntAt(result, kFlagsAt));
        EXPECT_EQ(f["collector"], std::to_string(IntAt(result, kCollectorAt)));
        // Ties the offsets to a known player: the scripted user sits at chair 1.
        EXPECT_EQ(users[1], 102);
        EXPECT_EQ(f["users"], Four(users));
        EXPECT_EQ(f["points"], Four(points));
        EXPECT_EQ(f["scores"], Four(change));
        EXPECT_EQ(f["silver"], Four(silver));
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, DealLogTable, testing::Values(0, 0x10, 0x40));

TEST(DealLog, AppendsWholeLinesAndRefusesAPathItCannotWrite)
{
    TempDir dir;
    const std::string path = dir.File("deals.log");
    {
        // The inner block closes the first log, so the second one opens an existing file and must
        // add to it.
        srv::DealLog log(path);
        ASSERT_TRUE(log.IsOpen());
        log.Write("table=0 deal=1");
    }
    srv::DealLog again(path);
    again.Write("table=0 deal=2");
    // `again` is still open here, so a written line has to be in the file without waiting for the
    // close.
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "table=0 deal=1\ntable=0 deal=2\n");

    EXPECT_FALSE(srv::DealLog(dir.File("missing/deals.log")).IsOpen());
    EXPECT_FALSE(srv::DealLog(dir.Path()).IsOpen());
}

} // namespace
