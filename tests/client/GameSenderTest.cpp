/*
 * Checks the requests a recording sender writes and the way it takes the answers. The fixture
 * joins the sender to a fake host and a deal state; a test sets `sender.answer`, makes the call,
 * then reads the recorded type, body and wait value back through Last(). Expected bodies are built
 * from 32-bit words, while play requests are read back through their record type. Answers that are
 * short, carry another code or do not come at all must leave the caller's variables, the deal
 * state and the host's data as they were. The closing test drives a free function that ties a chat
 * line to the success of its request.
 */
#include <algorithm>
#include <array>

#include <gtest/gtest.h>

#include "client/ExitAnswer.h"
#include "client/GameState.h"
#include "rules/CardRules.h"
#include "rules/Cards.h"
#include "rules/GameMessages.h"
#include "tests/client/RecordingClient.h"

namespace
{

using clienttest::RecordingSender;
using Words = std::vector<std::int32_t>;

// Words go in at offsets 0, 4, 8 and so on, and the rest stays zero, so Bytes({5001, 3001, 5, 2},
// 32) is 16 bytes of data and 16 of zeros. The words have to fit: size is at least four times
// their number.
std::vector<std::uint8_t> Bytes(const Words& words, std::size_t size)
{
    std::vector<std::uint8_t> b(size, 0);
    for (std::size_t i = 0; i < words.size(); ++i)
        rules::msg::PutI32(b, 4 * i, words[i]);
    return b;
}

// The sender is given pointers to the host and the state. Both are declared before it and so are
// destroyed after it.
class Sender : public testing::Test
{
protected:
    Sender()
    {
        sender.SetApp(&host);
        sender.SetGameState(&state);
    }
    // Needs at least one recorded request, since back() of an empty vector is undefined. The
    // reference may dangle once another request is recorded.
    const RecordingSender::Sent& Last() const { return sender.sent.back(); }

