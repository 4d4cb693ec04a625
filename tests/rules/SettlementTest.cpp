#include "rules/Settlement.h"

#include <vector>

#include <gtest/gtest.h>

#include "GameTableFixture.h"

using namespace rules;

namespace
{

using Four = std::vector<std::int32_t>;

} // namespace

TEST(Settlement, LevelFromThresholds)
{
    struct Case {
        int value, factor, level;
    };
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
        Four after, fee;
        int total;
    };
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
    const Case cases[] = {{{100, -100, 0, 0}, 10, 0},
                          {{100, -110, 0, 0}, 10, 1},
                          {{100, -100, 0, 0}, 0, 1},
                          {{90, -100, 0, 0}, 0, 1}};
    for (const Case& c : cases) {
        Four changes = c.changes;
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
    FixDeck(Striped());
    StartParams p = OpenStart();
    p.stakeRequest = 1;
    p.baseStakeRequest = 1;
    p.settlementMode = kModeTax;
    p.feeUnit = 1;
    SeatFourPlayers(m_rules, 1000, 0);
    for (int c = 0; c < 4; ++c)
        m_rules.SetChairOption(c, 4);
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
    EXPECT_LE(silver + fees, 0);
    EXPECT_EQ(r.stake, 1);
}
