/*
 * Turns the "|"-separated start line into a HallCommandLine and back. JoinArguments rebuilds the
 * line from argv, ParseHallCommandLine strips the quotes, splits it and reads the numbers through
 * AtoiSafe, and FormatHallCommandLine writes the quoted form the parser accepts. The functions
 * share no state.
 */
#include "framework/HallCommandLine.h"

#include <cstdio>
#include <limits>
#include <vector>

#include "platform/core/Text.h"

namespace fw
{
int AtoiSafe(std::string_view text)
{
    std::size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    std::int64_t value = 0;
    // One above INT_MAX, so that "-2147483648" still fits. Clamping after each digit keeps the
    // 64-bit product from overflowing: "99999999999" ends as 2147483647, with a minus as
    // -2147483648.
    constexpr std::int64_t kLimit = std::int64_t{std::numeric_limits<int>::max()} + 1;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > kLimit)
            value = kLimit;
    }
    if (negative)
        return static_cast<int>(-value);
    return static_cast<int>(value < kLimit ? value : kLimit - 1);
}

bool ParseHallCommandLine(std::string_view line, int defaultPort, HallCommandLine& out)
{
    // A quoted line loses its first and last character, whatever the last one is.
    if (!line.empty() && line.front() == '"')
        line = line.size() >= 2 ? line.substr(1, line.size() - 2) : std::string_view();

    std::vector<std::string_view> fields;
    for (;;) {
        const std::size_t bar = line.find('|');
        // The thirtieth field takes the whole rest, further bars included.
        if (fields.size() + 1 == kMaxHallFields || bar == std::string_view::npos) {
            fields.push_back(line);
            break;
        }
        fields.push_back(line.substr(0, bar));
        line.remove_prefix(bar + 1);
    }
    if (fields.size() < kMinHallFields)
        return false;

    auto number = [&](std::size_t field) {
        // Fields count from 1, and one past the end reads 0, so a nine-field line gets the default
        // port.
        return field <= fields.size() ? AtoiSafe(fields[field - 1]) : 0;
    };
    HallCommandLine cmd;
    cmd.gameNumber = number(1);
    plat::CopyGbkField(cmd.serverHost, fields[1]);
    cmd.roomId = number(3);
    cmd.hallWindow = static_cast<std::uint32_t>(number(4));
    cmd.field5 = number(5);
    cmd.userId = number(6);
    // An empty field reads 0, so the -1 defaults of table and chair do not survive a parse.
    cmd.tableNo = number(7);
    cmd.chair = number(8);
    cmd.lookOn = number(9);
    cmd.field10 = number(10);
    if (fields.size() >= 11)
        plat::CopyGbkField(cmd.caption, fields[10]);
    cmd.serverPort = number(12);
    if (cmd.serverPort == 0)
        cmd.serverPort = defaultPort;
    cmd.roomOptions = number(13);
    cmd.roomOptions2 = number(14);
    cmd.field15 = number(15);
    out = cmd;
    return true;
}

std::string FormatHallCommandLine(const HallCommandLine& c)
{
    char buffer[512];
    // The window number is printed signed because AtoiSafe saturates above INT_MAX: 4294967295
    // goes out as -1 and the parser's cast restores it.
    std::snprintf(buffer, sizeof buffer, "\"%d|%.31s|%d|%d|%d|%d|%d|%d|%d|%d|%.127s|%d|%d|%d|%d\"",
                  c.gameNumber, c.serverHost, c.roomId, static_cast<int>(c.hallWindow), c.field5,
                  c.userId, c.tableNo, c.chair, c.lookOn, c.field10, c.caption, c.serverPort,
                  c.roomOptions, c.roomOptions2, c.field15);
    return buffer;
}

std::string JoinArguments(int argc, const char* const* argv)
{
    std::string line;
    for (int i = 1; i < argc; ++i) {
        if (i > 1)
            line += ' ';
        line += argv[i];
    }
    return line;
}

} // namespace fw
