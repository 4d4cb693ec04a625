// Round trip of a synchronous request on loopback next to a raw TCP ping-pong of the same size and
// one that pays the same thread hand-offs, the rate of 4 KB notifications on one connection, and
// the CPU an idle connection takes.
#include <chrono>
#include <thread>
#include <vector>

#include <benchmark/benchmark.h>
#include <netinet/tcp.h>

#include "tests/net/OxtTestPeer.h"

namespace
{

using oxttest::MakeMessage;

// A client connection to the serving peer, owned by the calling thread's queue; null (and the
// benchmark marked failed) when it cannot be made.
std::unique_ptr<COxtSocket> ConnectedClient(const oxttest::Listener& listener,
                                            oxttest::ServingPeer& server, benchmark::State& state)
{
    plat::EnsureMessageQueue();
    auto client = oxttest::GameSocket();
    if (!client->Connect("127.0.0.1", listener.Port(), 5, 0, GetCurrentThreadId(), OXT_MODE_HELLO,
                         {}, 0) ||
        !server.Attached()) {
        state.SkipWithError("no connection");
        return nullptr;
    }
    return client;
}

// One round trip of `size` bytes each way, three ways: a request on our connection, a bare TCP
// ping-pong (the floor), and a bare ping-pong that pays the connection's thread hand-offs (a
// reader thread that posts to the serving thread, and a reader thread that wakes the caller).
class RequestExchange
{
public:
    RequestExchange(std::size_t size, benchmark::State& state)
        : m_body(size, 0x42)
        , m_server(m_listener,
                   [this](COxtSocket& s, const oxttest::Notify& n) {
                       s.Reply(static_cast<std::int32_t>(n.info.messageId),
                               MakeMessage(10, m_body));
                   })
        , m_request(MakeMessage(201130, m_body))
    {
        m_client = ConnectedClient(m_listener, m_server, state);
        m_send.replyExpected = 1;
    }
    ~RequestExchange()
    {
        if (m_client)
            m_client->Close();
    }
    bool Ok() const { return m_client != nullptr; }
    bool RoundTrip()
    {
        OxtMessage reply;
        int timedOut = 0;
        return m_client->Request(m_send, m_request, &reply, &timedOut, 5000);
    }

private:
    std::vector<std::uint8_t> m_body;
    oxttest::Listener m_listener;
    oxttest::ServingPeer m_server;
    std::unique_ptr<COxtSocket> m_client;
    OxtDeliveryInfo m_send;
    OxtMessage m_request;
};

int ConnectNoDelay(int port)
{
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(port));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

bool ReadAll(int fd, std::vector<std::uint8_t>& buffer)
{
    return ::recv(fd, buffer.data(), buffer.size(), MSG_WAITALL) ==
           static_cast<ssize_t>(buffer.size());
}

// Bare TCP; with handOffs, each side's reads happen on a thread of their own, as in the
// connection: the server's reader posts to its serving thread, which answers; the client's
// reader sets an event the caller waits on.
class RawExchange
{
public:
    RawExchange(std::size_t size, bool handOffs)
        : m_buffer(size, 0x42)
        , m_handOffs(handOffs)
    {
        m_echo = std::thread([this, size] { Serve(size); });
        m_fd = ConnectNoDelay(m_listener.Port());
        if (m_handOffs)
            m_reader = std::thread([this, size] { ReadReplies(size); });
    }
    ~RawExchange()
    {
        ::shutdown(m_fd, SHUT_RDWR);
        if (m_reader.joinable())
            m_reader.join();
        m_echo.join();
        ::close(m_fd);
    }
    bool RoundTrip()
    {
        if (::send(m_fd, m_buffer.data(), m_buffer.size(), MSG_NOSIGNAL) !=
            static_cast<ssize_t>(m_buffer.size()))
            return false;
        if (!m_handOffs)
            return ReadAll(m_fd, m_buffer);
        return m_replied.Wait(5000);
    }

private:
    void Serve(std::size_t size)
    {
        const int fd = m_listener.Accept();
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::vector<std::uint8_t> buffer(size);
        if (!m_handOffs) {
            while (ReadAll(fd, buffer))
                ::send(fd, buffer.data(), size, MSG_NOSIGNAL);
            ::close(fd);
            return;
        }
        plat::EnsureMessageQueue();
        const DWORD serving = GetCurrentThreadId();
        std::thread reader([&] {
            std::vector<std::uint8_t> in(size);
            while (ReadAll(fd, in))
                PostThreadMessage(serving, WM_USER, 0, 0);
            PostThreadMessage(serving, WM_QUIT, 0, 0);
        });
        MSG msg;
        while (GetMessage(&msg, 0, 0, 0)) {
            if (msg.message == WM_USER)
                ::send(fd, buffer.data(), size, MSG_NOSIGNAL);
        }
        reader.join();
        ::close(fd);
    }
    void ReadReplies(std::size_t size)
    {
        std::vector<std::uint8_t> in(size);
        while (ReadAll(m_fd, in))
            m_replied.Set();
    }

