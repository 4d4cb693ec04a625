#include "rules/CardRules.h"

#include <algorithm>
#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include "GameTableFixture.h"
#include "platform/core/ByteIo.h"
#include "platform/core/Random.h"
#include "rules/Settlement.h"

using namespace rules;

namespace
{

constexpr int kPlain = 0;

// A rules object whose chairs have taken the given scoring cards, as the trick layer keeps them.
class TakenRules : public CCardRules
{
public:
    explicit TakenRules(int optionWord)
    {
        for (int c = 0; c < 4; ++c)
            SetChairOption(c, optionWord);
    }
    void Give(int chair, std::initializer_list<int> cards)
    {
        for (int id : cards)
            m_taken[chair][m_takenCount[chair]++] = id;
    }
};

std::vector<int> Hearts()
{
    std::vector<int> h;
    for (int id = 26; id <= 38; ++id)
        h.push_back(id);
    return h;
}

// The exposure request body: chair at 12, cards from 16, their count at 36.
Bytes ExposureRequest(int chair, std::vector<int> cards, int count = -1)
{
    Bytes b;
    plat::ByteWriter w(b);
    w.WriteZeros(12);
    w.WriteI32(chair);
    for (int i = 0; i < 5; ++i)
        w.WriteI32(i < static_cast<int>(cards.size()) ? cards[static_cast<std::size_t>(i)] : -1);
    w.WriteI32(count < 0 ? static_cast<int>(cards.size()) : count);
    return b;
}

} // namespace

TEST(CCardRules, CardPointsByVariantAndExposure)
{
    struct Case {
        const char* name;
        int variant;
        std::vector<int> exposed; // exposure indexes
        int card;
        int points;
    };
    const Case cases[] = {
        {"plain queen", kPlain, {}, 49, -100},
        {"plain jack", kPlain, {}, 9, 100},
        {"plain ten of clubs scores 0", kPlain, {}, 21, 1},
        {"plain two of hearts", kPlain, {}, 26, 1},
        {"plain four of hearts", kPlain, {}, 28, 1},
        {"plain five of hearts", kPlain, {}, 29, -10},
        {"plain ten of hearts", kPlain, {}, 34, -10},
        {"plain jack of hearts", kPlain, {}, 35, -20},
        {"plain queen of hearts", kPlain, {}, 36, -30},
        {"plain king of hearts", kPlain, {}, 37, -40},
        {"plain ace of hearts", kPlain, {}, 38, -50},
        {"plain two of diamonds", kPlain, {}, 0, 0},
        {"plain ace of spades", kPlain, {}, 51, 0},
        {"exposure ignored without its variant", kPlain, {0, 3}, 49, -100},
        {"exposure ignored without its variant, ace", kPlain, {3}, 38, -50},
        {"partners two of hearts", 16, {}, 26, 1},
        {"partners three of hearts", 16, {}, 27, -10},
        {"partners eight of hearts", 16, {}, 32, -10},
        {"partners nine of hearts", 16, {}, 33, -20},
        {"partners ten of hearts", 16, {}, 34, -30},
        {"partners jack of hearts", 16, {}, 35, -40},
        {"partners ace of hearts", 16, {}, 38, -70},
        {"partners queen", 16, {}, 49, -100},
        {"variant B queen unexposed", 64, {}, 49, -100},
        {"variant B queen exposed", 64, {0}, 49, -200},
        {"variant B jack exposed", 64, {1}, 9, 200},
        {"variant B ten of clubs exposed", 64, {2}, 21, 1},
        {"variant B ace exposed: low hearts stay", 64, {3}, 27, 1},
        {"variant B ace exposed: five", 64, {3}, 29, -20},
        {"variant B ace exposed: jack", 64, {3}, 35, -40},
        {"variant B ace exposed: king", 64, {3}, 37, -80},
        {"variant B ace exposed: ace", 64, {3}, 38, -100},
        {"variant B other exposure leaves hearts", 64, {0}, 38, -50},
        {"variant A jack exposed", 32, {1}, 9, 200},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TakenRules rules(c.variant);
        for (int index : c.exposed)
            rules.SetExposure(index, kExposed, 0);
        EXPECT_EQ(rules.CardPoints(c.card), c.points);
    }
}

