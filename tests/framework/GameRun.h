#pragma once

#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/DeploymentSettings.h"
#include "platform/core/HallChannel.h"
#include "standins/hall/StandinHall.h"
#include "standins/server/GameTable.h"
#include "standins/server/StandinServer.h"
#include "tests/platform/core/TempDir.h"
#include "tests/standins/hall/LogLines.h"

// One run of the test game against both stand-ins in this process: a deployment settings file,
// a hall folder and a system folder of the run's own, the stand-in server on a port of the
// system's choice (or none), and the stand-in hall serving the channel the client inherits.
class GameRun
{
public:
    explicit GameRun(srv::ServerOptions options = {}, bool withServer = true);
    // The server's tables and the hall's room as given (the port is the run's own).
    GameRun(srv::ServerOptions options, srv::GameTableOptions table, standin::HallOptions hall);
    ~GameRun();
    GameRun(const GameRun&) = delete;
    GameRun& operator=(const GameRun&) = delete;

    // The command line the hall starts the client with.
    std::string CommandLine() const;
    // The stand-in hall's lines since the start.
    LogLines& HallLog() { return m_log; }
    bool HallLogged(const std::string& text);
    // Waits until the hall stopped serving: the client's end closed, or the hall closed it.
    void WaitHallDone();
    // Whether any line so far holds the text, without waiting.
    bool HallLoggedNow(const std::string& text);
    standin::CStandinHall& Hall() { return *m_hall; }
    srv::StandinServer* Server() { return m_server.get(); }
    const TempDir& Dir() const { return m_dir; }

private:
    void Start(srv::ServerOptions options, const srv::GameTableOptions& table, bool withServer);

    TempDir m_dir;
    plat::DeploymentSettings m_settings;
    std::unique_ptr<srv::StandinServer> m_server;
    standin::HallOptions m_options;
    LogLines m_log;
    std::mutex m_linesMutex;
    std::vector<std::string> m_lines;
    std::unique_ptr<plat::HallChannel> m_hallEnd;
    std::unique_ptr<standin::CStandinHall> m_hall;
    std::thread m_serving;
};
