#include "framework/HallLink.h"

#include <array>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>

#include <gtest/gtest.h>

#include "framework/HallCommandLine.h"
#include "framework/RoomState.h"
#include "platform/core/ByteIo.h"
#include "platform/core/MessageIds.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Text.h"
#include "standins/common/UserProfiles.h"
#include "standins/hall/StandinHall.h"
#include "tests/platform/core/TempDir.h"
#include "tests/standins/hall/LogLines.h"

namespace
{

const plat::Key128 kKey = {9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 1, 2, 3, 4, 5, 6};
// The hall logs window numbers in decimal, so 0x51 is looked for as window=81 and kWaitWindow as
// window=82.
constexpr std::uint32_t kFrame = 0x51;
constexpr std::uint32_t kWaitWindow = 0x52;
constexpr int kLong = 60000; // a wait that must end by an answer, not by its time-out
// For requests that are expected to get no answer: the test sits through the whole of this wait,
// so it is kept small.
constexpr int kShort = 200;

// A client link on one end of a channel, the stand-in hall serving the other on its own thread.
class HallLinkTest : public ::testing::Test
{
protected:
    // CreatePair hands back the hall's end and puts the client's descriptor in peerFd, which the
    // link's channel then takes. Hall and link get the same key, since each must read what the
    // other enciphers. The server thread starts last because it uses both hall and hallEnd.
    HallLinkTest()
    {
        options.user = 1001;
        options.table = 3;
        options.chair = 2;
        int peerFd = -1;
        hallEnd = plat::HallChannel::CreatePair(peerFd);
        hall = std::make_unique<standin::CStandinHall>(options, kKey,
                                                       [this](const auto& l) { log.Add(l); });
        link = std::make_unique<fw::CHallLink>(std::make_unique<plat::HallChannel>(peerFd), kKey);
        link->StartReader(
            [this](fw::HallRecord&& r) {
                // Both callbacks run beside the test body, so they change records and closed only
                // under the mutex that NextRecord and the waits take.
                std::lock_guard lock(mutex);
                records.push_back(std::move(r));
                arrived.notify_all();
            },
            [this] {
                std::lock_guard lock(mutex);
                closed = true;
                arrived.notify_all();
            });
        server = std::thread([this] { hall->Serve(*hallEnd); });
    }

    ~HallLinkTest() override
    {
        // Closing the hall makes Serve return, without which the join would wait for ever. A test
        // may have closed it already, in which case this is a second close.
        hall->Command("close");
        server.join();
        // The reader's callbacks use mutex, arrived and records, which are declared after link and
        // so would be destroyed before it. Dropping the link here ends it while they still exist.
        link.reset();
    }

    // Takes the oldest record, waiting up to 20 seconds for one. If none comes, a
    // value-initialised record is returned, so a missing record shows up in the caller's checks
    // instead of hanging the run.
    fw::HallRecord NextRecord()
    {
        std::unique_lock lock(mutex);
        arrived.wait_for(lock, std::chrono::seconds(20), [&] { return !records.empty(); });
        if (records.empty())
            return {};
        fw::HallRecord r = std::move(records.front());
        records.pop_front();
        return r;
    }

    // Runs a command on the hall and waits until it has been done.
    void HallDoes(const std::string& command)
    {
        // The log position is taken before the command goes out, so a "did ..." line left by an
        // earlier, equal command cannot satisfy the wait.
        const std::size_t from = log.Size();
        hall->Command(command);
        // A failed ASSERT leaves only this helper; the calling test carries on with the failure
        // recorded.
        ASSERT_NE(log.WaitFor("did " + command, from), "");
    }