TEST(CCardRules, ScoreTakenCardsTable)
{
    std::vector<int> all16 = Hearts();
    all16.insert(all16.end(), {49, 9, 21});
    struct Case {
        const char* name;
        int variant;
        std::vector<int> exposed;
        std::vector<int> taken;
        int points;
        int flags;
    };
    const Case cases[] = {
        {"ten of clubs alone", kPlain, {}, {21}, 50, 0},
        {"ten of clubs with the queen", kPlain, {}, {49, 21}, -200, 0},
        {"ten of clubs doubles the jack", kPlain, {}, {21, 9}, 200, 0},
        {"ten of clubs with a zero heart", kPlain, {}, {21, 26}, 0, 0},
        {"queen alone", kPlain, {}, {49}, -100, 0},
        {"some hearts", kPlain, {}, {29, 35, 38}, -80, 0},
        {"all hearts count positive", kPlain, {}, Hearts(), 200, kResultAllHearts},
        {"all sixteen", kPlain, {}, all16, 800, kResultAllPoints},
        {"exposed ten alone", 64, {2}, {21}, 100, 0},
        {"exposed ten and queen", 64, {0, 2}, {21, 49}, -800, 0},
        {"exposed ace doubles hearts", 64, {3}, {29, 38}, -120, 0},
        {"exposed all sixteen", 64, {0, 1, 2, 3}, all16, 4 * (200 + 200 + 400), kResultAllPoints},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TakenRules rules(c.variant);
        for (int index : c.exposed)
            rules.SetExposure(index, kExposed, 0);
        for (int id : c.taken)
            rules.Give(2, {id});
        rules.ScoreTakenCards();
        EXPECT_EQ(rules.Points(2), c.points);
        EXPECT_EQ(rules.ResultFlags(), c.flags);
        EXPECT_EQ(rules.Collector(), c.flags ? 2 : -1);
        EXPECT_EQ(rules.Points(0), 0);
    }
}

TEST(CCardRules, ExposureIndex)
{
    EXPECT_EQ(CCardRules::ExposureIndex(49), 0);
    EXPECT_EQ(CCardRules::ExposureIndex(9), 1);
    EXPECT_EQ(CCardRules::ExposureIndex(21), 2);
    EXPECT_EQ(CCardRules::ExposureIndex(38), 3);
    EXPECT_EQ(CCardRules::ExposureIndex(13), -1);
    EXPECT_EQ(CCardRules::ExposureIndex(-1), -1);
}

TEST(Settlement, WorkedCaseAbsorbsTheRemainder)
{
    const std::int32_t points[4] = {100, -100, -50, -150};
    std::int32_t changes[4];
    PlainScoreChanges(points, 4, changes);
    EXPECT_EQ(std::vector<int>(changes, changes + 4), (std::vector<int>{200, -67, 0, -134}));
    EXPECT_EQ(AbsorbRemainder(points, changes, 4), 0);
    EXPECT_EQ(std::vector<int>(changes, changes + 4), (std::vector<int>{201, -67, 0, -134}));

    // Chair 1 has the absorber's points: the two share, and the odd unit of their pair stays
    // with the absorber so that the changes still add up to 0.
    const std::int32_t twins[4] = {-12, -12, -11, -10};
    PlainScoreChanges(twins, 4, changes);
    EXPECT_EQ(std::vector<int>(changes, changes + 4), (std::vector<int>{-1, -1, 0, 1}));
    EXPECT_EQ(AbsorbRemainder(twins, changes, 4), 0);
    EXPECT_EQ(std::vector<int>(changes, changes + 4), (std::vector<int>{-1, 0, 0, 1}));
}

