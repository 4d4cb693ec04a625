/*
 * Holds what the hall sent about one table and answers questions by user id or by slot.
 * SetCommandLine has to come before TakeRoomData, which compares the own player's record with the
 * command line after replacing the room, table and player records. Later notifications reseat the
 * chairs through ApplyRandomSeat and ApplyTableChange, which also update the table number and own
 * chair in the command line. Slots below kSeats are indexed by chair, the rest are filled in
 * order, and user id 0 marks a free one. Player getters go through FindPlayer or Player and turn a
 * null result into a neutral value.
 */
#include "framework/RoomState.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "platform/core/Text.h"

namespace fw
{
namespace
{

// The array length comes from the type, so the bound passed on cannot disagree with the field.
template <std::size_t N> std::string Text(const char (&field)[N])
{
    return std::string(plat::FieldText(field, N));
}

bool InSeat(int chair)
{
    return chair >= 0 && chair < RoomState::kSeats;
}

} // namespace

std::string FullName(const PlayerRecord& r)
{
    std::string name = Text(r.name);
    const std::string nick = Text(r.nickname);
    if (!nick.empty())
        name += "[" + nick + "]";
    return name;
}

RoomState::RoomState()
{
    // A default line takes the same path as a real one, so the room options agree with m_cmd from
    // the start.
    SetCommandLine(HallCommandLine{});
}

void RoomState::SetCommandLine(const HallCommandLine& line)
{
    m_cmd = line;
    // These values last only until TakeRoomData replaces m_room as a whole.
    m_room.options = line.roomOptions;
    m_room.options2 = line.roomOptions2;
    m_room.field15 = line.field15;
}

RoomState::TakeResult RoomState::TakeRoomData(std::span<const std::uint8_t> data)
{
    // 1. Check everything before a byte is stored: the counts must fit the slots and every
    //    record they announce must be there.
    plat::ByteReader in(data);
    // Read into locals, so that a Malformed return leaves the members as they were.
    RoomRecord room;
    TableRecord table;
    if (!RoomRecord::Read(in, room) || !TableRecord::Read(in, table))
        return TakeResult::Malformed;
    // Both counts are checked before they are added and cast; a negative one would become a huge
    // size.
    if (table.seatedCount < 0 || table.seatedCount > kSeats || table.othersCount < 0 ||
        table.othersCount > kOthers)
        return TakeResult::Malformed;
    const std::size_t players = static_cast<std::size_t>(table.seatedCount + table.othersCount);
    const std::size_t titles = room.titleListFlag != 0 ? kTitleListSize : 0;
    if (in.Remaining() < players * PlayerRecord::kSize + titles)
        return TakeResult::Malformed;

    // 2. Replace the records whole, so that no slot of an earlier set survives.
    m_room = room;
    m_table = table;
    m_players.fill(PlayerRecord{});
    // The record's own chair picks the slot, not its place in the data. Each record is read even
    // when its chair is out of range, because the reader must move on to the next; such a record
    // is then dropped. Of two records with the same chair the later one stays.
    for (int i = 0; i < table.seatedCount; ++i) {
        PlayerRecord r;
        PlayerRecord::Read(in, r);
        if (InSeat(r.chair))
            m_players[static_cast<std::size_t>(r.chair)] = r;
    }
    for (int i = 0; i < table.othersCount; ++i)
        PlayerRecord::Read(in, m_players[static_cast<std::size_t>(kSeats + i)]);
    // The reader now stands behind the last player, where the list begins; the size check above
    // counted its 360 bytes.
    if (titles != 0)
        TakeTitleList(in.Rest().first(kTitleListSize));

    // 3. The data must describe the client's own view of the table.
    const PlayerRecord* own = FindPlayer(m_cmd.userId);
    if (own == nullptr || own->lookOn != m_cmd.lookOn || own->chair != m_cmd.chair)
        return TakeResult::NotOwnView;
    return TakeResult::Accepted;
}

void RoomState::TakeTitleList(std::span<const std::uint8_t> list)
{
    const std::string_view text =
        plat::FieldText(reinterpret_cast<const char*>(list.data()), list.size());
    std::size_t start = 0;
    // An empty title ends the list: "A|B||C" gives index 0 "A" and index 1 "B". Without a further
    // bar the piece runs to the end of the text, and start then lies one past the size, which ends
    // the loop.
    for (int i = 0; i < kMaxTitles && start <= text.size(); ++i) {
        const std::size_t bar = std::min(text.find('|', start), text.size());
        if (bar == start)
            break;
        m_levelNames[i] = std::string(text.substr(start, bar - start));
        start = bar + 1;
    }
}

// The title text is looked up in m_levelNames, so the title list must have been taken before; an
// unknown index gives an empty title.
bool RoomState::PlayerRecordFromWire(PlayerRecord& r, const PlayerWireRecord& w) const
{
    CopyWireFields(r, w);
    const std::string title = GetLevelName(w.titleIndex);
    // One byte is held back, so the cleared field still ends in a zero after the copy.
    const std::string_view cut = plat::CutGbk(title, sizeof r.titleText - 1);
    std::memset(r.titleText, 0, sizeof r.titleText);
    std::memcpy(r.titleText, cut.data(), cut.size());
    // Whole minutes, truncated toward zero: 59 seconds give 0 and 150 give 2.
    r.minutesPlayed = w.secondsPlayed / 60;
    return w.secondsPlayed < 0;
}

bool RoomState::ApplyRandomSeat(std::span<const std::uint8_t> body)
{
    // +4 table, +8 count, +12 user ids in seat order, +64 the wire records in the same order.
    plat::ByteReader in(body);
    std::int32_t table = 0;
    std::int32_t count = 0;
    in.Skip(4);
    in.ReadI32(table);
    in.ReadI32(count);
    // The size must cover every announced record before anything is stored. The ids need no check
    // of their own: eight end at 12 + 8 * 4 = 44, before the records at 64.
    if (!in.Ok() || count < 0 || count > kSeats ||
        body.size() < 64 + static_cast<std::size_t>(count) * PlayerWireRecord::kSize)
        return false;
    std::array<std::int32_t, kSeats> ids{};
    std::array<PlayerWireRecord, kSeats> wires{};
    for (int i = 0; i < count; ++i)
        in.ReadI32(ids[static_cast<std::size_t>(i)]);
    plat::ByteReader records(body.subspan(64));
    for (int i = 0; i < count; ++i)
        PlayerWireRecord::Read(records, wires[static_cast<std::size_t>(i)]);

    // The own chair is the position of the own id in the list. When the id is not there, the chair
    // stays as it was.
    for (int i = 0; i < count; ++i) {
        if (ids[static_cast<std::size_t>(i)] == m_cmd.userId) {
            m_cmd.chair = i;
            break;
        }
    }
    m_cmd.tableNo = table;
    m_table.tableNo = table;
    m_table.seatedCount = count;
    // Only the chairs are emptied; the other slots keep their players through a reseat.
    std::fill_n(m_players.begin(), kSeats, PlayerRecord{});
    // The position in the body is the seat here, whatever chair the wire record names.
    for (int i = 0; i < count; ++i)
        PlayerRecordFromWire(m_players[static_cast<std::size_t>(i)],
                             wires[static_cast<std::size_t>(i)]);
    return true;
}

bool RoomState::ApplyTableChange(std::span<const std::uint8_t> body)
{
    // +8 table, +12 own chair, +16 count, +68 the wire records, each seated at its own chair.
    plat::ByteReader in(body);
    std::int32_t table = 0;
    std::int32_t chair = 0;
    std::int32_t count = 0;
    in.Skip(8);
    in.ReadI32(table);
    in.ReadI32(chair);
    in.ReadI32(count);
    // The own chair comes straight from the body, so it must be a real seat before it reaches
    // m_cmd.
    if (!in.Ok() || !InSeat(chair) || count < 0 || count > kSeats ||
        body.size() < 68 + static_cast<std::size_t>(count) * PlayerWireRecord::kSize)
        return false;
    m_cmd.chair = chair;
    m_cmd.tableNo = table;
    m_table.tableNo = table;
    m_table.seatedCount = count;
    std::fill_n(m_players.begin(), kSeats, PlayerRecord{});
    plat::ByteReader records(body.subspan(68));
    for (int i = 0; i < count; ++i) {
        PlayerWireRecord wire;
        PlayerWireRecord::Read(records, wire);
        // A record with a chair outside 0-7 is left out, though m_table.seatedCount still includes
        // it.
        if (InSeat(wire.chair))
            PlayerRecordFromWire(m_players[static_cast<std::size_t>(wire.chair)], wire);
    }
    return true;
}

// The search starts behind the chairs, so a looker-on never lands in an empty seat.
bool RoomState::AddOtherPlayer(const PlayerRecord& record)
{
    for (int i = kSeats; i < kPlayers; ++i) {
        if (m_players[static_cast<std::size_t>(i)].userId == 0) {
            m_players[static_cast<std::size_t>(i)] = record;
            return true;
        }
    }
    return false;
}

std::string RoomState::GetServerHost() const
{
    return Text(m_cmd.serverHost);
}
std::string RoomState::GetCaption() const
{
    return Text(m_cmd.caption);
}
std::string RoomState::GetRoomName() const
{
    return Text(m_room.name);
}
std::string RoomState::GetPlaceName() const
{
    return Text(m_room.placeName);
}

const PlayerRecord* RoomState::FindPlayer(int userId) const
{
    // A free slot holds user id 0, which is nobody.
    if (userId == 0)
        return nullptr;
    // Slots are searched in order, so a seated record wins over another one with the same id.
    for (const auto& r : m_players) {
        if (r.userId == userId)
            return &r;
    }
    return nullptr;
}

bool RoomState::IsMemberPlayer(int userId) const
{
    const PlayerRecord* r = FindPlayer(userId);
    return r != nullptr && (r->flags & kPlayerMember) != 0;
}

// The stored value is returned as it is, not reduced to 0 or 1.
int RoomState::IsFriendPlayer(int userId) const
{
    const PlayerRecord* r = FindPlayer(userId);
    return r != nullptr ? r->isFriend : 0;
}

int RoomState::IsUnwelcomePlayer(int userId) const
{
    const PlayerRecord* r = FindPlayer(userId);
    return r != nullptr ? r->isUnwelcome : 0;
}

int RoomState::IsKnownPlayer(int userId) const
{
    const PlayerRecord* r = FindPlayer(userId);
    return r != nullptr ? r->isKnown : 0;
}

int RoomState::GetPlayerPortraitId(int userId) const
{
    const PlayerRecord* r = FindPlayer(userId);
    return r != nullptr ? r->portraitId : 0;
}

// Unknown users give -1, because 0 is a real chair.
int RoomState::GetPlayerChair(int userId) const
{
    const PlayerRecord* r = FindPlayer(userId);
    return r != nullptr ? r->chair : -1;
}

std::string RoomState::GetPlayerName(int userId) const
{
    const PlayerRecord* r = FindPlayer(userId);
    return r != nullptr ? Text(r->name) : std::string();
}

std::string RoomState::GetPlayerFullName(int userId) const
{
    const PlayerRecord* r = FindPlayer(userId);
    return r != nullptr ? FullName(*r) : std::string();
}

// The pointer leads into m_players itself: a later reseat or new room data changes the record
// behind it.
const PlayerRecord* RoomState::Player(int index) const
{
    if (index < 0 || index >= kPlayers)
        return nullptr;
    return &m_players[static_cast<std::size_t>(index)];
}

PlayerRecord* RoomState::MutablePlayer(int index)
{
    // Shares the range check of Player, null included. The cast is allowed because this object is
    // not const here.
    return const_cast<PlayerRecord*>(std::as_const(*this).Player(index));
}

int RoomState::GetChairUserId(int index) const
{
    const PlayerRecord* r = Player(index);
    return r != nullptr ? r->userId : 0;
}

std::string RoomState::GetChairPlayerName(int index) const
{
    const PlayerRecord* r = Player(index);
    return r != nullptr ? Text(r->name) : std::string();
}

std::string RoomState::GetChairPlayerFullName(int index) const
{
    const PlayerRecord* r = Player(index);
    return r != nullptr ? FullName(*r) : std::string();
}

std::string RoomState::GetLevelName(int titleIndex) const
{
    // Looked up with find, since operator[] would add an empty title for each unknown index.
    const auto it = m_levelNames.find(titleIndex);
    return it != m_levelNames.end() ? it->second : std::string();
}

} // namespace fw
