/*
 * Keeps the state of the four seats and the turn clock, and paints the plates, ready marks and
 * clock digits. Seats are stored by view position (0 left, 1 top, 2 right, 3 own), so methods that
 * take a chair convert it first. The draw methods paint into a context the caller has prepared,
 * while the redraw methods go through PaintAt, which composes a rectangle in the host's back
 * buffer and shows it. Setters such as SetSeatScore only change state and leave painting to the
 * caller, whereas MarkReady also repaints. Without a host the redraw methods do nothing.
 */
#include "client/SeatPanel.h"

#include <algorithm>
#include <cstdio>

#include <QFontMetrics>

#include "client/CardLayout.h"
#include "client/GameState.h"
#include "framework/RoomState.h"
#include "platform/core/Text.h"
#include "platform/gui/Dc.h"
#include "platform/gui/Wnd.h"

namespace
{

constexpr int kOwn = 3;
constexpr int kLen = CTableBase::kPlateLength;
constexpr int kThick = CTableBase::kPlateThickness;
constexpr int kDigitsBitmap = 160;
constexpr int kDigitW = 13;
constexpr int kDigitH = 23;
constexpr COLORREF kDigitKey = RGB(0, 255, 0);
constexpr COLORREF kPlateKey = RGB(255, 0, 255);
constexpr COLORREF kWhite = RGB(255, 255, 255);
constexpr COLORREF kYellow = RGB(255, 255, 0);
constexpr int kReadyW = 86;
constexpr int kReadyH = 39;
constexpr char kUnit[] = "分";

bool ValidPos(int v)
{
    return v >= 0 && v <= kOwn;
}

// Escapement is in tenths of a degree, counterclockwise: 2700 makes the left seat's text run down
// its plate and 900 makes the right seat's run up. The angle belongs to the font, which is why the
// panel holds a font for each view position.
plat::Font SeatFont(int viewPos, int height, int weight)
{
    plat::LogFont f = plat::DefaultGuiFont();
    f.height = height;
    f.weight = weight;
    if (viewPos == 0 || viewPos == 2) {
        f.escapement = viewPos == 0 ? 2700 : 900;
        f.clipPrecision = 16;
    }
    return plat::Font(f);
}

} // namespace

namespace client
{

RECT SeatPlateRect(int viewPos, int w, int h)
{
    switch (viewPos) {
    case 0:
        return MakeRect(0, h / 2 - 135, kThick, kLen);
    case 1:
        return MakeRect(w / 2 - 115, 0, kLen, kThick);
    case 2:
        return MakeRect(w - kThick, h / 2 - 135, kThick, kLen);
    case 3:
        return MakeRect(w / 2 - 115, h - kThick, kLen, kThick);
    default:
        return {};
    }
}

// Each of these rectangles is 86 x 39, the size DrawReadyBadge copies, so a change to one has to
// be made in the constants too.
RECT SeatReadyMarkRect(int viewPos, int w, int h)
{
    switch (viewPos) {
    case 0:
        return RECT{112, h / 2 - 40, 198, h / 2 - 1};
    case 1:
        return RECT{w / 2 - 43, 112, w / 2 + 43, 151};
    case 2:
        return RECT{w - 216, h / 2 - 40, w - 130, h / 2 - 1};
    case 3:
        return MakeRect((w - kReadyW) / 2, h - 184, kReadyW, kReadyH);
    default:
        return {};
    }
}

// In a run from 10 to 100, a text of 30 that starts at 80 is moved back to 70. The max is applied
// last, so a text of 120 starts at 10 and overruns the far end, not the near one.
int FitInPlateRun(int start, int length, PlateRun run)
{
    return std::max(run.first, std::min(start, run.last - length));
}

RECT SeatClockRect(int viewPos, int w, int h)
{
    const RECT plate = SeatPlateRect(viewPos, w, h);
    switch (viewPos) {
    case 0:
        return RECT{0, plate.top - 24, 30, plate.top};
    case 2:
        return RECT{w - 30, plate.top - 24, w, plate.top};
    case 1:
    case 3:
        return RECT{plate.left - 30, plate.top, plate.left, plate.top + 24};
    // The banner ends at h / 2 + 35, which puts the centre clock's top at h / 2 + 40.
    case kCentrePos: {
        const int top = AutoBannerRect(w, h).bottom + 5;
        return RECT{w / 2 - 13, top, w / 2 + 17, top + 48};
    }
    default:
        return {};
    }
}

RECT AutoBannerRect(int w, int h)
{
    return MakeRect(w / 2 - 125, h / 2, 250, 35);
}

RECT WaitBannerRect(int w, int h)
{
    return MakeRect(w / 2 - 130, h / 2 - 45, 260, 45);
}

} // namespace client