TEST(Settlement, ScoreAndSilverChangesAlwaysSumToZero)
{
    plat::SeedRandom(7);
    // Points as deals give them: multiples of 10, ties and the lone ten of clubs' 50 included.
    for (int round = 0; round < 5000; ++round) {
        std::int32_t points[4];
        for (int& p : points)
            p = (static_cast<int>(plat::RandomBelow(161)) - 80) * 10 + (round % 3 == 0 ? 5 : 0);
        if (round % 4 == 0)
            points[3] = points[1]; // the absorber may share with a twin
        std::int32_t changes[4];
        PlainScoreChanges(points, 4, changes);
        const int absorber = AbsorbRemainder(points, changes, 4);
        ASSERT_EQ(SumChairs(changes, 4), 0) << round;
        std::int32_t silver[4];
        const int base = 1 + static_cast<int>(plat::RandomBelow(30));
        SilverFromScores(changes, 4, absorber, base, 1 + round % 5, silver);
        ASSERT_EQ(SumChairs(silver, 4), 0) << round;
        for (int c = 0; c < 4; ++c)
            if (c != absorber) {
                ASSERT_EQ(silver[c], changes[c] / base * (1 + round % 5));
            }
    }
}

TEST_F(GameTable, FirstLeadIsTheTwoOfClubsAlone)
{
    FixDeck(Striped());
    Start();
    EXPECT_EQ(m_rules.GetCurrentChair(), 1); // chair 1 holds the two of clubs
    EXPECT_EQ(Check(1, {17}), 0);
    EXPECT_EQ(Check(1, {13, 17}), 0);
    EXPECT_EQ(m_rules.FirstLeadMade(), 0);
    EXPECT_EQ(Check(1, {13}), 1);
    EXPECT_EQ(m_rules.FirstLeadMade(), 1);
}

TEST_F(GameTable, PartnersLeadWithTheJackOfSpadesEveryDeal)
{
    FixDeck(Striped());
    Start(kVariantPartners);
    EXPECT_EQ(m_rules.GetCurrentChair(), 0); // chair 0 holds the jack of spades
    EXPECT_EQ(Check(0, {0}), 0);
    EXPECT_EQ(Check(0, {48}), 1);
    // Sides: chair 1 holds both the queen and the jack of diamonds.
    EXPECT_EQ(m_rules.Side(1), 0);
    EXPECT_EQ(m_rules.Side(0), 1);
    EXPECT_TRUE(m_rules.IsSameSide(0, 2));
    EXPECT_FALSE(m_rules.IsSameSide(0, 1));
}

TEST_F(GameTable, RefusedFirstLeadLeavesTheFlagClear)
{
    FixDeck(Striped());
    Start(kVariantExposeAll); // the exposure phase comes first: nothing may be played yet
    EXPECT_TRUE(m_host.InExposurePhase());
    EXPECT_EQ(Check(1, {13}), 0);
    EXPECT_EQ(m_rules.FirstLeadMade(), 0);
    m_host.FinishExposure();
    EXPECT_EQ(Check(1, {13}), 1);
    EXPECT_EQ(m_rules.FirstLeadMade(), 1);
}

TEST_F(GameTable, HostCheckRefusesEmptyForeignAndRepeatedCards)
{
    FixDeck(Striped());
    Start();
    EXPECT_EQ(Check(1, {}), 0);
    EXPECT_EQ(Check(1, {12}), 0);     // chair 0's card
    EXPECT_EQ(Check(1, {13, 13}), 0); // the same card twice
    EXPECT_EQ(Check(7, {13}), 0);
    EXPECT_EQ(Check(1, {13}), 1);
}

