#pragma once

#include <cstdint>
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

private:
    struct Impl;
    void Accept();
    void Serve();

    std::unique_ptr<Impl> m_impl;
    int m_listenFd = -1;
    int m_port = 0;
    plat::Event m_stop{plat::EventReset::Manual};
    plat::Event m_serving{plat::EventReset::Manual};
    std::thread m_acceptor;
    std::thread m_server;
    DWORD m_serverThread = 0;
};

} // namespace srv
