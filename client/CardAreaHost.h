#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/gui/GdiTypes.h"

namespace plat
{
class Dc;
class Wnd;
} // namespace plat

namespace client
{

// What the card area asks of the table view, the seat panel and the side panel around it. The
// table view implements it; the area only borrows it. Drawing calls get a context already
// clipped to the rectangle being composed.
class CardAreaHost
{
public:
    virtual ~CardAreaHost() = default;

    // The table view's window: its back buffer, its timers, painting at once.
    virtual plat::Wnd& TableWnd() = 0;
    virtual void DrawTableBackground(plat::Dc& dc, const RECT& rect) = 0;
    // A seat's name plate; an empty rectangle when there is none.
    virtual RECT GetPlateRect(int /*viewPos*/) const { return {}; }
    virtual void DrawPlate(plat::Dc& /*dc*/, int /*viewPos*/) {}
    // The pig and sheep marks, and the auto-mode overlay, where shown and meeting the rectangle.
    virtual void DrawMarks(plat::Dc& /*dc*/, const RECT& /*rect*/) {}
    virtual void DrawOverlays(plat::Dc& /*dc*/, const RECT& /*rect*/) {}
    virtual void PlayGameSound(int /*id*/, int /*flags*/) {}
    virtual void StopSound() {}
    // The cannot-throw overlay: drawn at once when shown, the whole view repainted when removed.
    virtual bool IsCannotThrowShown() const { return false; }
    virtual void ShowCannotThrow(bool /*show*/) {}

    // The side panel's taken-card columns.
    virtual bool FindTakenCard(int /*card*/) const { return false; }
    // The cell's origin in the panel; -1 when the seat's column is full.
    virtual int GetFreeCell(int /*viewPos*/, POINT& /*origin*/) const { return -1; }
    virtual void AddTakenCard(int /*viewPos*/, int /*card*/) {}

    // The table view's part when the own turn begins or a deal is shown.
    virtual void ShowPlayButton(bool /*show*/) {}
    // Enables the play button exactly when the own selection may be played.
    virtual void UpdatePlayButton() {}
    virtual void StartTurnClock() {}
    virtual void FlashIfInactive() {}
    // The exposure bar: created and shown; its card buttons enabled by exposure index (bits),
    // the others disabled and "none of them" enabled, when the bar exists.
    virtual void OpenExposeBar() {}
    virtual void SetExposeButtons(int /*cards*/) {}
    virtual void SetExposePhase(bool /*on*/) {}
    // Whether the deal's play has begun (it may, before the cards are all dealt).
    virtual bool PlayStarted() const { return false; }
    virtual void ShowWaitOverlay() {}
    virtual void SendDealDone() {}
    virtual void DrawExposedCards() {}

    // The trump-game path's buttons and requests.
    virtual void ShowTrumpButtons(bool /*show*/) {}
    virtual void DisableTrumpButtons() {}
    virtual void ShowBuryButton(bool /*show*/) {}
    // The bury request, waiting for its reply; false with the reply's error text.
    virtual bool SendBuryCards(std::string& /*errorText*/,
                               std::span<const std::int32_t, 8> /*cards*/)
    {
        return false;
    }
    virtual void ShowInfoBox(const std::string& /*text*/) {}
};

} // namespace client