    standin::HallOptions options;
    // Declared before hall, whose log callback writes to it, so it is destroyed after the hall.
    LogLines log;
    std::unique_ptr<plat::HallChannel> hallEnd;
    std::unique_ptr<standin::CStandinHall> hall;
    std::unique_ptr<fw::CHallLink> link;
    std::thread server;
    std::mutex mutex;
    std::condition_variable arrived;
    std::deque<fw::HallRecord> records;
    bool closed = false;
};

TEST_F(HallLinkTest, GameWindowBringsRoomDataTheClientAccepts)
{
    // The hall answers the announced window with room data, addressed to that window (target) and
    // sent in the name of the hall's own window (sender).
    ASSERT_TRUE(link->NotifyHallWindow(kFrame, options.table));
    EXPECT_NE(log.WaitFor("gamewnd window=81 table=3"), "");
    const fw::HallRecord r = NextRecord();
    ASSERT_EQ(r.kind, plat::COPYDATA_ROOMDATA);
    EXPECT_EQ(r.target, kFrame);
    EXPECT_EQ(r.sender, options.hallWindow);

    fw::HallCommandLine cmd;
    // The command line is made from the same options the hall was built with, so the room state
    // and the data it is given describe one and the same seat.
    ASSERT_TRUE(fw::ParseHallCommandLine(standin::HallCommandLineFor(options), 21211, cmd));
    fw::RoomState state;
    state.SetCommandLine(cmd);
    EXPECT_EQ(state.TakeRoomData(r.data), fw::RoomState::TakeResult::Accepted);
    EXPECT_EQ(state.GetChairUserId(2), 1001);
    EXPECT_EQ(state.Table().seatedCount, 4);
    EXPECT_EQ(state.GetLevelName(1), "\xD0\xC2\xCA\xD6"); // 新手 in GBK
}

TEST(HallRoomData, SeatsThePeopleTheHallKnowsAndComputersElsewhere)
{
    struct Case {
        const char* name;
        int chair, lookOn;
        std::array<int, 4> seated;
    };
    // A computer player's id is -(chair + 1): chair 1 holds -2 and chair 3 holds -4. In the second
    // case user 1002 only looks on, so chair 0 keeps its player 1003 and 1002 appears on no chair.
    const Case cases[] = {
        {"a second player at chair 2", 2, 0, {1001, -2, 1002, -4}},
        {"a looker-on at chair 0", 0, 1, {1003, -2, -3, -4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        standin::HallOptions o;
        o.user = 1002;
        o.chair = c.chair;
        o.lookOn = c.lookOn;
        o.players = {{0, c.lookOn ? 1003 : 1001}};
        fw::HallCommandLine cmd;
        ASSERT_TRUE(fw::ParseHallCommandLine(standin::HallCommandLineFor(o), 21211, cmd));
        fw::RoomState state;
        state.SetCommandLine(cmd);
        ASSERT_EQ(state.TakeRoomData(standin::RoomDataFor(o)), fw::RoomState::TakeResult::Accepted);
        for (int chair = 0; chair < 4; ++chair)
            EXPECT_EQ(state.GetChairUserId(chair), c.seated[static_cast<std::size_t>(chair)]);
    }
}

// The records follow the server's settled deals: a person's figures by every deal he played, a
// computer player's by those at the hall's table only; a line that does not read is passed over.
TEST(HallRoomData, FiguresFollowTheDealsTheServerSettled)
{
    TempDir dir;
    dir.Write("deals.log",
              "table=0 deal=1 flags=0x1 collector=-1 users=1001,-2,-3,-4 points=-100,0,0,100 "
              "scores=-300,100,100,100 silver=-300,100,100,100\n"
              "table=3 deal=1 flags=0x1 collector=-1 users=1001,-2,-3,-4 points=0,0,0,0 "
              "scores=50,-50,0,0 silver=20,-20,0,0\n"
              "table=0 deal=2 users=1001,-2\n"
              "table=0 deal=2 flags=0x1 collector=-1 users=1002,-2,-3,1001 points=0,0,0,0 "
              "scores=-10,20,0,-10 silver=-5000,5000,0,-5000\n");
    struct Case {
        int user, table;
        std::int32_t points, silver;
        const char* title; // UTF-8
    };
    // Figures are the starting 100 points and 10000 silver plus the log's scores= and silver=
    // entries at the user's position; the points= entries do not count. User 1001 sits first in
    // two readable lines and last in the fourth, giving 100 - 300 + 50 - 10 = -160. Player -2 has
    // 100 + 100 + 20 = 220 at table 0 but 50 at table 3. User 1003 is in no line and keeps the
    // start values. The title goes with the points total.
    const Case cases[] = {
        {1001, 0, 100 - 300 + 50 - 10, 10000 - 300 + 20 - 5000, "新丁"},
        {-2, 0, 100 + 100 + 20, 10000 + 100 + 5000, "高手"},
        {-2, 3, 100 - 50, 10000 - 20, "学徒"},
        {1003, 0, 100, 10000, "好手"},
    };
    // The cast back to signed matters: a total such as -160 is stored as a large unsigned word.
    const auto at = [](const std::vector<std::uint8_t>& r, std::size_t offset) {
        return static_cast<std::int32_t>(plat::GetU32LE(r.data() + offset));
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.user) + " at table " + std::to_string(c.table));
        const auto r = standin::PlayerRecordFor(c.user, c.table, -1, 0, dir.File("deals.log"));
        EXPECT_EQ(at(r, 104), c.points);
        EXPECT_EQ(at(r, 80), c.silver);
        EXPECT_EQ(plat::GbkToUtf8(reinterpret_cast<const char*>(r.data() + 88)), c.title);
    }
    // Without a log, or with one that is not there, the figures the users start with.
    for (const std::string& log : {std::string(), dir.File("missing.log")}) {
        const auto r = standin::PlayerRecordFor(1001, 0, -1, 0, log);
        EXPECT_EQ(at(r, 104), standin::kStartPoints);
        EXPECT_EQ(at(r, 80), standin::kStartSilver);
    }
}

TEST_F(HallLinkTest, SignRepliesInTimeForTheRightUser)
{
    // Each test has a fresh link, so its first request carries token 1.
    const std::string sign = link->RequestSign(kWaitWindow, options.user, kLong);
    EXPECT_EQ(sign.size(), 32u);
    EXPECT_NE(log.WaitFor("sign window=82 token=1"), "");
    // The next request has a token of its own and gets the same signature.
    EXPECT_EQ(link->RequestSign(kWaitWindow, options.user, kLong), sign);
    EXPECT_NE(log.WaitFor("token=2"), "");
}

TEST_F(HallLinkTest, SignReplyForAnotherUserReleasesWithoutAnswer)
{
    // HallDoes returns once the new mode is in force, so the request that follows is sure to meet
    // it. The reply for the wrong user still ends the wait, which is why kLong can be used here.
    HallDoes("sign wrong-user");
    EXPECT_EQ(link->RequestSign(kWaitWindow, options.user, kLong), "");
}

TEST_F(HallLinkTest, UnknownTokenAndLateReplyGiveNoSignature)
{
    HallDoes("sign unknown-token");
    // A reply with a token nobody asked for wakes no request, so this one runs out its kShort.
    EXPECT_EQ(link->RequestSign(kWaitWindow, options.user, kShort), "");

    HallDoes("sign hold");
    EXPECT_EQ(link->RequestSign(kWaitWindow, options.user, kShort), "");
    // The mode goes back to answering before the held reply is released, so the next request is
    // answered normally while the late reply is on its way.
    HallDoes("sign answer");
    // The late reply finds its request still listed; a new request still gets its own answer.
    HallDoes("release");
    EXPECT_EQ(link->RequestSign(kWaitWindow, options.user, kLong).size(), 32u);
    // Neither a time-out nor an answer takes a request off the list: two timed out, one was
    // answered, and all three are still counted.
    EXPECT_EQ(link->PendingSignRequests(), 3u);
}

TEST_F(HallLinkTest, ReportsAndLinkRequestsReachTheHall)
{
    // The values follow the order of the log line below: window, user, table, chair, major,
    // lookon, dropped, game, minor. The kind is not among them; the report works it out from its
    // values, 5 here and 2 for the report with major 4 sent further down.
    fw::GameExitReport report{kFrame, 1001, 3, 2, 0, 0, 1000, 9, 0};
    ASSERT_TRUE(link->ReportToHall(report));
    EXPECT_NE(log.WaitFor("exit kind=5 window=81 user=1001 table=3 chair=2 major=0 lookon=0 "
                          "dropped=1000 game=9 minor=0"),
              "");
    ASSERT_TRUE(link->SendToHall({kFrame, 1001, 9, 12, 1, "/security/calculate.html"}));
    EXPECT_NE(log.WaitFor("openurl window=81 user=1001 game=9 room=12 value=1 "
                          "text=/security/calculate.html"),
              "");
    ASSERT_TRUE(link->PostToHall(WM_HALL_RELAY, kFrame, 77));
    EXPECT_NE(log.WaitFor("relay window=81 value=77"), "");
    ASSERT_TRUE(link->PostToHall(WM_HALL_USERINFO, kFrame, 4242));
    EXPECT_NE(log.WaitFor("userinfo window=81 user=4242"), "");
    const fw::HallRecord info = NextRecord();
    EXPECT_EQ(info.kind, plat::COPYDATA_PLAYERINFO);
}

TEST_F(HallLinkTest, ScriptedHallRecordsArriveDeciphered)
{
    ASSERT_TRUE(link->NotifyHallWindow(kFrame, options.table));
    // Taking the room data first leaves the queue empty, so the records below can be read in the
    // order of the commands.
    ASSERT_EQ(NextRecord().kind, plat::COPYDATA_ROOMDATA);
    hall->Command("quit 9003 3 3");
    hall->Command("lookon 3003");
    hall->Command("info 4004");
    hall->Command("hook hello hall");

    const fw::HallRecord quit = NextRecord();
    ASSERT_EQ(quit.kind, plat::COPYDATA_PLAYERQUIT);
    fw::HallPlayerQuit q;
    ASSERT_TRUE(fw::HallPlayerQuit::Read(quit.data, q));
    EXPECT_EQ(q.hallWindow, options.hallWindow);
    EXPECT_EQ(q.userId, 9003);
    EXPECT_EQ(q.chair, 3);

    const fw::HallRecord lookOn = NextRecord();
    ASSERT_EQ(lookOn.kind, plat::COPYDATA_LOOKONJOIN);
    fw::RoomState state;
    fw::PlayerRecord player;
    plat::ByteReader in(lookOn.data);
    ASSERT_TRUE(fw::PlayerRecord::Read(in, player));
    EXPECT_EQ(player.userId, 3003);
    EXPECT_EQ(player.lookOn, 1);

    EXPECT_EQ(NextRecord().kind, plat::COPYDATA_PLAYERINFO);
    const fw::HallRecord hook = NextRecord();
    ASSERT_EQ(hook.kind, plat::COPYDATA_HALLHOOK);
    // Compares just the ten characters of the text, whatever length the record has.
    EXPECT_EQ(std::string(hook.data.begin(), hook.data.begin() + 10), "hello hall");
}

TEST_F(HallLinkTest, ClosedHallMakesEverySendANoOp)
{
    HallDoes("sign ignore");
    hall->Command("close");
    server.join();
    {
        // The hall's thread has ended, but the link learns of it on its reader thread. Waiting for
        // closed keeps the checks below from running too early; the predicate also covers a
        // callback that came before the wait began.
        std::unique_lock lock(mutex);
        ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(20), [&] { return closed; }));
    }
    EXPECT_FALSE(link->IsHallWindow());
    EXPECT_FALSE(link->NotifyHallWindow(kFrame, 0));
    EXPECT_FALSE(link->SendToHall({kFrame, 1, 1, 1, 1, "x"}));
    // A request on a closed link comes back empty and is not listed, hence the count of 0 next.
    EXPECT_EQ(link->RequestSign(kWaitWindow, options.user, kLong), "");
    EXPECT_EQ(link->PendingSignRequests(), 0u);
    server = std::thread([] {}); // the fixture joins it
}

