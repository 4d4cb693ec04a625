/*
 * Finds the program's folder, joins path pieces and looks names up without regard to case. The
 * folder is worked out on first use and kept in a string under a mutex, which an override can
 * replace from any thread. Joining only edits text, while the case-blind lookup reads the disk.
 */
#include "platform/core/Paths.h"

#include <filesystem>
#include <mutex>
#include <system_error>

#include <strings.h>

namespace plat
{
namespace
{

std::mutex g_mutex;
std::string g_programDir;

std::string RealProgramDir()
{
    std::error_code ec;
    auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec)
        return ".";
    return exe.parent_path().string();
}

} // namespace

std::string ProgramDir()
{
    std::lock_guard lock(g_mutex);
    // An empty string means not yet known, which is how SetProgramDir("") brings the real folder
    // back on the next call.
    if (g_programDir.empty())
        g_programDir = RealProgramDir();
    return g_programDir;
}

void SetProgramDir(std::string dir)
{
    // Stops at one character so that the root "/" survives.
    while (dir.size() > 1 && dir.back() == '/')
        dir.pop_back();
    std::lock_guard lock(g_mutex);
    g_programDir = std::move(dir);
}

std::string JoinPath(std::string_view dir, std::string_view name)
{
    std::string out(dir);
    // JoinPath("a//", "\\b\\c") strips dir to "a", turns name into "/b/c", skips its slash and
    // gives "a/b/c".
    while (!out.empty() && out.back() == '/')
        out.pop_back();
    std::string tail(name);
    for (auto& c : tail) {
        if (c == '\\')
            c = '/';
    }
    std::size_t skip = 0;
    while (skip < tail.size() && tail[skip] == '/')
        ++skip;
    out += '/';
    out.append(tail, skip);
    return out;
}

std::string ResolveNoCase(std::string_view path)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path original{std::string(path)};
    if (fs::exists(original, ec))
        return std::string(path);

    fs::path current = original.is_absolute() ? fs::path("/") : fs::path(".");
    // Starts empty for a relative path, so the result carries no "./" although the search runs
    // from ".".
    fs::path built = original.is_absolute() ? fs::path("/") : fs::path();
    for (const auto& part : original.relative_path()) {
        const std::string name = part.string();
        fs::path next = current / part;
        if (!fs::exists(next, ec)) {
            bool found = false;
            for (fs::directory_iterator it(current, ec), end; !ec && it != end; it.increment(ec)) {
                const std::string candidate = it->path().filename().string();
                if (strcasecmp(candidate.c_str(), name.c_str()) == 0) {
                    next = it->path();
                    found = true;
                    break;
                }
            }
            if (!found)
                return std::string(path);
        }
        current = next;
        built /= next.filename();
    }
    return built.string();
}

} // namespace plat
