#include "tests/net/ProxyDaemon.h"

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <vector>

#include <arpa/inet.h>
#include <crypt.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace proxytest
{
namespace
{

constexpr auto kStartLimit = std::chrono::seconds(10);
constexpr int kStartAttempts = 3;

std::string FindProgram(const std::string& name)
{
    for (const char* dir : {"/usr/sbin", "/usr/bin", "/usr/local/sbin", "/usr/local/bin"}) {
        const std::string path = std::string(dir) + "/" + name;
        if (access(path.c_str(), X_OK) == 0)
            return path;
    }
    return {};
}

std::string FindLibrary(const std::string& name)
{
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu", "/usr/lib/aarch64-linux-gnu", "/usr/lib",
                            "/usr/local/lib"}) {
        const std::string path = std::string(dir) + "/" + name;
        if (access(path.c_str(), R_OK) == 0)
            return path;
    }
    return {};
}

// A port nobody listens on right now; the daemon takes it a moment later.
int FreePort()
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof sa;
    int port = 0;
    if (bind(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0 &&
        getsockname(fd, reinterpret_cast<sockaddr*>(&sa), &size) == 0)
        port = ntohs(sa.sin_port);
    close(fd);
    return port;
}

bool Accepts(int port)
{
    const int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in sa{};
    sa.sin_family = AF_INET;
    sa.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    sa.sin_port = htons(static_cast<std::uint16_t>(port));
    const bool ok = connect(fd, reinterpret_cast<sockaddr*>(&sa), sizeof sa) == 0;
    close(fd);
    return ok;
}

// SHA-512 crypt of the password with a fresh salt, for the daemon's own shadow file.
std::string CryptPassword(const std::string& password)
{
    char salt[CRYPT_GENSALT_OUTPUT_SIZE];
    if (!crypt_gensalt_rn("$6$", 0, nullptr, 0, salt, sizeof salt))
        return {};
    crypt_data data{};
    const char* hash = crypt_r(password.c_str(), salt, &data);
    return hash && hash[0] != '*' ? hash : "";
}

} // namespace

ProxyDaemon::~ProxyDaemon()
{
    if (m_pid > 0) {
        // The daemon runs in a process group of its own: its forked helpers go with it, and as
        // this process reaps orphans, none is left behind.
        kill(-m_pid, SIGTERM);
        int status = 0;
        waitpid(m_pid, &status, 0);
        kill(-m_pid, SIGKILL);
        while (waitpid(-m_pid, &status, 0) > 0) {
        }
    }
}

std::string ProxyDaemon::Log() const
{
    return m_dir.Read("log");
}

bool ProxyDaemon::Launch(const std::string& program, const ArgsForPort& argsForPort,
                         const std::vector<std::string>& env, std::string& why)
{
    // Another process may take the free port first: the daemon then exits, and a new port helps.
    for (int attempt = 0; attempt < kStartAttempts; ++attempt) {
        m_port = FreePort();
        switch (Spawn(program, argsForPort(m_port), env)) {
        case Start::Up:
            return true;
        case Start::Exited:
            why = program + " exited at start: " + Log();
            continue;
        case Start::Silent:
            why = program + " did not listen within 10 s: " + Log();
            return false;
        }
    }
    return false;
}

ProxyDaemon::Start ProxyDaemon::Spawn(const std::string& program,
                                      const std::vector<std::string>& args,
                                      const std::vector<std::string>& env)
{
    const std::string log = m_dir.File("log");
    std::vector<std::string> argv{program};
    argv.insert(argv.end(), args.begin(), args.end());
    std::vector<char*> argp, envp;
    for (std::string& a : argv)
        argp.push_back(a.data());
    argp.push_back(nullptr);
    std::vector<std::string> envs = m_env;
    envs.insert(envs.end(), env.begin(), env.end());
    envs.push_back("PATH=/usr/sbin:/usr/bin:/sbin:/bin");
    for (std::string& e : envs)
        envp.push_back(e.data());
    envp.push_back(nullptr);

    prctl(PR_SET_CHILD_SUBREAPER, 1);
    m_pid = fork();
    if (m_pid < 0)
        return Start::Exited;
    if (m_pid == 0) {
        setpgid(0, 0);
        const int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(out, 1);
        dup2(out, 2);
        const int null = open("/dev/null", O_RDONLY);
        dup2(null, 0);
        execve(argp[0], argp.data(), envp.data());
        _exit(127);
    }
    setpgid(m_pid, m_pid);

    // Up when it accepts a connection; a daemon that exits first has failed.
    const auto deadline = std::chrono::steady_clock::now() + kStartLimit;
    while (std::chrono::steady_clock::now() < deadline) {
        int status = 0;
        if (waitpid(m_pid, &status, WNOHANG) == m_pid) {
            m_pid = -1;
            return Start::Exited;
        }
        if (Accepts(m_port))
            return Start::Up;
        poll(nullptr, 0, 20);
    }
    return Start::Silent;
}