TEST_F(HallLinkTest, HallWindowNumberIsAWindowWhileTheChannelIsOpen)
{
    // Once registered, the hall's window number works with the ordinary window calls, which then
    // travel over the channel. A second registration of the same number is refused.
    ASSERT_TRUE(link->RegisterHallWindow(options.hallWindow));
    EXPECT_FALSE(link->RegisterHallWindow(options.hallWindow));
    EXPECT_TRUE(IsWindow(options.hallWindow));
    ASSERT_TRUE(PostMessage(options.hallWindow, WM_HALL_USERINFO, kFrame, 4242));
    EXPECT_NE(log.WaitFor("userinfo window=81 user=4242"), "");

    const fw::GameExitReport report{0, 1001, 3, 2, 4, 0, 0, 9, 0};
    // The copy-data structure only points into this vector, so it has to stay alive until the send
    // below returns.
    std::vector<std::uint8_t> bytes = report.Bytes();
    COPYDATASTRUCT cds{report.Kind(), static_cast<DWORD>(bytes.size()), bytes.data()};
    DWORD_PTR result = 1;
    EXPECT_NE(SendMessageTimeout(options.hallWindow, WM_COPYDATA, 0, reinterpret_cast<LPARAM>(&cds),
                                 SMTO_NORMAL, 5000, &result),
              0);
    EXPECT_NE(log.WaitFor("exit kind=2 window=0 user=1001 table=3 chair=2 major=4"), "");

    hall->Command("close");
    server.join();
    // Joining a finished std::thread twice throws, so an empty one takes its place for the
    // destructor. It is set before the wait, so it is there even if that assertion ends the test.
    server = std::thread([] {});
    std::unique_lock lock(mutex);
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(20), [&] { return closed; }));
    EXPECT_FALSE(IsWindow(options.hallWindow));
    EXPECT_FALSE(PostMessage(options.hallWindow, WM_HALL_USERINFO, kFrame, 1));
}

