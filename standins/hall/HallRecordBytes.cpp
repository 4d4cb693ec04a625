/*
 * Builds the text and bytes a hall hands its client: the quoted command line and the fixed-layout
 * records, with each field written at a literal offset into a zero-filled buffer. RoomDataFor
 * joins a room header, a table, the player records and the title list, and takes each player from
 * PlayerRecordFor, whose figures come from the settled profile. Nothing is kept between calls, and
 * enciphering is left to the sender.
 */
#include <cstdio>
#include <cstring>
#include <string_view>

#include "platform/core/ByteIo.h"
#include "platform/core/Text.h"
#include "standins/common/UserProfiles.h"
#include "standins/hall/StandinHall.h"

// The stand-in writes the hall's records at their offsets itself: the client's readers are
// checked against bytes they did not make.
namespace standin
{
namespace
{

constexpr std::size_t kRoomSize = 444;
constexpr std::size_t kTableSize = 176;
constexpr std::size_t kPlayerSize = 320;
constexpr std::size_t kTitleListSize = 360;
constexpr int kSeats = 4;

// The caller must have sized the buffer to at least `at` + 4 bytes. Negative values go out as
// two's complement, so chair -1 becomes four FF bytes.
void PutI32(std::vector<std::uint8_t>& b, std::size_t at, std::int32_t v)
{
    plat::PutU32LE(b.data() + at, static_cast<std::uint32_t>(v));
}

// Writes no terminator itself: the text is cut to `size` - 1 bytes and the field must already be
// zero, so a 16-byte field holds at most 15 bytes of text and a NUL.
void PutGbk(std::vector<std::uint8_t>& b, std::size_t at, std::size_t size, std::string_view gbk)
{
    const std::string_view cut = plat::CutGbk(gbk, size - 1);
    std::memcpy(b.data() + at, cut.data(), cut.size());
}

void PutText(std::vector<std::uint8_t>& b, std::size_t at, std::size_t size, std::string_view utf8)
{
    PutGbk(b, at, size, plat::Utf8ToGbk(utf8));
}

// The user seated at `chair`: the client's own user there, the other people the hall knows at
// theirs, computer players elsewhere.
int SeatedUser(const HallOptions& o, int chair)
{
    // The client's own user wins over an entry in `players` for the same chair. A looker-on holds
    // no seat, so the chair he watches falls through to the lookup below.
    if (o.lookOn == 0 && chair == o.chair)
        return o.user;
    const auto other = o.players.find(chair);
    return other != o.players.end() ? other->second : ComputerUserId(chair);
}

} // namespace

std::string HallCommandLineFor(const HallOptions& o)
{
    char line[512];
    // Fields five and ten are fixed zeros. The separator is not escaped, so a "|" in the host or
    // caption would shift the fields after it; the program's argument parser refuses both.
    std::snprintf(line, sizeof line, "\"%d|%s|%d|%u|%d|%d|%d|%d|%d|%d|%s|%d|%d|%d|%d\"",
                  o.gameNumber, o.host.c_str(), o.room, o.hallWindow, 0, o.user, o.table, o.chair,
                  o.lookOn, 0, plat::Utf8ToGbk(o.caption).c_str(), o.port, o.options, o.options2,
                  o.field15);
    return line;
}

std::vector<std::uint8_t> PlayerRecordFor(int userId, int table, int chair, int lookOn,
                                          const std::string& dealLog)
{
    std::vector<std::uint8_t> b(kPlayerSize, 0);
    // The table matters for computer players, whose figures are kept per table. Level and title
    // are then both derived from the settled points, so the three agree within one record.
    const UserProfile p = SettledProfile(userId, table, dealLog);
    const int level = LevelOf(p.points);
    PutI32(b, 0, userId);
    PutI32(b, 4, p.flags);
    PutGbk(b, 20, 32, p.name);
    PutGbk(b, 52, 16, p.nickname);
    PutI32(b, 72, p.portraitId);
    PutI32(b, 80, p.silver);
    PutI32(b, 84, level);
    PutGbk(b, 88, 16, LevelTitle(level));
    PutI32(b, 104, p.points);
    PutI32(b, 116, p.netSpeed);
    PutI32(b, 140, table);
    PutI32(b, 144, chair);
    PutI32(b, 148, lookOn);
    return b;
}

std::vector<std::uint8_t> RoomDataFor(const HallOptions& o)
{
    // The parts follow one another without gaps: 444 + 176 + 4 * 320 + 360 = 2260 bytes, or 2580
    // with a looker-on's extra record.
    std::vector<std::uint8_t> b(kRoomSize + kTableSize, 0);
    PutI32(b, 12, o.room);
    PutI32(b, 16, o.options);
    PutText(b, 20, 64, "练习房");
    PutText(b, 84, 64, "http://127.0.0.1");
    PutText(b, 148, 64, "http://127.0.0.1");
    PutText(b, 212, 68, "本地大厅");
    PutI32(b, 280, 0);
    PutI32(b, 292, o.options2);
    PutI32(b, 308, o.field15);
    PutI32(b, 320, 1);
    // Table offsets count from the end of the room header, so the seat count at 8 lands at byte
    // 452.
    PutI32(b, kRoomSize + 0, o.table);
    PutI32(b, kRoomSize + 8, kSeats);
    // Is 1 exactly when the looker-on's record is appended after the four seats; the two
    // conditions must change together.
    PutI32(b, kRoomSize + 12, o.lookOn != 0 ? 1 : 0);
    for (int chair = 0; chair < kSeats; ++chair) {
        const auto p = PlayerRecordFor(SeatedUser(o, chair), o.table, chair, 0, o.dealLog);
        b.insert(b.end(), p.begin(), p.end());
    }
    if (o.lookOn != 0) {
        const auto p = PlayerRecordFor(o.user, o.table, o.chair, 1, o.dealLog);
        b.insert(b.end(), p.begin(), p.end());
    }
    std::vector<std::uint8_t> titles(kTitleListSize, 0);
    PutGbk(titles, 0, kTitleListSize, TitleListText());
    b.insert(b.end(), titles.begin(), titles.end());
    return b;
}

} // namespace standin