std::unique_ptr<ProxyDaemon> ProxyDaemon::Prepare(const char* name, std::string& program,
                                                  std::string& why)
{
    program = FindProgram(name);
    const std::string wrapper = FindLibrary("libnss_wrapper.so");
    if (program.empty() || wrapper.empty()) {
        why = std::string(name) + " or libnss_wrapper.so is not installed (scripts/install-deps)";
        return nullptr;
    }
    std::unique_ptr<ProxyDaemon> d(new ProxyDaemon);
    // A host table of its own, so that the daemon alone knows the test name, and as IPv4 only.
    d->m_dir.Write("hosts", std::string("127.0.0.1 ") + kProxyOnlyName + "\n");
    d->m_env = {"LD_PRELOAD=" + wrapper, "NSS_WRAPPER_HOSTS=" + d->m_dir.File("hosts")};
    return d;
}

std::unique_ptr<ProxyDaemon> ProxyDaemon::StartDante(const Login& login, std::string& why)
{
    const std::string hash = CryptPassword(login.password);
    if (hash.empty()) {
        why = "crypt(3) cannot make a SHA-512 hash here";
        return nullptr;
    }
    std::string program;
    std::unique_ptr<ProxyDaemon> d = Prepare("danted", program, why);
    if (!d)
        return nullptr;
    // The daemon checks logins against the system's user database: give it one of its own.
    const std::string uid = std::to_string(geteuid()), gid = std::to_string(getegid());
    d->m_dir.Write("passwd", "runner:x:" + uid + ":" + gid + ":runner:/nonexistent:/bin/false\n" +
                                 login.user + ":x:4242:4242::/nonexistent:/bin/false\n");
    d->m_dir.Write("group", "runner:x:" + gid + ":\n" + login.user + ":x:4242:\n");
    d->m_dir.Write("shadow", login.user + ":" + hash + ":19000:0:99999:7:::\n");
    chmod(d->m_dir.File("shadow").c_str(), 0600);
    const auto args = [&d](int port) {
        d->m_dir.Write("danted.conf", "logoutput: stderr\n"
                                      "internal: 127.0.0.1 port = " +
                                          std::to_string(port) +
                                          "\n"
                                          "external: 127.0.0.1\n"
                                          "clientmethod: none\n"
                                          "socksmethod: username none\n"
                                          "user.privileged: runner\n"
                                          "user.unprivileged: runner\n"
                                          "client pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n"
                                          "socks pass { from: 127.0.0.0/8 to: 0.0.0.0/0 }\n");
        return std::vector<std::string>{"-f", d->m_dir.File("danted.conf"), "-N", "1"};
    };
    const std::vector<std::string> env{"NSS_WRAPPER_PASSWD=" + d->m_dir.File("passwd"),
                                       "NSS_WRAPPER_GROUP=" + d->m_dir.File("group"),
                                       "NSS_WRAPPER_SHADOW=" + d->m_dir.File("shadow")};
    if (!d->Launch(program, args, env, why))
        return nullptr;
    return d;
}

std::unique_ptr<ProxyDaemon> ProxyDaemon::StartMicrosocks(const std::optional<Login>& login,
                                                          std::string& why)
{
    std::string program;
    std::unique_ptr<ProxyDaemon> d = Prepare("microsocks", program, why);
    if (!d)
        return nullptr;
    const auto args = [&login](int port) {
        std::vector<std::string> out{"-i", "127.0.0.1", "-p", std::to_string(port)};
        if (login)
            out.insert(out.end(), {"-u", login->user, "-P", login->password});
        return out;
    };
    if (!d->Launch(program, args, {}, why))
        return nullptr;
    return d;
}

std::unique_ptr<ProxyDaemon> ProxyDaemon::StartTinyproxy(const Login& login, std::string& why)
{
    std::string program;
    std::unique_ptr<ProxyDaemon> d = Prepare("tinyproxy", program, why);
    if (!d)
        return nullptr;
    const auto args = [&d, &login](int port) {
        d->m_dir.Write("tinyproxy.conf", "Port " + std::to_string(port) +
                                             "\n"
                                             "Listen 127.0.0.1\n"
                                             "Timeout 30\n"
                                             "MaxClients 8\n"
                                             "LogLevel Notice\n"
                                             "Allow 127.0.0.1\n"
                                             "BasicAuth " +
                                             login.user + " " + login.password + "\n");
        return std::vector<std::string>{"-d", "-c", d->m_dir.File("tinyproxy.conf")};
    };
    if (!d->Launch(program, args, {}, why))
        return nullptr;
    return d;
}

} // namespace proxytest