TEST(HallLink, ReadsWhatIsReadyWithoutAThreadOfItsOwn)
{
    int peerFd = -1;
    auto hallEnd = plat::HallChannel::CreatePair(peerFd);
    fw::CHallLink link(std::make_unique<plat::HallChannel>(peerFd), kKey);
    std::vector<std::uint32_t> kinds;
    // Runs inside ReadReady on the calling thread, so kinds needs no lock.
    const auto collect = [&](fw::HallRecord&& r) { kinds.push_back(r.kind); };
    // With nothing to read the result is still true: it tells whether the channel is open, not
    // whether a record came. After hallEnd is closed it turns false.
    EXPECT_TRUE(link.ReadReady(collect));
    for (std::uint32_t kind : {plat::COPYDATA_PLAYERINFO, plat::COPYDATA_LOOKONJOIN}) {
        plat::HallPacket p;
        p.type = plat::HallPacket::Type::CopyData;
        p.message = kind;
        p.record = fw::EncipherHallRecord(kKey, std::vector<std::uint8_t>(320));
        ASSERT_TRUE(hallEnd->Send(p, 1000));
    }
    // Both packets were sent before this call, and the one call delivers both in order.
    EXPECT_TRUE(link.ReadReady(collect));
    EXPECT_EQ(kinds,
              (std::vector<std::uint32_t>{plat::COPYDATA_PLAYERINFO, plat::COPYDATA_LOOKONJOIN}));
    hallEnd->Close();
    EXPECT_FALSE(link.ReadReady(collect));
}

