/*
 * Plays whole deals through DealHost and checks the results against rules worked out separately
 * here. A deal runs from Start through an optional exposure phase and single plays until DealOver,
 * and Close then settles it into a GameResultRecord; RunAutoDeal does all of this in one call. The
 * host works on a CCardRules object that outlives the deal, so scores, the game count and the
 * choice of the next leader carry over. Seeds make the shuffles and choices repeatable, and the
 * program directory and tick source are global, so tests put them back at the end.
 */
#include "rules/DealHost.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <set>
#include <vector>

#include <gtest/gtest.h>

#include "../platform/core/TempDir.h"
#include "RulesFixture.h"
#include "platform/core/ByteIo.h"
#include "platform/core/Paths.h"
#include "platform/core/Random.h"
#include "platform/core/Tick.h"
#include "rules/CardRules.h"

using namespace rules;

namespace
{

// Base stake for the silver; score changes smaller than this are too small to move any.
constexpr int kBase = 10;

// Points of one chair's taken cards in the plain game, counted apart from the engine.
int PlainPoints(const std::int32_t* taken, int n)
{
    // Expects only scoring cards in the list, which is why a count of 16 can stand for all of
    // them: 13 hearts, the queen, the jack and the ten.
    int sum = 0;
    bool ten = false;
    int hearts = 0;
    // The hearts are counted first because the sign of each one depends on whether the set is
    // complete.
    for (int i = 0; i < n; ++i)
        hearts += CardSuit(taken[i]) == 2;
    const bool allPoints = n == 16;
    const bool allHearts = hearts == 13;
    for (int i = 0; i < n; ++i) {
        const int id = taken[i];
        int p = 0;
        if (id == 49)
            p = -100;
        else if (id == 9)
            p = 100;
        else if (id == 21)
            ten = true;
        else if (CardSuit(id) == 2) {
            const int rank = CardRank(id);
            // Two to four score 0, five to ten score -10, and from the jack (rank 10) each step
            // costs 10 more: the ace, rank 13, gives -20 - 30 = -50.
            p = rank <= 3 ? 0 : rank <= 9 ? -10 : -20 - 10 * (rank - 10);
        }
        // A full set of hearts turns only the hearts positive, so a queen taken with them still
        // costs 100. With all sixteen cards everything counts positive: 200 + 100 + 100, doubled
        // to 800 by the ten.
        sum += allPoints || (allHearts && CardSuit(id) == 2) ? std::abs(p) : p;
    }
    // The ten has no value of its own to double, so alone it is set to 25 and comes out as 50.
    if (ten && n == 1)
        sum = 25;
    return ten ? 2 * sum : sum;
}

// One accepted play; PlayOut keeps them in order, so the first is the opening lead.
struct Play {
    int chair;
    int card;
};

// Runs each test once per variant. The parameter is the variant's option word, given to all four
// chairs before the first deal.
class WholeDeals : public ::testing::TestWithParam<int>
{
protected:
    void SetUp() override { plat::SetProgramDir(m_dir.Path()); }
    void TearDown() override { plat::SetProgramDir({}); }

    // Seats four players with silver on and the variant word on every chair.
    void SeatTable(CCardRules& rules, int variant)
    {
        SeatFourPlayers(rules, 100000, 0);
        // The bit with value 4 switches silver on, beside the bits of the variant.
        for (int c = 0; c < 4; ++c)
            rules.SetChairOption(c, variant | 4);
    }

    static StartParams Start()
    {
        StartParams p = OpenStart();
        p.stakeRequest = 1;
        p.baseStakeRequest = kBase;
        p.stakeCap = 1; // silver moves one to one, far inside the deposits: no loss is cut
        return p;
    }

