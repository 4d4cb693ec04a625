// Start-up against a yardstick: launches, taken in turns in one run on an Xvfb of the benchmark's
// own, of bench/MinimalWindow (an empty Qt Widgets window), of the same window loading the
// client's outside libraries, and of the client started by the stand-in hall against a loopback
// stand-in server. For each launch: the time from its start to the X server's MapNotify of its
// titled window, and its resident memory (VmRSS) once that has settled with the window up. Medians
// are compared with the goals: at most 2x the time and 3x the memory of the yardstick. For the
// client it also shows when the hall heard that the table was entered (its "gamewnd" line), which
// splits the time into reaching the table and showing it.
//
//   bench_Startup [launches]   (default 11 of each)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include "bench/XvfbChild.h"
#include "net/OxtUtil.h"
#include "platform/core/DeploymentSettings.h"
#include "platform/core/Random.h"
#include "tests/platform/core/TempDir.h"
#include "tests/standins/server/ServerChild.h"

extern char** environ;

namespace
{

using Clock = std::chrono::steady_clock;

constexpr int kDefaultLaunches = 11;
constexpr int kMapWaitMs = 30000;
constexpr double kTimeGoal = 2.0;
constexpr double kMemoryGoal = 3.0;

double MsSince(Clock::time_point start, Clock::time_point end)
{
    return std::chrono::duration<double, std::milli>(end - start).count();
}

long RssKb(pid_t pid)
{
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    return 0;
}

// The resident memory once it has not moved for a while (fonts and the first paint come after
// the map), at most a few seconds after the window appeared.
long SettledRssKb(pid_t pid)
{
    constexpr auto kStill = std::chrono::milliseconds(300);
    constexpr auto kLimit = std::chrono::seconds(4);
    const auto start = Clock::now();
    long last = RssKb(pid);
    auto since = start;
    while (Clock::now() - start < kLimit && Clock::now() - since < kStill) {
        ::poll(nullptr, 0, 20);
        const long now = RssKb(pid);
        if (now != last) {
            last = now;
            since = Clock::now();
        }
    }
    return last;
}

// Our connection to the benchmark's X server, told of every top-level window that is mapped.
class MapWatch
{
public:
    explicit MapWatch(const std::string& display)
        : m_x(xcb_connect(display.c_str(), nullptr))
    {
        if (xcb_connection_has_error(m_x))
            return;
        // With no window manager, top-level windows are the root's children.
        const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(m_x)).data->root;
        const std::uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        xcb_change_window_attributes(m_x, root, XCB_CW_EVENT_MASK, &mask);
        m_netName = Atom("_NET_WM_NAME");
        m_netPid = Atom("_NET_WM_PID");
        m_utf8 = Atom("UTF8_STRING");
        xcb_flush(m_x);
    }
    ~MapWatch() { xcb_disconnect(m_x); }
    MapWatch(const MapWatch&) = delete;
    MapWatch& operator=(const MapWatch&) = delete;

    bool Ok() const { return xcb_connection_has_error(m_x) == 0; }
    int Fd() const { return xcb_get_file_descriptor(m_x); }

    struct Mapped {
        Clock::time_point at;
        pid_t pid = 0;
    };

