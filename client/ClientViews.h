#pragma once

#include <cstdint>
#include <span>
#include <string>

class CCardArea;
namespace fw
{
class RoomState;
}
namespace plat
{
class Bitmap;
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

// The side panel's part: the taken scoring cards per view position (columns of 16 cells) and the
// seat headers' pig and sheep highlights.
class SidePanelSink
{
public:
    virtual ~SidePanelSink() = default;
    virtual void ClearTakenCards() {}
    // Into the column's first free cell, the column kept sorted; a full column ignores it.
    virtual void AddTakenCard(int /*viewPos*/, int /*card*/) {}
    // The free cell's index and origin in the panel; -1 when the column is full.
    virtual int GetFreeCell(int /*viewPos*/, int& /*x*/, int& /*y*/) const { return -1; }
    // The cell holding the card, -1 when no column shows it.
    virtual int FindTakenCard(int /*card*/) const { return -1; }
    virtual void SetTakenCards(int /*chair*/, std::span<const int> /*cards*/) {}
    // -1 clears; the caller then redraws the headers.
    virtual void SetPigHolder(int /*viewPos*/) {}
    virtual void SetSheepHolder(int /*viewPos*/) {}
    virtual void RedrawHeaders() {}
    // The columns and holders from the deal state (a resumed or watched game).
    virtual void RestoreFromGameState() {}
};

// What the side panel and the dialogs over the table read of the table view.
class SidePanelTable
{
public:
    virtual ~SidePanelTable() = default;
    // TopPan%d, or TopPan%d%d when lit; null when the skin has none.
    virtual const plat::Bitmap* SeatHeader(int viewPos, bool lit) const = 0;
    // The table's card pictures.
    virtual const CCardArea* Cards() const = 0;
    // The seat's player name as the seat panel holds it (GBK bytes); empty for an empty seat.
    virtual std::string SeatName(int viewPos) const = 0;
    // The table's own pig and sheep holders, -1 for none, and their marks drawn again.
    virtual void SetTablePigHolder(int viewPos) = 0;
    virtual void SetTableSheepHolder(int viewPos) = 0;
    virtual void RedrawPigSheepMarks() = 0;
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
