// What the stand-in server sends for the events of a table, held field by field against the same
// layouts the client's readers are tested with. The requests that drive it are written out from
// their layouts too.
#include <algorithm>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "platform/core/Paths.h"
#include "tests/platform/core/TempDir.h"
#include "tests/protocol/Layout.h"
#include "tests/standins/server/GameTableFixture.h"

using proto::Fixture;
using proto::IntIn;
using srvtest::Sent;

namespace
{

constexpr char kMachine[] = "fedcba9876543210fedcba9876543210";

// The place {user, room, table, chair} and zeros to `size`.
Fixture Head(std::int32_t user, int chair, std::size_t size, int table = 0)
{
    Fixture f{size};
    f.Is(0, {user, 3001, table, chair});
    return f;
}

std::vector<int> CardsIn(const std::vector<std::uint8_t>& b, std::size_t at, int n)
{
    std::vector<int> cards;
    for (int i = 0; i < n; ++i)
        cards.push_back(IntIn(b, at + 4 * static_cast<std::size_t>(i)));
    return cards;
}

class Standin : public srvtest::GameTableTest
{
protected:
    // 200110 with the own wire player behind the enter part (244 bytes).
    Sent EnterAs(std::int32_t user, int chair, const std::string& name, int lookOn = 0)
    {
        server->OnConnected(static_cast<srv::ClientId>(user));
        Fixture f{244};
        f.Is(0, {user, 0, 77, 3001, 0, chair}).T(24, 32, kMachine).I(56, lookOn);
        f.Is(108, {user, 0, 0, 0, chair, 0, 17}).T(108 + 36, 32, name).T(108 + 68, 16, "号");
        return Ask(user, 200110, f.Bytes());
    }
    // The last notice of an id to a user.
    std::vector<std::uint8_t> Last(std::int32_t user, int id)
    {
        const auto n = Notices(user, id);
        if (n.empty()) {
            ADD_FAILURE() << user << " was not told " << id;
            return {};
        }
        return n.back().body;
    }
    // 221080: the own place, +20 table, +24 chair, +28 user, +32 machine id, +100 n, +104 cards.
    static std::vector<std::uint8_t> PlayBody(std::int32_t user, int chair,
                                              const std::vector<int>& cards)
    {
        Fixture f = Head(user, chair, 104 + 4 * cards.size());
        f.Is(20, {0, chair, user}).T(32, 32, kMachine).I(100, static_cast<int>(cards.size()));
        for (std::size_t i = 0; i < cards.size(); ++i)
            f.I(104 + 4 * i, cards[i]);
        return f.Bytes();
    }
    // Plays the first card of the hand, or the cards the server names instead; the reply's code.
    int PlayTurn(std::int32_t user, int chair)
    {
        std::vector<int> cards = {Hand(user, chair).front()};
        for (int tries = 0; tries < 4; ++tries) {
            const Sent r = Ask(user, 221080, PlayBody(user, chair, cards));
            if (r.number == 10) {
                // Reply data: +0 the chair to move, +4 1 when the play completed the trick.
                Fixture reply{8};
                reply.I(0, table->IsRunning() ? table->Rules().GetCurrentChair() : IntIn(r.body, 0))
                    .I(4, IntIn(r.body, 4));
                proto::ExpectLayout(r.body, reply);
                m_ownPlays[user].push_back({outbox.sent.size(), cards});
                return r.number;
            }
            if (r.number != 221100)
                return r.number;
            // Reply data of 221100: the place, +16 count n, +20 the n cards.
            const int n = IntIn(r.body, 16);
            Fixture named = Head(user, chair, 20 + 4 * static_cast<std::size_t>(std::max(n, 0)));
            named.I(16, n);
            cards = CardsIn(r.body, 20, n);
            for (int i = 0; i < n; ++i)
                named.I(20 + 4 * static_cast<std::size_t>(i), cards[static_cast<std::size_t>(i)]);
            proto::ExpectLayout(r.body, named);
        }
        return -1;
    }
    void SeatFour()
    {
        for (int c = 0; c < 4; ++c)
            ASSERT_EQ(EnterAs(101 + c, c, "玩家" + std::to_string(c)).number, 200500);
    }
    void AllReady()
    {
        for (int c = 0; c < 4; ++c)
            Tell(101 + c, 201160, Head(101 + c, c, 32).Bytes());
        ASSERT_TRUE(table->IsRunning());
    }
};

// 211040 for one chair: +0 game count, +32 trump suit -1, +40 turn seconds 20, +44 A 5, +48 B 30,
// +52 D 4, +56 C 2, +60 no chair with option 0x4000, +64 the hand; the rest the deal's.
Fixture StartLayout()
{
    Fixture f{116};
    f.I(0, 1).F(4, 28).I(32, -1).F(36, 4).Is(40, {20, 5, 30, 4, 2, 0}).F(64, 52);
    return f;
}

} // namespace

