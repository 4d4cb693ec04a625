#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "framework/GameRequests.h"

namespace fw
{
class NotifyHost;

// The framework's notification ids; GM_CHAT (201210) and GM_CALL_PLAYER (201200) share their
// numbers with the requests.
constexpr int GM_TABLE_GAME_OVER = 211000;
constexpr int GM_PLAYER_LEFT = 211010;
constexpr int GM_PLAYER_SEATED = 211011;
constexpr int GM_USER_GONE = 211020;
constexpr int GM_HALL_RELAY = 211025;
constexpr int GM_RESEAT = 211028;
constexpr int GM_SCORES_UPDATE = 211030;
constexpr int GM_SILVER_OUT = 211110;
constexpr int GM_POINTS_OUT = 211130;
constexpr int GM_POINTS_OVER = 211132;
constexpr int GM_PLAYER_GAMES_OVER = 211134;
constexpr int GM_TABLE_GAMES_OVER = 211136;
constexpr int GM_OPEN_HOURS_OVER = 211137;
constexpr int GM_SERVER_MESSAGE = 211138;
constexpr int GM_SERVER_TEXT = 211200;
constexpr int GM_FINAL_RESULT = 211410;
constexpr int GM_COFFER_TRANSFER = 211420;
constexpr int GM_REFRESH_SEATS = 211700;
constexpr int GM_AMULET_USED = 211900;

} // namespace fw

// The framework's handler of the notifications the server pushes: seats, chat, calls, scores,
// coffer transfers, table changes and the notices that end a table. It keeps no state; each
// handler reads its body, updates the application's records and calls the views through the host.
// The frame calls OnNotify with the body and its length; a body shorter than its id's minimum is
// dropped before any handler sees it, so every handler reads fixed fields freely and checks only
// counts and texts. The game's handler derives, handles its own ids and passes the rest here.
class CGameNotify
{
public:
    CGameNotify() = default;
    virtual ~CGameNotify();
    CGameNotify(const CGameNotify&) = delete;
    CGameNotify& operator=(const CGameNotify&) = delete;

    // Without a host every notification is ignored.
    void SetHost(fw::NotifyHost* host) { m_host = host; }
    fw::NotifyHost* GetHost() const { return m_host; }

    // The body is the frame's and is only read during the call; an unknown id is ignored.
    virtual void OnNotify(int id, const std::uint8_t* body, std::size_t length);

    virtual void OnScoresUpdate(std::span<const std::uint8_t> body);
    virtual void OnTableGameOver(std::span<const std::uint8_t> body);
    virtual void OnChatText(std::span<const std::uint8_t> body);
    virtual void OnServerText(std::span<const std::uint8_t> body);
    virtual void OnCallPlayer(std::span<const std::uint8_t> body);
    virtual void OnHallNotice(std::span<const std::uint8_t> body);
    virtual void OnLookerOnLeft(std::span<const std::uint8_t> body);
    virtual void OnSilverShort(std::span<const std::uint8_t> body);
    virtual void OnPointsShort(std::span<const std::uint8_t> body);
    virtual void OnPointsOverLimit(std::span<const std::uint8_t> body);
    virtual void OnPlayerRoundLimit(std::span<const std::uint8_t> body);
    virtual void OnTableRoundLimit(std::span<const std::uint8_t> body);
    virtual void OnOpenHoursOver(std::span<const std::uint8_t> body);
    virtual void OnServerMessage(std::span<const std::uint8_t> body);
    virtual void OnFinalResult(std::span<const std::uint8_t> body);
    virtual void OnCofferTransfer(std::span<const std::uint8_t> body);
    virtual void OnTableChanged(std::span<const std::uint8_t> body);
    virtual void OnAmuletUsed(std::span<const std::uint8_t> body);
    virtual void OnPlayerSeated(std::span<const std::uint8_t> body);
    virtual void OnPlayerLeft(std::span<const std::uint8_t> body);
    virtual void OnRandomSeated(std::span<const std::uint8_t> body);
    // What follows the seated records of a random seating; does nothing here.
    virtual void OnRandomSeatExtra(std::span<const std::uint8_t> extra);

    // The shortest body a framework notification may have; nullopt for another id.
    static std::optional<std::size_t> MinimumLength(int id);
    struct Minimum {
        int id;
        std::size_t length;
    };
    // Every framework id with its minimum, in a fixed order.
    static std::span<const Minimum> MinimumLengths();

protected:
    // A modeless box whose end closes the client: "确定"/"取消", style 65. Only with a main window.
    void ShowEndBox(const std::string& text, int seconds, int extraHeight = 0);

private:
    // Runs the handler of a framework id; false for another id.
    bool Dispatch(int id, std::span<const std::uint8_t> body);

    fw::NotifyHost* m_host = nullptr;
};
