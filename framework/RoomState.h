#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <span>
#include <string>

#include "framework/HallCommandLine.h"
#include "framework/HallRecords.h"

namespace fw
{

// What the hall told the client about its room: the command line, the room and table records,
// eight seated players by chair and 64 others, and the room's title names. The application owns
// one and offers its getters; everything runs on the user-interface thread.
class RoomState
{
public:
    static constexpr int kSeats = 8;
    static constexpr int kOthers = 64;
    static constexpr int kPlayers = kSeats + kOthers;
    static constexpr std::size_t kTitleListSize = 360;
    static constexpr int kMaxTitles = 60;

    enum class TakeResult {
        Accepted,   // stored, and the own record matches the command line
        NotOwnView, // stored, but the own record is missing or sits elsewhere
        Malformed,  // short, or counts beyond the slots: nothing stored
    };

    RoomState();

    // Takes the parsed line; the room options and the carried value wait there for the room data.
    void SetCommandLine(const HallCommandLine& line);
    const HallCommandLine& CommandLine() const { return m_cmd; }

    // The deciphered room data: room, table, seated and other players, optional title list.
    TakeResult TakeRoomData(std::span<const std::uint8_t> data);
    // Notification bodies that reseat the table; false (nothing changed) when malformed.
    bool ApplyRandomSeat(std::span<const std::uint8_t> body);
    bool ApplyTableChange(std::span<const std::uint8_t> body);
    // A looker-on joined: the first free other slot takes him; false when none is free.
    bool AddOtherPlayer(const PlayerRecord& record);
    // True when the wire's seconds played are negative.
    bool PlayerRecordFromWire(PlayerRecord& record, const PlayerWireRecord& wire) const;

    // Command-line fields.
    int GetGameNumber() const { return m_cmd.gameNumber; }
    std::string GetServerHost() const;
    int GetRoomId() const { return m_cmd.roomId; }
    std::uint32_t GetHallWindow() const { return m_cmd.hallWindow; }
    int GetUserId() const { return m_cmd.userId; }
    int GetTableNo() const { return m_cmd.tableNo; }
    int GetMyChair() const { return m_cmd.chair; }
    int GetLookOnFlag() const { return m_cmd.lookOn; }
    std::string GetCaption() const;
    int GetServerPort() const { return m_cmd.serverPort; }

    // Room record.
    const RoomRecord& Room() const { return m_room; }
    const TableRecord& Table() const { return m_table; }
    int GetRoomNumber() const { return m_room.roomNumber; }
    int GetRoomOptions() const { return m_room.options; }
    // A reply to the running-game question replaces the options word.
    void SetRoomOptions(int options) { m_room.options = options; }
    int GetRoomOptions2() const { return m_room.options2; }
    int GetRoomEnterParam() const { return m_room.enterValue; }
    std::string GetRoomName() const;
    std::string GetPlaceName() const;
    bool IsSilverRoom() const { return (m_room.options & kRoomSilver) != 0; }
    bool IsLeaveForbidden() const { return (m_room.options & kRoomLeaveForbidden) != 0; }
    bool IsRandomSeatRoom() const { return (m_room.options2 & kRoom2RandomSeat) != 0; }
    bool HasRoomOption2Bit1() const { return (m_room.options2 & kRoom2Bit1) != 0; }
    bool HasRoomOption2Bit7() const { return (m_room.options2 & kRoom2Bit7) != 0; }

    // Players by user id: the seated records first, then the others; neutral values when unknown.
    const PlayerRecord* FindPlayer(int userId) const;
    bool IsPlayerListed(int userId) const { return FindPlayer(userId) != nullptr; }
    bool IsMemberPlayer(int userId) const;
    int IsFriendPlayer(int userId) const;
    int IsUnwelcomePlayer(int userId) const;
    int IsKnownPlayer(int userId) const;
    int GetPlayerPortraitId(int userId) const;
    int GetPlayerChair(int userId) const;
    std::string GetPlayerName(int userId) const;
    std::string GetPlayerFullName(int userId) const;

    // Players by slot, 0-7 the chairs, 8-71 the others; a slot outside gives neutral values.
    const PlayerRecord* Player(int index) const;
    PlayerRecord* MutablePlayer(int index);
    int GetChairUserId(int index) const;
    std::string GetChairPlayerName(int index) const;
    std::string GetChairPlayerFullName(int index) const;

    // Title text of a title index, "" when the room's list has none.
    std::string GetLevelName(int titleIndex) const;

private:
    void TakeTitleList(std::span<const std::uint8_t> list);

    HallCommandLine m_cmd;
    RoomRecord m_room{};
    TableRecord m_table{};
    std::array<PlayerRecord, kPlayers> m_players{};
    std::map<int, std::string> m_levelNames;
};

// "name[nickname]", or the name alone without a nickname.
std::string FullName(const PlayerRecord& record);

} // namespace fw