TEST_F(Standin, SeatingChatCallReadyCofferAndLeavingMatchTheirLayouts)
{
    Open(0, false);
    ASSERT_EQ(EnterAs(101, 0, "甲").number, 200500);
    ASSERT_EQ(EnterAs(102, 1, "乙").number, 200500);

    // 211011: the newcomer's wire player; figures are the server's own (a new account: a user
    // starts with network speed 50 and 100 points, title 4; standins/common/UserProfiles.h).
    Fixture seated{136};
    seated.I(0, 102).I(12, 0).I(16, 1).I(24, 17).I(28, 50).T(36, 32, "乙").T(68, 16, "号");
    seated.Is(84, {10000, 4, 100});
    proto::ExpectLayout(Last(101, 211011), seated);

    // 201210: the chat request relayed, +48 the text.
    Tell(102, 201210, Head(102, 1, 128).T(16, 32, kMachine).T(48, 80, "你好").Bytes());
    proto::ExpectLayout(Last(101, 201210), Fixture{128}.F(0, 48).T(48, 80, "你好"));

    // 201200: the caller's place, +16 the called user, +20 his chair.
    Tell(102, 201200, Head(102, 1, 40).Is(16, {101, 0}).Bytes());
    proto::ExpectLayout(Last(101, 201200), Head(102, 1, 40).Is(16, {101, 0}));

    // 211420: +0 user, +4 chair, +8 kind 2 (saved), +12 amount, +16 carried now, +20 base.
    const Sent saved = Ask(
        101, 200042,
        Fixture{112}.Is(0, {101, 77, 3001, 0, 0, 500, 0}).T(48, 32, kMachine).I(80, 10000).Bytes());
    ASSERT_EQ(saved.number, 10);
    proto::ExpectLayout(Last(102, 211420), Fixture{24}.Is(0, {101, 0, 2, 500, 9500, 0}));

    // 201160: the ready player's place and 16 zero bytes.
    Tell(101, 201160, Head(101, 0, 32).Bytes());
    proto::ExpectLayout(Last(102, 201160), Head(101, 0, 32));

    // 211020: +0 the looker-on who went.
    ASSERT_EQ(EnterAs(105, 0, "观", 1).number, 200500);
    server->OnDisconnected(105);
    proto::ExpectLayout(Last(101, 211020), Fixture{4}.I(0, 105), true);

    // 211010: +0 user, +4 chair, +28 table.
    Tell(102, 201120,
         Fixture{96}.Is(0, {102, 3001, 0, 1, 0, 0, 1, 102}).T(32, 32, kMachine).Bytes());
    proto::ExpectLayout(Last(101, 211010), Fixture{32}.I(0, 102).I(4, 1).I(28, 0));
}

TEST_F(Standin, ComputerPlayersAreSeatedInTheWireLayout)
{
    Open(0, true);
    ASSERT_EQ(EnterAs(101, 2, "甲").number, 200500);
    const auto seated = Notices(101, 211011);
    ASSERT_EQ(seated.size(), 3u);
    for (const Sent& s : seated) {
        const int chair = IntIn(s.body, 16);
        SCOPED_TRACE(chair);
        ASSERT_TRUE(chair >= 0 && chair < 4 && chair != 2);
        // The server's own figures and texts; the fields it does not keep are zero.
        Fixture f{136};
        f.I(0, table->ComputerAt(chair)).F(4, 4).I(12, 0).I(16, chair).F(24, 8).F(36, 52);
        f.F(84, 12).F(100, 12);
        proto::ExpectLayout(s.body, f);
        EXPECT_FALSE(proto::TextIn(s.body, 36, 32).empty());
        EXPECT_NE(table->ComputerAt(chair), 0);
    }
}

