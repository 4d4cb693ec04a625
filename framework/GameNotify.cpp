/*
 * Turns the server's notifications into changes of the room state and calls to the chat, player
 * and table views. OnNotify checks the body against the shortest length for its id, and Dispatch
 * then picks the handler. Handlers read little-endian fields at fixed offsets and rely on that
 * check; those that take counted records check the count themselves. The room state belongs to the
 * host and is shared by the handlers, which pass over a view the host does not have. Notifications
 * that end the game at the table mostly finish in a message box.
 */
#include "framework/GameNotify.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "framework/HallRecords.h"
#include "framework/NotifyTargets.h"
#include "framework/RoomState.h"
#include "framework/WebAddress.h"
#include "net/OxtLog.h"
#include "platform/core/ByteIo.h"
#include "platform/core/MessageIds.h"
#include "platform/core/MessageQueue.h"
#include "platform/core/Text.h"
#include "platform/gui/Blit.h"

using namespace fw;

namespace
{

using Body = std::span<const std::uint8_t>;

// Played only when the called player is this client's own user.
constexpr int kCallSound = 29012;
constexpr std::size_t kScoreEntrySize = 52;
// Eight 4-byte starts from +28 end at 60 and eight ends from +60 end at 92, which is the minimum
// length of GM_OPEN_HOURS_OVER.
constexpr std::size_t kMaxOpenPeriods = 8;
// Longest text of a box; the server's texts are far shorter.
constexpr std::size_t kMaxBoxText = 1024;

// The shortest body of each framework id: its last fixed field's end, or one byte (the NUL) into
// its text. Counted parts are checked by their handlers.
constexpr std::array<CGameNotify::Minimum, 21> kMinimumLengths{{
    {GM_CHAT, 49},
    {GM_CALL_PLAYER, 20},
    {GM_TABLE_GAME_OVER, 0},
    {GM_PLAYER_LEFT, 32},
    {GM_PLAYER_SEATED, fw::PlayerWireRecord::kSize},
    {GM_USER_GONE, 4},
    {GM_HALL_RELAY, 4},
    {GM_RESEAT, 64},
    {GM_SCORES_UPDATE, 20},
    {GM_SILVER_OUT, 4},
    {GM_POINTS_OUT, 4},
    {GM_POINTS_OVER, 4},
    {GM_PLAYER_GAMES_OVER, 16},
    {GM_TABLE_GAMES_OVER, 12},
    {GM_OPEN_HOURS_OVER, 92},
    {GM_SERVER_MESSAGE, 9},
    {GM_SERVER_TEXT, 37},
    {GM_FINAL_RESULT, 33},
    {GM_COFFER_TRANSFER, 24},
    {GM_REFRESH_SEATS, 68},
    {GM_AMULET_USED, 68},
}};

// Does no bounds check: offset + 4 must lie within the minimum length of the notification or
// within a size the handler has checked.
std::int32_t I32(Body body, std::size_t offset)
{
    return static_cast<std::int32_t>(plat::GetU32LE(body.data() + offset));
}

// Guards the use of a chair number from the wire as an index into the room's records.
bool InSeat(int chair)
{
    return chair >= 0 && chair < fw::RoomState::kSeats;
}

// The record of a user id, seated first; null for 0 or an unknown user.
fw::PlayerRecord* FindMutablePlayer(fw::RoomState& room, int userId)
{
    const fw::PlayerRecord* found = room.FindPlayer(userId);
    // FindPlayer gives a const record, while the writable one is handed out by index, so the index
    // is found again by comparing addresses.
    for (int i = 0; found != nullptr && i < fw::RoomState::kPlayers; ++i) {
        if (room.Player(i) == found)
            return room.MutablePlayer(i);
    }
    return nullptr;
}

// Where `c` stands in GBK text as a character of its own (a trail byte may have its value).
std::size_t FindGbkChar(std::string_view gbk, char c)
{
    for (std::size_t i = 0; i < gbk.size(); ++i) {
        if (gbk[i] == c)
            return i;
        // A lead byte takes its trail byte with it. For the bytes 81 7C 7C and "|" (7C), the 7C at
        // index 1 is skipped as a trail byte and the result is 2.
        const auto lead = static_cast<unsigned char>(gbk[i]);
        if (lead >= 0x81 && lead <= 0xFE)
            ++i;
    }
    return std::string_view::npos;
}

// The room keeps names in GBK, while the boxes take UTF-8.
std::string NameOf(const fw::RoomState& room, int userId)
{
    return plat::GbkToUtf8(room.GetPlayerName(userId));
}

std::string Format(const char* format, int a, int b = 0, int c = 0, int d = 0)
{
    // The size counts bytes, and a Chinese character takes three in UTF-8. The longest format here
    // has 56 bytes of fixed text, which leaves seven for its number before snprintf cuts the text.
    // Arguments the format does not use are ignored.
    std::array<char, 64> buffer{};
    std::snprintf(buffer.data(), buffer.size(), format, a, b, c, d);
    return buffer.data();
}

// Records at `offset`: n in 0-8 and all of them inside the body.
bool SeatRecordsFit(Body body, std::int32_t count, std::size_t offset)
{
    // The sign is tested before the cast, because a negative count would turn into a huge size.
    return count >= 0 && count <= fw::RoomState::kSeats &&
           body.size() >= offset + static_cast<std::size_t>(count) * fw::PlayerWireRecord::kSize;
}

} // namespace

