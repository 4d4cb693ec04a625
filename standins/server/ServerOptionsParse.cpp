#include "standins/server/ServerOptionsParse.h"

#include <charconv>
#include <climits>

namespace srv
{
namespace
{

bool ToInt(const std::string& text, int& out, int low = INT_MIN, int high = INT_MAX)
{
    int v = 0;
    const char* end = text.data() + text.size();
    const auto [p, ec] = std::from_chars(text.data(), end, v);
    if (ec != std::errc() || p != end || v < low || v > high)
        return false;
    out = v;
    return true;
}

bool ToVersion(const std::string& text, ServerOptions& o)
{
    const std::size_t dot = text.find('.');
    return dot != std::string::npos && ToInt(text.substr(0, dot), o.versionMajor, 0) &&
           ToInt(text.substr(dot + 1), o.versionMinor, 0);
}

bool ToSwitch(const std::string& text, bool& out)
{
    if (text != "on" && text != "off")
        return false;
    out = text == "on";
    return true;
}

} // namespace

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error)
{
    CommandLine line;
    ServerOptions& o = line.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        if (i + 1 >= args.size()) {
            error = "missing value after " + name;
            return std::nullopt;
        }
        const std::string& value = args[++i];
        int n = 0;
        bool ok = true;
        if (name == "--port")
            ok = ToInt(value, line.port, 0, 65535);
        else if (name == "--version")
            ok = ToVersion(value, o);
        else if (name == "--tables")
            ok = ToInt(value, o.tables, 1, 256);
        else if (name == "--min-silver")
            ok = ToInt(value, o.minSilver, 0);
        else if (name == "--max-silver")
            ok = ToInt(value, o.maxSilver, 0);
        else if (name == "--silver")
            ok = ToInt(value, o.startSilver, 0);
        else if (name == "--coffer")
            ok = ToInt(value, o.startCoffer, 0);
        else if (name == "--daily-limit")
            ok = ToInt(value, o.dailyTakeLimit, 0);
        else if (name == "--leave-wait")
            ok = ToInt(value, o.randomSeatWaitS, 0, 3600);
        else if (name == "--change-gap")
            ok = ToInt(value, o.changeTableGapS, 0, 3600);
        else if (name == "--protect-password" && (ok = ToInt(value, n, 0)))
            o.protectPassword = n;
        else if (name == "--room-options" && (ok = ToInt(value, n)))
            o.roomOptions = line.game.roomOptions = n;
        else if (name == "--stake")
            ok = ToInt(value, line.game.stake, 1);
        else if (name == "--computers")
            ok = ToSwitch(value, line.game.computers);
        else if (name == "--computer-delay" && (ok = ToInt(value, n, 0, 60000)))
            line.game.computerDelayMs = static_cast<std::uint32_t>(n);
        else if (name == "--deal-log")
            ok = !(line.dealLog = value).empty();
        else if (name != "--protect-password" && name != "--room-options" &&
                 name != "--computer-delay") {
            error = "unknown option " + name;
            return std::nullopt;
        }
        if (!ok) {
            error = "bad value for " + name + ": " + value;
            return std::nullopt;
        }
    }
    return line;
}

} // namespace srv
