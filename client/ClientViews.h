#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace fw
{
class RoomState;
}

// What the card game's model (deal state, sender, dispatcher) reaches beyond itself: the views of
// the main frame and a few services of the application. The windows of later pieces implement
// the views; tests record them. Bodies are the frame's and only read during the call; every body
// a view gets has passed its notification's checks.
namespace client
{

// The table view's part.
class TableViewSink
{
public:
    virtual ~TableViewSink() = default;
    virtual void OnPlayerReady(std::span<const std::uint8_t> /*body*/) {}
    virtual void OnGameStart() {}
    virtual void OnGameResult(std::span<const std::uint8_t> /*body*/) {}
    virtual void OnTrickTaken(std::span<const std::uint8_t> /*body*/) {}
    virtual void OnSeeCardsPermission(std::span<const std::uint8_t> /*body*/) {}
    virtual void OnCardsPlayed(std::span<const std::uint8_t> /*body*/) {}
    virtual void OnShowPlayerCards(std::span<const std::uint8_t> /*body*/) {}
    virtual void OnWatchedHand(std::span<const std::uint8_t> /*body*/) {}
    virtual void OnTrumpCalled(std::span<const std::uint8_t> /*body*/) {}
    virtual void OnBankerDecided(std::span<const std::uint8_t> /*body*/) {}
    virtual void OnPlayStart() {}
    virtual void OnCardsExposed(std::span<const std::uint8_t> /*body*/) {}
    // The corner at (0, 0)-(68, 54) redrawn from the table background.
    virtual void RepaintInfoCorner() {}
    // Automatic play takes over the own seat: seat panel and overlay flags, the overlay drawn.
    virtual void EnterAutoMode() {}
    virtual int GetViewWidth() const { return 0; }
    virtual int GetViewHeight() const { return 0; }
};

// The side panel's part.
class SidePanelSink
{
public:
    virtual ~SidePanelSink() = default;
    virtual void ClearTakenCards() {}
};

// The player pane's part.
class PlayerPaneSink
{
public:
    virtual ~PlayerPaneSink() = default;
    virtual void UpdateSeatedScores(std::span<const std::uint8_t> /*body*/) {}
    virtual void ShowLookOnRequestPopup(int /*userId*/) {}
    // The reason is the body's 64-byte field, terminated.
    virtual void ShowExitRequestPopup(int /*userId*/, const char* /*reason*/) {}
};

// The application as the model uses it (CMainApp); texts are UTF-8.
class ClientHost
{
public:
    virtual ~ClientHost() = default;
    virtual const fw::RoomState& GameRoom() const = 0;
    // The views of the main frame; null when there is none.
    virtual TableViewSink* TableView() = 0;
    virtual SidePanelSink* SidePanel() = 0;
    virtual PlayerPaneSink* PlayerPane() = 0;
    // False when the frame fell back to a pane without chat lines.
    virtual bool HasChatPane() const = 0;
    virtual void AppendChatText(const std::string& markup) = 0;
    virtual int GetRejectKanPaiAsk() const = 0;
    virtual void PlayGameSound(int soundId, int flags) = 0;
    // Modal; 1 OK, 2 Cancel.
    virtual int TimedMessageBox(const std::string& text, int seconds, int style) = 0;
    virtual void LeaveGame() = 0;
    virtual void BringMainToFront() = 0;
    // Posts WM_CLOSE to the main window.
    virtual void CloseMainWindow() = 0;
};

} // namespace client