CGameNotify::~CGameNotify() = default;

// An empty result means an unknown id, which differs from 0: GM_TABLE_GAME_OVER is known and may
// come without a body.
std::optional<std::size_t> CGameNotify::MinimumLength(int id)
{
    for (const Minimum& e : kMinimumLengths) {
        if (e.id == id)
            return e.length;
    }
    return std::nullopt;
}

std::span<const CGameNotify::Minimum> CGameNotify::MinimumLengths()
{
    return kMinimumLengths;
}

void CGameNotify::OnNotify(int id, const std::uint8_t* body, std::size_t length)
{
    const std::optional<std::size_t> minimum = MinimumLength(id);
    // Without a host there is nothing to act on, and an unknown id is dropped without a log line.
    // A known id with too short a body is logged below.
    if (m_host == nullptr || !minimum)
        return;
    // A null body passes only with length 0, and then only for an id whose minimum is 0; it goes
    // on as an empty span.
    if ((body == nullptr && length != 0) || length < *minimum) {
        OxtLogWrite("notification %d dropped: %zu bytes, at least %zu needed", id, length,
                    *minimum);
        return;
    }
    Dispatch(id, Body(body, body != nullptr ? length : 0));
}

// Checks no lengths, so it counts on OnNotify having done so. A new id needs a row in
// kMinimumLengths as well as a case here, or OnNotify drops it first.
bool CGameNotify::Dispatch(int id, Body body)
{
    switch (id) {
    case GM_SCORES_UPDATE:
        OnScoresUpdate(body);
        break;
    case GM_TABLE_GAME_OVER:
        OnTableGameOver(body);
        break;
    case GM_CHAT:
        OnChatText(body);
        break;
    case GM_SERVER_TEXT:
        OnServerText(body);
        break;
    case GM_CALL_PLAYER:
        OnCallPlayer(body);
        break;
    case GM_HALL_RELAY:
        OnHallNotice(body);
        break;
    case GM_USER_GONE:
        OnLookerOnLeft(body);
        break;
    case GM_SILVER_OUT:
        OnSilverShort(body);
        break;
    case GM_POINTS_OUT:
        OnPointsShort(body);
        break;
    case GM_POINTS_OVER:
        OnPointsOverLimit(body);
        break;
    case GM_PLAYER_GAMES_OVER:
        OnPlayerRoundLimit(body);
        break;
    case GM_TABLE_GAMES_OVER:
        OnTableRoundLimit(body);
        break;
    case GM_OPEN_HOURS_OVER:
        OnOpenHoursOver(body);
        break;
    case GM_SERVER_MESSAGE:
        OnServerMessage(body);
        break;
    case GM_FINAL_RESULT:
        OnFinalResult(body);
        break;
    case GM_COFFER_TRANSFER:
        OnCofferTransfer(body);
        break;
    case GM_REFRESH_SEATS:
        OnTableChanged(body);
        break;
    case GM_AMULET_USED:
        OnAmuletUsed(body);
        break;
    case GM_PLAYER_SEATED:
        OnPlayerSeated(body);
        break;
    case GM_PLAYER_LEFT:
        OnPlayerLeft(body);
        break;
    case GM_RESEAT:
        OnRandomSeated(body);
        break;
    default:
        return false;
    }
    return true;
}

