/*
 * Checks how the deal state takes start records and snapshots, which phase it reads from its flags
 * and what it does about automatic plays. Both kinds of record arrive as bytes and are checked
 * before they are taken, so a refused one leaves the state as it was. The tests write single words
 * by their offset in the snapshot record, which is also how the state stores what a start record
 * brings. For automatic plays the state calls a recording client, whose list of events is compared
 * in order.
 */
#include "client/GameState.h"

#include <gtest/gtest.h>

#include "tests/client/RecordingClient.h"

namespace
{

using clienttest::RecordingClient;
using rules::GameSnapshotRecord;
using rules::GameStartRecord;

// Every start word marked with its own offset + 1000, chairs kept valid.
GameStartRecord MarkedStart()
{
    GameStartRecord s;
    // The record is walked as a run of 32-bit words from its first field, so the word at offset 24
    // holds 1024. A value that lands in the wrong place then shows where it came from.
    std::int32_t* words = &s.gameCount;
    for (std::size_t i = 0; i < GameStartRecord::kSize / 4; ++i)
        words[i] = static_cast<std::int32_t>(1000 + 4 * i);
    // The marks would be refused as chairs, so these four get valid ones. They differ from each
    // other, which still reveals a mix-up.
    s.mainChair = 1;
    s.currentChair = 2;
    s.firstReceiver = 3;
    s.firstLeader = 0;
    return s;
}

TEST(CGameState, TakesTheStartRecordIntoTheSnapshotsPlaces)
{
    CGameState state;
    // Set beforehand to show what a new deal keeps and what it resets: the flags survive, the
    // shown call goes back to 0.
    state.Set(offsetof(GameSnapshotRecord, stateFlags), 0x104);
    state.SetCallShown(3);
    const GameStartRecord s = MarkedStart();
    ASSERT_TRUE(state.TakeStartData(s.Write()));
    // Start offset -> record offset, as the deal state lays them out.
    const std::pair<std::size_t, std::size_t> moves[] = {
        {0, 0},   {4, 4},   {8, 8},   {12, 12}, {16, 16}, {20, 20}, {24, 28}, {28, 32},
        {32, 36}, {36, 40}, {40, 44}, {44, 48}, {48, 52}, {52, 56}, {56, 60}, {60, 64}};
    // Up to start offset 20 the places agree; from 24 on they lie four bytes later in the
    // snapshot, so 24 goes to 28 and 60 to 64.
    const auto bytes = s.Write();
    for (const auto& [from, to] : moves) {
        std::int32_t v = 0;
        rules::msg::GetI32(bytes, from, v);
        EXPECT_EQ(state.Get(to), v) << "start +" << from;
    }
    for (int i = 0; i < 13; ++i)
        EXPECT_EQ(state.GetHandCard(i), s.hand[i]);
    EXPECT_EQ(state.GetStateFlags(), 0x104);
    EXPECT_EQ(state.GetCallShown(), 0);
    EXPECT_EQ(state.GetAutoPlayCount(), 0);
}

TEST(CGameState, DropsStartRecordsWithChairsOffTheTableOrTooShort)
{
    CGameState state;
    GameStartRecord s = MarkedStart();
    s.firstLeader = 4;
    EXPECT_FALSE(state.TakeStartData(s.Write()));
    s = MarkedStart();
    const auto bytes = s.Write();
    // 16 leading words and 13 hand cards need 116 bytes, so this is one byte short.
    EXPECT_FALSE(state.TakeStartData(std::span(bytes).first(115)));
    EXPECT_EQ(state.GetGameCount(), 0);
}

TEST(CGameState, AcceptsOnlyWholeSnapshotsWithFieldsInRange)
{
    GameSnapshotRecord good;
    good.gameCount = 7;
    // Two plays make trick entries 0 and 1 count, so a bad chair in either of them must spoil the
    // record.
    good.trickPlays = 2;
    good.trickChairs[0] = 1;
    good.trickChairs[1] = 0;
    good.cardsHeld[2] = 13;
    struct Case {
        const char* name;
        void (*spoil)(GameSnapshotRecord&);
    };
    const Case cases[] = {
        {"main chair 4", [](GameSnapshotRecord& r) { r.mainChair = 4; }},
        {"current chair -2", [](GameSnapshotRecord& r) { r.currentChair = -2; }},
        {"plays 5", [](GameSnapshotRecord& r) { r.trickPlays = 5; }},
        {"plays -1", [](GameSnapshotRecord& r) { r.trickPlays = -1; }},
        {"trick chair -1 in a play", [](GameSnapshotRecord& r) { r.trickChairs[1] = -1; }},
        {"trick chair 4 in a play", [](GameSnapshotRecord& r) { r.trickChairs[0] = 4; }},
        {"cards held 14", [](GameSnapshotRecord& r) { r.cardsHeld[0] = 14; }},
        {"queen chair 9", [](GameSnapshotRecord& r) { r.queenPlayer = 9; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from the good record and a fresh state, so the one spoiled field is the
        // reason for the refusal.
        GameSnapshotRecord bad = good;
        c.spoil(bad);
        CGameState state;
        EXPECT_FALSE(state.TakeSnapshot(bad.Write()));
        EXPECT_EQ(state.GetGameCount(), 0);
    }
    const auto bytes = good.Write();
    CGameState state;
    EXPECT_FALSE(state.TakeSnapshot(std::span(bytes).first(755)));
    auto longer = bytes;
    // One byte too many is refused as well: a snapshot has to be exactly 756 bytes long.
    longer.push_back(0);
    EXPECT_FALSE(state.TakeSnapshot(longer));
    ASSERT_TRUE(state.TakeSnapshot(bytes));
    EXPECT_EQ(state.GetGameCount(), 7);
    EXPECT_EQ(state.GetCardsHeld(2), 13);
    EXPECT_FALSE(state.IsTrickEmpty());
}

TEST(CGameState, EntryFixUpAndPhaseTests)
{
    struct Case {
        // Flag 0x4 alone is dealing, 0x8 is calling even with 0x4 beside it, and 0x108 is playing.
        // The fix-up raises level 0 to 1, and a shown call of 0 to 1 only while calling; a 2
        // stays.
        int flags, level, shown;
        int wantLevel, wantShown;
        bool dealing, calling, playing;
    };
    const Case cases[] = {
        {0, 0, 0, 1, 0, false, false, false},  {0x8, 5, 0, 5, 1, false, true, false},
        {0xC, 0, 2, 1, 2, false, true, false}, {0x108, 2, 0, 2, 0, false, false, true},
        {0x4, 3, 0, 3, 0, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.flags);
        CGameState state;
        state.Set(offsetof(GameSnapshotRecord, stateFlags), c.flags);
        state.Set(offsetof(GameSnapshotRecord, levelRank), c.level);
        state.SetCallShown(c.shown);
        EXPECT_EQ(state.IsDealingPhase(), c.dealing);
        EXPECT_EQ(state.IsCallingPhase(), c.calling);
        EXPECT_EQ(state.IsPlayingPhase(), c.playing);
        EXPECT_EQ(state.IsNoDeal(), c.flags == 0);
        state.EntryFixUp();
        EXPECT_EQ(state.GetLevelRank(), c.wantLevel);
        EXPECT_EQ(state.GetCallShown(), c.wantShown);
    }
    CGameState state;
    state.SetTrumpSuit(4);
    state.Set(offsetof(GameSnapshotRecord, levelRank), 2);
    // Suit 4 passes over three suits of 26 codes and level 2 adds one: 79.
    EXPECT_EQ(state.GetTrumpCardCode(), 26 * 3 + 1);
}

struct AutoCase {
    const char* name;
    // The number of automatic plays at which the state acts; 0 turns the count off.
    int limit;
    int noEscape;
    int lookOn;
    int plays;
    std::vector<std::string> events;
};

class AutoPlay : public testing::TestWithParam<AutoCase>
{
};

// The warning comes one play before the limit: with limit 3 the first play is silent, the second
// warns and the third acts. With limit 1 there is no earlier play, so no warning comes. The whole
// list is compared, so a repeated warning would fail too.
TEST_P(AutoPlay, WarnsOnceThenActsAtTheLimit)
{
    const AutoCase& c = GetParam();
    RecordingClient client(c.lookOn);
    CGameState state;
    state.SetHost(&client);
    state.Set(offsetof(GameSnapshotRecord, paramD), c.limit);
    state.Set(offsetof(GameSnapshotRecord, anyOption4000), c.noEscape);
    for (int i = 0; i < c.plays; ++i)
        state.OnAutoPlayed();
    EXPECT_EQ(client.events, c.events);
}

const std::string kWarnLeave =
    "box 10 0 警告！您已经有2次自动出牌，再次出现这种情况，系统将作断线逃跑处理！！！";
// The last argument names the cases; googletest needs such names to be unique and free of spaces.
// A looker-on stays without events even past the limit.
INSTANTIATE_TEST_SUITE_P(
    Limits, AutoPlay,
    testing::Values(
        AutoCase{"Limit3",
                 3,
                 0,
                 0,
                 3,
                 {kWarnLeave, "leave", "box 5 0 您已经有3次自动出牌，系统对此作断线逃跑处理。",
                  "close"}},
        AutoCase{"Limit3NoEscape",
                 3,
                 1,
                 0,
                 3,
                 {"box 10 0 警告！您已经有2次自动出牌，再次出现这种情况，系统将替你出牌！！！",
                  "auto mode"}},
        AutoCase{"Limit1",
                 1,
                 0,
                 0,
                 1,
                 {"leave", "box 5 0 您已经有1次自动出牌，系统对此作断线逃跑处理。", "close"}},
        AutoCase{
            "Limit2",
            2,
            0,
            0,
            1,
            {"box 10 0 警告！您已经有1次自动出牌，再次出现这种情况，系统将作断线逃跑处理！！！"}},
        AutoCase{"NoLimit", 0, 0, 0, 5, {}}, AutoCase{"LookingOn", 1, 0, 1, 3, {}}),
    [](const testing::TestParamInfo<AutoCase>& p) { return p.param.name; });

} // namespace
