#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <sys/types.h>

#include "tests/platform/core/TempDir.h"

namespace proxytest
{

// A host name that only the daemons resolve (to 127.0.0.1).
constexpr char kProxyOnlyName[] = "game.test";

struct Login {
    std::string user;
    std::string password;
};

// One real proxy daemon on a free loopback port, with a configuration of its own in a temporary
// folder, stopped (with any helpers it forked) when the object goes. Each Start gives null and a
// reason when the daemon is not installed or does not come up on this machine.
class ProxyDaemon
{
public:
    ~ProxyDaemon();
    ProxyDaemon(const ProxyDaemon&) = delete;
    ProxyDaemon& operator=(const ProxyDaemon&) = delete;

    // SOCKS4 and SOCKS5; SOCKS5 with or without the login, checked against its own user file.
    static std::unique_ptr<ProxyDaemon> StartDante(const Login& login, std::string& why);
    // SOCKS5, requiring the login when one is given.
    static std::unique_ptr<ProxyDaemon> StartMicrosocks(const std::optional<Login>& login,
                                                        std::string& why);
    // HTTP CONNECT with Basic authorization.
    static std::unique_ptr<ProxyDaemon> StartTinyproxy(const Login& login, std::string& why);

    int Port() const { return m_port; }
    std::string Log() const;

private:
    ProxyDaemon() = default;
    static std::unique_ptr<ProxyDaemon> Prepare(const char* name, std::string& program,
                                                std::string& why);
    // Writes the configuration for a port and gives the program's arguments.
    using ArgsForPort = std::function<std::vector<std::string>(int port)>;
    enum class Start { Up, Exited, Silent };
    bool Launch(const std::string& program, const ArgsForPort& argsForPort,
                const std::vector<std::string>& env, std::string& why);
    Start Spawn(const std::string& program, const std::vector<std::string>& args,
                const std::vector<std::string>& env);

    TempDir m_dir;
    int m_port = 0;
    pid_t m_pid = -1;
    std::vector<std::string> m_env; // for every start
};

} // namespace proxytest