// Shows nothing while there is no main frame. With extraHeight 0 the box measures its text itself.
void CGameNotify::ShowEndBox(const std::string& text, int seconds, int extraHeight)
{
    if (m_host->MainFrameWindow() != 0)
        m_host->ShowMessage(text, "确定", "取消", seconds, 65, extraHeight, 0, FALSE, FALSE);
}

void CGameNotify::OnChatText(Body body)
{
    if (auto* chat = m_host->NotifyChatView())
        chat->OnPlayerChat(body);
}

void CGameNotify::OnCallPlayer(Body body)
{
    if (auto* chat = m_host->NotifyChatView())
        chat->OnCallPlayer(body);
    // The chat view is told of a call to anyone; +16 holds the called user's id, and the sound is
    // for that user alone.
    if (I32(body, 16) == m_host->MutableRoomState().GetUserId())
        m_host->PlayGameSound(kCallSound, 1);
}

// Reads nothing from the body, which may be empty. The running flag is cleared and the table reset
// before the connection is closed.
void CGameNotify::OnTableGameOver(Body /*body*/)
{
    m_host->SetFrameGameRunning(0);
    if (auto* table = m_host->NotifyTableView())
        table->ResetTable();
    m_host->ShowStatusText({}, FALSE);
    m_host->CloseConnection();
}

void CGameNotify::OnPlayerLeft(Body body)
{
    // Seat changes are ignored while a game runs, here as in OnPlayerSeated and OnTableChanged, so
    // the records of the players in it stay as they are.
    if (m_host->IsGameRunning() != 0)
        return;
    fw::RoomState& room = m_host->MutableRoomState();
    const int chair = I32(body, 4);
    fw::PlayerRecord* record = FindMutablePlayer(room, I32(body, 0));
    // Table (+28) and chair (+4) must both match the record. A late notice about a seat the player
    // has since left for another therefore does not clear the new one.
    if (record == nullptr || record->tableNo != I32(body, 28) || record->chair != chair)
        return;
    // The views get the record while it is still filled, and the name for the box is read from it
    // too, so it is emptied last.
    if (auto* chat = m_host->NotifyChatView())
        chat->OnPlayerLeaveTable(*record);
    if (auto* players = m_host->NotifyPlayerView())
        players->DeleteUser(*record);
    if (auto* table = m_host->NotifyTableView())
        table->OnPlayerLeft(*record);
    // Someone looking on shares the chair of the player being watched, so that player's leaving
    // ends the looking on.
    if (room.GetLookOnFlag() != 0 && InSeat(room.GetMyChair()) && room.GetMyChair() == chair) {
        const std::string name = plat::GbkToUtf8(room.GetChairPlayerFullName(chair));
        ShowEndBox(name + " 已经离开，旁观结束。", 30);
    }
    *record = fw::PlayerRecord{};
}

void CGameNotify::OnPlayerSeated(Body body)
{
    if (m_host->IsGameRunning() != 0)
        return;
    plat::ByteReader in(body);
    fw::PlayerWireRecord wire;
    // The chair is checked before it serves as the index of the record; the pointer from
    // MutablePlayer is used without a null test.
    if (!fw::PlayerWireRecord::Read(in, wire) || !InSeat(wire.chair))
        return;
    fw::RoomState& room = m_host->MutableRoomState();
    fw::PlayerRecord& record = *room.MutablePlayer(wire.chair);
    // Emptied first, so nothing of the chair's previous player is left in a field the wire record
    // does not fill.
    record = fw::PlayerRecord{};
    room.PlayerRecordFromWire(record, wire);
    m_host->LoadPortrait(record.portraitId);
    if (auto* chat = m_host->NotifyChatView())
        chat->OnPlayerEnterTable(record);
    if (auto* players = m_host->NotifyPlayerView())
        players->InsertUser(record);
    if (auto* table = m_host->NotifyTableView())
        table->OnPlayerSeated(record);
}

// Only tells the views; unlike OnPlayerLeft it does not empty the record.
void CGameNotify::OnLookerOnLeft(Body body)
{
    fw::PlayerRecord* record = FindMutablePlayer(m_host->MutableRoomState(), I32(body, 0));
    if (record == nullptr)
        return;
    if (auto* chat = m_host->NotifyChatView())
        chat->OnLookerOnLeave(*record);
    if (auto* players = m_host->NotifyPlayerView())
        players->RemoveUser(*record);
}

