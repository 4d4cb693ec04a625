/*
 * Checks the life of a table: seating and removing users, the conditions for starting a deal, the
 * state while it runs and after it ends, and the figures and record derived from the table.
 * SeatFourPlayers puts users 100 to 103 on chairs 0 to 3, so a user id tells its chair. A start
 * passes through a chain of refusals, and where one chair is to blame its number comes back
 * through the reference argument.
 */
#include "rules/TableLogic.h"

#include <gtest/gtest.h>

#include "RulesFixture.h"

using namespace rules;

// An empty chair is refused before the game is counted, whereas the later refusals leave the count
// at 1. Each row breaks one condition: a score of -50 is under the minimum of -10, and 500 is over
// the maximum of 100.
TEST(CTableLogic, StartGameRefusals)
{
    struct Case {
        const char* name;
        int emptyChair; // -1: all seated
        int lowScoreChair;
        int highScoreChair;
        int playerLimit;
        int tableLimit;
        int expected;
        int expectedChair;
        int tableGames; // counted before the refusal
    };
    const Case cases[] = {
        {"empty chair", 2, -1, -1, 10, 10, START_EMPTY_CHAIR, 2, 0},
        {"score too low", -1, 1, -1, 10, 10, START_SCORE_TOO_LOW, 1, 1},
        {"score too high", -1, -1, 3, 10, 10, START_SCORE_TOO_HIGH, 3, 1},
        {"player games", -1, -1, -1, 0, 10, START_PLAYER_GAMES_LIMIT, 0, 1},
        {"table games", -1, -1, -1, 10, 0, START_TABLE_GAMES_LIMIT, -7, 1},
        {"starts", -1, -1, -1, 10, 10, START_OK, -7, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CTableLogic table(StandardParams());
        SeatFourPlayers(table);
        if (c.emptyChair >= 0)
            table.ClearChair(c.emptyChair);
        if (c.lowScoreChair >= 0)
            table.Player(c.lowScoreChair)->score = -50;
        if (c.highScoreChair >= 0)
            table.Player(c.highScoreChair)->score = 500;
        StartParams start = OpenStart();
        start.minScore = -10;
        start.maxScore = 100;
        start.playerGameLimit = c.playerLimit;
        start.tableGameLimit = c.tableLimit;
        // No chair has the number -7, so finding it unchanged proves that the call blamed nobody,
        // as for the table limit and a successful start.
        int chair = -7;
        EXPECT_EQ(table.StartGame(chair, start), c.expected);
        EXPECT_EQ(chair, c.expectedChair);
        EXPECT_EQ(table.GameCount(), c.tableGames);
        EXPECT_EQ((table.StateFlags() & kStateRunning) != 0, c.expected == START_OK);
    }
}

TEST(CTableLogic, LowDepositRefusedOnlyWhenSilverIsPlayed)
{
    CTableLogic table(StandardParams());
    SeatFourPlayers(table, 50);
    StartParams start = OpenStart();
    start.minDeposit = 100;
    start.stakeRequest = 1;
    int chair = -1;
    EXPECT_EQ(table.StartGame(chair, start), START_OK) << "option bit 4 not on every chair";

    // Here all four chairs carry the option, so the minimum of 100 applies and the single deposit
    // of 50 stops the start. The first table had 50 on every chair and still started.
    CTableLogic silver(StandardParams());
    SeatFourPlayers(silver, 500);
    silver.Player(2)->deposit = 50;
    for (int c = 0; c < 4; ++c)
        silver.SetChairOption(c, 4);
    EXPECT_EQ(silver.StartGame(chair, start), START_LOW_DEPOSIT);
    EXPECT_EQ(chair, 2);
}

TEST(CTableLogic, StartedDealHasIdSidesAndTurn)
{
    CTableLogic table(StandardParams());
    SeatFourPlayers(table);
    int chair = -1;
    ASSERT_EQ(table.StartGame(chair, OpenStart()), START_OK);
    EXPECT_EQ(std::string(table.GameId()).size(), 30u);
    EXPECT_EQ(table.GetCurrentChair(), table.MainChair());
    EXPECT_EQ(table.CountSides(), 4);
    EXPECT_EQ(table.RoundCounter(), 1);
    EXPECT_EQ(table.MayStart(), 0);
    // Ending the deal has to undo what the start set: flags and game id are cleared, and only then
    // may a new deal start.
    EXPECT_EQ(table.EndGame({}, 0), 1);
    EXPECT_EQ(table.StateFlags(), 0);
    EXPECT_EQ(table.GameId()[0], '\0');
    EXPECT_EQ(table.MayStart(), 1);
}

TEST(CTableLogic, ChairWalksAndReady)
{
    CTableLogic table(StandardParams());
    EXPECT_EQ(table.PreviousChair(0), 3);
    EXPECT_EQ(table.NextChair(3), 0);
    // The chair number comes back unchanged even when it is out of range, so the return value
    // doesn't show whether a mark was set.
    EXPECT_EQ(table.SetReady(9), 9);
    EXPECT_EQ(table.SetReady(-1), -1);
    EXPECT_EQ(table.SetReady(1), 1);
    EXPECT_EQ(table.Mark(1), kMarkReady);
    EXPECT_EQ(table.IsValidChair(4), 0);
}

TEST(CTableLogic, UsersAndLookersOn)
{
    CTableLogic table(StandardParams());
    SeatFourPlayers(table);
    auto watcher = std::make_unique<UserRecord>();
    watcher->userId = 7;
    watcher->lookOn = 1;
    table.AddUser(std::move(watcher));
    // AddWatcher gets just an id, so the user record is added first. It takes the chair before the
    // user; RemoveWatcher takes them the other way round.
    ASSERT_TRUE(table.AddWatcher(1, 7));
    EXPECT_TRUE(table.IsLookerOnUser(7));
    EXPECT_TRUE(table.IsPlayerUser(102));
    EXPECT_EQ(table.FindPlayerUser(7), nullptr);
    table.RemoveLookerOn(7, true);
    EXPECT_FALSE(table.IsLookerOnUser(7));

    EXPECT_EQ(table.RemoveSeatedUser(102, true), 2);
    EXPECT_EQ(table.Player(2), nullptr);
    EXPECT_FALSE(table.IsPlayerUser(102));
    EXPECT_EQ(table.RemoveSeatedUser(555, true), -1);
}

// Requests name user ids from outside: no call may free a record a chair still points at (the
// sanitizer build reads the seats after each step).
TEST(CTableLogic, SeatedRecordsOutliveUserRemovals)
{
    CTableLogic table(StandardParams());
    SeatFourPlayers(table);
    ASSERT_TRUE(table.AddWatcher(3, 101)); // chair 1's player also watches chair 3
    auto again = std::make_unique<UserRecord>();
    again->userId = 101;
    again->score = 77;
    // A known id doesn't replace the record: the new values go into the one already there, whose
    // address stays the same, so the pointer held by chair 1 remains valid.
    UserRecord* kept = table.AddUser(std::move(again));
    EXPECT_EQ(kept, table.Player(1));
    EXPECT_EQ(table.Player(1)->score, 77);
    EXPECT_FALSE(table.SeatPlayer(2, 101)) << "one chair at a time";

    table.RemoveWatcher(101, 3);
    table.RemoveLookerOn(101, true);
    ASSERT_NE(table.Player(1), nullptr);
    EXPECT_EQ(table.Player(1)->userId, 101);

    EXPECT_EQ(table.RemoveSeatedUser(101, true), 1);
    EXPECT_FALSE(table.IsPlayerUser(101));
    for (int c : {0, 2, 3})
        EXPECT_EQ(table.Player(c)->userId, 100 + c);
}

TEST(CTableLogic, TableInfoRecordLayout)
{
    CTableLogic table(StandardParams());
    table.SetReady(2);
    RecordOut record;
    ASSERT_EQ(table.FillTableInfo(record), 1);
    ASSERT_EQ(record.size(), 88u);
    // Joins four bytes with the lowest first, so the check fixes the byte order of the record
    // whatever the host uses.
    auto word = [&](std::size_t at) {
        return static_cast<std::int32_t>(record[at] | record[at + 1] << 8 | record[at + 2] << 16 |
                                         record[at + 3] << 24);
    };
    EXPECT_EQ(word(0), -1);
    EXPECT_EQ(word(8), 4);
    // The marks are four-byte words, one per chair, from offset 20, so chair 2 is found at 28.
    EXPECT_EQ(word(20 + 2 * 4), kMarkReady);
    EXPECT_EQ(word(56), 120);
}

TEST(CTableLogic, LevelsAndStakes)
{
    // Reaching a threshold is enough: 640 already gives level 7, while 639 stays at 6.
    EXPECT_EQ(LevelFromThresholds(640, 1), 7);
    EXPECT_EQ(LevelFromThresholds(639, 1), 6);
    EXPECT_EQ(LevelFromThresholds(0, 1), 0);
    EXPECT_EQ(LevelFromThresholds(86640, 1), 19);

    CTableLogic table(StandardParams());
    const std::int32_t low[4] = {50, 900, 900, 900};
    const std::int32_t mid[4] = {850, 900, 900, 900};
    // The two arrays differ only in their first entry, so one low deposit decides the factor
    // although the other three chairs have 900.
    EXPECT_EQ(table.DepositFactor(low, 0), 1);
    EXPECT_EQ(table.DepositFactor(mid, 0), 8);
    EXPECT_EQ(table.DepositFactor(mid, 25), 24);
}