TEST_F(Standin, ChatNoticeCarriesTheSendersUserIdAtZero)
{
    Open(0, false);
    ASSERT_EQ(EnterAs(101, 0, "甲").number, 200500);
    ASSERT_EQ(EnterAs(102, 1, "乙").number, 200500);
    Tell(102, 201210, Head(102, 1, 128).T(16, 32, kMachine).T(48, 80, "你好").Bytes());
    proto::ExpectLayout(Last(101, 201210), Fixture{128}.I(0, 102).F(4, 44).T(48, 80, "你好"));
}

TEST_F(Standin, TableChangeNoticeMatchesItsLayout)
{
    Open(0, false, 2);
    ASSERT_EQ(EnterAs(101, 0, "甲").number, 200500);
    ASSERT_EQ(Ask(101, 201300, Head(101, 0, 32).Bytes()).number, 10);
    // +8 table, +12 own chair, +16 count, +68 the wire players.
    const auto body = Last(101, 211700);
    const int chair = IntIn(body, 12);
    Fixture moved{68 + 136};
    moved.I(8, 1).I(12, chair).I(16, 1);
    moved.I(68, 101).I(68 + 12, 1).I(68 + 16, chair).I(68 + 24, 17).I(68 + 28, 50);
    moved.T(68 + 36, 32, "甲").T(68 + 68, 16, "号").Is(68 + 84, {10000, 4, 100});
    proto::ExpectLayout(body, moved);
    EXPECT_TRUE(chair >= 0 && chair < 4) << chair;
}

