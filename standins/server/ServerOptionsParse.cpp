/*
 * Turns the server's command line into a CommandLine, or into an error text and no result.
 * ParseCommandLine takes the arguments as pairs of name and value, gives each value to a converter
 * that checks its form and range, and stops at the first fault. Options that are not given keep
 * the defaults of the structures, and when one is repeated the last value stands.
 */
#include "standins/server/ServerOptionsParse.h"

#include <charconv>
#include <climits>

namespace srv
{
namespace
{

// The whole text must be one decimal number. from_chars accepts no leading space or plus sign and
// reports overflow, and comparing p with the end refuses a tail, so "12x" fails. On failure `out`
// keeps its value.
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
    // Only the first dot splits the text: "4.1" gives 4 and 1, while "4.1.2" leaves "1.2" for the
    // minor number, which ToInt refuses for its tail. An empty part on either side fails too.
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

// The defaults and ranges are typed into this text, so a change to one in the options or the
// parser has to be repeated here.
const char* Usage()
{
    return "usage: standin-server [options]\n"
           "  --port N               listen on 127.0.0.1:N (default 21211; 0: a free port)\n"
           "  --version MAJOR.MINOR  the version the check answers (default 4.1)\n"
           "  --tables N             tables of the room, 1 to 1024 (default 16)\n"
           "  --room-options N       the room's options for the games and the running-game reply\n"
           "  --computers on|off     computer players on free chairs (default on)\n"
           "  --computer-delay MS    how long a computer player waits before each step (1500)\n"
           "  --deal-log FILE        append one line per settled deal to FILE\n"
           "  --silver N             silver a new user carries (10000)\n"
           "  --coffer N             silver in a new user's coffer (100000)\n"
           "  --min-silver N, --max-silver N   the room's limits on carried silver (0: none)\n"
           "  --daily-limit N        silver a user may take from his coffer a day (0: no limit)\n"
           "  --protect-password N   takes from the coffer need the answer to a challenge\n"
           "  --leave-wait S         leaving is refused this long after being seated\n"
           "  --change-gap S         the least time between two table changes (10)\n"
           "  --help                 print this and end\n";
}

std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error)
{
    CommandLine line;
    ServerOptions& o = line.options;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& name = args[i];
        // Tested before a value is demanded, because help takes none. Arguments after it are never
        // read, but a fault in an earlier one has already ended the parse.
        if (name == "--help" || name == "-h") {
            line.help = true;
            return line;
        }
        // A name in last place is refused here before it is looked up, so an unknown option
        // without a value is reported as missing its value.
        if (i + 1 >= args.size()) {
            error = "missing value after " + name;
            return std::nullopt;
        }
        // The step past the value happens here, whatever the value looks like: "--port --tables"
        // is a bad value for --port, not two options.
        const std::string& value = args[++i];
        int n = 0;
        // Three branches below convert into `n` inside their own condition. When that fails, the
        // chain runs on to its last test, which names these three options so that their bad value
        // is not reported as an unknown option.
        bool ok = true;
        if (name == "--port")
            ok = ToInt(value, line.port, 0, 65535);
        else if (name == "--version")
            ok = ToVersion(value, o);
        else if (name == "--tables")
            ok = ToInt(value, o.tables, 1, kMaxTables);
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
        // Values of the wrong form or out of range end here: "--tables 0" gives "bad value for
        // --tables: 0", since that range starts at 1.
        if (!ok) {
            error = "bad value for " + name + ": " + value;
            return std::nullopt;
        }
    }
    return line;
}

} // namespace srv