CSeatPanel::CSeatPanel(client::SeatPanelHost* host)
    : m_host(host)
    , m_digits(plat::LoadResourceBitmap(kDigitsBitmap))
{
    for (int v = 0; v <= kOwn; ++v) {
        m_nameFonts[v] = SeatFont(v, -16, 400);
        m_scoreFonts[v] = SeatFont(v, -20, 700);
    }
}

// The whole ClockState is replaced, so the auto mode flag stored in it returns to its default
// along with the turn and the seconds.
void CSeatPanel::ClearTurn()
{
    m_clock = client::ClockState{};
    m_clockVisible = false;
    m_leading = false;
}

// Sets whose turn it is and the time left, but leaves running, sound and leading as they were;
// RunClock is what sets the clock going.
void CSeatPanel::SetTurn(int viewPos, int turnSeconds)
{
    m_clockVisible = true;
    m_clock.turnPos = viewPos;
    m_clock.seconds = turnSeconds;
}

void CSeatPanel::StartTurnClock(const CGameState& state, int ownChair, int roomOptions)
{
    m_clock.turnPos = ChairToViewPos(state.GetFirstLeader(), ownChair);
    m_clock.running = true;
    m_clockVisible = true;
    m_clock.sound = true;
    // In an exposure room the clock belongs to no single seat at this point, so the centre
    // replaces the first leader's position.
    if (client::IsExposureRoom(roomOptions))
        m_clock.turnPos = client::kCentrePos;
    m_clock.seconds = state.GetTurnSeconds();
    m_leading = true;
    if (m_host)
        m_host->StartSecondTimer();
}

void CSeatPanel::RunClock()
{
    m_clock.running = true;
    m_clockVisible = true;
    m_clock.sound = true;
    if (m_host)
        m_host->StartSecondTimer();
}

// Exactly the banker's plate ends up marked, since the loop also clears the others; a position
// outside 0 to 3 clears all four. Unlike StartTurnClock, it does not ask the host for the second
// timer.
void CSeatPanel::SetBankerTurn(const CGameState& state, int ownChair)
{
    const int banker = ChairToViewPos(state.GetMainChair(), ownChair);
    for (int v = 0; v <= kOwn; ++v)
        m_seats[v].marked = v == banker;
    m_clock.running = true;
    m_clockVisible = true;
    m_clock.sound = true;
    m_clock.turnPos = banker;
    m_clock.seconds = state.GetBankerExtraSeconds() + state.GetTurnSeconds();
    m_leading = true;
}

// Fills chair, user and name and leaves marks, scores and ready flags alone. The own chair goes to
// view 3 and the following chairs to views 0, 1 and 2: with own chair 2, chairs 3, 0 and 1 take
// those views. Without an own chair (negative), the four seats become empty with chair -1.
void CSeatPanel::LoadSeatPlayers(const fw::RoomState& room)
{
    const int own = room.GetMyChair();
    for (int k = 0; k < 4; ++k) {
        const int chair = (own + k) % 4;
        Seat& s = m_seats[k == 0 ? kOwn : k - 1];
        s.chair = own >= 0 ? chair : -1;
        s.userId = own >= 0 ? room.GetChairUserId(chair) : 0;
        s.name = own >= 0 ? room.GetChairPlayerName(chair) : std::string();
        if (s.name.size() > 31) // the seat keeps 32 bytes, cut on a character
            s.name = std::string(plat::CutGbk(s.name, 31));
    }
}

// The leaver's seat is blanked after the loading, because loading would bring back whatever the
// room still records for that chair. The default leftChair of -1 blanks no seated chair.
void CSeatPanel::ReloadSeatPlayers(const fw::RoomState& room, int leftChair)
{
    LoadSeatPlayers(room);
    for (int v = 0; v <= kOwn; ++v) {
        Seat& s = m_seats[v];
        if (s.chair >= 0 && s.chair == leftChair) {
            s.userId = 0;
            s.name.clear();
        }
        RedrawPlate(v);
    }
}

// Prepares the seats for a deal; who sits where and the ready marks are kept.
void CSeatPanel::ResetSeats()
{
    for (Seat& s : m_seats) {
        s.inGame = true;
        s.marked = false;
        s.score = 0;
    }
}