TEST_F(GameTable, ValidateExposure)
{
    FixDeck(Striped());
    Start(kVariantExposeAll);
    struct Case {
        const char* name;
        Bytes request;
        int result;
    };
    const Case cases[] = {
        {"queen", ExposureRequest(1, {49}), 1},
        {"all three held", ExposureRequest(1, {49, 9, 21}), 1},
        {"queen twice", ExposureRequest(1, {49, 49}), 0},
        {"not held", ExposureRequest(1, {38}), 0},
        {"not special", ExposureRequest(1, {13}), 0},
        {"five cards", ExposureRequest(1, {49, 9, 21, 38, 13}, 5), 0},
        {"no cards", ExposureRequest(1, {}, 0), 0},
        {"bad chair", ExposureRequest(4, {49}), 0},
        {"short body", Bytes(36, 0), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(m_rules.ValidateExposure(c.request), c.result);
    }
    m_rules.SetExposure(0, kExposureDeclined, 1);
    EXPECT_EQ(m_rules.ValidateExposure(ExposureRequest(1, {49})), 0); // already decided
    m_host.FinishExposure();
    EXPECT_EQ(m_rules.ValidateExposure(ExposureRequest(1, {9})), 0); // phase over
}

TEST_F(GameTable, JackOnlyVariantExposesTheJackAlone)
{
    FixDeck(Striped());
    Start(kVariantExposeJack);
    EXPECT_EQ(m_rules.ValidateExposure(ExposureRequest(1, {49})), 0);
    EXPECT_EQ(m_rules.ValidateExposure(ExposureRequest(1, {9, 49})), 0);
    EXPECT_EQ(m_rules.ValidateExposure(ExposureRequest(1, {9})), 1);
}

// Chair 3 wins the first trick with the only other club and then leads holding the exposed queen
// of spades; chair 0 holds the exposed jack of diamonds among many diamonds.
GameTable::Hands SpecialsDeck()
{
    return {{{2, 3, 4, 5, 6, 7, 8, 10, 11, 12, 35, 36, 9},
             {13, 14, 15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 1},
             {37, 38, 40, 41, 42, 43, 44, 45, 46, 47, 48, 50, 51},
             {25, 0, 49, 39, 26, 27, 28, 29, 30, 31, 32, 33, 34}}};
}

// Chair 1 leads the two of clubs and chair 3 takes the trick with the ace of clubs.
void PlayFirstTrickOfSpecialsDeck(DealHost& host)
{
    const int plays[4][2] = {{1, 13}, {0, 2}, {3, 25}, {2, 40}};
    for (const auto& p : plays)
        ASSERT_EQ(host.Play(p[0], std::vector<std::int32_t>{p[1]}).status, PlayStatus::kAccepted);
}

TEST_F(GameTable, ExposedSpecialIsHeldBackOnTheFirstTrickOfItsSuit)
{
    FixDeck(SpecialsDeck());
    Start(kVariantExposeAll);
    ASSERT_TRUE(m_host.Expose(3, std::vector<std::int32_t>{49}));
    ASSERT_TRUE(m_host.Expose(0, std::vector<std::int32_t>{9}));
    m_host.FinishExposure();
    auto play = [&](int chair, int card) {
        return m_host.Play(chair, std::vector<std::int32_t>{card}).status;
    };
    PlayFirstTrickOfSpecialsDeck(m_host);
    ASSERT_EQ(m_rules.GetCurrentChair(), 3);

    // Leading the exposed queen before any spade trick is refused, as the client refuses it.
    EXPECT_EQ(Check(3, {49}), 0);
    EXPECT_EQ(Check(3, {39}), 1);
    ASSERT_EQ(play(3, 0), PlayStatus::kAccepted);
    ASSERT_EQ(play(2, 41), PlayStatus::kAccepted); // no diamond: a spade discard
    ASSERT_EQ(play(1, 1), PlayStatus::kAccepted);
    // Following the first diamond trick with the exposed jack while other diamonds are held.
    EXPECT_EQ(play(0, 9), PlayStatus::kRefused);
    ASSERT_EQ(play(0, 12), PlayStatus::kAccepted);
    EXPECT_EQ(m_rules.SuitLed(0), 1);
    EXPECT_EQ(m_rules.GetCurrentChair(), 0);
    EXPECT_EQ(Check(0, {9}), 1); // diamonds have been led now
}

// A hand of nothing but held-back specials must still lead something: refusing every card would
// stall the deal, so then either may be led (and the automatic lead picks one).
TEST_F(GameTable, HandOfHeldBackSpecialsMayLeadThem)
{
    FixDeck(SpecialsDeck());
    Start(kVariantExposeAll);
    ASSERT_TRUE(m_host.Expose(3, std::vector<std::int32_t>{49}));
    ASSERT_TRUE(m_host.Expose(0, std::vector<std::int32_t>{9}));
    m_host.FinishExposure();
    PlayFirstTrickOfSpecialsDeck(m_host);
    ASSERT_EQ(m_rules.GetCurrentChair(), 3);
    ASSERT_EQ(m_rules.MoveHeldCard(9, 3), 1);
    std::int32_t rest[kListSize];
    m_rules.HandOfChair(3, rest, kListSize);
    std::replace(rest, rest + kListSize, 49, -1);
    std::replace(rest, rest + kListSize, 9, -1);
    m_rules.RemovePlayedCards(3, rest);
    ASSERT_EQ(m_rules.CardsHeld(3), 2);

    EXPECT_EQ(Check(3, {49}), 1);
    EXPECT_EQ(Check(3, {9}), 1);
    EXPECT_EQ(m_host.AutoPlay(3).status, PlayStatus::kAccepted);
}

// Chair 3 holds the exposed queen with the ace of spades; chair 2 holds the king between them.
TEST_F(GameTable, BeatenThrowNeverForcesOutAHeldBackSpecial)
{
    GameTable::Hands hands = SpecialsDeck();
    std::swap(hands[3][3], hands[2][12]); // 39 to chair 2, 51 to chair 3
    FixDeck(hands);
    Start(kVariantExposeAll);
    ASSERT_TRUE(m_host.Expose(3, std::vector<std::int32_t>{49}));
    m_host.FinishExposure();
    PlayFirstTrickOfSpecialsDeck(m_host);
    ASSERT_EQ(m_rules.GetCurrentChair(), 3);

    // The king beats the queen, so the queen alone would be forced: the throw is refused.
    EXPECT_EQ(m_host.Play(3, std::vector<std::int32_t>{49, 51}).status, PlayStatus::kRefused);
    EXPECT_TRUE(m_rules.ChairHoldsCard(3, 49));
    // Without the exposure the same throw forces the queen.
    m_rules.SetExposure(CCardRules::ExposureIndex(49), kExposureDeclined, -1);
    const PlayOutcome out = m_host.Play(3, std::vector<std::int32_t>{49, 51});
    EXPECT_EQ(out.status, PlayStatus::kForced);
    EXPECT_EQ(out.cards[0], 49);
}

TEST_F(GameTable, BeatenThrowIsPlayedAsTheForcedCard)
{
    FixDeck(Striped());
    Start();
    for (int chair : {1, 0, 3, 2})
        ASSERT_EQ(m_host.AutoPlay(chair).status, PlayStatus::kAccepted);
    ASSERT_EQ(m_rules.GetCurrentChair(), 0); // the five of clubs took the first trick
    // Chair 0 throws the six and ten of diamonds; others hold higher diamonds, so the lowest
    // beaten card, the six, is played alone.
    const PlayOutcome out = m_host.Play(0, std::vector<std::int32_t>{4, 8});
    ASSERT_EQ(out.status, PlayStatus::kForced);
    EXPECT_EQ(out.cards[0], 4);
    EXPECT_EQ(CountNonNegative(out.cards.data(), kListSize), 1);
    EXPECT_EQ(out.type, kPlaySingle);
    EXPECT_TRUE(m_rules.ChairHoldsCard(0, 8));
    EXPECT_FALSE(m_rules.ChairHoldsCard(0, 4));
}
