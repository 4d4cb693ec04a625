// The stand-in server under load: N clients, two at each table with two computer players, play
// whole deals at full speed against a standin-server child process. Reported: deals per second,
// the request round trip (median and 99th percentile) and the server's peak resident memory; each
// size runs once alone (the baseline) and once with one peer flooding version checks, whose effect
// on the others' 99th percentile is the figure to keep small.
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <fstream>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include "net/OxtSocket.h"
#include "net/OxtUtil.h"
#include "platform/core/ByteIo.h"
#include "platform/core/DeploymentSettings.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Payload.h"
#include "platform/core/Random.h"
#include "platform/core/Timer.h"
#include "rules/DealRecords.h"
#include "standins/server/GameTableBodies.h"
#include "standins/server/ServerRecords.h"
#include "tests/standins/server/ServerChild.h"

namespace
{

using Clock = std::chrono::steady_clock;
using Bytes = std::vector<std::uint8_t>;

constexpr int kDealsPerClient = 3;
constexpr int kHumansPerTable = 2;
constexpr DWORD kReplyWaitMs = 30000;
constexpr auto kRunLimit = std::chrono::seconds(60);
constexpr auto kQuietSpell = std::chrono::seconds(2);

std::int32_t IntAt(const Bytes& b, std::size_t at)
{
    return at + 4 <= b.size() ? static_cast<std::int32_t>(plat::GetU32LE(b.data() + at)) : -1;
}

Bytes Ints(std::size_t size, std::initializer_list<std::pair<std::size_t, std::int32_t>> fields)
{
    Bytes b(size, 0);
    for (const auto& [at, value] : fields)
        plat::PutU32LE(b.data() + at, static_cast<std::uint32_t>(value));
    return b;
}

OxtMessage MakeMessage(int number, const Bytes& body)
{
    OxtMessage m;
    m.head.SetNumber(static_cast<std::uint32_t>(number));
    m.bodyLength = static_cast<std::int32_t>(body.size());
    m.body = std::make_unique<std::uint8_t[]>(std::max<std::size_t>(body.size(), 1));
    std::copy(body.begin(), body.end(), m.body.get());
    return m;
}

Bytes BodyOf(const OxtMessage& m)
{
    return m.body ? Bytes(m.body.get(), m.body.get() + m.bodyLength) : Bytes{};
}

// VmHWM of /proc/<pid>/status, in KiB.
long PeakRssKb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

struct Shared {
    plat::Key128 key{};
    int port = 0;
    Clock::time_point deadline;
    std::atomic<int> deals{0};
    std::atomic<int> failures{0};
    std::atomic<int> resyncs{0};
    std::atomic<long> slowestConnectUs{0};
    std::mutex lock;
    std::vector<double> roundTripsUs;
};

// One scripted player on his own thread: enters his chair, is ready, plays the first card of his
// hand (or the cards the server names instead) whenever it is his turn, for a number of deals.
class Player
{
public:
    Player(Shared& shared, std::int32_t user, int table, int chair)
        : m_shared(shared)
        , m_user(user)
        , m_table(table)
        , m_chair(chair)
    {
    }