    // Each chair exposes a random part of its special cards, as players at a table would.
    static void Expose(CCardRules& rules, DealHost& host)
    {
        // Variants without an exposure phase have nothing to expose or finish, so the test can
        // call this for every deal.
        if (!host.InExposurePhase())
            return;
        for (int chair = 0; chair < 4; ++chair) {
            std::vector<std::int32_t> cards;
            // The choice draws on the same seeded source as the shuffle, so a failing seed repeats
            // its exposures too.
            for (int card : {49, 9, 21, 38})
                if (rules.ChairHoldsCard(chair, card) && plat::RandomBelow(2))
                    cards.push_back(card);
            // In this variant a request with any card besides the jack of diamonds is refused as a
            // whole, so the others are dropped first.
            if (rules.Variant(kVariantExposeJack))
                cards.erase(
                    std::remove_if(cards.begin(), cards.end(), [](int c) { return c != 9; }),
                    cards.end());
            // A request without cards is refused, so a chair that exposes nothing makes no call.
            if (!cards.empty()) {
                EXPECT_TRUE(host.Expose(chair, cards));
            }
        }
        // Needed even when nobody exposed a card: no play is accepted until the phase is over.
        host.FinishExposure();
    }

    // Plays the deal out with the engine's automatic plays and checks every trick.
    std::vector<Play> PlayOut(CCardRules& rules, DealHost& host)
    {
        std::vector<Play> plays;
        std::vector<Play> trick;
        // The limit of 52 plays ends the loop should the host never report the end of the deal.
        while (!host.DealOver() && plays.size() < 52) {
            const int chair = rules.GetCurrentChair();
            const PlayOutcome out = host.AutoPlay(chair);
            EXPECT_EQ(out.status, PlayStatus::kAccepted) << "chair " << chair;
            // EXPECT does not stop the test, and a refused play adds nothing to plays, so without
            // the break the loop could go on forever.
            if (out.status != PlayStatus::kAccepted)
                break;
            EXPECT_EQ(CountNonNegative(out.cards.data(), kListSize), 1);
            plays.push_back({chair, out.cards[0]});
            trick.push_back(plays.back());
            // Flag 0x200 says a trick waits for plays, whatever the host's call order.
            EXPECT_EQ((rules.StateFlags() & kStateTrickOpen) != 0, !out.trickComplete)
                << "after play " << plays.size();
            if (out.trickComplete) {
                EXPECT_EQ(trick.size(), 4u);
                const int led = CardSuit(trick[0].card);
                // Within a suit a higher id is a higher card, so ids can be compared once the suit
                // matches. With 13 led and 2, 25 and 40 following, 25 wins: 40 is larger but a
                // spade.
                Play best = trick[0];
                for (const Play& p : trick)
                    if (CardSuit(p.card) == led && p.card > best.card)
                        best = p;
                // The winner of the trick leads the next one.
                EXPECT_EQ(out.nextChair, best.chair);
                trick.clear();
            }
        }
        return plays;
    }

    TempDir m_dir;
};

} // namespace