TEST_F(Standin, DealNoticesMatchTheirLayouts)
{
    Open(0, false);
    SeatFour();
    // A looker-on of chair 0 asks to see; the player allows it.
    ASSERT_EQ(EnterAs(105, 0, "观", 1).number, 200500);
    Tell(105, 221050, Head(105, 0, 32).Bytes());
    proto::ExpectLayout(Last(101, 221050), Fixture{32}.I(0, 105).F(4, 12));
    Tell(101, 221052, Head(101, 0, 40).Is(16, {105, 1}).Bytes());
    proto::ExpectLayout(Last(105, 221160), Head(101, 0, 40).Is(16, {105, 1}));
    AllReady();

    // 211040 to every chair; the four hands are the pack.
    std::set<int> pack;
    std::map<int, std::vector<int>> hands;
    for (int c = 0; c < 4; ++c) {
        SCOPED_TRACE(c);
        const auto start = Last(101 + c, 211040);
        proto::ExpectLayout(start, StartLayout());
        hands[c] = CardsIn(start, 64, 13);
        pack.insert(hands[c].begin(), hands[c].end());
        EXPECT_EQ(IntIn(start, 28), table->Rules().GetCurrentChair()) << "first leader";
    }
    EXPECT_EQ(pack.size(), 52u);
    EXPECT_EQ(*pack.begin(), 0);
    EXPECT_EQ(*pack.rbegin(), 51);

    // 221200 to the looker-on: +4 chair, +8 count, +12 the cards; 64 bytes.
    const auto watched = Last(105, 221200);
    proto::ExpectLayout(watched, Fixture{64}.I(4, 0).I(8, 13).F(12, 52));
    const std::vector<int> shown = CardsIn(watched, 12, 13);
    EXPECT_EQ(std::multiset<int>(shown.begin(), shown.end()),
              std::multiset<int>(hands[0].begin(), hands[0].end()));

    // 225110: no body.
    ASSERT_EQ(Notices(101, 225110).size(), 1u);
    EXPECT_TRUE(Notices(101, 225110).back().body.empty());

    // 400006 and 400007: the sender's place, then the reason, or the requester and the answer.
    Tell(102, 400006, Head(102, 1, 80).T(16, 64, "有事").Bytes());
    proto::ExpectLayout(Last(101, 400006), Head(102, 1, 80).T(16, 64, "有事"));
    Tell(101, 400007, Head(101, 0, 40).Is(16, {102, 0}).Bytes());
    proto::ExpectLayout(Last(102, 400007), Head(101, 0, 40).Is(16, {102, 0}));

    // 201140: the 756-byte snapshot of chair 0 before the first play; the same record comes
    // with the enter reply of a player who dropped and enters again.
    const auto expectSnapshot = [&](const std::vector<std::uint8_t>& body, int chair) {
        const int leader = table->Rules().GetCurrentChair();
        Fixture f{756};
        f.I(0, 1).F(4, 16).I(20, leader).F(24, 8).I(32, leader).I(36, -1).F(40, 4);
        f.Is(44, {20, 5, 30, 4, 2, 0, -1, 0, 0, 0});
        f.F(84, 32).Rep(116, 4 * 13, -1).Rep(324, 4 * 16, -1).Rep(580, 4, 0).Rep(596, 4, 0);
        f.Rep(612, 4, 13).F(628, 52).F(680, 32).Is(712, {0, -1, -1}).Rep(724, 4, 0);
        f.Is(740, {0, 1, 0, 0});
        proto::ExpectLayout(body, f);
        const std::vector<int> own = CardsIn(body, 628, 13);
        EXPECT_EQ(std::multiset<int>(own.begin(), own.end()),
                  std::multiset<int>(hands[chair].begin(), hands[chair].end()));
    };
    const Sent snap = Ask(101, 201140, Head(101, 0, 32).Bytes());
    ASSERT_EQ(snap.number, 10);
    expectSnapshot(snap.body, 0);
    server->OnDisconnected(102);
    const Sent back = EnterAs(102, 1, "玩家1");
    ASSERT_EQ(back.number, 200500);
    expectSnapshot(back.body, 1);

    // The whole deal, every turn played by its player.
    for (int step = 0; step < 60 && table->IsRunning(); ++step) {
        const int chair = table->Rules().GetCurrentChair();
        ASSERT_EQ(PlayTurn(101 + chair, chair), 10);
    }
    ASSERT_FALSE(table->IsRunning());

    // 221170 as the looker-on saw every play: +0 user, +4 chair, +8 chair to move, +12 trick
    // complete, +16 play type, +20 cards left, +60 opens the trick, +80 n, +84 the cards.
    const auto plays = Notices(105, 221170);
    const auto tricks = Notices(105, 211090);
    ASSERT_EQ(plays.size(), 52u);
    ASSERT_EQ(tricks.size(), 13u);
    std::map<int, int> played; // card -> chair
    for (std::size_t i = 0; i < plays.size(); ++i) {
        SCOPED_TRACE("play " + std::to_string(i));
        const auto& b = plays[i].body;
        const int chair = IntIn(b, 4);
        const bool complete = i % 4 == 3;
        const int next = complete ? IntIn(tricks[i / 4].body, 0)
                                  : (i + 1 < plays.size() ? IntIn(plays[i + 1].body, 4) : -1);
        Fixture f{88};
        f.Is(0, {101 + chair, chair, next, complete ? 1 : 0}).F(16, 4);
        f.I(20, 12 - static_cast<int>(i / 4)).I(60, i % 4 == 0 ? 1 : 0).I(80, 1).F(84, 4);
        proto::ExpectLayout(b, f);
        const int card = IntIn(b, 84);
        EXPECT_NE(std::find(hands[chair].begin(), hands[chair].end(), card), hands[chair].end());
        played[card] = chair;
        if (complete && i + 1 < plays.size()) {
            EXPECT_EQ(IntIn(plays[i + 1].body, 4), next) << "the taker leads";
        }
    }
    EXPECT_EQ(played.size(), 52u);

    // 211090: +0 the taker, +4 the points of chairs 0 to 3 so far; only the taker's change.
    std::vector<int> points(4, 0);
    for (std::size_t t = 0; t < tricks.size(); ++t) {
        SCOPED_TRACE("trick " + std::to_string(t));
        const auto& b = tricks[t].body;
        const int taker = IntIn(b, 0);
        ASSERT_TRUE(taker >= 0 && taker < 4);
        for (int c = 0; c < 4; ++c)
            if (c != taker) {
                EXPECT_EQ(IntIn(b, 4 + 4 * c), points[c]) << c;
            }
        points[taker] = IntIn(b, 4 + 4 * taker);
        proto::ExpectLayout(b, Fixture{20}.I(0, taker).F(4, 16));
    }

    // 211080: the 1028-byte result; every chair-indexed array uses its first four entries.
    const auto result = Last(105, 211080);
    {
        Fixture f{1028};
        // The sides (+20) are the engine's for all eight entries.
        f.F(0, 8).I(8, 4).I(12, 1).F(16, 40).Rep(56, 8, 0);
        f.Is(88, {points[0], points[1], points[2], points[3]}).Rep(104, 4, 0);
        for (const std::size_t at : {120u, 160u, 192u, 224u, 256u, 288u, 320u, 352u, 384u})
            f.F(at, 16).Rep(at + 16, 4, 0);
        f.F(152, 8).F(416, 64).F(544, 4).F(580, 180);
        f.Rep(776, 4 * 13, -1).F(984, 16).Is(1000, {played[49], played[9]}).F(1008, 4);
        proto::ExpectLayout(result, f);
        EXPECT_EQ(IntIn(result, 0) & 1, 1) << "deal over";
    }

    // 211030: +0 count, +20 entries of 52: user, -, points, carried silver, level, title.
    const auto scores = Last(105, 211030);
    const int n = IntIn(scores, 0);
    ASSERT_EQ(n, 4);
    Fixture f{20 + 4 * 52};
    f.I(0, 4).F(4, 16);
    for (int e = 0; e < 4; ++e) {
        const std::size_t at = 20 + 52 * static_cast<std::size_t>(e);
        const int user = IntIn(scores, at);
        const int chair = user - 101;
        ASSERT_TRUE(chair >= 0 && chair < 4) << user;
        // Each user started with 100 points.
        f.I(at, user).F(at + 4, 4).I(at + 8, 100 + IntIn(result, 288 + 4 * chair));
        f.I(at + 12, 10000 + IntIn(result, 320 + 4 * chair)).F(at + 16, 36);
    }
    proto::ExpectLayout(scores, f);
}

