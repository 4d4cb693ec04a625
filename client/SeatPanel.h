#pragma once

#include <array>
#include <functional>
#include <string>

#include "client/TableBase.h"
#include "client/TableViewLogic.h"
#include "platform/gui/Bitmap.h"
#include "platform/gui/Font.h"
#include "platform/gui/GdiTypes.h"

class CGameState;
namespace fw
{
class RoomState;
}
namespace plat
{
class Dc;
class Wnd;
} // namespace plat

namespace client
{

// What the seat panel draws with: the table view's window, background and plate pictures.
class SeatPanelHost
{
public:
    virtual ~SeatPanelHost() = default;
    virtual plat::Wnd& TableWnd() = 0;
    virtual void DrawTableBackground(plat::Dc& dc, const RECT& rect) = 0;
    // shuxian/shuzhuang for the side seats, hengxian/hengzhuang for top and own; null if missing.
    virtual const plat::Bitmap* PlateBitmap(bool side, bool marked) const = 0;
    virtual const plat::Bitmap* ReadyBitmap() const = 0;
    // The seat's played cards, drawn under its ready mark.
    virtual void DrawPlayedCards(plat::Dc& dc, int viewPos) = 0;
    // Where the result dialog stands over the table while it is up, else empty: a ready mark it
    // would cut waits until it closes.
    virtual RECT ResultRect() const = 0;
    virtual void StartSecondTimer() = 0;
};

// The seat panel's rectangles at a client of w x h (right and bottom exclusive).
RECT SeatPlateRect(int viewPos, int w, int h);
RECT SeatReadyMarkRect(int viewPos, int w, int h);
// A run along a plate, [first, last), and where a text of `length` starting at `start` goes to
// lie inside it (from `first` when it is longer).
struct PlateRun {
    int first = 0;
    int last = 0;
};
int FitInPlateRun(int start, int length, PlateRun run);
// The centre clock (position 4) stands below the auto-mode banner, which may show with it.
RECT SeatClockRect(int viewPos, int w, int h);
// The table's banners: the auto-mode one (tg.bmp) and, right above it and centred alike, the
// waiting one (wait.bmp).
RECT AutoBannerRect(int w, int h);
RECT WaitBannerRect(int w, int h);

} // namespace client

// The four name plates with scores and ready marks, and the turn clock with the turn state
// (whose turn, seconds left, whether the seat to move leads). Indexed by view position; the
// clock also knows the table centre (4). Member of the table view, which lends it the host.
class CSeatPanel : public CTableBase
{
public:
    struct Seat {
        int userId = 0;
        int chair = -1;
        std::string name; // GBK, as the room's record holds it
        bool inGame = false;
        bool marked = false;
        int score = 0;
    };

    explicit CSeatPanel(client::SeatPanelHost* host = nullptr);

    // Turn state.
    void ClearTurn();
    void SetTurn(int viewPos, int turnSeconds);
    void StartTurnClock(const CGameState& state, int ownChair, int roomOptions);
    void SetBankerTurn(const CGameState& state, int ownChair);
    client::ClockState& Clock() { return m_clock; }
    const client::ClockState& Clock() const { return m_clock; }
    int GetTurn() const { return m_clock.turnPos; }
    bool IsLeading() const { return m_leading; }
    void SetLeading(bool leading) { m_leading = leading; }
    bool IsClockVisible() const { return m_clockVisible; }
    // A stopped clock is not left standing beside the seat that had the turn.
    void HideClock() { m_clockVisible = false; }
    // Runs the clock as it stands (whose turn, seconds, leading kept), shown, with its sounds.
    void RunClock();
    bool IsAutoMode() const { return m_clock.autoMode; }
    void SetAutoMode(bool on) { m_clock.autoMode = on; }

    // Seats.
    void LoadSeatPlayers(const fw::RoomState& room);
    // The plates follow whoever sits on their chairs; a chair left empty shows no name.
    void ReloadSeatPlayers(const fw::RoomState& room, int leftChair = -1);
    void ResetSeats();
    void ClearMarksAndScores();
    void ClearInGameAndReady();
    void ClearReady() { m_ready.fill(false); }
    // Nothing for a chair off the table.
    void SetSeatScore(int chair, int ownChair, int score);
    void SetSeatMark(int chair, int ownChair, bool marked);
    void MarkReady(int chair, int ownChair);
    const Seat& GetSeat(int viewPos) const;
    bool IsReady(int viewPos) const;
    std::string GetSeatName(int viewPos) const;
    // Returns true when the turn clock restarted.
    bool RefreshFromGameState(const CGameState& state, int ownChair, int roomOptions);

    // Drawing into the given context (the caller drew the background), and at once.
    void DrawPlate(plat::Dc& dc, int viewPos) const;
    void DrawClock(plat::Dc& dc) const;
    void RedrawPlate(int viewPos);
    void DrawReadyMark(int viewPos);
    void RepaintClock();
    void RedrawClock(int viewPos);

private:
    RECT PlateRect(int viewPos) const;
    void DrawReadyBadge(plat::Dc& dc, int viewPos) const;
    // Keeps the name on its plate, off the score (`score` its origin, `unitEnd` the end of its
    // unit, 0 without a score): moved in along the plate, and cut when it is longer than the run.
    static void FitName(int viewPos, const RECT& plate, POINT score, int unitEnd,
                        const plat::Font& font, std::string& name, SIZE& extent, POINT& origin);
    // Composes the rectangle in the table view's back buffer and shows it now.
    void PaintAt(const RECT& rect, const std::function<void(plat::Dc&)>& draw);

    client::SeatPanelHost* m_host;
    client::ClockState m_clock;
    bool m_clockVisible = false;
    bool m_leading = false;
    std::array<Seat, 4> m_seats;
    std::array<bool, 4> m_ready{};
    plat::Bitmap m_digits; // resource 160: 0-9, 13 x 23 each, key green
    std::array<plat::Font, 4> m_nameFonts;
    std::array<plat::Font, 4> m_scoreFonts;
};