TEST_P(WholeDeals, EveryDealPlaysOutAndSettlesToZero)
{
    const int variant = GetParam();
    for (std::uint64_t seed = 1; seed <= 60; ++seed) {
        SCOPED_TRACE(seed);
        plat::SeedRandom(seed);
        // One rules object serves all three deals, since the later ones depend on what the earlier
        // ones left behind.
        CCardRules rules;
        DealHost host(rules);
        SeatTable(rules, variant);
        int previousQueen = -1;
        for (int deal = 0; deal < 3; ++deal) {
            SCOPED_TRACE(deal);
            int chair = -1;
            ASSERT_EQ(host.Start(Start(), chair), START_OK);
            // Read before any play, while the queen of spades is still in a hand; its holder is
            // expected to open the next plain deal.
            const int queenHolder = rules.HolderOfCard(49);
            Expose(rules, host);
            const std::vector<Play> plays = PlayOut(rules, host);
            ASSERT_TRUE(host.DealOver());

            // The fixed first lead; later plain deals open with last deal's queen holder.
            if (variant & kVariantPartners)
                EXPECT_EQ(plays[0].card, 48);
            else if (deal == 0)
                EXPECT_EQ(plays[0].card, 13);
            else
                EXPECT_EQ(plays[0].chair, previousQueen);
            previousQueen = queenHolder;

            // Every card is played at most once and the rest are still held.
            std::set<int> seen;
            for (const Play& p : plays)
                EXPECT_TRUE(seen.insert(p.card).second) << p.card;
            int held = 0;
            int takenScoring = 0;
            for (int c = 0; c < 4; ++c) {
                // A deal can end before all cards are played, so the cards still in hand are added
                // to the plays to reach 52.
                held += rules.CardsHeld(c);
                takenScoring += rules.TakenCount(c);
                // PlainPoints knows neither the partners' heart values nor the doubling by
                // exposure, so only the plain variant is compared.
                if (variant == 0) {
                    EXPECT_EQ(rules.Points(c),
                              PlainPoints(rules.TakenCards(c), rules.TakenCount(c)));
                }
            }
            EXPECT_EQ(held + static_cast<int>(plays.size()), 52);
            EXPECT_EQ(takenScoring, 16); // a deal ends once every scoring card is out

            // Close adds the changes to the players' scores, so the old scores must be copied
            // before it.
            std::array<int, 4> scoreBefore{};
            for (int c = 0; c < 4; ++c)
                scoreBefore[c] = rules.Player(c)->score;
            GameResultRecord result;
            host.Close(result, {});
            int scoreSum = 0;
            int silverSum = 0;
            bool anySilver = false;
            bool anyBigChange = false;
            for (int c = 0; c < 4; ++c) {
                scoreSum += result.scoreChange[c];
                silverSum += result.silverChange[c];
                anySilver |= result.silverChange[c] != 0;
                // The division by the base drops fractions: 9 / 10 gives 0. Silver is therefore
                // expected exactly when some chair's change reaches 10.
                anyBigChange |= std::abs(result.scoreChange[c]) >= kBase;
                EXPECT_EQ(rules.Player(c)->score, scoreBefore[c] + result.scoreChange[c]);
            }
            EXPECT_EQ(scoreSum, 0);
            EXPECT_EQ(silverSum, 0);
            EXPECT_EQ(anySilver, anyBigChange) << "silver voided";
            EXPECT_EQ(result.chairCount, 4);
            EXPECT_EQ(result.resultFlags & kResultOver, kResultOver);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Variants, WholeDeals,
                         ::testing::Values(0, kVariantPartners, kVariantExposeAll,
                                           kVariantExposeJack),
                         [](const auto& info) {
                             // Test names must be unique and limited to letters, digits and
                             // underscores. A variant added to the values without its own case
                             // here would become a second "Plain" and clash with the first.
                             switch (info.param) {
                             case kVariantPartners:
                                 return std::string("Partners");
                             case kVariantExposeAll:
                                 return std::string("ExposeAll");
                             case kVariantExposeJack:
                                 return std::string("ExposeJack");
                             default:
                                 return std::string("Plain");
                             }
                         });

TEST(DealHost, RefusesPlaysOutOfTurnAndOfOthersCards)
{
    TempDir dir;
    plat::SetProgramDir(dir.Path());
    CCardRules rules;
    DealHost host(rules);
    SeatFourPlayers(rules);
    int chair = -1;
    ASSERT_EQ(host.Start(OpenStart(), chair), START_OK);
    const int leader = rules.GetCurrentChair();
    // Turns run to decreasing chairs, so the previous chair plays next; the last check relies on
    // that.
    const int other = rules.PreviousChair(leader);
    EXPECT_EQ(host.Play(other, std::vector<std::int32_t>{13}).status, PlayStatus::kNotAllowed);
    // Any card of the other chair will do; the loop stops at the first one found.
    int foreign = -1;
    for (int id = 0; id < 52 && foreign < 0; ++id)
        if (rules.HolderOfCard(id) == other)
            foreign = id;
    // A foreign card and an empty play are kRefused, while a play out of turn is kNotAllowed.
    // Neither may use up the turn: the same leader's two of clubs is accepted afterwards.
    EXPECT_EQ(host.Play(leader, std::vector<std::int32_t>{foreign}).status, PlayStatus::kRefused);
    EXPECT_EQ(host.Play(leader, std::vector<std::int32_t>{}).status, PlayStatus::kRefused);
    EXPECT_EQ(host.Play(leader, std::vector<std::int32_t>{13}).status, PlayStatus::kAccepted);
    EXPECT_EQ(rules.GetCurrentChair(), other);
    plat::SetProgramDir({});
}

// The result record as the client reads it, at the offsets it reads.
TEST(DealHost, ResultRecordOffsetsAfterADeal)
{
    TempDir dir;
    plat::SetProgramDir(dir.Path());
    plat::SeedRandom(99);
    CCardRules rules;
    DealHost host(rules);
    SeatFourPlayers(rules);
    int chair = -1;
    ASSERT_EQ(host.Start(OpenStart(), chair), START_OK);
    // ASSERT returns from the test at the first play that fails, so the loop cannot spin on a
    // refused one.
    while (!host.DealOver())
        ASSERT_EQ(host.AutoPlay(rules.GetCurrentChair()).status, PlayStatus::kAccepted);
    // Both values are taken before Close, to compare the record with the table as the play left
    // it.
    const int queen = rules.QueenPlayer();
    const int remaining = rules.CardsHeld(0);
    GameResultRecord result;
    host.Close(result, {});
    const Bytes b = result.Write();
    ASSERT_EQ(b.size(), 1028u);
    // Reads a little-endian word and makes it signed, so that negative changes and -1 entries keep
    // their sign. The size check above must come first, as the offsets are not checked here.
    auto word = [&](std::size_t at) { return static_cast<std::int32_t>(plat::GetU32LE(&b[at])); };
    EXPECT_EQ(word(0) & 1, 1);
    EXPECT_EQ(word(8), 4);
    EXPECT_EQ(word(12), 1);
    int sum = 0;
    for (int c = 0; c < 4; ++c)
        sum += word(288 + 4 * c);
    EXPECT_EQ(sum, 0);
    for (int c = 0; c < 4; ++c)
        EXPECT_EQ(word(88 + 4 * c), result.points[c]);
    EXPECT_EQ(word(1000), queen);
    int held = 0;
    // Chair 0's hand takes 13 words from 776; a negative word is an empty place.
    for (int i = 0; i < 13; ++i)
        held += word(776 + 4 * i) >= 0;
    EXPECT_EQ(held, remaining);
    EXPECT_EQ(word(1008), result.collector);
    plat::SetProgramDir({});
}

TEST(DealHost, SeatsFourAndRunsDealsToTheSettledResult)
{
    TempDir dir;
    plat::SetProgramDir(dir.Path());
    plat::SeedRandom(5);
    CCardRules rules;
    DealHost host(rules);
    for (int c = 0; c < 4; ++c) {
        UserRecord user;
        user.userId = 500 + c;
        user.deposit = 10000;
        EXPECT_TRUE(host.Seat(c, user, 4));
    }
    // Chairs run from 0 to 3, so a fifth player is turned away.
    EXPECT_FALSE(host.Seat(4, UserRecord{}, 0));
    StartParams start = OpenStart();
    start.stakeRequest = 1;
    start.baseStakeRequest = 10;
    for (int deal = 1; deal <= 3; ++deal) {
        GameResultRecord result;
        ASSERT_EQ(host.RunAutoDeal(start, result, {}), START_OK);
        // The count goes up by one per deal because host and rules stay the same for all three.
        EXPECT_EQ(result.gameCount, deal);
        EXPECT_EQ(result.resultFlags & kResultOver, kResultOver);
        int silver = 0;
        for (int c = 0; c < 4; ++c)
            silver += result.silverChange[c];
        EXPECT_EQ(silver, 0);
    }
    plat::SetProgramDir({});
}

// Pins the outcome of seeded computer games: any change to the deal, the play choices or the
// settlement shows here. When a change is meant to alter games, take the new value from the
// failure message.
TEST(DealHost, SignatureOfSeededGames)
{
    TempDir dir;
    plat::SetProgramDir(dir.Path());
    std::uint64_t hash = 1469598103934665603ull; // FNV-1a
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        // Each seed gets a new table, so its games do not depend on those before; only the hash
        // runs through all of them.
        plat::SeedRandom(seed);
        CCardRules rules;
        DealHost host(rules);
        SeatFourPlayers(rules, 5000);
        for (int c = 0; c < 4; ++c)
            rules.SetChairOption(c, 4);
        StartParams start = OpenStart();
        start.stakeRequest = 1;
        start.baseStakeRequest = 10;
        for (int deal = 0; deal < 2; ++deal) {
            GameResultRecord result;
            ASSERT_EQ(host.RunAutoDeal(start, result, {}), START_OK);
            // All bytes of the record count, in order, so a change to its layout alters the hash
            // as much as a change to the play does. The 64-bit product is meant to wrap.
            for (std::uint8_t byte : result.Write())
                hash = (hash ^ byte) * 1099511628211ull;
        }
    }
    EXPECT_EQ(hash, 3753345927014999884ull);
    plat::SetProgramDir({});
}

// The exposure phase takes its own time: the first leader still gets his whole turn.
TEST(DealHost, TurnClockStartsWhenThePlayDoes)
{
    TempDir dir;
    plat::SetProgramDir(dir.Path());
    std::uint32_t now = 1000;
    plat::SetTickSource([&] { return now; });
    CCardRules rules;
    DealHost host(rules);
    SeatFourPlayers(rules);
    for (int c = 0; c < 4; ++c)
        rules.SetChairOption(c, kVariantExposeAll);
    int chair = -1;
    ASSERT_EQ(host.Start(OpenStart(), chair), START_OK);
    ASSERT_TRUE(host.InExposurePhase());
    // Longer than a whole turn: if the clock ran from Start, the leader would have timed out
    // before he could play.
    now += 30000;
    host.FinishExposure();
    EXPECT_EQ(rules.TurnTimedOut(), 0);
    // Counted from the end of the exposure phase, this is past the limit.
    now += 22001;
    EXPECT_EQ(rules.TurnTimedOut(), 1);
    // The tick source refers to the local now and must not outlive it.
    plat::SetTickSource({});
    plat::SetProgramDir({});
}

// A first deal that ends before its first lead (a player left) leaves the two of clubs due: the
// next deal must open with its holder, or nobody could make the lead the rules demand.
TEST(DealHost, TwoOfClubsStaysDueUntilItIsLed)
{
    TempDir dir;
    plat::SetProgramDir(dir.Path());
    // The seed has to give a second deal in which the main chair does not hold the two of clubs.
    // ASSERT_NE below checks that; if a change to the shuffle makes it fail, another seed is
    // needed.
    plat::SeedRandom(12);
    CCardRules rules;
    DealHost host(rules);
    SeatFourPlayers(rules);
    int chair = -1;
    ASSERT_EQ(host.Start(OpenStart(), chair), START_OK);
    rules.SetLeaveResult(0, 0);
    GameResultRecord result;
    host.Close(result, {}, true);
    // Read before the next Start, while it still belongs to the deal that was broken off.
    const int mainBefore = rules.MainChair();
    ASSERT_EQ(host.Start(OpenStart(), chair), START_OK);
    ASSERT_NE(rules.HolderOfCard(13), mainBefore); // the main chair alone could not lead
    EXPECT_EQ(rules.GetCurrentChair(), rules.HolderOfCard(13));
    // The automatic lead must be accepted too, which shows that the deal can really go on from
    // this chair.
    EXPECT_EQ(host.AutoPlay(rules.GetCurrentChair()).status, PlayStatus::kAccepted);
    plat::SetProgramDir({});
}
