// standin-server: the game server for running and testing the client on one machine.
#include <csignal>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include <sys/resource.h>

#include "net/OxtLog.h"
#include "platform/core/DeploymentSettings.h"
#include "standins/server/DealLog.h"
#include "standins/server/ServerOptionsParse.h"
#include "standins/server/StandinServer.h"

namespace
{

// Every player holds a socket and its events: the soft descriptor limit alone runs out long before
// the machine does.
void RaiseDescriptorLimit()
{
    rlimit limit{};
    if (::getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur < limit.rlim_max) {
        limit.rlim_cur = limit.rlim_max;
        ::setrlimit(RLIMIT_NOFILE, &limit);
    }
}

} // namespace

int main(int argc, char** argv)
{
    std::string error;
    auto line = srv::ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc), error);
    if (!line) {
        std::fprintf(stderr, "standin-server: %s\n", error.c_str());
        return 2;
    }
    if (line->help) {
        std::fputs(srv::Usage(), stdout);
        return 0;
    }
    RaiseDescriptorLimit();
    plat::DeploymentSettings settings;
    const plat::SettingsResult loaded =
        plat::LoadDeploymentSettings(plat::DeploymentSettingsPath(), settings);
    if (loaded != plat::SettingsResult::Ok && loaded != plat::SettingsResult::Created) {
        std::fprintf(stderr, "standin-server: %s\n", plat::DescribeSettingsResult(loaded));
        return 1;
    }

    // Signals are taken by sigwait below, not by any thread.
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    // The daily log in the program's folder: the acceptor's troubles and the rules' refusals.
    OxtLogInit("StandinServer", 0);
    std::unique_ptr<srv::DealLog> deals;
    if (!line->dealLog.empty()) {
        deals = std::make_unique<srv::DealLog>(line->dealLog);
        if (!deals->IsOpen()) {
            std::fprintf(stderr, "standin-server: cannot write the deal log %s\n",
                         line->dealLog.c_str());
            return 1;
        }
        line->game.dealSettled = [&deals](const std::string& text) { deals->Write(text); };
    }
    line->options.makeGame = srv::MakeGameTables(line->game);
    srv::StandinServer server(line->options, settings.connectionKey);
    if (!server.Start(line->port)) {
        std::fprintf(stderr, "standin-server: cannot listen on 127.0.0.1:%d\n", line->port);
        return 1;
    }
    std::printf("listening on 127.0.0.1:%d\n", server.Port());
    std::fflush(stdout);
    int signal = 0;
    sigwait(&stopSignals, &signal);
    server.Stop();
    OxtLogClose();
    return 0;
}