    // The next window titled `title` to be mapped, reading what is queued on the connection.
    std::optional<Mapped> TakeMapped(const std::string& title)
    {
        while (xcb_generic_event_t* event = xcb_poll_for_event(m_x)) {
            const auto at = Clock::now();
            if ((event->response_type & 0x7f) == XCB_MAP_NOTIFY) {
                const auto* map = reinterpret_cast<xcb_map_notify_event_t*>(event);
                if (Text(map->window, m_netName, m_utf8) == title) {
                    const std::string pid = Text(map->window, m_netPid, XCB_ATOM_CARDINAL);
                    std::free(event);
                    Mapped m{at, 0};
                    std::uint32_t value = 0;
                    if (pid.size() == sizeof value) {
                        std::memcpy(&value, pid.data(), sizeof value);
                        m.pid = static_cast<pid_t>(value);
                    }
                    return m;
                }
            }
            std::free(event);
        }
        return std::nullopt;
    }

private:
    xcb_atom_t Atom(const char* name)
    {
        auto cookie = xcb_intern_atom(m_x, 0, static_cast<std::uint16_t>(std::strlen(name)), name);
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(m_x, cookie, nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    }

    std::string Text(xcb_window_t window, xcb_atom_t property, xcb_atom_t type)
    {
        auto cookie = xcb_get_property(m_x, 0, window, property, type, 0, 256);
        xcb_get_property_reply_t* reply = xcb_get_property_reply(m_x, cookie, nullptr);
        std::string value;
        if (reply) {
            const auto* bytes = static_cast<const char*>(xcb_get_property_value(reply));
            value.assign(bytes, static_cast<std::size_t>(xcb_get_property_value_length(reply)));
        }
        std::free(reply);
        return value;
    }

    xcb_connection_t* m_x;
    xcb_atom_t m_netName = 0, m_netPid = 0, m_utf8 = 0;
};

// A spawned program with its standard output on a pipe, ended (SIGTERM, then reaped) by its owner.
class Child
{
public:
    Child(const std::vector<std::string>& args, const std::vector<std::string>& extraEnv)
    {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e)
            env.emplace_back(*e);
        env.insert(env.end(), extraEnv.begin(), extraEnv.end());
        std::vector<std::string> a = args;
        std::vector<char*> argv, envp;
        for (auto& s : a)
            argv.push_back(s.data());
        argv.push_back(nullptr);
        for (auto& s : env)
            envp.push_back(s.data());
        envp.push_back(nullptr);
        int out[2];
        if (::pipe2(out, O_CLOEXEC) != 0)
            return;
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, out[1], 1);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        m_started = Clock::now();
        if (::posix_spawn(&m_pid, a[0].c_str(), &actions, nullptr, argv.data(), envp.data()) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&actions);
        ::close(out[1]);
        m_out = out[0];
        ::fcntl(m_out, F_SETFL, O_NONBLOCK);
    }
    ~Child()
    {
        if (m_pid > 0) {
            ::kill(m_pid, SIGTERM);
            ::waitpid(m_pid, nullptr, 0);
        }
        if (m_out >= 0)
            ::close(m_out);
    }
    Child(const Child&) = delete;
    Child& operator=(const Child&) = delete;

    int Out() const { return m_out; }
    Clock::time_point Started() const { return m_started; }

    // Reads what is there and stamps the first complete line that starts with each word.
    void ReadLines(std::vector<std::pair<std::string, std::optional<Clock::time_point>>>& words)
    {
        char buffer[4096];
        const ssize_t n = ::read(m_out, buffer, sizeof buffer);
        if (n <= 0)
            return;
        const auto now = Clock::now();
        m_pending.append(buffer, static_cast<std::size_t>(n));
        for (std::size_t end; (end = m_pending.find('\n')) != std::string::npos;) {
            for (auto& [word, seen] : words)
                if (!seen && m_pending.compare(0, word.size(), word) == 0)
                    seen = now;
            m_pending.erase(0, end + 1);
        }
    }

private:
    pid_t m_pid = -1;
    int m_out = -1;
    Clock::time_point m_started;
    std::string m_pending;
};

struct Launch {
    double mapMs = 0;
    double enteredMs = 0; // the client only: the hall's "gamewnd" line
    long rssKb = 0;
};

// Waits for the titled window. For the client, times count from the hall's report that it
// started the client, and the hall's "gamewnd" line (the table entered) is stamped on the way.
std::optional<Launch> WaitForWindow(MapWatch& watch, Child& child, const std::string& title,
                                    bool viaHall)
{
    std::vector<std::pair<std::string, std::optional<Clock::time_point>>> stamps = {
        {"started pid=", std::nullopt}, {"gamewnd", std::nullopt}};
    const auto deadline = child.Started() + std::chrono::milliseconds(kMapWaitMs);
    while (Clock::now() < deadline) {
        pollfd p[2] = {{watch.Fd(), POLLIN, 0}, {child.Out(), POLLIN, 0}};
        ::poll(p, 2, 100);
        if (viaHall && (p[1].revents & (POLLIN | POLLHUP)))
            child.ReadLines(stamps);
        if (auto mapped = watch.TakeMapped(title)) {
            if (viaHall)
                child.ReadLines(stamps);
            const auto start =
                viaHall ? stamps[0].second.value_or(child.Started()) : child.Started();
            Launch l;
            l.mapMs = MsSince(start, mapped->at);
            l.enteredMs = stamps[1].second ? MsSince(start, *stamps[1].second) : 0;
            l.rssKb = mapped->pid > 0 ? SettledRssKb(mapped->pid) : 0;
            return l;
        }
    }
    return std::nullopt;
}

double Median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

struct Series {
    std::vector<double> map, entered, rss;
    void Add(const Launch& l)
    {
        map.push_back(l.mapMs);
        entered.push_back(l.enteredMs);
        rss.push_back(static_cast<double>(l.rssKb));
    }
};

