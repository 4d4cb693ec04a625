/*
 * Gives the code under test a fw::GameHost with known answers. The constructor fills a real
 * RoomState from a command line and raw room data, then edits the own player record, which exists
 * only once that data has been taken. Afterwards the overrides return fixed values or keep what
 * they were given in public fields for the test to read.
 */
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "framework/GameHost.h"
#include "framework/HallCommandLine.h"
#include "framework/RoomState.h"
#include "tests/framework/RoomBytes.h"

// An application for the connection's tests: user 5001 at chair 2 of table 5 in room 3001 of
// game 77, with the hooks recorded.
class TestGameHost : public fw::GameHost
{
public:
    static constexpr int kUser = 5001;
    static constexpr int kRoom = 3001;
    static constexpr int kTable = 5;
    static constexpr int kChair = 2;
    static constexpr int kGame = 77;
    // Thirty-one characters, which with the terminating zero fill 32 bytes.
    static constexpr char kMachineId[] = "0123456789abcdef0123456789abcde";

    explicit TestGameHost(std::int32_t options2 = 0, int lookOn = 0)
    {
        fw::HallCommandLine line;
        line.gameNumber = kGame;
        line.roomId = kRoom;
        line.userId = kUser;
        line.tableNo = kTable;
        line.chair = kChair;
        // The same value goes into the seated entry below, so command line and room data agree.
        line.lookOn = lookOn;
        // "牌桌" in GBK.
        const char caption[] = "\xC5\xC6\xD7\xC0";
        // std::end takes in the terminating zero, so five bytes are copied for four bytes of text.
        std::copy(std::begin(caption), std::end(caption), line.caption);
        m_room.SetCommandLine(line);
        auto data = roombytes::RoomDataBytes(
            {.seated = {{kUser, kChair, lookOn, "alice", "al"}, {5002, 0, 0, "bob"}}});
        // Patched while the data is still raw bytes, so the value reaches the room through
        // TakeRoomData.
        roombytes::PutI32(data, 292, options2);
        roombytes::PutI32(data, 304, 909); // the room's enter value
        m_room.TakeRoomData(data);
        // Relies on the seated list above placing kUser at kChair.
        fw::PlayerRecord* own = m_room.MutablePlayer(kChair);
        own->flags = 1;
        own->silver = 4321;
        own->points = 12;
    }

    const fw::RoomState& GetRoomState() const override { return m_room; }
    fw::RoomState& Room() { return m_room; }
    int GetMajorVersion() const override { return 4; }
    int GetMinorVersion() const override { return 1; }
    std::string GetMachineId() const override { return kMachineId; }
    bool CanUseCoffer() const override { return coffer; }
    void SetRoomOptions(int options) override { roomOptions = options; }
    void SetResumingGame(int value) override { resuming = value; }
    std::span<std::uint8_t> GetGameData() override { return gameData; }
    void AskTooLittleSilver(std::span<const std::uint8_t> r) override
    {
        // The bytes are copied, so they outlast the caller's span; a second call replaces the
        // first.
        tooLittle.assign(r.begin(), r.end());
    }
    void AskTooMuchSilver(std::span<const std::uint8_t> r) override
    {
        tooMuch.assign(r.begin(), r.end());
    }
    void InitNoStartTimeout() override { ++noStartStarted; }
    void StopNoStartTimer() override { ++noStartStopped; }
    void AppendChatText(const std::string& markup) override { chat.push_back(markup); }

    bool coffer = true;
    // Starts at -1 so that a call passing 0 can be told from no call.
    int roomOptions = -1;
    int resuming = -1;
    std::array<std::uint8_t, 756> gameData{};
    std::vector<std::uint8_t> tooLittle;
    std::vector<std::uint8_t> tooMuch;
    int noStartStarted = 0;
    int noStartStopped = 0;
    std::vector<std::string> chat;

private:
    fw::RoomState m_room;
};
