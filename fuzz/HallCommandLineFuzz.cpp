// The hall's command line, as any process could start the client with it.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "framework/HallCommandLine.h"
#include "framework/RoomState.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view line(reinterpret_cast<const char*>(data), size);
    fw::HallCommandLine cmd;
    if (fw::ParseHallCommandLine(line, 21211, cmd)) {
        fw::RoomState state;
        state.SetCommandLine(cmd);
        fw::HallCommandLine again;
        fw::ParseHallCommandLine(fw::FormatHallCommandLine(cmd), 21211, again);
    }
    return 0;
}