    void Run()
    {
        plat::EnsureMessageQueue();
        COxtSocket socket(m_shared.key, 128, OXT_FLAG_AES, 0, true, kOxtMaxPartSize);
        m_socket = &socket;
        // Wakes the loop now and then, so a stalled run ends at the deadline.
        SetTimer(0, 1, 500);
        const auto start = Clock::now();
        const bool connected = socket.Connect("127.0.0.1", m_shared.port, 10, 0,
                                              GetCurrentThreadId(), OXT_MODE_HELLO, {}, 0);
        const long us = static_cast<long>(
            std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        for (long seen = m_shared.slowestConnectUs; us > seen;)
            if (m_shared.slowestConnectUs.compare_exchange_weak(seen, us))
                break;
        const bool ok = connected && Enter() && Play();
        if (!ok)
            ++m_shared.failures;
        socket.Close();
        std::lock_guard guard(m_shared.lock);
        m_shared.roundTripsUs.insert(m_shared.roundTripsUs.end(), m_roundTrips.begin(),
                                     m_roundTrips.end());
    }

private:
    struct Answer {
        int code = -1;
        Bytes body;
    };

    Answer Ask(int id, const Bytes& body)
    {
        OxtDeliveryInfo send;
        send.replyExpected = 1;
        OxtMessage reply;
        int timedOut = 0;
        const auto start = Clock::now();
        if (!m_socket->Request(send, MakeMessage(id, body), &reply, &timedOut, kReplyWaitMs))
            return {};
        m_roundTrips.push_back(
            std::chrono::duration<double, std::micro>(Clock::now() - start).count());
        return {static_cast<int>(reply.head.Number()), BodyOf(reply)};
    }

    // A deal may already run at the table (it starts with the first person seated): the reply to
    // the enter request carries it as it stands, and every play after it comes as a notice.
    bool Enter()
    {
        const Answer a =
            Ask(srv::kEnterGame,
                Ints(108, {{0, m_user}, {8, 77}, {12, 3001}, {16, m_table}, {20, m_chair}}));
        if (a.code != srv::kEnterOk)
            return false;
        if (!a.body.empty())
            TakeSnapshot(a.body);
        return true;
    }

    Bytes PlayBody(const std::vector<int>& cards) const
    {
        rules::PlayRequestRecord r;
        r.userId = m_user;
        r.roomId = 3001;
        r.tableNo = m_table;
        r.chair = m_chair;
        r.cardCount = static_cast<std::int32_t>(cards.size());
        std::copy(cards.begin(), cards.end(), r.cards);
        return r.Write();
    }

    bool Play()
    {
        int deals = 0;
        if (Ask(srv::kReady, Ints(32, {{0, m_user}, {12, m_chair}})).code < 0)
            return false;
        MSG msg;
        while (deals < kDealsPerClient && GetMessage(&msg, 0, 0, 0)) {
            if (Clock::now() > m_shared.deadline)
                return false;
            if (msg.message == WM_OXT_NOTIFY && !Take(msg, deals))
                return false;
            if (msg.message == WM_OXT_NOTIFY)
                m_lastNotice = Clock::now();
            else if (msg.message == WM_TIMER && Clock::now() - m_lastNotice > kQuietSpell)
                Resync();
            if (msg.message != WM_OXT_NOTIFY)
                plat::DiscardMessage(msg);
            // What is queued may end the deal (all scoring cards taken): read it all first.
            MSG more;
            if (PeekMessage(&more, 0, 0, 0, PM_NOREMOVE))
                continue;
            while (m_next == m_chair && !m_hand.empty())
                if (!PlayTurn())
                    return false;
        }
        return deals == kDealsPerClient;
    }

    // One notice: the hand and the turn follow the deal; false when the connection ended or a
    // ready request failed.
    bool Take(const MSG& msg, int& deals)
    {
        const auto* message = plat::FromParam<OxtMessage>(msg.lParam);
        const int id = static_cast<int>(message->head.Number());
        const Bytes body = BodyOf(*message);
        OxtFreeNotify(msg.wParam, msg.lParam);
        if (id == OXT_MSG_CLOSED || id == OXT_MSG_ERROR)
            return false;
        if (id == srv::kNotifyGameStart) {
            rules::GameStartRecord start;
            if (!start.Read(body))
                return false;
            m_hand.assign(std::begin(start.hand), std::end(start.hand));
            m_next = start.currentChair;
        } else if (id == srv::kNotifyCardsPlayed) {
            m_next = IntAt(body, 8);
        } else if (id == srv::kNotifyGameResult) {
            ++deals;
            ++m_shared.deals;
            m_hand.clear();
            return deals >= kDealsPerClient ||
                   Ask(srv::kReady, Ints(32, {{0, m_user}, {12, m_chair}})).code >= 0;
        }
        return true;
    }

    // After a quiet spell the player takes the deal up from the server's snapshot, as the client
    // does when it doubts its own view.
    void Resync()
    {
        ++m_shared.resyncs;
        m_lastNotice = Clock::now();
        const Answer a = Ask(srv::kGameSnapshot, Ints(32, {{0, m_user}, {12, m_chair}}));
        if (a.code == srv::kOk)
            TakeSnapshot(a.body);
    }

    void TakeSnapshot(const Bytes& body)
    {
        rules::GameSnapshotRecord snapshot;
        if (!snapshot.Read(body))
            return;
        m_hand.clear();
        for (const int card : snapshot.hand)
            if (card >= 0)
                m_hand.push_back(card);
        m_next = snapshot.currentChair;
    }

    // False when the connection failed. A play refused outright means the turn was not ours
    // after all: the deal ended early (every scoring card taken) and its result is on its way.
    bool PlayTurn()
    {
        std::vector<int> cards = {m_hand.front()};
        for (int tries = 0; tries < 3; ++tries) {
            const Answer a = Ask(srv::kGamePlayCards, PlayBody(cards));
            if (a.code == srv::kOk) {
                for (const int c : cards)
                    std::erase(m_hand, c);
                m_next = IntAt(a.body, 0);
                return true;
            }
            if (a.code != srv::kPlayReplaced) {
                m_next = -1;
                return a.code >= 0;
            }
            cards.clear();
            for (int i = 0; i < IntAt(a.body, 16) && i < 13; ++i)
                cards.push_back(IntAt(a.body, 20 + 4 * static_cast<std::size_t>(i)));
        }
        return false;
    }

    Shared& m_shared;
    COxtSocket* m_socket = nullptr;
    std::int32_t m_user;
    int m_table;
    int m_chair;
    std::vector<int> m_hand;
    int m_next = -1;
    std::vector<double> m_roundTrips;
    Clock::time_point m_lastNotice = Clock::now();
};

// Sends version checks as fast as its connection takes them and never waits for an answer.
void Flood(Shared& shared, const std::atomic<bool>& stop)
{
    plat::EnsureMessageQueue();
    COxtSocket socket(shared.key, 128, OXT_FLAG_AES, 0, true, kOxtMaxPartSize);
    if (!socket.Connect("127.0.0.1", shared.port, 10, 0, GetCurrentThreadId(), OXT_MODE_HELLO, {},
                        0))
        return;
    const OxtMessage check = MakeMessage(srv::kCheckVersion, Bytes(32, 0));
    OxtDeliveryInfo send;
    send.replyExpected = 1;
    while (!stop) {
        int timedOut = 0;
        if (!socket.Request(send, check, nullptr, &timedOut, 0))
            break;
        // The replies that come back are dropped unread.
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE))
            plat::DiscardMessage(msg);
    }
    socket.Close();
}