TEST_F(Standin, ExposureNoticeEchoesTheRequestsLayout)
{
    Open(0x40, false);
    SeatFour();
    AllReady();
    ASSERT_TRUE(table->InExposurePhase());
    EXPECT_TRUE(Notices(101, 225110).empty());
    int holder = -1;
    for (int c = 0; c < 4; ++c) {
        const auto hand = CardsIn(Last(101 + c, 211040), 64, 13);
        if (std::find(hand.begin(), hand.end(), 49) != hand.end())
            holder = c;
    }
    ASSERT_NE(holder, -1);
    // 401000: the place, +16 up to four cards, +32 shown, +36 count.
    Tell(101 + holder, 401000, Head(101 + holder, holder, 56).I(16, 49).Is(32, {1, 1}).Bytes());
    const int other = (holder + 1) % 4;
    proto::ExpectLayout(Last(101 + other, 401000),
                        Head(101 + holder, holder, 56).I(16, 49).Is(32, {1, 1}));
    Pass(srvtest::kTurnOutMs + 2000);
    ASSERT_FALSE(table->InExposurePhase());
    ASSERT_EQ(Notices(101, 225110).size(), 1u);
    EXPECT_TRUE(Notices(101, 225110).back().body.empty());
}

TEST_F(Standin, BeatenThrowIsShownInThePlayLayout)
{
    // Chair 1 takes the first trick and throws two diamonds that chair 2 beats.
    TempDir dir;
    dir.Write("test.ini", srvtest::DealIni(srvtest::kThrowDeal));
    plat::SetProgramDir(dir.Path());
    Open(0, false);
    SeatFour();
    AllReady();
    plat::SetProgramDir({});
    ASSERT_EQ(Ask(101, 221080, PlayBody(101, 0, {13})).number, 10);
    for (const int chair : {3, 2})
        ASSERT_EQ(PlayTurn(101 + chair, chair), 10);
    ASSERT_EQ(Ask(102, 221080, PlayBody(102, 1, {25})).number, 10);
    ASSERT_EQ(Ask(102, 221080, PlayBody(102, 1, {11, 10})).number, 221100);
    // 221175: +4 the chair, +80 n, +84 the cards; the rest as in a play.
    proto::ExpectLayout(Last(101, 221175),
                        Fixture{92}.Is(0, {102, 1}).F(8, 72).Is(80, {2, 11, 10}));
}

