// Plays a client must not get through, the words of the trick-taken notice, and what a player who
// enters a running deal is shown.
#include <algorithm>
#include <map>

#include <gtest/gtest.h>

#include "rules/Cards.h"
#include "rules/DealRecords.h"
#include "standins/server/GameTable.h"
#include "tests/standins/server/GameBodies.h"
#include "tests/standins/server/GameTableFixture.h"

using srvtest::CardsAt;
using srvtest::GameTableTest;
using srvtest::IntAt;
using srvtest::PlayBody;
using srvtest::Sent;

namespace
{

constexpr std::size_t kScoreEntryAt = 20; // count and four zero words
// Entry c starts at 20 + 52 * c, so the four lie at 20, 72, 124 and 176, each opening with a user
// id.
constexpr std::size_t kScoreEntrySize = 52;

// The parameter is the room option value passed to Open, so the same bad plays are tried under
// each rule variant.
class BadPlay : public GameTableTest, public testing::WithParamInterface<int>
{
protected:
    // The computers play until chair 0 (user 101) is to move in the state `wanted` names.
    bool PlayUntil(bool leading)
    {
        for (int step = 0; step < 60 && table->IsRunning(); ++step) {
            const auto& rules = table->Rules();
            // Fewer than 13 cards means chair 0 has already played once, so the rule for the
            // deal's first lead cannot be what refuses a card. The last condition picks between
            // leading a trick and following in one.
            if (rules.GetCurrentChair() == 0 && rules.CardsHeld(0) < 13 &&
                rules.TrickUnderWay() != leading)
                return true;
            // Chair 0 is to move but not in the state asked for, so he makes an ordinary play to
            // carry the deal on.
            if (rules.GetCurrentChair() == 0)
                EXPECT_EQ(PlayTurn(101, 0), srv::kOk);
            else
                Pass(srvtest::kTurnOutMs);
        }
        // The deal ended or 60 steps went by without the state coming up; callers assert on this.
        return false;
    }

    struct Case {
        const char* name;
        std::vector<int> cards;
        int code = srv::kRequestFailed;
    };
    // Each case is refused outright: no replacement cards, nobody told, the deal as it was.
    void ExpectRefused(const std::vector<Case>& cases)
    {
        // The clock stands still throughout this method, so the snapshots can be compared byte for
        // byte: any difference comes from the play.
        const auto before = Ask(101, srv::kGameSnapshot, {}).body;
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            const std::size_t sent = outbox.sent.size();
            const Sent r = Ask(101, srv::kGamePlayCards, PlayBody(101, 0, c.cards));
            EXPECT_EQ(r.number, c.code);
            EXPECT_TRUE(r.body.empty());
            // This fixture's Ask does not clear the outbox, so one more entry means the reply
            // alone. The count is taken anew for each case because the snapshot request below adds
            // its own reply.
            EXPECT_EQ(outbox.sent.size(), sent + 1) << "a notice went out";
            EXPECT_EQ(Ask(101, srv::kGameSnapshot, {}).body, before);
        }
    }
};

TEST_P(BadPlay, IsRefusedOutrightAndTheDealGoesOn)
{
    Open(GetParam());
    // One human at chair 0; computers fill the other three.
    Start({0});
    ASSERT_TRUE(PlayUntil(true));
    const std::vector<int> hand = Hand(101, 0);
    const auto suitOf = [](int card) { return rules::CardSuit(card); };
    const auto other = std::find_if(hand.begin(), hand.end(),
                                    [&](int c) { return suitOf(c) != suitOf(hand.front()); });
    ASSERT_NE(other, hand.end()) << "a hand of one suit";
    // Finds the lowest card number missing from the hand: with 0, 1 and 3 held it gives 2. It
    // stops by 12 at the latest, since the hand has at most 12 cards by now.
    int notHeld = 0;
    while (std::find(hand.begin(), hand.end(), notHeld) != hand.end())
        ++notHeld;
    std::vector<int> tooMany = hand;
    tooMany.push_back(notHeld);
    ExpectRefused({
        {"a lead of two suits", {hand.front(), *other}},
        {"the same card twice", {hand.front(), hand.front()}},
        {"a card not held", {notHeld}},
        {"more cards than the hand", tooMany},
        {"a count with no card", {-1}},
        // No cards at all is another player's report of this chair's clock: it changes nothing.
        {"no cards", {}, srv::kOk},
    });

    ASSERT_TRUE(PlayUntil(false));
    // A single card was led, which is what makes an answer of two cards wrong by its count.
    ASSERT_EQ(table->Rules().CardsLed(), 1);
    ExpectRefused({
        {"two cards on a single lead", {hand.front(), *other}},
        {"a count with no card", {-1}},
    });
    // Playing on to the end shows that the refusals left the deal in working order.
    PlayDeal({{0, 101}});
    EXPECT_EQ(table->DealsPlayed(), 1);
}