void CGameNotify::OnHallNotice(Body body)
{
    // The hall's window gets this client's main window as wParam and the body's first value as
    // lParam. The value is signed, so -1 arrives as -1.
    const fw::RoomState& room = m_host->MutableRoomState();
    ::PostMessage(room.GetHallWindow(), WM_HALL_RELAY, m_host->MainFrameWindow(),
                  static_cast<LPARAM>(I32(body, 0)));
}

void CGameNotify::OnRandomSeated(Body body)
{
    const std::int32_t count = I32(body, 8);
    // The size check comes first, so ApplyRandomSeat does not see a body shorter than its count
    // claims. It also keeps the subspan below within the body.
    if (!SeatRecordsFit(body, count, 64) || !m_host->ApplyRandomSeat(body))
        return;
    m_host->LoadSeatedPortraits();
    if (auto* chat = m_host->NotifyChatView())
        chat->OnRandomSeated();
    if (auto* players = m_host->NotifyPlayerView())
        players->OnRandomSeated();
    if (auto* table = m_host->NotifyTableView())
        table->OnRandomSeated();
    // Passes on whatever follows the records. When the body ends with the last record, this is an
    // empty span.
    OnRandomSeatExtra(
        body.subspan(64 + static_cast<std::size_t>(count) * fw::PlayerWireRecord::kSize));
}

// Does nothing by default; a game whose server adds data after the seat records can read it here.
void CGameNotify::OnRandomSeatExtra(Body /*extra*/) {}

void CGameNotify::OnScoresUpdate(Body body)
{
    // +0 count, +20 the 52-byte entries: +0 user, +8 points, +12 silver, +16 level, +20 title.
    const std::int32_t count = I32(body, 0);
    // The count is limited before it is multiplied. Two entries need 20 + 2 x 52 = 124 bytes, and
    // the second starts at 72.
    if (count < 0 || count > fw::RoomState::kPlayers ||
        body.size() < 20 + static_cast<std::size_t>(count) * kScoreEntrySize)
        return;
    fw::RoomState& room = m_host->MutableRoomState();
    for (std::int32_t i = 0; i < count; ++i) {
        const Body entry =
            body.subspan(20 + static_cast<std::size_t>(i) * kScoreEntrySize, kScoreEntrySize);
        fw::PlayerRecord* record = FindMutablePlayer(room, I32(entry, 0));
        // A user the room does not know is skipped, and the remaining entries still count.
        if (record == nullptr)
            continue;
        record->points = I32(entry, 8);
        record->silver = I32(entry, 12);
        record->titleIndex = I32(entry, 16);
        // Read from the entry's own span, so a title without a NUL cannot run on into the next
        // entry. One byte fewer than the field holds is asked for, and the zero fill keeps that
        // last byte as the terminator.
        const std::string title = fw::NotifyText(entry, 20, sizeof(record->titleText) - 1);
        std::fill(std::begin(record->titleText), std::end(record->titleText), '\0');
        std::copy(title.begin(), title.end(), record->titleText);
    }
    // Called after the records hold the new values, so the view can read either the body or the
    // room.
    if (auto* players = m_host->NotifyPlayerView())
        players->UpdateScores(body);
}

void CGameNotify::OnSilverShort(Body body)
{
    ShowEndBox(NameOf(m_host->MutableRoomState(), I32(body, 0)) + "的银子不够了，这一桌游戏结束。",
               30);
}

void CGameNotify::OnPointsShort(Body body)
{
    ShowEndBox(NameOf(m_host->MutableRoomState(), I32(body, 0)) + "的积分不够了，这一桌游戏结束。",
               30);
}

void CGameNotify::OnPointsOverLimit(Body body)
{
    ShowEndBox(
        NameOf(m_host->MutableRoomState(), I32(body, 0)) + "的积分超出限制，这一桌游戏结束。", 30);
}

void CGameNotify::OnPlayerRoundLimit(Body body)
{
    // The limit stands at +12 here, but at +8 in the table's own notice in OnTableRoundLimit.
    ShowEndBox(NameOf(m_host->MutableRoomState(), I32(body, 0)) +
                   Format("的总局数超出限制(%d局)，这一桌游戏结束。", I32(body, 12)),
               30);
}

void CGameNotify::OnTableRoundLimit(Body body)
{
    ShowEndBox(Format("这一桌的局数超出限制(%d局)，游戏结束。", I32(body, 8)), 30);
}

