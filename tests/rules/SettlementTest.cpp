/*
 * Checks how a deal's result becomes silver: stake, loss limits, fees, the void check, and what
 * reaches players, log and score records. The first tests run single calculations on hand-made
 * rows of four chairs, and several of these rewrite the arrays they are given. Later ones play a
 * fixed deal to its end through DealHost and inspect the outcome. There the order counts: deck
 * file, seats and options, start, automatic plays, then closing. A negative change is a loss.
 */
#include "rules/Settlement.h"

#include <vector>

#include <gtest/gtest.h>

#include "GameTableFixture.h"
#include "platform/core/ByteIo.h"

using namespace rules;

namespace
{

using Four = std::vector<std::int32_t>;

} // namespace

TEST(Settlement, LevelFromThresholds)
{
    struct Case {
        // The factor scales the thresholds: 1280 at factor 2 reaches level 7 just as 640 does at
        // factor 1.
        int value, factor, level;
    };
    // Zero and negative values stay at level 0 and large ones stop at 19, so the level can index a
    // list of 20 titles.
    const Case cases[] = {{640, 1, 7},  {639, 1, 6}, {0, 1, 0},      {-5, 1, 0},
                          {9, 1, 0},    {10, 1, 1},  {86640, 1, 19}, {1000000, 1, 19},
                          {1280, 2, 7}, {1279, 2, 6}};
    for (const Case& c : cases)
        EXPECT_EQ(LevelFromThresholds(c.value, c.factor), c.level) << c.value << " x" << c.factor;
    EXPECT_EQ(kLevelValues[LevelFromThresholds(640, 1)], 14);
}

TEST(Settlement, DepositFactor)
{
    CCardRules rules;
    struct Case {
        Four deposits;
        int b, factor;
    };
    // Of the deposits, the smallest decides. With b at 0 the rows agree with the largest power of
    // two not above a hundredth of it, and at least 1: 850 gives 8, 199 gives 1, 100000 gives 512.
    const Case cases[] = {
        {{50, 1000, 1000, 1000}, 0, 1},   {{850, 900, 1000, 5000}, 0, 8},
        {{850, 900, 1000, 5000}, 25, 24}, {{199, 1000, 1000, 1000}, 0, 1},
        {{200, 1000, 1000, 1000}, 0, 2},  {{100000, 100000, 100000, 100000}, 0, 512},
        {{-40, 1000, 1000, 1000}, 0, 1},
    };
    for (const Case& c : cases)
        EXPECT_EQ(rules.DepositFactor(c.deposits.data(), c.b), c.factor) << c.deposits[0];
}

