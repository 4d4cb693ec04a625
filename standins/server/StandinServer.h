#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <thread>

#include "platform/core/DeploymentSettings.h"
#include "platform/core/Event.h"
#include "standins/server/GameServer.h"

// The stand-in game server on the network: a listener on 127.0.0.1, one thread that accepts, and
// one server thread with a message loop that owns every connection (in accept mode, with the
// game's framing and cipher) and the GameServer behind them.
namespace srv
{

class StandinServer
{
public:
    StandinServer(ServerOptions options, const plat::Key128& connectionKey);
    ~StandinServer();
    StandinServer(const StandinServer&) = delete;
    StandinServer& operator=(const StandinServer&) = delete;

    // Listens on 127.0.0.1 (port 0: one the system picks) and starts both threads.
    bool Start(int port);
    int Port() const { return m_port; }
    // Closes every connection and ends both threads; safe to call twice.
    void Stop();
    // What takes a connection off the listening socket: accept4 unless a test stands in for it
    // (to run out of descriptors without running the whole process out). Set before Start.
    using AcceptCall = std::function<int(int listenFd)>;
    void SetAcceptCall(AcceptCall call) { m_acceptCall = std::move(call); }

private:
    struct Impl;
    void Accept();
    void Serve();

    std::unique_ptr<Impl> m_impl;
    AcceptCall m_acceptCall;
    int m_listenFd = -1;
    int m_port = 0;
    plat::Event m_stop{plat::EventReset::Manual};
    plat::Event m_serving{plat::EventReset::Manual};
    std::thread m_acceptor;
    std::thread m_server;
    DWORD m_serverThread = 0;
};

} // namespace srv
