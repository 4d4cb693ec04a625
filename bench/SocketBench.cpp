// Round trip of a synchronous request on loopback next to a raw TCP ping-pong of the same size,
// the rate of 4 KB notifications on one connection, and the CPU an idle connection takes.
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

void RequestRoundTrip(benchmark::State& state)
{
    const std::vector<std::uint8_t> body(static_cast<std::size_t>(state.range(0)), 0x42);
    oxttest::Listener listener;
    oxttest::ServingPeer server(listener, [&](COxtSocket& s, const oxttest::Notify& n) {
        s.Reply(static_cast<std::int32_t>(n.info.messageId), MakeMessage(10, body));
    });
    auto client = ConnectedClient(listener, server, state);
    if (!client)
        return;
    OxtDeliveryInfo send;
    send.replyExpected = 1;
    const OxtMessage request = MakeMessage(201130, body);
    for (auto _ : state) {
        OxtMessage reply;
        int timedOut = 0;
        if (!client->Request(send, request, &reply, &timedOut, 5000)) {
            state.SkipWithError("request failed");
            break;
        }
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
    client->Close();
}
BENCHMARK(RequestRoundTrip)->Arg(64)->Arg(4096)->UseRealTime();

// The same exchange over a bare TCP connection: the floor a request cannot beat.
void RawPingPong(benchmark::State& state)
{
    const std::size_t size = static_cast<std::size_t>(state.range(0));
    oxttest::Listener listener;
    std::thread echo([&] {
        const int fd = listener.Accept();
        const int one = 1;
        ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
        std::vector<std::uint8_t> buffer(size);
        while (::recv(fd, buffer.data(), size, MSG_WAITALL) == static_cast<ssize_t>(size))
            ::send(fd, buffer.data(), size, MSG_NOSIGNAL);
        ::close(fd);
    });
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_port = htons(static_cast<std::uint16_t>(listener.Port()));
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    const int one = 1;
    ::setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    std::vector<std::uint8_t> buffer(size, 0x42);
    for (auto _ : state) {
        ::send(fd, buffer.data(), size, MSG_NOSIGNAL);
        ::recv(fd, buffer.data(), size, MSG_WAITALL);
    }
    state.SetBytesProcessed(state.iterations() * state.range(0) * 2);
    ::close(fd);
    echo.join();
}
BENCHMARK(RawPingPong)->Arg(64)->Arg(4096)->UseRealTime();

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
