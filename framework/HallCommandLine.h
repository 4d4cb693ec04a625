#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace fw
{

// The fifteen fields the hall starts the client with, "|"-separated, normally quoted. Texts keep
// the command line's bytes (GBK); fields 5, 10 and 15 are only carried for the hall.
struct HallCommandLine {
    int gameNumber = 0;           // 1
    char serverHost[32] = {};     // 2, at most 31 bytes
    int roomId = 0;               // 3
    std::uint32_t hallWindow = 0; // 4
    int field5 = 0;               // 5
    int userId = 0;               // 6
    int tableNo = -1;             // 7, 0-based
    int chair = -1;               // 8, 0-based
    int lookOn = 0;               // 9
    int field10 = 0;              // 10
    char caption[128] = {};       // 11, at most 127 bytes
    int serverPort = 0;           // 12, 0 = the application's default
    int roomOptions = 0;          // 13, until the room data arrive
    int roomOptions2 = 0;         // 14
    int field15 = 0;              // 15
};

constexpr int kMinHallFields = 9;
constexpr int kMaxHallFields = 30;

// Reads the hall's line into `out`. False when it holds fewer than nine fields (the caller then
// offers to start the hall); `out` is left untouched in that case. Port 0 takes `defaultPort`.
bool ParseHallCommandLine(std::string_view line, int defaultPort, HallCommandLine& out);

// The line written back by a relaunch (and used by the stand-in hall): fifteen fields in quotes.
std::string FormatHallCommandLine(const HallCommandLine& line);

// The process's whole command line as the hall gave it: the arguments after the program's name,
// joined by single blanks.
std::string JoinArguments(int argc, const char* const* argv);

// The C library's atoi without its undefined overflow: leading blanks, a sign, digits; anything
// else ends the number, no number reads 0, and values beyond 32 bits saturate.
int AtoiSafe(std::string_view text);

} // namespace fw
