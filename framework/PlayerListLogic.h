#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <vector>

// The player list's decisions, apart from its window: where a row goes, which users a score
// notice or a deal's result touches, the call item's rule, the [PLAYER] colours and the place
// of the look-on popup. Rows are named by their users (the row's item data).
namespace fw
{

class RoomState;
struct PlayerRecord;

// Column titles, GBK.
std::string ColumnName();
std::string ColumnLevel();
std::string ColumnPoints();
std::string ColumnSilver();
std::string ColumnWatching();
// The column spec of the list, GBK: silver first in a silver room.
std::string PlayerColumnSpec(bool silverRoom);

// Where a new row for `record` goes among rows of `rowUsers`: a looker-on last; a seated player
// before the first looker-on or the first seated user of a higher chair.
int InsertPosition(std::span<const int> rowUsers, const RoomState& room,
                   const PlayerRecord& record);

// True when the user sits in none of the eight chairs but is among the other records.
bool IsListedLookerOn(const RoomState& room, int userId);

// The users of a 211030 body (+0 count, +20 entries of 52 bytes, the user first), at most as
// many as the body holds.
std::vector<int> ScoreUpdateUsers(std::span<const std::uint8_t> body);

// A deal's result (GameResultRecord) written into the seated records of chairs below its count,
// at most 8; the users whose records changed.
std::vector<int> ApplySeatedResult(RoomState& room, std::span<const std::uint8_t> result);

// 211420: the seated record of the chair (0-7) takes the carried silver; the user to show it
// for, or 0 when nothing changed.
int ApplyCofferSilver(RoomState& room, std::span<const std::uint8_t> body);

// "呼叫玩家" is offered for another seated player, and only while the own user sits.
bool MayCallPlayer(const RoomState& room, int userId);

struct PlayerColours {
    std::uint32_t friendColour = 8421440;
    std::uint32_t knownColour = 10715996;
    std::uint32_t unwelcomeColour = 3158064;
};
PlayerColours ReadPlayerColours(const std::string& userFile);
// The row background of a user with the colouring on; CLR_INVALID for none.
std::uint32_t RowColour(const RoomState& room, const PlayerColours& colours, int userId);

// The look-on popup 10 pixels inside the main window's bottom-right corner, scaled from 96 dpi.
struct PopupPlace {
    int width = 0;
    int height = 0;
    int left = 0;
    int raise = 0; // how far the popup's bottom stands above the work area's bottom
};
PopupPlace LookOnPopupPlace(int mainRight, int mainBottom, int workBottom, int dpiX, int dpiY);

} // namespace fw
