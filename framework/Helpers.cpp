/*
 * Works out where the program's and the hall's files lie and converts small values to and from
 * text. The hall paths form a chain: the system folder holds hmlq.ini, its ExePath names the hall
 * program, and the other hall files are found from that program's folder. Nothing is cached here,
 * so a call works its path out anew.
 */
#include "framework/Helpers.h"

#include <array>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include <strings.h>

#include "framework/HallCommandLine.h"
#include "platform/core/Paths.h"
#include "platform/core/Profile.h"

namespace fw
{
namespace
{

constexpr std::size_t kMaxPath = 259;

std::string Folder(std::string path)
{
    if (path.empty() || path.back() != '/')
        path += '/';
    return path;
}

std::string Limit(std::string text, std::size_t max)
{
    if (text.size() > max)
        text.resize(max);
    return text;
}

std::string Env(const char* name)
{
    // A std::string can't be made from the null that getenv returns for an unset variable. Callers
    // therefore see unset and empty alike, and both lead to the next fallback.
    const char* value = std::getenv(name);
    return value != nullptr ? value : "";
}

} // namespace

std::string GetAppDir()
{
    return Folder(plat::ProgramDir());
}

std::string GetTempDir()
{
    std::string dir = GetAppDir() + "temp/";
    // With an error code create_directories reports failure without an exception. The path is
    // returned whether or not the folder could be made.
    std::error_code ignored;
    std::filesystem::create_directories(dir, ignored);
    return dir;
}

std::string GetGameIniPath(std::string_view shortName)
{
    return GetAppDir() + std::string(shortName) + ".ini";
}

std::string GetSkinPath(std::string_view shortName)
{
    return Limit(GetPrivateProfileString("SKIN", "Path", "", GetGameIniPath(shortName)), kMaxPath);
}

std::string GetHallSystemDir()
{
    std::string dir = Env("HALL_SYSTEM_DIR");
    if (dir.empty()) {
        const std::string config = Env("XDG_CONFIG_HOME");
        dir = !config.empty() ? config + "/hall" : Env("HOME") + "/.config/hall";
    }
    return Folder(dir);
}

std::string GetHallSystemIniPath()
{
    return GetHallSystemDir() + "hmlq.ini";
}

std::string GetHallExePath()
{
    return Limit(GetPrivateProfileString("SYSTEM", "ExePath", "", GetHallSystemIniPath()),
                 kMaxPath);
}

std::string GetHallDir()
{
    const std::string exe = GetHallExePath();
    const std::size_t slash = exe.find_last_of('/');
    // The slash is kept, so callers can append names directly. Without one the result is empty,
    // and paths built on it are relative.
    return slash == std::string::npos ? std::string() : exe.substr(0, slash + 1);
}

std::string GetUserDataPath(int userId)
{
    return GetHallDir() + "users/" + IntToString(userId) + ".dat";
}

std::string GetHallIniPath()
{
    return GetHallDir() + "DedeVere.ini";
}
std::string GetPortraitDir()
{
    return GetHallDir() + "Share/Image/portrait/";
}
std::string GetDomainListPath()
{
    return GetHallDir() + "Share/advert/domain.dat";
}

std::string& TrimSpaces(std::string& text)
{
    const std::size_t first = text.find_first_not_of(' ');
    if (first == std::string::npos) {
        text.clear();
        return text;
    }
    // The tail goes first, while `first` still indexes the unshifted text. "  a " has first = 2:
    // erasing from 3 leaves "  a", then erasing 2 characters leaves "a".
    text.erase(text.find_last_not_of(' ') + 1);
    text.erase(0, first);
    return text;
}

std::string IntToString(int n)
{
    return std::to_string(n);
}

std::uint32_t ParseColor(std::string_view text, std::uint32_t fallback)
{
    if (text.empty())
        return fallback;
    // Each component is the number at the start of what is left; a blank moves on to the next.
    std::string rest(text);
    // The first number lands in the low byte: "255 128 0" gives 0x0080FF. When no blank is left
    // the last number is used again, so "128" gives 0x808080. The mask keeps the low 8 bits, so
    // 256 counts as 0.
    std::uint32_t colour = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        if (shift > 0) {
            const std::size_t blank = rest.find(' ');
            if (blank != std::string::npos) {
                rest.erase(0, blank + 1);
                TrimSpaces(rest);
            }
        }
        colour |= (static_cast<std::uint32_t>(AtoiSafe(rest)) & 0xFF) << shift;
    }
    return colour;
}

std::string GetWealthTitle(int silver)
{
    static constexpr std::array<const char*, 19> kTitles = {
        "世界首富", "超级大富豪", "超级富豪", "大富豪", "富豪",     "董事长", "副董事长",
        "董事",     "总裁",       "副总裁",   "总经理", "副总经理", "经理",   "副经理",
        "主管",     "副主管",     "正式工",   "合同工", "临时工"};
    if (silver < 0)
        return "负债";
    // Row k from the top needs 100 x 2^(18 - k) silver.
    for (std::size_t k = 0; k < kTitles.size(); ++k) {
        // The thresholds fall by half from row to row, so the first match is the highest title
        // earned. 250 silver fails row 16 (400) and meets row 17 (200). Amounts from 0 to 99 match
        // no row and get the title after the loop.
        if (static_cast<std::int64_t>(silver) >= (std::int64_t{100} << (18 - k)))
            return kTitles[k];
    }
    return "待业";
}

void EnsureHttpPrefix(std::string& url)
{
    if (url.size() < 7 || ::strncasecmp(url.c_str(), "http://", 7) != 0)
        url.insert(0, "http://");
}

} // namespace fw