TEST(HallLink, DropsPayloadsThatAreNotWholeRecords)
{
    int peerFd = -1;
    auto hallEnd = plat::HallChannel::CreatePair(peerFd);
    fw::CHallLink link(std::make_unique<plat::HallChannel>(peerFd), kKey);
    std::mutex mutex;
    std::condition_variable arrived;
    std::vector<std::uint32_t> kinds;
    link.StartReader([&](fw::HallRecord&& r) {
        std::lock_guard lock(mutex);
        kinds.push_back(r.kind);
        arrived.notify_all();
    });
    // Sends the bytes as given, so each case decides for itself whether its record is enciphered.
    auto send = [&](std::uint32_t kind, std::vector<std::uint8_t> record) {
        plat::HallPacket p;
        p.type = plat::HallPacket::Type::CopyData;
        p.message = kind;
        p.record = std::move(record);
        ASSERT_TRUE(hallEnd->Send(p, 1000));
    };
    send(plat::COPYDATA_LOOKONJOIN, std::vector<std::uint8_t>(321, 0)); // not whole blocks
    // Properly enciphered, but made from 300 bytes, while the test above has a 320-byte record of
    // this kind accepted.
    send(plat::COPYDATA_LOOKONJOIN, fw::EncipherHallRecord(kKey, std::vector<std::uint8_t>(300)));
    send(plat::COPYDATA_PLAYERQUIT, {});                                  // empty
    send(3, fw::EncipherHallRecord(kKey, std::vector<std::uint8_t>(16))); // unknown kind
    send(plat::COPYDATA_SIGNREPLY, fw::EncipherHallRecord(kKey, std::vector<std::uint8_t>(272)));
    // The one good record goes last. Packets are read in order, so once it arrives the five before
    // it have been handled, and any that had been let through would stand ahead of it in kinds.
    send(plat::COPYDATA_PLAYERINFO, fw::EncipherHallRecord(kKey, std::vector<std::uint8_t>(320)));
    std::unique_lock lock(mutex);
    ASSERT_TRUE(arrived.wait_for(lock, std::chrono::seconds(20), [&] { return !kinds.empty(); }));
    EXPECT_EQ(kinds, std::vector<std::uint32_t>{plat::COPYDATA_PLAYERINFO});
}

} // namespace