TEST(Settlement, TaxAndFixedFees)
{
    struct Case {
        const char* name;
        FeeRules fees;
        Four deposits, changes;
        // The fee has already left the change, so after plus fee equals the change passed in.
        Four after, fee;
        int total;
    };
    // In tax mode winners pay per full hundred: 250 at unit 1 pays 2, and 300 at unit 9 is held to
    // 3 * 5 = 15. A win of 200000 pays 5 a hundred even at unit 1. In the fixed-fee case each
    // chair owes 10, but chair 0 is left with 30 - 50 = -20 and cannot pay, so chair 1, the first
    // winner, pays 20 and the total stays 40.
    const Case cases[] = {
        {"tax: 100 is free",
         {kModeTax, 1},
         {0, 0, 0, 0},
         {100, -100, 0, 0},
         {100, -100, 0, 0},
         {0, 0, 0, 0},
         0},
        {"tax: 250 pays 2",
         {kModeTax, 1},
         {0, 0, 0, 0},
         {250, -250, 0, 0},
         {248, -250, 0, 0},
         {2, 0, 0, 0},
         2},
        {"tax capped at 5 a hundred",
         {kModeTax, 9},
         {0, 0, 0, 0},
         {300, -300, 0, 0},
         {285, -300, 0, 0},
         {15, 0, 0, 0},
         15},
        {"tax above 10000",
         {kModeTax, 1},
         {0, 0, 0, 0},
         {15000, -15000, 0, 0},
         {14850, -15000, 0, 0},
         {150, 0, 0, 0},
         150},
        {"tax above 100000",
         {kModeTax, 1},
         {0, 0, 0, 0},
         {200000, -200000, 0, 0},
         {190000, -200000, 0, 0},
         {10000, 0, 0, 0},
         10000},
        {"fixed fee, shortfall from the winners",
         {kModeFixedFee, 0, 10},
         {30, 100, 100, 100},
         {-50, 20, 30, 0},
         {-50, 0, 20, -10},
         {0, 20, 10, 10},
         40},
        {"no fee in mode 0",
         {kModeStakeCapped, 5, 10},
         {0, 0, 0, 0},
         {500, -500, 0, 0},
         {500, -500, 0, 0},
         {0, 0, 0, 0},
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Four changes = c.changes;
        Four fees(4, 0);
        EXPECT_EQ(TakeFees(c.fees, c.deposits.data(), changes.data(), fees.data(), 4), c.total);
        EXPECT_EQ(changes, c.after);
        EXPECT_EQ(fees, c.fee);
    }
}

TEST(Settlement, FeesByDeposit)
{
    struct Case {
        const char* name;
        FeeRules fees;
        Four deposits, after, fee;
        int total;
    };
    // A fixed fee takes no more than the chair has, so 5 pays 5. For the smallest deposit, the
    // chair with 0 is passed over and the others each pay 500 * 100 / 10000 = 5; a threshold of
    // 600 frees them all. By its own deposit, 999 is below 1000 and free, while 3333 at 150 comes
    // to 49.995, taken as 50.
    const Case cases[] = {
        {"fixed from each",
         {kModeDepositFee, 0, 10},
         {5, 100, 10, 0},
         {0, 90, 0, 0},
         {5, 10, 10, 0},
         25},
        {"by the smallest",
         {kModeFeeBySmallest, 0, 0, 100, 50},
         {1000, 2000, 500, 0},
         {995, 1995, 495, 0},
         {5, 5, 5, 0},
         15},
        {"smallest below the threshold",
         {kModeFeeBySmallest, 0, 0, 100, 600},
         {1000, 2000, 500, 0},
         {1000, 2000, 500, 0},
         {0, 0, 0, 0},
         0},
        {"by its own deposit",
         {kModeFeeByOwn, 0, 0, 150, 1000},
         {999, 1000, 3333, 0},
         {999, 985, 3283, 0},
         {0, 15, 50, 0},
         65},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starting at -1 exposes a chair left unwritten: all four need a value, even those that
        // pay nothing.
        Four after(4, -1);
        Four fees(4, -1);
        EXPECT_EQ(TakeFeesByDeposit(c.fees, c.deposits.data(), after.data(), fees.data(), 4),
                  c.total);
        EXPECT_EQ(after, c.after);
        EXPECT_EQ(fees, c.fee);
    }
}

TEST(Settlement, LimitLosses)
{
    struct Case {
        const char* name;
        bool ownDeposit;
        Four deposits, changes, limited;
    };
    // What losers are spared is taken back from the winners in proportion to their wins, rounded
    // up so that the cut creates no silver. In the third case 100 is spared; the wins of 50 and
    // 100 return 34 and 67 and keep 16 and 33.
    const Case cases[] = {
        // The winners give back exactly 120 and 80 each time: no rounding up of exact shares.
        {"smallest deposit caps",
         false,
         {300, 1000, 2000, 2000},
         {-500, -500, 600, 400},
         {-300, -300, 360, 240}},
        {"own deposit caps",
         true,
         {300, 1000, 2000, 2000},
         {-500, -500, 600, 400},
         {-300, -500, 480, 320}},
        {"inexact shares round up",
         false,
         {100, 1000, 1000, 1000},
         {-200, 0, 50, 100},
         {-100, 0, 16, 33}},
        {"nothing to pay", false, {0, 1000, 2000, 2000}, {-500, -500, 600, 400}, {0, 0, 0, 0}},
        {"within the cap",
         false,
         {1000, 1000, 1000, 1000},
         {-500, -500, 600, 400},
         {-500, -500, 600, 400}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Four changes = c.changes;
        int sum = 0;
        for (int v : c.limited)
            sum += v;
        // The return value is the sum of the limited changes, -51 in the rounded case and 0 in the
        // others.
        EXPECT_EQ(LimitLosses(c.deposits.data(), changes.data(), 4, c.ownDeposit), sum);
        EXPECT_EQ(changes, c.limited);
    }
}

TEST(Settlement, CheckSettlementVoidsCreatedSilver)
{
    struct Case {
        Four changes;
        int totalFee;
        int result;
    };
    // Changes plus the total fee must not exceed zero: 100 - 100 + 10 is voided, 100 - 110 + 10
    // passes, and so does 90 - 100, as silver may disappear.
    const Case cases[] = {{{100, -100, 0, 0}, 10, 0},
                          {{100, -110, 0, 0}, 10, 1},
                          {{100, -100, 0, 0}, 0, 1},
                          {{90, -100, 0, 0}, 0, 1}};
    for (const Case& c : cases) {
        Four changes = c.changes;
        // The same for each row, even where totalFee is 0: the verdict follows the total passed
        // in, not this array.
        Four fees = {10, 0, 0, 0};
        EXPECT_EQ(CheckSettlement(changes.data(), fees.data(), 4, c.totalFee), c.result);
        if (c.result == 0) {
            EXPECT_EQ(changes, Four(4, 0));
            EXPECT_EQ(fees, Four(4, 0));
        } else {
            EXPECT_EQ(changes, c.changes);
        }
    }
}

TEST_F(GameTable, StakeByModeAndCap)
{
    struct Case {
        const char* name;
        // The uncapped multiplier is 8 * 3 = 24. In modes 0 and 1 a cap of 10 lowers it to 10; in
        // mode 7 that also needs each deposit to reach the cap.
        int mode, cap, multiplier;
    };
    // Deposits 1000 give the factor 8; the request is 3.
    const Case cases[] = {{"uncapped", 0, 0, 24},
                          {"capped", 0, 10, 10},
                          {"fixed fee capped", 1, 10, 10},
                          {"deposit fee: every deposit reaches the cap", 7, 10, 10},
                          {"deposit fee: a deposit below the cap", 7, 2000, 24},
                          {"no cap in mode 6", 6, 10, 24}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CCardRules rules;
        SeatFourPlayers(rules, 1000);
        for (int chair = 0; chair < 4; ++chair)
            rules.SetChairOption(chair, 4 | 2);
        StartParams p = OpenStart();
        p.stakeRequest = 3;
        p.settlementMode = c.mode;
        p.stakeCap = c.cap;
        p.baseStakeRequest = 1;
        int chair = -1;
        ASSERT_EQ(rules.StartGame(chair, p), START_OK);
        EXPECT_EQ(rules.Multiplier(), c.multiplier);
    }
}

// A deal that moves more silver than a loser holds: the loss is cut, the winners give back their
// share and the settlement stands.
TEST_F(GameTable, SettledDealKeepsDepositsAndFees)
{
    // The fixture's own Start is not used, because it goes straight from seating to the deal and
    // leaves no room to change a deposit.
    FixDeck(Striped());
    StartParams p = OpenStart();
    p.stakeRequest = 1;
    p.baseStakeRequest = 1;
    p.settlementMode = kModeTax;
    p.feeUnit = 1;
    SeatFourPlayers(m_rules, 1000, 0);
    for (int c = 0; c < 4; ++c)
        m_rules.SetChairOption(c, 4);
    // Must come after seating, which creates the player, and before the start, which derives the
    // multiplier from the smallest deposit.
    m_rules.Player(3)->deposit = 100;
    int chair = -1;
    ASSERT_EQ(m_host.Start(p, chair), START_OK);
    ASSERT_EQ(m_rules.Multiplier(), 1); // the smallest deposit, 100, gives the factor 1
    while (!m_host.DealOver())
        ASSERT_EQ(m_host.AutoPlay(m_rules.GetCurrentChair()).status, PlayStatus::kAccepted);
    GameResultRecord r;
    const std::string titles[20] = {"L0", "L1", "L2", "L3", "L4", "L5", "L6"};
    m_host.Close(r, titles);
    int silver = 0;
    int fees = 0;
    for (int c = 0; c < 4; ++c) {
        silver += r.silverChange[c];
        fees += r.fee[c];
        EXPECT_GE(r.silverChange[c], -100) << c; // nobody loses more than the smallest deposit
        EXPECT_EQ(m_rules.Player(c)->deposit, r.depositBefore[c] + r.silverChange[c]);
        EXPECT_EQ(std::string(r.titleText[c]), "L" + std::to_string(r.levelTitle[c]));
    }
    // Rounding may lose some silver, so the sum can be negative but not positive.
    EXPECT_LE(silver + fees, 0);
    EXPECT_EQ(r.stake, 1);
}

namespace
{

// Plays the fixed deal out with silver on (deposits 1000, stake 1, base stake 1).
void PlaySilverDeal(CCardRules& rules, DealHost& host)
{
    // The caller writes the deck file first and closes the deal afterwards. The score of 50 lets a
    // test tell a kept score from a cleared one.
    SeatFourPlayers(rules, 1000, 50);
    for (int c = 0; c < 4; ++c)
        rules.SetChairOption(c, 4);
    StartParams p = OpenStart();
    p.stakeRequest = 1;
    p.baseStakeRequest = 1;
    p.lossCap = 30;
    p.lossFeePercent = 10;
    int chair = -1;
    // A failed ASSERT leaves just this helper, not the test that called it.
    ASSERT_EQ(host.Start(p, chair), START_OK);
    while (!host.DealOver())
        ASSERT_EQ(host.AutoPlay(rules.GetCurrentChair()).status, PlayStatus::kAccepted);
}

} // namespace

TEST_F(GameTable, VoidedDealLeavesScoresAndDeposits)
{
    FixDeck(Striped());
    PlaySilverDeal(m_rules, m_host);
    GameResultRecord r;
    // The last argument voids the deal: the record is still filled, but with zero changes.
    m_host.Close(r, {}, true);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(r.scoreChange[c], 0);
        EXPECT_EQ(r.silverChange[c], 0);
        EXPECT_EQ(m_rules.Player(c)->score, 50);
        EXPECT_EQ(m_rules.Player(c)->deposit, 1000);
    }
}

TEST_F(GameTable, LogAndScoreUpdate)
{
    FixDeck(Striped());
    PlaySilverDeal(m_rules, m_host);
    GameResultRecord r;
    const std::string titles[20] = {"\xD0\xC2\xCA\xD6", "L1", "L2", "L3", "L4", "L5"};
    m_rules.CloseGame(r, 0, 0, false, titles);

    LogHeader header;
    std::array<LogEntry, 4> entries{};
    EXPECT_EQ(m_rules.FillLog(r, 77, header, entries), 4);
    EXPECT_EQ(header.chairCount, 4);
    EXPECT_EQ(header.value, 77);
    EXPECT_EQ(header.flags, 0); // every chair settles silver, no alarm
    for (int c = 0; c < 4; ++c) {
        const LogEntry& e = entries[static_cast<std::size_t>(c)];
        EXPECT_EQ(e.userId, 100 + c);
        EXPECT_EQ(e.chair, c);
        EXPECT_EQ(e.scoreChange, r.scoreChange[c]);
        EXPECT_EQ(e.won + e.lost + e.drawn, 1);
        EXPECT_EQ(e.won, r.scoreChange[c] > 0);
        EXPECT_EQ(e.scoreBefore, 50);
    }

    Bytes body;
    EXPECT_EQ(m_rules.FillScoreUpdate(body, titles), 0); // not every chair is marked yet
    for (int c = 0; c < 4; ++c)
        m_rules.AddMark(c, kMarkScored);
    // A 20-byte head starting with the chair count, then 52 bytes a chair: 228 in all, with chair
    // 3's entry at 20 + 3 * 52 = 176.
    ASSERT_EQ(m_rules.FillScoreUpdate(body, titles), 20 + 4 * 52);
    EXPECT_EQ(plat::GetU32LE(&body[0]), 4u);
    for (std::size_t c = 0; c < 4; ++c) {
        const std::uint8_t* e = &body[20 + 52 * c];
        EXPECT_EQ(plat::GetU32LE(e), 100 + c);
        EXPECT_EQ(static_cast<int>(plat::GetU32LE(e + 8)),
                  m_rules.Player(static_cast<int>(c))->score);
        const int level = static_cast<int>(plat::GetU32LE(e + 16));
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(e + 20)), titles[level]);
    }

    // Replaying the log puts the same result back on the players.
    for (int c = 0; c < 4; ++c) {
        // Clearing both shows that ReplayResult sets totals from the log, the value before plus
        // the change, instead of adding to what the player holds.
        m_rules.Player(c)->score = 0;
        m_rules.Player(c)->deposit = 0;
    }
    EXPECT_EQ(m_rules.ReplayResult(entries, 0, titles), 1);
    for (int c = 0; c < 4; ++c) {
        EXPECT_EQ(m_rules.Player(c)->score, 50 + r.scoreChange[c]);
        EXPECT_EQ(m_rules.Player(c)->deposit, 1000 + r.silverChange[c]);
    }
    EXPECT_EQ(m_rules.ReplayResult(std::span(entries).first(3), 0, titles), 1); // wrong count
}

