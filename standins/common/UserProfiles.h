#pragma once

#include <cstdint>
#include <span>
#include <string>

// Who a user of the stand-ins is and what he starts with: the one source the stand-in hall
// describes users from and the stand-in server opens its accounts and seats its computer players
// with, so that the hall's records and the server's notices speak of one player with one set of
// figures. The server's settlements move the figures on from there.
namespace standin
{

struct UserProfile {
    std::int32_t userId = 0;
    std::int32_t flags = 0; // bit 0 member
    std::string name;       // GBK
    std::string nickname;   // GBK
    std::int32_t portraitId = 0;
    std::int32_t silver = 0;
    std::int32_t points = 0;
    std::int32_t netSpeed = 0;
};

constexpr std::int32_t kStartSilver = 10000;
constexpr std::int32_t kStartPoints = 100;

// Computer players have ids no person has: -1 to -4 by chair, as the server numbers them.
constexpr std::int32_t ComputerUserId(int chair)
{
    return -(chair + 1);
}

// "玩家<id>" for a person, "电脑<chair + 1>" for a computer player; the hall's portraits 0 to 7.
UserProfile ProfileOf(std::int32_t userId);

// The profile moved on by the deals the server settled, as its deal log lists them (one line a
// deal: "table=T ... users=a,b,c,d ... scores=a,b,c,d silver=a,b,c,d", by chair): a person's
// points and silver by every deal he played, a computer player's by those at `tableNo` (each
// table has its own). Without a log, or for lines that do not read, the profile as it starts.
UserProfile SettledProfile(std::int32_t userId, int tableNo, const std::string& dealLog);

// The level of a score as the rules engine settles it, and the room's titles by level (GBK, at
// most 15 bytes each), one for each of the engine's levels.
int LevelOf(std::int32_t points);
std::span<const std::string> LevelTitles();
// The title of a level, "" outside the list.
std::string LevelTitle(int level);
// The title list as the hall's room data carry it: the titles joined by "|".
std::string TitleListText();

} // namespace standin