// The suffix is printed in decimal, so the two runs are called options0 and options64.
INSTANTIATE_TEST_SUITE_P(Variants, BadPlay, testing::Values(0, 0x40),
                         [](const auto& info) { return "options" + std::to_string(info.param); });

TEST_F(GameTableTest, ThreeRefusedPlaysGetReplacementCardsAndTheFourthIsRefused)
{
    Open(0, false);
    Start({0, 1, 2, 3});
    // The first lead must be the two of clubs alone.
    const int leader = table->Rules().GetCurrentChair();
    const std::int32_t user = 101 + leader;
    std::vector<int> hand = Hand(user, leader);
    // What is left are cards he really holds but may not lead, so the refusal is about the rule
    // and not about ownership. PlayTurn is no use here, as it would take up the replacement at
    // once.
    std::erase(hand, rules::kTwoOfClubs);
    for (int attempt = 1; attempt <= 3; ++attempt) {
        SCOPED_TRACE(attempt);
        const Sent r = Ask(user, srv::kGamePlayCards, PlayBody(user, leader, {hand[0]}));
        EXPECT_EQ(r.number, srv::kPlayReplaced);
        EXPECT_EQ(CardsAt(r.body, 16), std::vector<int>{rules::kTwoOfClubs});
    }
    // The same play a fourth time gets a plain refusal. It costs him neither the turn nor a card,
    // and the correct lead is still accepted below.
    EXPECT_EQ(Ask(user, srv::kGamePlayCards, PlayBody(user, leader, {hand[0]})).number,
              srv::kRequestFailed);
    EXPECT_EQ(table->Rules().GetCurrentChair(), leader);
    EXPECT_EQ(table->Rules().CardsHeld(leader), 13);
    EXPECT_EQ(Ask(user, srv::kGamePlayCards, PlayBody(user, leader, {rules::kTwoOfClubs})).number,
              srv::kOk);
}

TEST_F(GameTableTest, TheTrickTakenNoticeNamesTheHighestCardOfTheLedSuit)
{
    Open(0);
    // A looker-on hears of every play, chair 0's too.
    constexpr std::int32_t kLookerOn = 900;
    // He enters before the deal starts, so his record has the plays of every trick from the first
    // on.
    ASSERT_EQ(Enter(kLookerOn, 0, true).number, srv::kEnterOk);
    Start({0});
    PlayDeal({{0, 101}});
    std::vector<std::pair<int, int>> trick; // chair, card
    int tricks = 0;
    for (const Sent& s : Received(kLookerOn)) {
        if (!s.reply && s.number == srv::kNotifyCardsPlayed)
            trick.push_back({IntAt(s.body, 4), CardsAt(s.body, 80).front()});
        if (s.reply || s.number != srv::kNotifyTrickTaken)
            continue;
        SCOPED_TRACE(testing::Message() << "trick " << tricks);
        // The four plays must reach a client before the notice that the trick is taken, or a
        // client would score an unfinished trick.
        ASSERT_EQ(trick.size(), 4u);
        const int led = rules::CardSuit(trick.front().second);
        // Starts from the lead and moves only to a higher number of the led suit; a higher card of
        // another suit does not win. If chair 2 leads 5 and chair 0 adds 9 of that suit, chair 0
        // must be named.
        auto best = trick.front();
        for (const auto& play : trick)
            if (rules::CardSuit(play.second) == led && play.second > best.second)
                best = play;
        EXPECT_EQ(IntAt(s.body, 0), best.first);
        trick.clear();
        ++tricks;
    }
    // Each chair holds 13 cards and plays one to a trick.
    EXPECT_EQ(tricks, 13);
}