double Percentile(std::vector<double>& values, double p)
{
    if (values.empty())
        return 0;
    const auto at = static_cast<std::size_t>(p * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<long>(at), values.end());
    return values[at];
}

void BM_Load(benchmark::State& state)
{
    const int clients = static_cast<int>(state.range(0));
    const bool flood = state.range(1) != 0;
    const int tables = clients / kHumansPerTable;
    for (auto _ : state) {
        Shared shared;
        plat::FillRandom(shared.key);
        srvtest::ServerChild server(shared.key,
                                    {"--tables", std::to_string(tables), "--computer-delay", "0"});
        if (server.Port() == 0) {
            state.SkipWithError("standin-server did not start");
            return;
        }
        shared.port = server.Port();
        shared.deadline = Clock::now() + kRunLimit;
        std::atomic<bool> stop{false};
        std::thread flooder;
        if (flood)
            flooder = std::thread([&] { Flood(shared, stop); });

        const auto start = Clock::now();
        std::vector<std::unique_ptr<Player>> players;
        std::vector<std::thread> threads;
        for (int i = 0; i < clients; ++i) {
            players.push_back(std::make_unique<Player>(shared, 5000 + i, i / kHumansPerTable,
                                                       i % kHumansPerTable));
            threads.emplace_back([p = players.back().get()] { p->Run(); });
        }
        for (auto& t : threads)
            t.join();
        const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
        stop = true;
        if (flooder.joinable())
            flooder.join();

        if (shared.failures != 0)
            state.SkipWithError(
                (std::to_string(shared.failures.load()) + " players failed").c_str());
        // Each deal is counted once by each of its table's players.
        state.counters["deals_per_s"] = shared.deals / kHumansPerTable / seconds;
        state.counters["rtt_p50_us"] = Percentile(shared.roundTripsUs, 0.5);
        state.counters["rtt_p99_us"] = Percentile(shared.roundTripsUs, 0.99);
        state.counters["server_peak_rss_MiB"] = static_cast<double>(PeakRssKb(server.Pid())) / 1024;
        state.counters["requests"] = static_cast<double>(shared.roundTripsUs.size());
        state.counters["resyncs"] = shared.resyncs.load();
        state.counters["connect_max_ms"] = static_cast<double>(shared.slowestConnectUs) / 1000;
    }
}

BENCHMARK(BM_Load)
    ->ArgNames({"clients", "flood"})
    ->Args({64, 0})
    ->Args({64, 1})
    ->Args({512, 0})
    ->Args({512, 1})
    ->Args({1024, 0})
    ->Iterations(1)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
