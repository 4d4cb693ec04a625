/*
 * Builds one run in a temporary folder and takes it down again. Both constructors end in Start,
 * which sets the environment and program folder, loads the settings whose keys the server and hall
 * then share, settles the port and lets the hall serve its channel end on a thread of its own. The
 * destructor ends the hall before the server. Environment and program folder belong to the whole
 * process, so two runs alive at once would overwrite each other's.
 */
#include "tests/framework/GameRun.h"

#include <filesystem>

#include <netinet/in.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include "platform/core/Paths.h"
#include "standins/hall/HallFolder.h"

namespace
{

// A port nobody listens on: bound, then closed.
int ClosedPort()
{
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    // Zeroed, so sin_port stays 0 and bind lets the system choose a free port, which getsockname
    // reads back.
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
    socklen_t length = sizeof a;
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &length);
    ::close(fd);
    return ntohs(a.sin_port);
}

} // namespace

GameRun::GameRun(srv::ServerOptions options, bool withServer)
{
    Start(std::move(options), srv::GameTableOptions{}, withServer);
}

GameRun::GameRun(srv::ServerOptions options, srv::GameTableOptions table,
                 standin::HallOptions hall)
    : m_options(std::move(hall))
{
    Start(std::move(options), table, true);
}

void GameRun::Start(srv::ServerOptions options, const srv::GameTableOptions& table,
                    bool withServer)
{
    ::setenv("RUVO_SETTINGS", m_dir.File("deployment.ini").c_str(), 1);
    ::setenv("HALL_SYSTEM_DIR", m_dir.File("system").c_str(), 1);
    std::filesystem::create_directories(m_dir.File("program"));
    plat::SetProgramDir(m_dir.File("program"));
    plat::LoadDeploymentSettings(plat::DeploymentSettingsPath(), m_settings);
    // Stays in force when no server is wanted or its Start fails, so the client meets a refused
    // connection instead of some other listener.
    m_options.port = ClosedPort();
    if (withServer) {
        options.makeGame = srv::MakeGameTables(table);
        m_server = std::make_unique<srv::StandinServer>(options, m_settings.connectionKey);
        if (m_server->Start(0))
            m_options.port = m_server->Port();
    }
    // The hall's installation as the build lays it beside the stand-in hall's program.
    standin::PrepareHallFolder(m_dir.File("hall"), m_dir.File("system"), STANDIN_HALL_INSTALL,
                               m_options, m_settings.DomainListKey());
    int peerFd = -1;
    m_hallEnd = plat::HallChannel::CreatePair(peerFd);
    ::setenv(plat::kHallFdVariable, std::to_string(peerFd).c_str(), 1);
    m_hall = std::make_unique<standin::CStandinHall>(m_options, m_settings.hallKey,
                                                     [this](const std::string& l) {
                                                         {
                                                             // Held only for the push: the hall's thread writes
                                                             // m_lines while HallLoggedNow reads it from the
                                                             // test's thread. m_log gets the same line for
                                                             // HallLogged.
                                                             std::lock_guard lock(m_linesMutex);
                                                             m_lines.push_back(l);
                                                         }
                                                         m_log.Add(l);
                                                     });
    m_serving = std::thread([this] { m_hall->Serve(*m_hallEnd); });
}

GameRun::~GameRun()
{
    // Ends Serve so that the join below can return; destroying a std::thread that is still
    // joinable would terminate the process.
    m_hall->Command("close");
    WaitHallDone();
    if (m_server != nullptr)
        m_server->Stop();
    ::unsetenv(plat::kHallFdVariable);
    plat::SetProgramDir("");
}

std::string GameRun::CommandLine() const
{
    return standin::HallCommandLineFor(m_options);
}

bool GameRun::HallLogged(const std::string& text)
{
    return !m_log.WaitFor(text).empty();
}

bool GameRun::HallLoggedNow(const std::string& text)
{
    std::lock_guard lock(m_linesMutex);
    for (const std::string& line : m_lines) {
        if (line.find(text) != std::string::npos)
            return true;
    }
    return false;
}

void GameRun::WaitHallDone()
{
    // A test may have waited already, and the destructor calls this again; a second join would
    // throw.
    if (m_serving.joinable())
        m_serving.join();
}