    oxttest::Listener m_listener;
    std::vector<std::uint8_t> m_buffer;
    bool m_handOffs;
    plat::Event m_replied{plat::EventReset::Auto};
    std::thread m_echo;
    std::thread m_reader;
    int m_fd = -1;
};

void RequestRoundTrip(benchmark::State& state)
{
    RequestExchange exchange(static_cast<std::size_t>(state.range(0)), state);
    if (!exchange.Ok())
        return;
    for (auto _ : state) {
        if (!exchange.RoundTrip()) {
            state.SkipWithError("request failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(RequestRoundTrip)->Arg(64)->Arg(4096)->UseRealTime();

// The floor a request cannot beat.
void RawPingPong(benchmark::State& state)
{
    RawExchange exchange(static_cast<std::size_t>(state.range(0)), false);
    for (auto _ : state)
        exchange.RoundTrip();
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(RawPingPong)->Arg(64)->Arg(4096)->UseRealTime();

// The floor with the thread hand-offs the connection's design has.
void HandOffPingPong(benchmark::State& state)
{
    RawExchange exchange(static_cast<std::size_t>(state.range(0)), true);
    for (auto _ : state) {
        if (!exchange.RoundTrip()) {
            state.SkipWithError("no reply");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
}
BENCHMARK(HandOffPingPong)->Arg(64)->Arg(4096)->UseRealTime();

// The two ratios from one run: the three exchanges take turns in short blocks, so that a change
// in the machine's load meets all of them alike. Counters: request time over the bare ping-pong
// and over the ping-pong with hand-offs, and the goal for the first: at most 1.3x at 64 bytes,
// 1.5x at 4 KB.
void RoundTripRatios(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    constexpr int kBlock = 32;
    const auto size = static_cast<std::size_t>(state.range(0));
    RequestExchange request(size, state);
    if (!request.Ok())
        return;
    RawExchange raw(size, false);
    RawExchange handOff(size, true);
    Clock::duration spent[3] = {};
    const auto block = [&](auto& exchange, Clock::duration& total) {
        const auto start = Clock::now();
        for (int i = 0; i < kBlock; ++i) {
            if (!exchange.RoundTrip())
                return false;
        }
        total += Clock::now() - start;
        return true;
    };
    for (auto _ : state) {
        if (!block(request, spent[0]) || !block(raw, spent[1]) || !block(handOff, spent[2])) {
            state.SkipWithError("round trip failed");
            return;
        }
    }
    const auto rounds = static_cast<double>(state.iterations() * kBlock);
    const auto us = [&](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() / rounds;
    };
    state.counters["request_us"] = us(spent[0]);
    state.counters["raw_us"] = us(spent[1]);
    state.counters["handoff_us"] = us(spent[2]);
    state.counters["x_raw"] = us(spent[0]) / us(spent[1]);
    state.counters["x_handoff"] = us(spent[0]) / us(spent[2]);
    state.counters["goal_x_raw"] = size <= 64 ? 1.3 : 1.5;
}
BENCHMARK(RoundTripRatios)->Arg(64)->Arg(4096)->UseRealTime();

// The serving side pushes 4 KB notifications; the client's worker joins, deciphers and posts them.
void Notifications4K(benchmark::State& state)
{
    constexpr int kBatch = 256;
    const std::vector<std::uint8_t> body(4096, 0x17);
    oxttest::Listener listener;
    oxttest::ServingPeer server(listener, [&](COxtSocket& s, const oxttest::Notify&) {
        OxtDeliveryInfo noReply;
        const OxtMessage note = MakeMessage(211040, body);
        for (int i = 0; i < kBatch; ++i)
            s.Request(noReply, note, nullptr, nullptr, 0);
    });
    auto client = ConnectedClient(listener, server, state);
    if (!client)
        return;
    OxtDeliveryInfo noReply;
    const OxtMessage ask = MakeMessage(1, {});
    for (auto _ : state) {
        client->Request(noReply, ask, nullptr, nullptr, 0);
        for (int i = 0; i < kBatch; ++i) {
            if (!oxttest::NextNotify(5000)) {
                state.SkipWithError("notification missing");
                return;
            }
        }
    }
    state.SetItemsProcessed(state.iterations() * kBatch);
    state.SetBytesProcessed(state.iterations() * kBatch * 4096);
    client->Close();
}
BENCHMARK(Notifications4K)->UseRealTime();

// A connected client with nothing arriving: the process's CPU time next to the wall time shows
// that the worker sleeps in its wait instead of polling.
void IdleConnection(benchmark::State& state)
{
    oxttest::Listener listener;
    oxttest::ServingPeer server(listener, [](COxtSocket&, const oxttest::Notify&) {});
    auto client = ConnectedClient(listener, server, state);
    if (!client)
        return;
    for (auto _ : state)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    client->Close();
}
BENCHMARK(IdleConnection)->MeasureProcessCPUTime()->UseRealTime()->Iterations(10);

} // namespace