void CSeatPanel::ClearMarksAndScores()
{
    for (Seat& s : m_seats) {
        s.marked = false;
        s.score = 0;
    }
}

void CSeatPanel::ClearInGameAndReady()
{
    for (Seat& s : m_seats)
        s.inGame = false;
    ClearReady();
}

void CSeatPanel::SetSeatScore(int chair, int ownChair, int score)
{
    if (const int v = ChairToViewPos(chair, ownChair); ValidPos(v))
        m_seats[v].score = score;
}

void CSeatPanel::SetSeatMark(int chair, int ownChair, bool marked)
{
    if (const int v = ChairToViewPos(chair, ownChair); ValidPos(v))
        m_seats[v].marked = marked;
}

void CSeatPanel::MarkReady(int chair, int ownChair)
{
    const int v = ChairToViewPos(chair, ownChair);
    if (!ValidPos(v))
        return;
    m_seats[v].inGame = true;
    m_ready[v] = true;
    // Two passes are needed: the plate pass also draws the badge, but clipped to the plate's
    // rectangle, so the mark's own area has to be painted separately.
    RedrawPlate(v);
    DrawReadyMark(v);
}

// The empty seat is static, so the reference returned for a position off the table stays valid
// after the call.
const CSeatPanel::Seat& CSeatPanel::GetSeat(int viewPos) const
{
    static const Seat kNone;
    return ValidPos(viewPos) ? m_seats[viewPos] : kNone;
}

bool CSeatPanel::IsReady(int viewPos) const
{
    return ValidPos(viewPos) && m_ready[viewPos];
}

std::string CSeatPanel::GetSeatName(int viewPos) const
{
    return GetSeat(viewPos).name;
}

// Rebuilds the panel from the deal state. State flags of 0 leave the clock as it was and give
// false, while the seats are refreshed either way.
bool CSeatPanel::RefreshFromGameState(const CGameState& state, int ownChair, int roomOptions)
{
    ClearReady();
    const int flags = state.GetStateFlags();
    bool restarted = false;
    if (flags != 0) {
        const bool dealing = state.IsDealingPhase();
        // While cards are being dealt the clock is stopped and hidden, yet its turn and seconds
        // are still set, and the method still returns true.
        m_clock.running = !dealing;
        m_clockVisible = !dealing;
        m_clock.sound = true;
        m_clock.turnPos = ChairToViewPos(state.GetCurrentChair(), ownChair);
        if (client::IsExposureRoom(roomOptions) && !(flags & CGameState::kFlagPlaying))
            m_clock.turnPos = client::kCentrePos;
        m_clock.seconds = state.GetTurnSeconds();
        // The seat to move leads when nobody has played to the current trick yet.
        m_leading = state.GetTrickPlays() == 0;
        if (m_host)
            m_host->StartSecondTimer();
        restarted = true;
    }
    for (int chair = 0; chair < 4; ++chair) {
        const int v = ChairToViewPos(chair, ownChair);
        if (!ValidPos(v))
            continue;
        m_seats[v].score = state.GetPoints(chair);
        m_seats[v].inGame = true;
        m_seats[v].marked = false;
    }
    // Marks were cleared in the loop above, so here only the holders of the queen and the jack get
    // one; a chair off the table is ignored by SetSeatMark.
    if (roomOptions & client::kRoomHeartsRemap) {
        SetSeatMark(state.GetQueenPlayer(), ownChair, true);
        SetSeatMark(state.GetJackPlayer(), ownChair, true);
    }
    RedrawClock(kOwn);
    return restarted;
}

RECT CSeatPanel::PlateRect(int viewPos) const
{
    if (!m_host)
        return {};
    const SIZE size = PictureSize(m_host->TableWnd());
    return client::SeatPlateRect(viewPos, size.cx, size.cy);
}

