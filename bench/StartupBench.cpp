// Start-up against a yardstick: launches, taken in turns in one run on an Xvfb of the benchmark's
// own, of bench/MinimalWindow (an empty Qt Widgets window), of the same window loading the
// client's outside libraries, and of the client started by the stand-in hall against a loopback
// stand-in server. For each launch: the time from its start to the X server's MapNotify of its
// titled window, and its resident memory (VmRSS) once that has settled with the window up. For the
// client also the time until its table is entered: the client reaches the server through a relay
// of the benchmark's own, which reads the client's requests (it has the connection key) and
// stamps the moment the reply to the enter request passes it; the relay's hop adds some tens of
// microseconds to each of the client's few round trips on the way. Each client launch is set
// against the yardstick's launch just before it; the goals: the table entered within 1.5x the
// yardstick's time to its window, and at most 2x its memory.
//
//   bench_Startup [launches]   (default 11 of each)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include "bench/XvfbChild.h"
#include "net/OxtSocket.h"
#include "net/OxtUtil.h"
#include "platform/core/DeploymentSettings.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Payload.h"
#include "platform/core/Random.h"
#include "tests/platform/core/TempDir.h"
#include "tests/standins/server/ServerChild.h"

extern char** environ;

namespace
{

using Clock = std::chrono::steady_clock;

constexpr int kDefaultLaunches = 11;
constexpr int kMapWaitMs = 30000;
constexpr double kTimeGoal = 1.5;
constexpr double kMemoryGoal = 2.0;
constexpr std::uint32_t kEnterRequest = 200110; // the client's request to enter its table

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

// Between the client and the server, one connection at a time: passes the bytes on both ways and
// stamps when the reply to the client's enter request goes by.
class EnterRelay
{
public:
    EnterRelay(const plat::Key128& key, int serverPort)
        : m_key(key.begin(), key.end())
        , m_serverPort(serverPort)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a = Loopback(0);
        socklen_t n = sizeof a;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(m_listen, 4) != 0 ||
            ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&a), &n) != 0 ||
            ::pipe2(m_stop, O_CLOEXEC) != 0)
            return;
        m_port = ntohs(a.sin_port);
        m_thread = std::thread([this] { Run(); });
    }
    ~EnterRelay()
    {
        if (m_thread.joinable()) {
            const char c = 0;
            (void)::write(m_stop[1], &c, 1);
            m_thread.join();
        }
        for (int fd : {m_listen, m_stop[0], m_stop[1]})
            if (fd >= 0)
                ::close(fd);
    }
    EnterRelay(const EnterRelay&) = delete;
    EnterRelay& operator=(const EnterRelay&) = delete;

    int Port() const { return m_port; }
    // When the last connection's enter reply went by; cleared for the next launch.
    std::optional<Clock::time_point> TakeEntered()
    {
        std::lock_guard lock(m_mutex);
        return std::exchange(m_entered, std::nullopt);
    }

