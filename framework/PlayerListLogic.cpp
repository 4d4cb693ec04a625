/*
 * Turns room records and raw message bodies into the answers a player list needs: row order,
 * affected users, colours and popup geometry. The functions keep no state of their own; the two
 * Apply functions write into the RoomState they are given and return the users to refresh, the
 * others only read. Message fields are 32-bit little-endian values at fixed offsets, fetched
 * through I32. Whether somebody sits or looks on is decided by the slot that holds the user id,
 * through SeatedChair and IsListedLookerOn.
 */
#include "framework/PlayerListLogic.h"

#include <algorithm>
#include <limits>

#include "framework/HallRecords.h"
#include "framework/RoomState.h"
#include "platform/core/ByteIo.h"
#include "platform/core/Profile.h"
#include "platform/core/Text.h"

namespace fw
{
namespace
{

constexpr std::uint32_t kNoColour = 0xFFFFFFFF;
constexpr std::size_t kScoreEntry = 52;
constexpr std::size_t kScoreEntries = 20;

// An offset too near the end reads as 0 instead of failing, so a caller that must tell a short
// body from a real zero checks the size itself.
std::int32_t I32(std::span<const std::uint8_t> b, std::size_t at)
{
    return at + 4 <= b.size() ? static_cast<std::int32_t>(plat::GetU32LE(b.data() + at)) : 0;
}

// Two server figures added without wrapping.
std::int32_t Sum(std::int32_t a, std::int32_t b)
{
    // Added in 64 bits, since a signed 32-bit overflow is undefined: 2147483647 + 1 stays
    // 2147483647.
    const long long s = static_cast<long long>(a) + b;
    return static_cast<std::int32_t>(std::clamp<long long>(
        s, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The chair of a seated user; -1 for anyone else.
int SeatedChair(const RoomState& room, int userId)
{
    for (int chair = 0; chair < RoomState::kSeats; ++chair) {
        // User id 0 marks an empty slot; without this test it would match the first empty chair.
        if (userId != 0 && room.GetChairUserId(chair) == userId)
            return chair;
    }
    return -1;
}

int MulDiv96(int n, int dpi)
{
    // The division truncates: 10 becomes 15 at 144 dpi, but 12 at 120 dpi.
    return static_cast<int>(static_cast<long long>(n) * dpi / 96);
}

} // namespace

std::string ColumnName()
{
    return plat::Utf8ToGbk("用户名");
}
std::string ColumnLevel()
{
    return plat::Utf8ToGbk("级别");
}
std::string ColumnPoints()
{
    return plat::Utf8ToGbk("积分");
}
std::string ColumnSilver()
{
    return plat::Utf8ToGbk("银子");
}
std::string ColumnWatching()
{
    return plat::Utf8ToGbk("旁观对象");
}

std::string PlayerColumnSpec(bool silverRoom)
{
    return plat::Utf8ToGbk(silverRoom
                               ? "用户名|140|0|银子|80|0|级别|60|0|积分|60|0|旁观对象|100|0|"
                               : "用户名|140|0|级别|60|0|积分|80|0|银子|60|0|旁观对象|100|0|");
}

// A user found in both halves of the slots counts as seated.
bool IsListedLookerOn(const RoomState& room, int userId)
{
    for (int i = RoomState::kSeats; i < RoomState::kPlayers; ++i) {
        if (userId != 0 && room.Player(i)->userId == userId)
            return SeatedChair(room, userId) < 0;
    }
    return false;
}

// With rows for chairs 0, 2 and 5, a record of chair 3 gets position 2. Rows whose user has no
// record in the room are passed over.
int InsertPosition(std::span<const int> rowUsers, const RoomState& room, const PlayerRecord& record)
{
    const int end = static_cast<int>(rowUsers.size());
    if (record.lookOn != 0)
        return end;
    for (int row = 0; row < end; ++row) {
        const int user = rowUsers[static_cast<std::size_t>(row)];
        if (IsListedLookerOn(room, user))
            return row;
        const int chair = SeatedChair(room, user);
        if (chair >= 0 && chair > record.chair)
            return row;
    }
    return end;
}

std::vector<int> ScoreUpdateUsers(std::span<const std::uint8_t> body)
{
    std::vector<int> users;
    const std::int32_t count = I32(body, 0);
    // Whole entries behind the 20-byte head: 130 bytes hold (130 - 20) / 52 = 2. The size test
    // keeps the unsigned subtraction from wrapping.
    const std::size_t fits =
        body.size() > kScoreEntries ? (body.size() - kScoreEntries) / kScoreEntry : 0;
    // The sign is tested before the cast, which would turn a negative count into a huge one.
    const std::size_t n =
        count > 0 ? std::min<std::size_t>(static_cast<std::size_t>(count), fits) : 0;
    for (std::size_t i = 0; i < n; ++i)
        users.push_back(I32(body, kScoreEntries + i * kScoreEntry));
    return users;
}

std::vector<int> ApplySeatedResult(RoomState& room, std::span<const std::uint8_t> result)
{
    std::vector<int> users;
    // 416 + 16 * 8 = 544 bytes cover the arrays of all eight chairs, so no read below can run
    // short.
    if (result.size() < 416 + 16 * RoomState::kSeats)
        return users;
    // A negative count simply leaves the loop without a pass.
    const int count = std::min<int>(I32(result, 8), RoomState::kSeats);
    for (int i = 0; i < count; ++i) {
        PlayerRecord* r = room.MutablePlayer(i);
        if (r == nullptr || r->userId == 0)
            continue;
        const std::size_t k = static_cast<std::size_t>(i);
        r->titleIndex = I32(result, 384 + 4 * k);
        // Cleared first, so that a shorter title leaves no tail of the old one.
        std::fill(std::begin(r->titleText), std::end(r->titleText), '\0');
        const std::string_view title = plat::CutGbk(
            plat::FieldText(reinterpret_cast<const char*>(result.data() + 416 + 16 * k), 16), 15);
        std::copy(title.begin(), title.end(), r->titleText);
        // Each new figure is the sum of two per-chair arrays, held at the 32-bit limits by Sum.
        r->points = Sum(I32(result, 160 + 4 * k), I32(result, 288 + 4 * k));
        r->silver = Sum(I32(result, 192 + 4 * k), I32(result, 320 + 4 * k));
        users.push_back(r->userId);
    }
    return users;
}

int ApplyCofferSilver(RoomState& room, std::span<const std::uint8_t> body)
{
    const int chair = I32(body, 4);
    // A short body may already have given chair 0 through I32; the size test, 16 + 4 bytes, keeps
    // it from changing that chair.
    if (body.size() < 20 || chair < 0 || chair >= RoomState::kSeats)
        return 0;
    PlayerRecord* r = room.MutablePlayer(chair);
    r->silver = I32(body, 16);
    return I32(body, 0);
}

bool MayCallPlayer(const RoomState& room, int userId)
{
    const PlayerRecord* r = room.FindPlayer(userId);
    return userId != room.GetUserId() && room.GetLookOnFlag() == 0 && r != nullptr &&
           r->lookOn == 0 && !IsListedLookerOn(room, userId);
}

PlayerColours ReadPlayerColours(const std::string& userFile)
{
    PlayerColours c;
    // The mask clears the top byte, so no configured colour can equal kNoColour.
    const auto read = [&](const char* key, std::uint32_t fallback) {
        return static_cast<std::uint32_t>(
                   GetPrivateProfileInt("PLAYER", key, static_cast<int>(fallback), userFile)) &
               0xFFFFFF;
    };
    c.friendColour = read("FriendColor", c.friendColour);
    c.knownColour = read("KnowColor", c.knownColour);
    c.unwelcomeColour = read("UnwelcomeColor", c.unwelcomeColour);
    return c;
}

std::uint32_t RowColour(const RoomState& room, const PlayerColours& colours, int userId)
{
    // The first match wins: a friend who is also marked unwelcome gets the friend colour.
    if (room.IsFriendPlayer(userId))
        return colours.friendColour;
    if (room.IsKnownPlayer(userId))
        return colours.knownColour;
    if (room.IsUnwelcomePlayer(userId))
        return colours.unwelcomeColour;
    return kNoColour;
}

PopupPlace LookOnPopupPlace(int mainRight, int mainBottom, int workBottom, int dpiX, int dpiY)
{
    // At 96 dpi, a main window ending at 1000, 700 above a work bottom of 740 gives left 1000 -
    // 160 - 10 = 830 and raise 10 + 740 - 700 = 50.
    PopupPlace p;
    p.width = MulDiv96(160, dpiX);
    p.height = MulDiv96(80, dpiY);
    p.left = mainRight - p.width - MulDiv96(10, dpiX);
    p.raise = MulDiv96(10, dpiY) + workBottom - mainBottom;
    return p;
}

} // namespace fw