void CSeatPanel::DrawPlate(plat::Dc& dc, int v) const
{
    if (!ValidPos(v) || !m_host)
        return;
    const int w = dc.Width();
    const int h = dc.Height();
    const RECT r = client::SeatPlateRect(v, w, h);
    const Seat& seat = m_seats[v];
    const bool side = v == 0 || v == 2;
    if (const plat::Bitmap* plate = m_host->PlateBitmap(side, seat.marked))
        dc.KeyedBlt(r.left, r.top, side ? 24 : 229, side ? 229 : 24, *plate, 0, 0, kPlateKey);
    dc.SetBkMode(plat::BkMode::Transparent);
    // Drawing takes UTF-8, but the shift d below counts the bytes of the GBK name, where a Chinese
    // character takes two and so follows its double width.
    std::string name = plat::GbkToUtf8(seat.name);
    const std::string score = std::to_string(seat.score);
    const plat::Font& nameFont = m_nameFonts[v];
    const plat::Font& scoreFont = m_scoreFonts[v];
    SIZE nm = nameFont.TextExtent(name);
    const SIZE un = nameFont.TextExtent(kUnit);
    const SIZE sc = scoreFont.TextExtent(score);
    // Estimates how far a centred name would reach into the score, and pushes it that far away. A
    // name of 16 bytes with score -120 gives 72 + 40 - 95, so it moves by 17; short texts give 0.
    const int d = std::max(0, 9 * static_cast<int>(seat.name.size()) / 2 +
                                  10 * static_cast<int>(score.size()) - 95);
    POINT pn{};
    POINT ps{};
    POINT pu{};
    // Origins follow the text direction. On the side plates x places the text's height across the
    // 24 px plate and y is where the text begins: its upper end on the left, its lower end on the
    // right. The score sits at the bottom on the left plate, at the left on the top one, at the
    // top on the right one and at the right on the own one, so the sign of d differs.
    switch (v) {
    case 0:
        pn = {(24 + nm.cy) / 2, r.bottom - 115 - nm.cx / 2 - d};
        ps = {(24 + sc.cy) / 2, r.bottom - sc.cx - un.cx - 4};
        pu = {(24 + un.cy) / 2, r.bottom - un.cx - 2};
        break;
    case 1:
        pn = {(w - nm.cx) / 2 + d, (24 - nm.cy) / 2};
        ps = {r.left + 4, (24 - sc.cy) / 2};
        pu = {r.left + sc.cx + 6, (24 - un.cy) / 2};
        break;
    case 2:
        pn = {w - (24 + nm.cy) / 2, r.bottom - 115 + nm.cx / 2 + d};
        ps = {w - (24 + sc.cy) / 2, r.top + sc.cx + un.cx + 4};
        pu = {w - (24 + un.cy) / 2, r.top + un.cx + 2};
        break;
    default:
        pn = {(w - nm.cx) / 2 - d, h - (24 + nm.cy) / 2};
        ps = {r.right - sc.cx - un.cx - 4, h - (24 + sc.cy) / 2};
        pu = {r.right - un.cx - 2, h - (24 + un.cy) / 2};
        break;
    }
    // The estimate in d can be off, so the measured extents decide the final place. A zero score
    // is not drawn, and unitEnd 0 tells FitName that the whole plate is free.
    FitName(v, r, seat.score != 0 ? ps : POINT{}, seat.score != 0 ? pu.x + un.cx : 0, nameFont,
            name, nm, pn);
    dc.SelectFont(&nameFont);
    dc.SetTextColor(seat.inGame ? kYellow : kWhite);
    dc.TextOut(pn.x, pn.y, name);
    if (seat.score != 0) {
        dc.SetTextColor(kYellow);
        dc.SelectFont(&scoreFont);
        dc.TextOut(ps.x, ps.y, score);
        dc.SelectFont(&nameFont);
        dc.TextOut(pu.x, pu.y, kUnit);
    }
    dc.SelectFont(nullptr);
    DrawReadyBadge(dc, v);
}

void CSeatPanel::FitName(int v, const RECT& r, POINT score, int unitEnd, const plat::Font& font,
                         std::string& name, SIZE& extent, POINT& origin)
{
    // The run of the plate the score leaves free, along the text's direction; the left name
    // runs down from its origin, the right one up to it.
    constexpr int kMargin = 4;
    // For the side seats unitEnd serves only as this flag; the top seat also uses it as the place
    // where its run begins.
    const bool scored = unitEnd != 0;
    client::PlateRun run{};
    int start = 0;
    switch (v) {
    case 0:
        run = {r.top + kMargin, (scored ? score.y : r.bottom) - kMargin};
        start = origin.y;
        break;
    case 1:
        run = {(scored ? unitEnd : r.left) + kMargin, r.right - kMargin};
        start = origin.x;
        break;
    case 2:
        run = {(scored ? score.y : r.top) + kMargin, r.bottom - kMargin};
        // The right seat's text is drawn upwards from its origin, so its start within the run is
        // the origin less its length; the length is added back at the end.
        start = origin.y - extent.cx;
        break;
    default:
        run = {r.left + kMargin, (scored ? score.x : r.right) - kMargin};
        start = origin.x;
        break;
    }
    if (extent.cx > run.last - run.first) {
        const QFontMetrics metrics(font.QtFont());
        name = metrics
                   .elidedText(QString::fromStdString(name), Qt::ElideRight,
                               std::max(0, run.last - run.first))
                   .toStdString();
        // The cut name is shorter, and both the clamping below and the right seat's origin depend
        // on the new length.
        extent = font.TextExtent(name);
    }
    start = client::FitInPlateRun(start, extent.cx, run);
    if (v == 0)
        origin.y = start;
    else if (v == 2)
        origin.y = start + extent.cx;
    else
        origin.x = start;
}