private:
    static sockaddr_in Loopback(int port)
    {
        sockaddr_in a{};
        a.sin_family = AF_INET;
        a.sin_port = htons(static_cast<std::uint16_t>(port));
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return a;
    }

    void Run()
    {
        plat::EnsureMessageQueue();
        for (;;) {
            pollfd p[2] = {{m_listen, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
            if (::poll(p, 2, -1) < 0 && errno != EINTR)
                return;
            if (p[1].revents)
                return;
            if (!(p[0].revents & POLLIN))
                continue;
            const int client = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC);
            const int server = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            const sockaddr_in to = Loopback(m_serverPort);
            bool stop = false;
            if (client >= 0 && server >= 0 &&
                ::connect(server, reinterpret_cast<const sockaddr*>(&to), sizeof to) == 0) {
                const int one = 1;
                ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                ::setsockopt(server, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
                stop = !Pass(client, server);
            }
            for (int fd : {client, server})
                if (fd >= 0)
                    ::close(fd);
            if (stop)
                return;
        }
    }

    // The client's requests, read as the server reads them: the enter request's message id.
    static void TakeEnterId(COxtSocket& requests, std::int32_t& enterId)
    {
        MSG msg;
        while (PeekMessage(&msg, 0, 0, 0, PM_REMOVE)) {
            if (msg.message != WM_OXT_NOTIFY)
                continue;
            const auto* info = plat::FromParam<OxtDeliveryInfo>(msg.wParam);
            const auto* message = plat::FromParam<OxtMessage>(msg.lParam);
            if (message->head.Number() == kEnterRequest)
                enterId = static_cast<std::int32_t>(info->messageId);
            OxtFreeNotify(msg.wParam, msg.lParam);
        }
        (void)requests;
    }

    // Until either side closes; false when the relay is asked to stop.
    bool Pass(int client, int server)
    {
        COxtSocket requests(m_key, 128, OXT_FLAG_AES, 0, true, 4000);
        requests.OpenForFeed(0, GetCurrentThreadId());
        std::vector<std::uint8_t> up, down;
        bool greeted = false;
        std::int32_t enterId = 0;
        std::uint8_t buffer[16384];
        for (;;) {
            pollfd p[3] = {{client, POLLIN, 0}, {server, POLLIN, 0}, {m_stop[0], POLLIN, 0}};
            if (::poll(p, 3, -1) < 0 && errno != EINTR)
                return true;
            if (p[2].revents)
                return false;
            for (int side = 0; side < 2; ++side) {
                if (!(p[side].revents & (POLLIN | POLLHUP | POLLERR)))
                    continue;
                const ssize_t n = ::recv(p[side].fd, buffer, sizeof buffer, 0);
                if (n <= 0 ||
                    ::send(p[1 - side].fd, buffer, static_cast<std::size_t>(n), MSG_NOSIGNAL) != n)
                    return true;
                auto& stream = side == 0 ? up : down;
                stream.insert(stream.end(), buffer, buffer + n);
            }
            // The client's greeting first ([u32 length][text]), then its framed requests.
            if (!greeted && up.size() >= 4 && up.size() >= 4 + plat::GetU32LE(up.data())) {
                up.erase(up.begin(), up.begin() + 4 + plat::GetU32LE(up.data()));
                greeted = true;
            }
            if (greeted && !up.empty()) {
                requests.Feed(up);
                up.clear();
                TakeEnterId(requests, enterId);
            }
            // The server's frames: [u32 length][header][chunk], the header in the clear: type at
            // 0, message id at 24, the last-part flag at 32.
            while (down.size() >= 4 && down.size() >= 4 + plat::GetU32LE(down.data())) {
                const std::size_t size = 4 + plat::GetU32LE(down.data());
                if (size >= 4 + OxtFrameHeader::kSize && enterId != 0 &&
                    plat::GetU32LE(&down[4]) == OXT_TYPE_REPLY &&
                    static_cast<std::int32_t>(plat::GetU32LE(&down[4 + 24])) == enterId &&
                    plat::GetU32LE(&down[4 + 32]) != 0) {
                    std::lock_guard lock(m_mutex);
                    m_entered = Clock::now();
                    enterId = 0;
                }
                down.erase(down.begin(), down.begin() + static_cast<std::ptrdiff_t>(size));
            }
        }
    }

    std::vector<std::uint8_t> m_key;
    int m_serverPort;
    int m_listen = -1;
    int m_port = 0;
    int m_stop[2] = {-1, -1};
    std::mutex m_mutex;
    std::optional<Clock::time_point> m_entered;
    std::thread m_thread;
};

struct Launch {
    double mapMs = 0;
    double enteredMs = 0; // the client only: the reply to its enter request
    long rssKb = 0;
};

// Waits for the titled window. For the client, times count from the hall's report that it
// started the client, and the relay stamps the reply to its enter request on the way.
std::optional<Launch> WaitForWindow(MapWatch& watch, Child& child, const std::string& title,
                                    EnterRelay* relay)
{
    const bool viaHall = relay != nullptr;
    std::vector<std::pair<std::string, std::optional<Clock::time_point>>> stamps = {
        {"started pid=", std::nullopt}};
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
            l.rssKb = mapped->pid > 0 ? SettledRssKb(mapped->pid) : 0;
            if (viaHall) {
                // Long since entered by the time the memory has settled.
                const std::optional<Clock::time_point> entered = relay->TakeEntered();
                if (!entered)
                    return std::nullopt;
                l.enteredMs = MsSince(start, *entered);
            }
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
    EnterRelay relay(key, server.Port());
    if (relay.Port() == 0) {
        std::fprintf(stderr, "bench_Startup: the relay did not start\n");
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
        const auto l = WaitForWindow(watch, child, title, viaHall ? &relay : nullptr);
        if (l)
            into.Add(*l);
        else
            std::fprintf(stderr, "bench_Startup: no window from %s\n", args[0].c_str());
        return l.has_value();
    };
    Series minimal, linked, client;
    for (int i = 0; i < launches; ++i) {
        const std::string title = "startup-" + std::to_string(i);
        const bool ok = launch({MINIMAL_WINDOW, title}, title, false, minimal) &&
                        launch({MINIMAL_WINDOW_LINKED, title}, title, false, linked) &&
                        launch({STANDIN_HALL, "--client", RUVO_CLIENT, "--hall-dir",
                                dir.File("hall"), "--system-dir", dir.File("system"), "--port",
                                std::to_string(relay.Port()), "--table", std::to_string(1 + i % 15),
                                "--user", std::to_string(1000 + i), "--caption", title},
                               title, true, client);
        if (!ok)
            return 1;
    }

    // Each launch of the client is set against the yardstick's launch just before it.
    std::vector<double> enteredRatio, memoryRatio;
    std::printf("%-7s %11s %11s %11s %13s %10s\n", "launch", "minimal ms", "+libs ms", "ruvo ms",
                "ruvo entered", "entered/x");
    for (int i = 0; i < launches; ++i) {
        enteredRatio.push_back(client.entered[i] / minimal.map[i]);
        memoryRatio.push_back(client.rss[i] / minimal.rss[i]);
        std::printf("%-7d %11.1f %11.1f %11.1f %13.1f %9.2fx\n", i, minimal.map[i], linked.map[i],
                    client.map[i], client.entered[i], enteredRatio.back());
    }
    std::printf("median time to window: minimal %.1f ms, minimal with the client's libraries "
                "%.1f ms, ruvo %.1f ms (table entered at %.1f ms)\n",
                Median(minimal.map), Median(linked.map), Median(client.map),
                Median(client.entered));
    std::printf("median VmRSS with the window up: minimal %.0f KiB, with the libraries %.0f KiB, "
                "ruvo %.0f KiB\n",
                Median(minimal.rss), Median(linked.rss), Median(client.rss));
    const auto report = [](const char* what, std::vector<double> ratios, double goal) {
        std::sort(ratios.begin(), ratios.end());
        const double median = Median(ratios);
        std::printf("%s %.2fx (%.2f-%.2f over the launches; goal <= %.1fx): %s\n", what, median,
                    ratios.front(), ratios.back(), goal, median <= goal ? "met" : "NOT met");
    };
    report("table entered against the minimal window:", enteredRatio, kTimeGoal);
    report("memory against the minimal window:", memoryRatio, kMemoryGoal);
    return 0;
}
