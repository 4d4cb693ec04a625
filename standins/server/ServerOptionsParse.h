#pragma once

#include <optional>
#include <string>
#include <vector>

#include "standins/server/GameServer.h"
#include "standins/server/GameTable.h"

namespace srv
{

struct CommandLine {
    int port = 21211;
    ServerOptions options;
    GameTableOptions game; // its room options follow --room-options
    std::string dealLog;   // the file of the settled deals; empty: none
    bool help = false;     // --help or -h: print Usage() and start nothing
};

// The program's usage text, one option a line.
const char* Usage();

// --port N, --version MAJOR.MINOR, --tables N, --min-silver N, --max-silver N, --silver N,
// --coffer N, --daily-limit N, --protect-password N, --room-options N, --leave-wait S,
// --change-gap S, --stake N, --computers on|off, --computer-delay MS, --deal-log FILE, --help.
// nullopt, with the reason in `error`, for anything else.
std::optional<CommandLine> ParseCommandLine(const std::vector<std::string>& args,
                                            std::string& error);

} // namespace srv
