/*
 * Starts child processes with posix_spawn and collects their exit status. Both public starters go
 * through one helper that builds the argument and environment arrays, and the pid they return is
 * what WaitChild takes.
 */
#include "framework/Launch.h"

#include <cstring>

#include <limits.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace fw
{
namespace
{

int Spawn(bool searchPath, const std::string& program, const std::vector<std::string>& args,
          const std::vector<std::string>& extraEnv)
{
    std::vector<std::string> env;
    for (char** e = environ; e != nullptr && *e != nullptr; ++e) {
        const char* eq = std::strchr(*e, '=');
        const std::size_t nameLength = eq != nullptr ? static_cast<std::size_t>(eq - *e) : 0;
        bool replaced = false;
        // The comparison takes in the '=', so whole names must match: for an inherited "AB=1" it
        // compares "AB=", which "AB=2" replaces and "ABC=2" does not. Entries without a name are
        // kept.
        for (const std::string& extra : extraEnv)
            replaced = replaced || (nameLength > 0 && extra.size() > nameLength &&
                                    extra.compare(0, nameLength + 1, *e, nameLength + 1) == 0);
        if (!replaced)
            env.emplace_back(*e);
    }
    env.insert(env.end(), extraEnv.begin(), extraEnv.end());
    std::vector<std::string> argv = {program};
    argv.insert(argv.end(), args.begin(), args.end());
    // argp and envp point into the strings of argv and env, so those vectors must not change until
    // the spawn call returns. Both arrays need the closing null pointer.
    std::vector<char*> argp;
    for (std::string& a : argv)
        argp.push_back(a.data());
    argp.push_back(nullptr);
    std::vector<char*> envp;
    for (std::string& e : env)
        envp.push_back(e.data());
    envp.push_back(nullptr);
    pid_t pid = 0;
    const int rc =
        searchPath
            ? ::posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argp.data(), envp.data())
            : ::posix_spawn(&pid, program.c_str(), nullptr, nullptr, argp.data(), envp.data());
    return rc == 0 ? static_cast<int>(pid) : -1;
}

} // namespace

int SpawnProgram(const std::string& program, const std::vector<std::string>& args,
                 const std::vector<std::string>& extraEnv)
{
    if (program.empty())
        return -1;
    return Spawn(false, program, args, extraEnv);
}

int SpawnFromPath(const std::string& program, const std::vector<std::string>& args)
{
    return Spawn(true, program, args, {});
}

int WaitChild(int pid)
{
    int status = 0;
    // waitpid reads 0 and negative values as groups of children, so they are refused first. The
    // call blocks until the child ends and also reaps it, so a second wait for the same pid gives
    // -1.
    if (pid <= 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

std::string OwnExecutablePath()
{
    char buffer[PATH_MAX];
    // readlink adds no NUL, so the string is built from the returned length.
    const ssize_t n = ::readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : std::string();
}

} // namespace fw