// Uses m_host and m_ready[v] unchecked, so callers must first make sure of a host and a position
// from 0 to 3, as DrawPlate and DrawReadyMark do. The mark is skipped while the result dialog
// overlaps it.
void CSeatPanel::DrawReadyBadge(plat::Dc& dc, int v) const
{
    const RECT m = client::SeatReadyMarkRect(v, dc.Width(), dc.Height());
    if (!m_ready[v] || RectsMeet(m, m_host->ResultRect()))
        return;
    if (const plat::Bitmap* ready = m_host->ReadyBitmap())
        dc.KeyedBlt(m.left, m.top, kReadyW, kReadyH, *ready, 0, 0, kPlateKey);
}

void CSeatPanel::DrawClock(plat::Dc& dc) const
{
    if (!m_clockVisible)
        return;
    char text[16];
    std::snprintf(text, sizeof text, "%02d", m_clock.seconds);
    const RECT r = client::SeatClockRect(m_clock.turnPos, dc.Width(), dc.Height());
    if (r.IsEmpty())
        return;
    // Two characters are drawn, 14 px apart: 7 seconds shows as 07, and 120 would show as 12.
    // Digit 7 is cut from the picture at x 91.
    for (int k = 0; k < 2; ++k) {
        const int digit = text[k] - '0';
        if (digit >= 0 && digit <= 9) // a minus sign draws nothing
            dc.KeyedBlt(r.left + 14 * k, r.top, kDigitW, kDigitH, m_digits, digit * kDigitW, 0,
                        kDigitKey);
    }
}

// Draws at once instead of waiting for a paint message. The background is laid over the whole
// rectangle first, so draw has to restore everything that belongs there.
void CSeatPanel::PaintAt(const RECT& rect, const std::function<void(plat::Dc&)>& draw)
{
    if (!m_host || rect.IsEmpty())
        return;
    plat::Wnd& wnd = m_host->TableWnd();
    // Pending paints are carried out first, so the rest of the back buffer is current before this
    // piece is composed on it.
    wnd.UpdateWindow();
    {
        // The block ends the context's life before the buffer is shown.
        plat::Dc dc(wnd.BackBuffer());
        dc.SetClipRect(rect);
        m_host->DrawTableBackground(dc, rect);
        draw(dc);
    }
    wnd.ShowNow(rect);
}

void CSeatPanel::RedrawPlate(int v)
{
    if (ValidPos(v))
        PaintAt(PlateRect(v), [&](plat::Dc& dc) { DrawPlate(dc, v); });
}

void CSeatPanel::DrawReadyMark(int v)
{
    if (!ValidPos(v) || !m_host)
        return;
    const SIZE size = PictureSize(m_host->TableWnd());
    PaintAt(client::SeatReadyMarkRect(v, size.cx, size.cy), [&](plat::Dc& dc) {
        // The background has just wiped the played cards here, so they are restored before the
        // mark goes over them.
        m_host->DrawPlayedCards(dc, v);
        DrawReadyBadge(dc, v);
    });
}

// With the clock hidden, DrawClock adds nothing and this pass wipes the old digits.
void CSeatPanel::RepaintClock()
{
    if (!m_host)
        return;
    const SIZE size = PictureSize(m_host->TableWnd());
    // Only the top 30 x 24 of the centre box holds digits.
    const RECT box = client::SeatClockRect(m_clock.turnPos, size.cx, size.cy);
    PaintAt(MakeRect(box.left, box.top, 30, 24), [&](plat::Dc& dc) { DrawClock(dc); });
}

// Nothing is drawn over the background, so this erases the clock at that position, even one the
// turn has already left.
void CSeatPanel::RedrawClock(int viewPos)
{
    if (!m_host)
        return;
    const SIZE size = PictureSize(m_host->TableWnd());
    PaintAt(client::SeatClockRect(viewPos, size.cx, size.cy), [](plat::Dc&) {});
}
