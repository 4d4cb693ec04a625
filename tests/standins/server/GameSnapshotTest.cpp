#include <gtest/gtest.h>

#include "rules/DealRecords.h"
#include "tests/standins/server/GameTableFixture.h"

namespace srvtest
{

// A resumed client takes the plays counter for the state of the trick: it must fall back to 0
// once a trick is complete, or the next lead looks like a fifth play of the finished trick.
TEST_F(GameTableTest, SnapshotCountsThePlaysOfTheCurrentTrickOnly)
{
    Open(0, false);
    Start({0, 1, 2, 3});
    const auto plays = [&] {
        rules::GameSnapshotRecord r;
        EXPECT_TRUE(r.Read(Ask(101, srv::kGameSnapshot, {}).body));
        return r;
    };
    EXPECT_EQ(plays().trickPlays, 0);
    for (int turn = 1; turn <= 5; ++turn) {
        const int chair = table->Rules().GetCurrentChair();
        ASSERT_EQ(PlayTurn(101 + chair, chair), srv::kOk);
        const rules::GameSnapshotRecord r = plays();
        SCOPED_TRACE(turn);
        EXPECT_EQ(r.trickPlays, turn % 4);
        // The plays listed are the counted ones, the rest empty.
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(r.trickChairs[i] >= 0, i < r.trickPlays);
    }
}

} // namespace srvtest