TEST_F(GameTable, LossOfChairAndShares)
{
    FixDeck(Striped());
    PlaySilverDeal(m_rules, m_host);
    // Lowers the limit for chair 2 only; the multiplier was settled at the start and stays 8.
    m_rules.Player(2)->deposit = 20;
    struct Case {
        // The fee is 10 percent of the limited loss, rounded down: 16 gives 1, 30 gives 3. A win
        // is not capped, 5 * 8 = 40, and its fee has the opposite sign.
        int chair, amount, loss, fee;
    };
    // Multiplier 8 (deposits 1000); losses stop at the deposit, then at the loss cap of 30.
    const Case cases[] = {{0, -2, -16, 1}, {0, -10, -30, 3}, {2, -10, -20, 2}, {0, 5, 40, -4}};
    for (const Case& c : cases) {
        int fee = -99;
        EXPECT_EQ(m_rules.LossOfChair(c.chair, c.amount, fee), c.loss) << c.amount;
        EXPECT_EQ(fee, c.fee) << c.amount;
    }
    // Each chair is its own side: 10 from chair 0 goes to the three others, the remainder to
    // the first of them behind chair 0.
    EXPECT_EQ(m_rules.ShareOfAmount(0, 0, 10), 0);
    // 10 / 3 leaves 1 over. Turns go 0, 3, 2, 1, so chair 3 gets 3 + 1 = 4 and the shares add up
    // to 10.
    EXPECT_EQ(m_rules.ShareOfAmount(3, 0, 10), 4);
    EXPECT_EQ(m_rules.ShareOfAmount(2, 0, 10), 3);
    EXPECT_EQ(m_rules.ShareOfAmount(1, 0, 10), 3);
}

