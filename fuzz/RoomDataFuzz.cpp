// Deciphered hall records: room data, then the same bytes as the reseat notifications and as a
// looker-on's record.
#include <cstddef>
#include <cstdint>
#include <span>

#include "framework/RoomState.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    fw::RoomState state;
    fw::HallCommandLine cmd;
    cmd.userId = 1001;
    cmd.chair = 2;
    state.SetCommandLine(cmd);
    state.TakeRoomData(bytes);
    state.ApplyRandomSeat(bytes);
    state.ApplyTableChange(bytes);
    plat::ByteReader in(bytes);
    fw::PlayerRecord record;
    if (fw::PlayerRecord::Read(in, record))
        state.AddOtherPlayer(record);
    for (int i = 0; i < fw::RoomState::kPlayers; ++i)
        state.GetChairPlayerFullName(i);
    state.GetLevelName(0);
    return 0;
}