TEST_F(GameTableTest, TheEnterSnapshotAndTheNoticesAfterItNeitherOverlapNorLeaveAGap)
{
    // Computers that wait: a move falls due while nobody ticks, and the newcomer's arrival runs it.
    constexpr std::uint32_t kDelay = 1000;
    Open(0, true, 1, kDelay);
    // Start is not used because it expects the deal to run right after the ready requests, while
    // these computers take time to act.
    ASSERT_EQ(Enter(101, 0).number, srv::kEnterOk);
    Tell(101, srv::kReady, {});
    for (int i = 0; i < 8 && !table->IsRunning(); ++i)
        Pass(kDelay);
    ASSERT_TRUE(table->IsRunning());
    int entered = 0;
    for (int step = 0; step < 200 && table->IsRunning() && entered < 2; ++step) {
        if (table->InExposurePhase()) {
            Pass(srvtest::kTurnOutMs + 2000);
            continue;
        }
        const int chair = table->Rules().GetCurrentChair();
        if (chair == 0) {
            ASSERT_EQ(PlayTurn(101, 0), srv::kOk);
            continue;
        }
        // A newcomer takes a computer's chair that is not the one to move.
        int seat = -1;
        for (int c = 1; c < 4; ++c)
            if (c != chair && table->IsComputer(c))
                seat = c;
        // Nobody can join usefully at this point: either the mover is no computer, so no move
        // would fall due, or no other computer's chair is left. Time moves on instead.
        if (!table->IsComputer(chair) || seat < 0) {
            Pass(srvtest::kTurnOutMs);
            continue;
        }
        // The clock is moved without a Tick, unlike Pass, so the computer's move is due but not
        // made when the newcomer's request arrives.
        now += kDelay;
        // The step number keeps the id different from that of an earlier newcomer.
        const std::int32_t user = 200 + step;
        const std::size_t from = outbox.sent.size();
        const Sent enter = Enter(user, seat);
        ASSERT_EQ(enter.number, srv::kEnterOk);
        rules::GameSnapshotRecord shown;
        ASSERT_TRUE(shown.Read(enter.body));
        std::array<int, 4> held{};
        std::copy(std::begin(shown.cardsHeld), std::end(shown.cardsHeld), held.begin());
        // Takes the cards of each play he was told of off the counts in his snapshot. If the
        // snapshot says 10 and one single play follows, 9 must remain. A play both counted and
        // announced would give one too few, and a play in neither one too many.
        for (std::size_t i = from; i < outbox.sent.size(); ++i) {
            const Sent& s = outbox.sent[i];
            if (s.client == static_cast<srv::ClientId>(user) && !s.reply &&
                s.number == srv::kNotifyCardsPlayed)
                held[static_cast<std::size_t>(IntAt(s.body, 4))] -= IntAt(s.body, 80);
        }
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(held[static_cast<std::size_t>(c)], table->Rules().CardsHeld(c))
                << "chair " << c;
        ++entered;
        // Frees the connection so that a second newcomer can repeat the check later in the deal.
        server->OnDisconnected(static_cast<srv::ClientId>(user));
    }
    EXPECT_EQ(entered, 2);
}

TEST_F(GameTableTest, APlayerComesBackToHisOwnChairAndIsSettledOnce)
{
    Open(0);
    Start({0, 3});
    server->OnDisconnected(101);
    ASSERT_TRUE(table->IsRunning());
    // Chair 1 is a computer's: taking it would seat him twice in one deal.
    server->OnConnected(101);
    EXPECT_EQ(Ask(101, srv::kEnterGame, srvtest::EnterBody(101, 0, 1)).number, srv::kEnterFailed);
    // Looking on at the other human's chair is refused as well: while the deal runs, his own chair
    // is the one he may return to.
    EXPECT_EQ(Ask(101, srv::kEnterGame, srvtest::EnterBody(101, 0, 3, 1)).number,
              srv::kEnterFailed);
    ASSERT_EQ(Ask(101, srv::kEnterGame, srvtest::EnterBody(101, 0, 0)).number, srv::kEnterOk);
    // Read after he is back and before the deal ends, so the difference below is this deal's
    // settlement alone. Settling him twice would add the change twice.
    const std::int32_t pointsBefore = server->FindAccount(101)->points;
    PlayDeal({{0, 101}, {3, 104}});

    const auto results = Notices(101, srv::kNotifyGameResult);
    ASSERT_EQ(results.size(), 1u);
    rules::GameResultRecord result;
    ASSERT_TRUE(result.Read(results[0].body));
    EXPECT_EQ(server->FindAccount(101)->points, pointsBefore + result.scoreChange[0]);
    const auto scores = Notices(101, srv::kNotifyScores);
    ASSERT_FALSE(scores.empty());
    int listed = 0;
    // Each comparison adds 1 for an entry with his id, so a second seat left over from the dropped
    // connection would make the sum 2.
    for (int c = 0; c < 4; ++c)
        listed += IntAt(scores.back().body, kScoreEntryAt + kScoreEntrySize * c) == 101;
    EXPECT_EQ(listed, 1);
}

} // namespace
