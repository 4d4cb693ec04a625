// standin-hall: starts the client for one table and serves the hall's side of the contract.
//
//   standin-hall --client PATH [--hall-dir DIR] [--system-dir DIR] [--script FILE] [--stdin]
//                [--game N] [--host H] [--port N] [--room N] [--user N] [--table N] [--chair N]
//                [--lookon N] [--caption TEXT] [--options N] [--options2 N] [--field15 N]
//                [--player CHAIR:USER]... [--deal-log FILE]
//
// Every event goes to standard output as one line. The exit status is the client's. Started with
// no arguments (as the client starts the hall), it repeats its last run. On SIGTERM or SIGINT it
// ends the client (SIGTERM, then SIGKILL after a grace time) before it ends itself.

#include <algorithm>
#include <atomic>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iostream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/core/DeploymentSettings.h"
#include "platform/core/HallChannel.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"
#include "standins/hall/HallFolder.h"
#include "standins/hall/StandinHall.h"

extern char** environ;

namespace
{

struct Arguments {
    standin::HallOptions hall;
    std::string client;
    std::string hallDir;
    std::string systemDir;
    std::string script;
    bool commandsOnStdin = false;
    bool help = false;
};

constexpr char kUsage[] =
    "usage: standin-hall --client PATH [options]\n"
    "  --client PATH       the client program to start\n"
    "  --hall-dir DIR      the hall folder to lay out (default ~/.local/share/ruvo-hall)\n"
    "  --system-dir DIR    the system folder with hmlq.ini (default HALL_SYSTEM_DIR or\n"
    "                      ~/.config/hall)\n"
    "  --host H, --port N  the game server (default 127.0.0.1:21211)\n"
    "  --room N, --user N, --table N, --chair N, --lookon 0|1, --game N\n"
    "                      the client's place, as the command line gives it\n"
    "  --caption TEXT, --options N, --options2 N, --field15 N\n"
    "                      the rest of the command line and the room's options\n"
    "  --player CHAIR:USER another person seated at the table (repeat for more); computer\n"
    "                      players sit on the other chairs\n"
    "  --deal-log FILE     the game server's deal log: the users' figures follow its deals\n"
    "  --script FILE       hall commands to run once the room data have gone out\n"
    "  --stdin             hall commands from standard input, one a line\n"
    "  --help              print this and end\n"
    "Without arguments it repeats its last run. Commands: lookon USER, quit USER TABLE CHAIR,\n"
    "info USER, hook TEXT, roomdata, sign answer|wrong-user|unknown-token|hold|ignore, release,\n"
    "close.\n";

// How long a client told to end may take before it is killed.
constexpr int kClientGraceMs = 2000;

std::string Env(const char* name, const std::string& fallback)
{
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : fallback;
}

// The whole value must be a decimal number: "abc" or "12x" is refused, not read as 0 or 12.
bool ToInt(const std::string& value, int& out)
{
    const char* end = value.data() + value.size();
    const auto [at, error] = std::from_chars(value.data(), end, out);
    return error == std::errc() && at == end && !value.empty();
}

// "CHAIR:USER", both decimal, the chair one of the table's four.
bool ToPlayer(const std::string& value, std::map<int, int>& players)
{
    const std::size_t colon = value.find(':');
    int chair = 0, user = 0;
    if (colon == std::string::npos || !ToInt(value.substr(0, colon), chair) ||
        !ToInt(value.substr(colon + 1), user) || chair < 0 || chair > 3)
        return false;
    players[chair] = user;
    return true;
}

bool Parse(int argc, char** argv, Arguments& a)
{
    const std::string home = Env("HOME", ".");
    a.systemDir = Env("HALL_SYSTEM_DIR", Env("XDG_CONFIG_HOME", home + "/.config") + "/hall");
    a.hallDir = Env("XDG_DATA_HOME", home + "/.local/share") + "/ruvo-hall";
    for (int i = 1; i < argc; ++i) {
        const std::string flag = argv[i];
        if (flag == "--help" || flag == "-h") {
            a.help = true;
            return true;
        }
        if (flag == "--stdin") {
            a.commandsOnStdin = true;
            continue;
        }
        if (i + 1 >= argc)
            return false;
        const std::string value = argv[++i];
        int n = 0;
        const bool text = flag == "--client" || flag == "--hall-dir" || flag == "--system-dir" ||
                          flag == "--script" || flag == "--host" || flag == "--caption" ||
                          flag == "--player" || flag == "--deal-log";
        if (!text && !ToInt(value, n))
            return false;
        standin::HallOptions& h = a.hall;
        if (flag == "--client")
            a.client = value;
        else if (flag == "--hall-dir")
            a.hallDir = value;
        else if (flag == "--system-dir")
            a.systemDir = value;
        else if (flag == "--script")
            a.script = value;
        else if (flag == "--deal-log")
            a.hall.dealLog = value;
        else if (flag == "--game")
            h.gameNumber = n;
        else if (flag == "--host")
            h.host = value;
        else if (flag == "--port" && n > 0 && n <= 65535)
            h.port = n;
        else if (flag == "--room")
            h.room = n;
        else if (flag == "--user")
            h.user = n;
        else if (flag == "--table")
            h.table = n;
        else if (flag == "--chair")
            h.chair = n;
        else if (flag == "--lookon")
            h.lookOn = n;
        else if (flag == "--caption")
            h.caption = value;
        else if (flag == "--options")
            h.options = n;
        else if (flag == "--options2")
            h.options2 = n;
        else if (flag == "--field15")
            h.field15 = n;
        else if (flag != "--player" || !ToPlayer(value, h.players))
            return false;
    }
    return !a.client.empty() && a.hall.host.find('|') == std::string::npos &&
           a.hall.caption.find('|') == std::string::npos;
}

constexpr char kLastRunKey[] = "LastRun";

// The arguments of the last run, tab-separated, in the hall's own section of hmlq.ini.
std::vector<std::string> LastRun(const std::string& hmlq)
{
    const std::string saved = GetPrivateProfileString("STANDIN", kLastRunKey, "", hmlq);
    std::vector<std::string> args = {"standin-hall"};
    for (std::size_t start = 0; !saved.empty() && start <= saved.size();) {
        const std::size_t tab = std::min(saved.find('\t', start), saved.size());
        args.push_back(saved.substr(start, tab - start));
        start = tab + 1;
    }
    return args;
}

void SaveRun(int argc, char** argv, const std::string& hmlq)
{
    std::string joined;
    for (int i = 1; i < argc; ++i)
        joined.append(i > 1 ? "\t" : "").append(argv[i]);
    WritePrivateProfileString("STANDIN", kLastRunKey, joined, hmlq);
}

void Log(const std::string& line)
{
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

// Found before anything is written, so a mistyped path leaves no folder and no saved run behind.
bool Startable(const std::string& program)
{
    struct stat st {
    };
    return ::stat(program.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
           ::access(program.c_str(), X_OK) == 0;
}

bool ReadScript(const std::string& path, std::vector<std::string>& lines)
{
    std::ifstream in(path);
    if (!in)
        return false;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return !in.bad();
}

// The hall's stop signals, blocked in every thread and taken by one waiting thread.
sigset_t StopSignals()
{
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

// A handle on the client that stays its own after it is reaped, so a late signal never reaches
// another process that got its number.
int OpenProcess(pid_t pid)
{
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

void SignalProcess(int pidfd, int signal)
{
    ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0);
}

// SIGTERM first; a client that does not end within the grace time is killed.
void EndClient(int pidfd)
{
    SignalProcess(pidfd, SIGTERM);
    pollfd p{pidfd, POLLIN, 0};
    if (::poll(&p, 1, kClientGraceMs) != 1)
        SignalProcess(pidfd, SIGKILL);
}

pid_t StartClient(const Arguments& a, int peerFd)
{
    std::vector<std::string> env;
    for (char** e = environ; *e != nullptr; ++e) {
        if (std::strncmp(*e, "HALL_FD=", 8) != 0 && std::strncmp(*e, "HALL_SYSTEM_DIR=", 16) != 0)
            env.emplace_back(*e);
    }
    env.push_back(std::string(plat::kHallFdVariable) + "=" + std::to_string(peerFd));
    env.push_back("HALL_SYSTEM_DIR=" + a.systemDir);
    std::vector<char*> envp;
    for (auto& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    std::string program = a.client;
    std::string line = standin::HallCommandLineFor(a.hall);
    char* argv[] = {program.data(), line.data(), nullptr};
    // The client starts with the signals the hall blocked for itself open again.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK);
    pid_t pid = 0;
    const int spawned =
        ::posix_spawn(&pid, program.c_str(), nullptr, &attributes, argv, envp.data());
    posix_spawnattr_destroy(&attributes);
    return spawned == 0 ? pid : -1;
}

} // namespace

int main(int argc, char** argv)
{
    Arguments a;
    std::vector<std::string> saved;
    std::vector<char*> savedArgv;
    if (argc == 1) {
        Parse(argc, argv, a);
        saved = LastRun(plat::JoinPath(a.systemDir, "hmlq.ini"));
        for (auto& arg : saved)
            savedArgv.push_back(arg.data());
        argc = static_cast<int>(savedArgv.size());
        savedArgv.push_back(nullptr);
        argv = savedArgv.data();
    }
    if (!Parse(argc, argv, a)) {
        std::fprintf(stderr, "standin-hall: bad arguments (see --help)\n");
        return 2;
    }
    if (a.help) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!Startable(a.client)) {
        std::fprintf(stderr, "standin-hall: cannot start %s\n", a.client.c_str());
        return 2;
    }
    std::vector<std::string> script;
    if (!a.script.empty() && !ReadScript(a.script, script)) {
        std::fprintf(stderr, "standin-hall: cannot read the script %s\n", a.script.c_str());
        return 2;
    }
    const sigset_t stopSignals = StopSignals();
    pthread_sigmask(SIG_BLOCK, &stopSignals, nullptr);

    plat::DeploymentSettings settings;
    const plat::SettingsResult loaded =
        plat::LoadDeploymentSettings(plat::DeploymentSettingsPath(), settings);
    if (loaded != plat::SettingsResult::Ok && loaded != plat::SettingsResult::Created) {
        std::fprintf(stderr, "standin-hall: %s\n", plat::DescribeSettingsResult(loaded));
        return 2;
    }
    const std::string install = plat::ProgramDir();
    if (!standin::PrepareHallFolder(a.hallDir, a.systemDir, install, a.hall,
                                    settings.DomainListKey())) {
        std::fprintf(stderr, "standin-hall: cannot make the hall folder %s from %s\n",
                     a.hallDir.c_str(), install.c_str());
        return 2;
    }

    SaveRun(argc, argv, plat::JoinPath(a.systemDir, "hmlq.ini"));

    standin::CStandinHall hall(a.hall, settings.hallKey, Log);
    hall.SetStartScript(std::move(script));
    int peerFd = -1;
    auto channel = plat::HallChannel::CreatePair(peerFd);
    if (!channel) {
        std::fprintf(stderr, "standin-hall: cannot make the hall channel\n");
        return 2;
    }
    const pid_t child = StartClient(a, peerFd);
    ::close(peerFd);
    if (child < 0) {
        std::fprintf(stderr, "standin-hall: cannot start %s\n", a.client.c_str());
        return 2;
    }
    Log("started pid=" + std::to_string(child));
    const int pidfd = OpenProcess(child);
    std::atomic<bool> finished{false};
    std::thread stopper([&] {
        int signal = 0;
        if (sigwait(&stopSignals, &signal) != 0 || finished)
            return;
        Log("signal " + std::to_string(signal));
        hall.Command("close");
        if (pidfd >= 0)
            EndClient(pidfd);
    });
    if (a.commandsOnStdin) {
        std::thread([&hall] {
            for (std::string line; std::getline(std::cin, line);)
                hall.Command(line);
        }).detach();
    }
    hall.Serve(*channel);
    channel.reset();

    int status = 0;
    ::waitpid(child, &status, 0);
    const int code = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    // The stopper waits in sigwait; a signal of its own lets it go.
    finished = true;
    ::pthread_kill(stopper.native_handle(), SIGTERM);
    stopper.join();
    if (pidfd >= 0)
        ::close(pidfd);
    Log("client exit=" + std::to_string(code));
    return code;
}