TEST(Settlement, LossReductionStaysOff)
{
    CCardRules rules;
    EXPECT_EQ(rules.LossReductionEnabled(), 0);
    int chance = 0;
    int shares[4];
    int cuts[4];
    // The table can be read while the feature is off. Its three filled shares add up to 100, and
    // the fourth entry asked for comes back as 0.
    rules.GetLossReductionTable(chance, shares, cuts, 4);
    EXPECT_EQ(chance, 55);
    EXPECT_EQ(std::vector<int>(shares, shares + 4), (std::vector<int>{84, 12, 4, 0}));
    EXPECT_EQ(std::vector<int>(cuts, cuts + 4), (std::vector<int>{10, 50, 100, 0}));
    std::int32_t changes[4] = {-100, 50, 50, 0};
    rules.SettlementHook(changes);
    EXPECT_EQ(changes[0], -100);
    std::int32_t ids[4];
    std::int32_t amounts[4];
    EXPECT_EQ(rules.ReportReductions(ids, amounts), 0);
    // A reduced loss only ever shrinks, by at least one and at most all of it.
    for (int i = 0; i < 200; ++i) {
        // The result is random, so repeated calls check its range: -7 may stay or become -6 to 0.
        const int reduced = rules.ReduceLoss(-7);
        EXPECT_TRUE(reduced == -7 || (reduced > -7 && reduced <= 0)) << reduced;
    }
    EXPECT_EQ(rules.ReduceLoss(5), 5);
}