TEST_F(Standin, RepliesMatchTheirLayouts)
{
    srv::ServerOptions options;
    options.tables = 1;
    options.minSilver = 20000;
    options.dailyTakeLimit = 1000;
    options.protectPassword = 4321;
    options.roomOptions = 0x40;
    options.randomSeatWaitS = 30;
    server = std::make_unique<srv::GameServer>(std::move(options), outbox);
    ASSERT_EQ(EnterAs(101, 0, "甲").number, 200500);

    // 201001: a 28-byte record, int 0 the major and int 1 the minor version.
    const Sent version = Ask(101, 201001, {});
    proto::ExpectLayout(version.body, Fixture{28}.Is(0, {4, 1}).F(8, 20));

    // 201130: the first int is the room's options.
    proto::ExpectLayout(Ask(101, 201130, Head(101, 0, 32).Bytes()).body, Fixture{4}.I(0, 0x40),
                        true);

    // 201125 while the random seat holds: 210085 with the seconds still to wait in int 0.
    const Fixture leave = Fixture{96}.Is(0, {101, 3001, 0, 0, 0, 0, 0, 101}).T(32, 32, kMachine);
    const Sent wait = Ask(101, 201125, leave.Bytes());
    ASSERT_EQ(wait.number, 210085);
    EXPECT_GT(IntIn(wait.body, 0), 0);
    EXPECT_LE(IntIn(wait.body, 0), 30);

    // 201161 below the room's minimum: 210090 with +8 the silver carried and +12 the minimum.
    const Sent low = Ask(101, 201161, Head(101, 0, 32).Bytes());
    ASSERT_EQ(low.number, 210090);
    proto::ExpectLayout(low.body, Fixture{16}.F(0, 8).Is(8, {10000, 20000}), true);

    // 200040: int 1 the coffer's balance; 32 bytes are read.
    const Fixture query = Fixture{76}.Is(0, {101, 77, 0}).T(12, 32, kMachine);
    const Sent coffer = Ask(101, 200040, query.Bytes());
    ASSERT_EQ(coffer.number, 10);
    proto::ExpectLayout(coffer.body, Fixture{32}.F(0, 4).I(4, 100000).F(8, 24), true);

    // 200043: int 0 the user id, int 1 the eight-digit challenge; 24 bytes are read.
    const Sent challenge = Ask(101, 200043, query.Bytes());
    ASSERT_EQ(challenge.number, 10);
    proto::ExpectLayout(challenge.body, Fixture{24}.I(0, 101).F(4, 4), true);
    const int c = IntIn(challenge.body, 4);
    EXPECT_TRUE(c >= 10000000 && c <= 99999999) << c;

    // 200041 beyond the daily limit: 60086 with {used today, the limit}.
    const Sent take = Ask(101, 200041,
                          Fixture{112}
                              .Is(0, {101, 77, 3001, 0, 0, 5000, srv::ProtectAnswer(c, 4321)})
                              .T(48, 32, kMachine)
                              .I(80, 10000)
                              .Bytes());
    ASSERT_EQ(take.number, 60086);
    proto::ExpectLayout(take.body, Fixture{8}.Is(0, {0, 1000}), true);

    // 200042 that would go below the room's minimum: 211424 with the minimum in int 0.
    const Sent save = Ask(
        101, 200042,
        Fixture{112}.Is(0, {101, 77, 3001, 0, 0, 500, 0}).T(48, 32, kMachine).I(80, 10000).Bytes());
    ASSERT_EQ(save.number, 211424);
    proto::ExpectLayout(save.body, Fixture{4}.I(0, 20000), true);
}