void CGameNotify::OnOpenHoursOver(Body body)
{
    // +8 count, +28 eight starts, +60 eight ends, each hours x 100 + minutes. The body holds
    // eight periods, so a larger count shows those eight.
    const auto count = static_cast<std::size_t>(
        std::clamp<std::int32_t>(I32(body, 8), 0, static_cast<std::int32_t>(kMaxOpenPeriods)));
    std::string text = "已超出限定时间，不能继续游戏。";
    if (count > 0)
        text += "下列时间段开放：\r\n\r\n";
    for (std::size_t i = 0; i < count; ++i) {
        const int start = I32(body, 28 + 4 * i);
        const int end = I32(body, 60 + 4 * i);
        // Division by 100 gives the hour and the remainder the minutes: 1905 becomes 19 and 05,
        // with the minutes padded to two digits.
        text += Format("%d点%02d分 ~ ", start / 100, start % 100);
        text += Format("%d点%02d分\r\n", end / 100, end % 100);
    }
    // Adds 12 units of height for each period, scaled to the screen: three periods ask for 36
    // before scaling. With no periods, 0 leaves the measuring to the box.
    ShowEndBox(text, 60, count > 0 ? DpiScaleY(static_cast<int>(count) * 12) : 0);
}

void CGameNotify::OnServerMessage(Body body)
{
    // The text starts at +8, so the minimum length of 9 leaves it at least one byte.
    ShowEndBox(plat::GbkToUtf8(fw::NotifyText(body, 8, kMaxBoxText)), 60);
}

void CGameNotify::OnServerText(Body body)
{
    if (auto* chat = m_host->NotifyChatView())
        chat->OnServerText(body);
}

void CGameNotify::OnFinalResult(Body body)
{
    // +32: the message, "|", the address of the results page.
    m_host->CloseConnection();
    const std::string text = fw::NotifyText(body, 32, kMaxBoxText);
    // Without a "|" the whole text is the address and the message is empty.
    const std::size_t bar = FindGbkChar(text, '|');
    const bool split = bar != std::string::npos;
    const std::string message = split ? plat::GbkToUtf8(std::string_view(text).substr(0, bar)) : "";
    // With "A|B" the bar is at 1, so the message is "A" and the address part "B". As "B" is no web
    // address, a plain box shows "A".
    const std::string url = split ? text.substr(bar + 1) : text;
    if (!fw::IsWebAddress(url)) {
        ShowEndBox(message, 60);
        return;
    }
    if (m_host->MainFrameWindow() != 0)
        m_host->ShowMessageUrl(message, "查看成绩", "退出", url, 1, 60, 65, 0, 0, FALSE, FALSE);
}

void CGameNotify::OnCofferTransfer(Body body)
{
    // +0 user, +4 chair, +8 kind (1 taken, 2 saved), +12 amount, +16 carried, +20 base silver.
    const int chair = I32(body, 4);
    // Kind 0 is no transfer, and a chair without a user has nobody to show it for; both are
    // dropped before a view is called.
    if (I32(body, 8) == 0 || !InSeat(chair) ||
        m_host->MutableRoomState().GetChairUserId(chair) == 0)
        return;
    if (auto* players = m_host->NotifyPlayerView())
        players->OnCofferTransfer(body);
    if (auto* chat = m_host->NotifyChatView())
        chat->OnCofferTransfer(body);
    if (auto* table = m_host->NotifyTableView())
        table->OnCofferTransfer(body);
}

void CGameNotify::OnTableChanged(Body body)
{
    if (m_host->IsGameRunning() != 0)
        return;
    // The conditions run from left to right, so ApplyTableChange changes the room only for a valid
    // chair and a body that holds its records from +68.
    if (!InSeat(I32(body, 12)) || !SeatRecordsFit(body, I32(body, 16), 68) ||
        !m_host->ApplyTableChange(body))
        return;
    // Portraits of the newly seated players are loaded before the views are told of the change.
    m_host->LoadSeatedPortraits();
    if (auto* chat = m_host->NotifyChatView())
        chat->OnTableChanged(body);
    if (auto* table = m_host->NotifyTableView())
        table->OnTableChanged(body);
    if (auto* players = m_host->NotifyPlayerView())
        players->OnTableChanged(body);
}

// Leaves the room's records alone and hands the body to the views, which can count on at least 68
// bytes.
void CGameNotify::OnAmuletUsed(Body body)
{
    if (auto* chat = m_host->NotifyChatView())
        chat->OnAmuletUsed(body);
    if (auto* table = m_host->NotifyTableView())
        table->OnAmuletUsed(body);
}
