#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/core/WinTypes.h"
#include "platform/core/WindowHandle.h"

// What the framework's notifications reach: the three views and the application with its frame.
// Every body a sink gets is at least as long as its notification's minimum (CGameNotify) and is
// the frame's: it is only read during the call. Texts in bodies are GBK; read them with
// fw::NotifyText so that a read never leaves the body.
namespace fw
{

class RoomState;
struct PlayerRecord;

// The table view's part; CGameTableView's base does nothing in any of them.
class TableNotifySink
{
public:
    virtual ~TableNotifySink() = default;
    virtual void OnPlayerSeated(const PlayerRecord& /*record*/) {}
    virtual void OnPlayerLeft(const PlayerRecord& /*record*/) {}
    virtual void OnRandomSeated() {}
    virtual void OnTableChanged(std::span<const std::uint8_t> /*body*/) {}
    virtual void OnAmuletUsed(std::span<const std::uint8_t> /*body*/) {}
    virtual void OnCofferTransfer(std::span<const std::uint8_t> /*body*/) {}
    virtual void ResetTable() {}
};

// The chat view's part.
class ChatNotifySink
{
public:
    virtual ~ChatNotifySink() = default;
    virtual void OnPlayerChat(std::span<const std::uint8_t> /*body*/) {}
    virtual void OnCallPlayer(std::span<const std::uint8_t> /*body*/) {}
    virtual void OnPlayerEnterTable(const PlayerRecord& /*record*/) {}
    virtual void OnPlayerLeaveTable(const PlayerRecord& /*record*/) {}
    virtual void OnLookerOnEnter(const PlayerRecord& /*record*/) {}
    virtual void OnLookerOnLeave(const PlayerRecord& /*record*/) {}
    virtual void OnRandomSeated() {}
    virtual void OnServerText(std::span<const std::uint8_t> /*body*/) {}
    virtual void OnCofferTransfer(std::span<const std::uint8_t> /*body*/) {}
    virtual void OnTableChanged(std::span<const std::uint8_t> /*body*/) {}
    virtual void OnAmuletUsed(std::span<const std::uint8_t> /*body*/) {}
};

// The player list's part.
class PlayerListNotifySink
{
public:
    virtual ~PlayerListNotifySink() = default;
    virtual void InsertUser(const PlayerRecord& /*record*/) {}
    virtual void DeleteUser(const PlayerRecord& /*record*/) {}
    // Also clears the record (all 320 bytes).
    virtual void RemoveUser(PlayerRecord& /*record*/) {}
    virtual void UpdateScores(std::span<const std::uint8_t> /*body*/) {}
    virtual void OnRandomSeated() {}
    virtual void OnTableChanged(std::span<const std::uint8_t> /*body*/) {}
    virtual void OnCofferTransfer(std::span<const std::uint8_t> /*body*/) {}
};

// The application as the notifications use it; CGameApp implements it. Texts are UTF-8.
class NotifyHost
{
public:
    virtual ~NotifyHost() = default;

    virtual RoomState& MutableRoomState() = 0;
    // Non-zero while the table view's one-second clock runs.
    virtual int IsGameRunning() const = 0;
    // The thread's main window (the frame), 0 when there is none.
    virtual plat::WindowHandle MainFrameWindow() const = 0;
    // The frame's game-running flag (cleared when the table's game is over).
    virtual void SetFrameGameRunning(int running) = 0;
    // The views the frame returns; null for a view it has not.
    virtual TableNotifySink* NotifyTableView() = 0;
    virtual ChatNotifySink* NotifyChatView() = 0;
    virtual PlayerListNotifySink* NotifyPlayerView() = 0;

    virtual void ShowStatusText(const std::string& text, BOOL show) = 0;
    virtual void CloseConnection() = 0;
    virtual void PlayGameSound(int soundId, int flags) = 0;
    virtual void LoadPortrait(int portraitId) = 0;
    virtual void LoadSeatedPortraits() = 0;
    // The seat records after a random seating or a table change; false (nothing changed) for a
    // body the room state refuses.
    virtual bool ApplyRandomSeat(std::span<const std::uint8_t> body) = 0;
    virtual bool ApplyTableChange(std::span<const std::uint8_t> body) = 0;

    // The modeless boxes whose end closes the main window (see GameMsgBox.h).
    virtual void ShowMessage(const std::string& text, const std::string& okText,
                             const std::string& cancelText, int seconds, int style, int extraHeight,
                             int extraWidth, BOOL hideCancel, BOOL focusOk) = 0;
    virtual void ShowMessageUrl(const std::string& text, const std::string& okText,
                                const std::string& cancelText, const std::string& url, int signFlag,
                                int seconds, int style, int extraHeight, int extraWidth,
                                BOOL hideCancel, BOOL focusOk) = 0;
};

// The GBK text at `offset` of a body: up to its NUL or the body's end, at most `maxBytes`, cut on
// a character boundary; "" when the body ends before `offset`.
std::string NotifyText(std::span<const std::uint8_t> body, std::size_t offset,
                       std::size_t maxBytes);

} // namespace fw
