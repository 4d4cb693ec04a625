#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace fw
{

class RoomState;

// What the game-server connection needs from the application: the room as the hall described it
// and the few hooks the replies drive. The application implements it; a hook the application
// leaves alone does nothing.
class GameHost
{
public:
    virtual ~GameHost() = default;

    virtual const RoomState& GetRoomState() const = 0;
    virtual int GetMajorVersion() const = 0;
    virtual int GetMinorVersion() const = 0;
    // The 32-byte machine id text that requests carry.
    virtual std::string GetMachineId() const = 0;
    virtual bool CanUseCoffer() const = 0;
    virtual int GetEnterParam() const { return 0; }

    // A reply to the running-game question replaces the room's options word.
    virtual void SetRoomOptions(int /*options*/) {}
    virtual void SetResumingGame(int /*resuming*/) {}
    // The game's data block (its deal snapshot); empty when the game keeps none.
    virtual std::span<std::uint8_t> GetGameData() { return {}; }
    // Start-check replies: +8 silver carried, +12 the room's minimum or maximum.
    virtual void AskTooLittleSilver(std::span<const std::uint8_t> /*reply*/) {}
    virtual void AskTooMuchSilver(std::span<const std::uint8_t> /*reply*/) {}
    // The table view's no-start clock.
    virtual void InitNoStartTimeout() {}
    virtual void StopNoStartTimer() {}
    // One chat mark-up line, UTF-8.
    virtual void AppendChatText(const std::string& /*markup*/) {}
    // Shown while a connect or a request blocks the user-interface thread.
    virtual void SetBusyCursor(bool /*busy*/) {}
};

} // namespace fw