    TestGameHost host;
    CGameState state;
    RecordingSender sender;
};

// The own place of TestGameHost: user 5001, room 3001, table 5, chair 2.
TEST_F(Sender, EveryFixedRequestIsLaidOutAsTheServerReadsIt)
{
    std::string error;
    struct Case {
        const char* name;
        std::function<void()> send;
        int type;
        Words words;
        std::size_t size;
        // 1 where the call waits for the server's reply, as for the snapshot, the trump call and
        // the burial; 0 where the request is sent one way.
        int wait;
    };
    const std::array<std::int32_t, 8> bury = {1, 2, 3, 4, 5, 6, 7, 8};
    // A finished body: ten words fill 40 bytes and 16 zero bytes follow. The sender must pass it
    // on unchanged.
    const std::vector<std::uint8_t> expose = Bytes({5001, 3001, 5, 2, 49, 0, 0, 0, 1, 1}, 56);
    const Case cases[] = {
        {"ready", [&] { sender.SendReady(error); }, 201160, {5001, 3001, 5, 2}, 32, 0},
        {"ready with a short body",
         [&] {
             // A caller's body of 16 bytes must go out filled up to 32 with zeros. Its own words 7
             // and 8 stay in front and are not replaced by the player's place.
             sender.SendReady(error, Bytes({7, 8}, 16));
         },
         201160,
         {7, 8},
         32,
         0},
        {"snapshot", [&] { sender.FetchGameState(); }, 201140, {5001, 3001, 5, 2}, 32, 1},
        {"ask to see", [&] { sender.SendAskSeeCards(); }, 221050, {5001, 3001, 5, 2}, 32, 0},
        {"allow to see",
         [&] { sender.SendAllowSeeCards(6001, 1); },
         221052,
         {5001, 3001, 5, 2, 6001, 1},
         40,
         0},
        {"call trump",
         [&] { sender.SendCallTrump(27, 2); },
         225000,
         {5001, 3001, 5, 2, 27, rules::CardSuit(27), rules::CardRank(27), 2},
         48,
         1},
        {"bury",
         [&] { sender.SendBuryCards(error, bury); },
         225005,
         {5001, 3001, 5, 2, 1, 2, 3, 4, 5, 6, 7, 8},
         160,
         1},
        {"exit reply",
         [&] { sender.SendExitReply(5002, 1); },
         400007,
         {5001, 3001, 5, 2, 5002, 1},
         40,
         0},
        {"expose",
         [&] { sender.SendExpose(expose); },
         401000,
         {5001, 3001, 5, 2, 49, 0, 0, 0, 1, 1},
         56,
         0},
        {"auto-play time-out",
         [&] { sender.SendAutoPlayTimeout(); },
         401001,
         {5001, 3001, 5, 2},
         56,
         0},
        {"deal done",
         [&] {
             sender.SendDealDone(Bytes({5001, 3001, 5, 2}, 56));
         },
         401002,
         {5001, 3001, 5, 2},
         56,
         0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.send();
        EXPECT_EQ(Last().type, c.type);
        // Compares length and padding as well as the words: the burial has 12 words in 48 bytes,
        // so the other 112 of its 160 must be zero.
        EXPECT_EQ(Last().body, Bytes(c.words, c.size));
        EXPECT_EQ(Last().wait, c.wait);
    }
}

TEST_F(Sender, ExitReasonIsCutTo63BytesAndTerminated)
{
    // The body is 16 bytes of place and a 64-byte text field. Of the 70 characters 63 are kept, at
    // offsets 16 to 78, which leaves offset 79 for the terminator.
    sender.SendExitRequest(std::string(70, 'x'));
    ASSERT_EQ(Last().body.size(), 80u);
    EXPECT_EQ(Last().type, 400006);
    EXPECT_EQ(std::string(Last().body.begin() + 16, Last().body.begin() + 79),
              std::string(63, 'x'));
    EXPECT_EQ(Last().body[79], 0);
    // A two-byte GBK character is never split.
    sender.SendExitRequest(std::string(62, 'x') + "\xC5\xC6");
    // 62 letters and the two-byte character make 64 bytes, one more than fits. Its first byte
    // alone would fit at offset 78, but the whole character is dropped and a zero stands there.
    EXPECT_EQ(Last().body[16 + 62], 0);
}

TEST_F(Sender, PlayRequestAndTimeOutReport)
{
    std::array<std::int32_t, 13> cards;
    // -1 marks an empty slot. Two of the 13 slots are filled next, so the request must count two
    // cards.
    cards.fill(-1);
    cards[0] = 12;
    cards[1] = 25;
    std::array<std::int32_t, 13> replaced{};
    int next = -1;
    int lead = -1;
    // The two words of a good reply come back through the out parameters: 3 as the next chair, 1
    // as the lead.
    sender.answer = GameReply{10, Bytes({3, 1}, 8)};
    ASSERT_TRUE(sender.SendPlayCards(cards, replaced, next, lead));
    EXPECT_EQ(next, 3);
    EXPECT_EQ(lead, 1);
    EXPECT_EQ(Last().type, 221080);
    EXPECT_EQ(Last().wait, 1);
    rules::PlayRequestRecord r;
    ASSERT_TRUE(r.Read(Last().body));
    // The fixed part takes 104 bytes and each card four more. The report further down has no cards
    // and ends at 104.
    EXPECT_EQ(Last().body.size(), 104u + 8u);
    EXPECT_EQ(r.userId, 5001);
    EXPECT_EQ(r.chair, 2);
    EXPECT_EQ(r.senderTable, 5);
    EXPECT_EQ(r.senderChair, 2);
    EXPECT_EQ(r.senderUser, 5001);
    EXPECT_EQ(std::string(r.machineId, 31), TestGameHost::kMachineId);
    EXPECT_EQ(r.cardCount, 2);
    EXPECT_EQ(r.cards[1], 25);
    // The expected type comes from the same rules over all 13 slots, empty ones included, with the
    // state's current trump and level.
    CCardRules rules;
    EXPECT_EQ(r.playType,
              rules.PlayType(cards.data(), 13, state.GetTrumpSuit(), state.GetLevelRank()));

    // The stalled chair's player in the place, the reporter behind it, no cards.
    ASSERT_TRUE(sender.SendTimeoutReport(0));
    ASSERT_TRUE(r.Read(Last().body));
    EXPECT_EQ(Last().body.size(), 104u);
    EXPECT_EQ(Last().wait, 0);
    // 5002 is the player at chair 0, the one reported. The sender fields still name the own user
    // and chair.
    EXPECT_EQ(r.userId, 5002);
    EXPECT_EQ(r.chair, 0);
    EXPECT_EQ(r.senderUser, 5001);
    EXPECT_EQ(r.senderChair, 2);
    EXPECT_EQ(r.playType, 0);
    EXPECT_EQ(r.cardCount, 0);
}

TEST_F(Sender, PlayRepliesOfEveryKind)
{
    std::array<std::int32_t, 13> cards;
    cards.fill(-1);
    cards[0] = 12;
    std::vector<std::int32_t> many;
    for (int i = 0; i < 20; ++i)
        many.push_back(100 + i);
    // Five words, the place and the count, come before the ids. The count is passed apart from the
    // ids, so a reply can claim more cards than it carries.
    const auto replacement = [](int count, std::vector<std::int32_t> ids) {
        Words w = {5001, 3001, 5, 2, count};
        w.insert(w.end(), ids.begin(), ids.end());
        return Bytes(w, 4 * w.size());
    };
    struct Case {
        const char* name;
        std::optional<GameReply> answer;
        bool result;
        int next;
        // -7 here and -9 in `next` are the values set before the call, so they mean that nothing
        // was written. With 20 ids the 13 slots take 100 to 112 and the rest is dropped; with a
        // claim of 13 but two ids sent, slot 12 keeps its -7.
        int firstReplaced, lastReplaced; // entries 0 and 12 of the out list
    };
    const Case cases[] = {
        {"10 with data", GameReply{10, Bytes({1, 0}, 8)}, true, 1, -7, -7},
        {"10 without data", GameReply{10, {}}, false, -9, -7, -7},
        {"10 cut short", GameReply{10, Bytes({1}, 4)}, false, -9, -7, -7},
        {"221100 with two", GameReply{221100, replacement(2, {40, 41})}, false, -9, 40, -7},
        {"221100 with 20", GameReply{221100, replacement(20, many)}, false, -9, 100, 112},
        {"221100 claiming more than it carries", GameReply{221100, replacement(13, {40, 41})},
         false, -9, 40, -7},
        {"221100 with a negative count", GameReply{221100, replacement(-1, {40})}, false, -9, -7,
         -7},
        {"other code", GameReply{1010, Bytes({1, 1}, 8)}, false, -9, -7, -7},
        {"time-out", std::nullopt, false, -9, -7, -7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        sender.answer = c.answer;
        std::array<std::int32_t, 13> out;
        out.fill(-7);
        int next = -9;
        int lead = -9;
        EXPECT_EQ(sender.SendPlayCards(cards, out, next, lead), c.result);
        EXPECT_EQ(next, c.next);
        EXPECT_EQ(out[0], c.firstReplaced);
        EXPECT_EQ(out[12], c.lastReplaced);
    }
}

TEST_F(Sender, SnapshotReplacesTheDealStateOnlyWhenWhole)
{
    rules::GameSnapshotRecord r;
    r.gameCount = 4;
    const auto bytes = r.Write();
    // A good code with the last byte missing, then a whole record under another code: both must be
    // refused before the state is looked at.
    sender.answer = GameReply{10, std::vector<std::uint8_t>(bytes.begin(), bytes.end() - 1)};
    EXPECT_FALSE(sender.FetchGameState());
    sender.answer = GameReply{1010, r.Write()};
    EXPECT_FALSE(sender.FetchGameState());
    EXPECT_EQ(state.GetGameCount(), 0);
    sender.answer = GameReply{10, r.Write()};
    EXPECT_TRUE(sender.FetchGameState());
    EXPECT_EQ(state.GetGameCount(), 4);
}

// The enter reply's data: a longer reply gives the deal its first 756 bytes, checked as a whole
// record; a shorter one, or one whose first 756 bytes are out of range, changes nothing.
TEST_F(Sender, EnterDataGiveTheDealTheirFirst756Bytes)
{
    rules::GameSnapshotRecord r;
    r.gameCount = 6;
    std::vector<std::uint8_t> longer = r.Write();
    // The filler past the record must not matter, as the comparison at the end covers just the
    // host's own data.
    longer.resize(800, 0x7F);
    const auto untouched = host.gameData;
    sender.StoreGameData(std::span(longer).first(755));
    EXPECT_EQ(host.gameData, untouched);
    r.mainChair = 4;
    std::vector<std::uint8_t> bad = r.Write();
    // Made as long as the good data, so that chair 4, not the length, is the ground for refusal.
    bad.resize(800, 0);
    sender.StoreGameData(bad);
    EXPECT_EQ(host.gameData, untouched);
    sender.StoreGameData(longer);
    EXPECT_TRUE(std::equal(host.gameData.begin(), host.gameData.end(), longer.begin()));
}

TEST_F(Sender, TimeoutsAndTheCallOfAPlayerWithoutARecord)
{
    EXPECT_EQ(sender.RequestTimeout(221080), 10);
    // A plain connection gives the times to expect for requests that the game sender does not
    // treat specially.
    const CGameConnection base;
    for (const int type : {201140, 225000, 200110, 201210})
        EXPECT_EQ(sender.RequestTimeout(type), base.RequestTimeout(type)) << type;
    // No record exists for user 7777, so the call fails before anything is sent.
    EXPECT_FALSE(sender.CallPlayer(7777));
    EXPECT_TRUE(sender.sent.empty());
    EXPECT_TRUE(sender.CallPlayer(5002));
    EXPECT_EQ(Last().type, 201200);
}

} // namespace

namespace
{

TEST(AnswerExitRequest, WritesTheChatLineOnlyOnceTheAnswerWentOut)
{
    clienttest::RecordingClient client;
    RecordingSender sender;
    sender.SetApp(&client.host);
    // Without an answer the request is still recorded, but the function returns false and the chat
    // stays empty.
    sender.answer.reset(); // not connected
    EXPECT_FALSE(client::AnswerExitRequest(sender, client, 5002, 1));
    EXPECT_EQ(sender.sent.size(), 1u);
    EXPECT_TRUE(client.events.empty());
    sender.answer = GameReply{10, {}};
    EXPECT_TRUE(client::AnswerExitRequest(sender, client, 5002, 0));
    EXPECT_EQ(sender.sent.back().type, 400007);
    EXPECT_EQ(client.events, clienttest::Events{"chat  <c=2906200>alice拒绝bob的退出请求 \r\n"});
}

} // namespace