std::string Hex(const plat::Key128& key)
{
    std::string hex;
    BytesToHex(key, hex);
    return hex;
}

} // namespace

int main(int argc, char** argv)
{
    const int launches = argc > 1 ? std::max(1, std::atoi(argv[1])) : kDefaultLaunches;
    benchx::XvfbChild xvfb;
    if (xvfb.Display().empty()) {
        std::fprintf(stderr, "bench_Startup: Xvfb did not start\n");
        return 1;
    }
    MapWatch watch(xvfb.Display());
    if (!watch.Ok()) {
        std::fprintf(stderr, "bench_Startup: cannot reach %s\n", xvfb.Display().c_str());
        return 1;
    }
    plat::Key128 key{}, hallKey{};
    plat::FillRandom(key);
    plat::FillRandom(hallKey);
    srvtest::ServerChild server(key, {"--computer-delay", "0"});
    if (server.Port() == 0) {
        std::fprintf(stderr, "bench_Startup: the server did not start: %s\n",
                     server.FirstOutput().c_str());
        return 1;
    }
    TempDir dir;
    dir.Write("deployment.ini", "ConnectionKey=" + Hex(key) + "\nHallKey=" + Hex(hallKey) + "\n");
    ::chmod(dir.File("deployment.ini").c_str(), 0600);
    std::filesystem::create_directories(dir.File("hall"));
    std::filesystem::copy_file(RUVO_CARDRES_FILE, dir.File("hall/dudiveriv.dll"));
    const std::vector<std::string> env = {"DISPLAY=" + xvfb.Display(), "QT_QPA_PLATFORM=xcb",
                                          "RUVO_SETTINGS=" + dir.File("deployment.ini"),
                                          "XDG_CONFIG_HOME=" + dir.File("config"),
                                          "HALL_SYSTEM_DIR=" + dir.File("system")};

    // Each launch ends (SIGTERM) before the next starts, and the kinds take turns.
    const auto launch = [&](const std::vector<std::string>& args, const std::string& title,
                            bool viaHall, Series& into) {
        Child child(args, env);
        const auto l = WaitForWindow(watch, child, title, viaHall);
        if (l)
            into.Add(*l);
        else
            std::fprintf(stderr, "bench_Startup: no window from %s\n", args[0].c_str());
        return l.has_value();
    };
    Series minimal, linked, client;
    for (int i = 0; i < launches; ++i) {
        const std::string title = "startup-" + std::to_string(i);
        const bool ok =
            launch({MINIMAL_WINDOW, title}, title, false, minimal) &&
            launch({MINIMAL_WINDOW_LINKED, title}, title, false, linked) &&
            launch({STANDIN_HALL, "--client", RUVO_CLIENT, "--hall-dir", dir.File("hall"),
                    "--system-dir", dir.File("system"), "--port", std::to_string(server.Port()),
                    "--table", std::to_string(1 + i % 15), "--user", std::to_string(1000 + i),
                    "--caption", title},
                   title, true, client);
        if (!ok)
            return 1;
    }

    std::printf("%-7s %13s %13s %13s %13s\n", "launch", "minimal ms", "+libs ms", "ruvo ms",
                "ruvo entered");
    for (int i = 0; i < launches; ++i)
        std::printf("%-7d %13.1f %13.1f %13.1f %13.1f\n", i, minimal.map[i], linked.map[i],
                    client.map[i], client.entered[i]);
    const double tMin = Median(minimal.map), tCli = Median(client.map);
    const double mMin = Median(minimal.rss), mCli = Median(client.rss);
    std::printf("median time to window: minimal %.1f ms, minimal with the client's libraries "
                "%.1f ms, ruvo %.1f ms (table entered at %.1f ms)\n",
                tMin, Median(linked.map), tCli, Median(client.entered));
    std::printf("median VmRSS with the window up: minimal %.0f KiB, with the libraries %.0f KiB, "
                "ruvo %.0f KiB\n",
                mMin, Median(linked.rss), mCli);
    const double timeRatio = tCli / tMin, memoryRatio = mCli / mMin;
    std::printf("time ratio %.2fx (goal <= %.0fx): %s\n", timeRatio, kTimeGoal,
                timeRatio <= kTimeGoal ? "met" : "NOT met");
    std::printf("memory ratio %.2fx (goal <= %.0fx): %s\n", memoryRatio, kMemoryGoal,
                memoryRatio <= kMemoryGoal ? "met" : "NOT met");
    return 0;
}
