/*
 * Runs the parts of the card table that unfold over time, with two kinds of pacing. A scoring
 * card's flight blocks its caller in a loop of short holds, while the deal goes card by card:
 * StartDeal sets a timer, DealStep moves one card, and OnDealFinished stops the timer and opens
 * the play or the exposure. CardAreaLogic keeps the deal's state, and m_host supplies sounds,
 * buttons, the side panel and the window that owns the timers. Chairs from the game state go
 * through ChairToView before they are used as seats.
 */
#include <algorithm>

#include "client/CardArea.h"
#include "client/CardAreaHost.h"
#include "client/GameState.h"
#include "platform/core/Hold.h"
#include "platform/gui/Dc.h"
#include "platform/gui/Wnd.h"
#include "rules/CardRules.h"

// The area's work over time: flights of the scoring cards, the temporary displays, the deal
// animation and the rebuilding of a running deal.

namespace
{

// The own seat's view position is also the highest of the four, so a loop up to and including kOwn
// visits the whole table.
constexpr int kOwn = 3;
constexpr int kSoundFlags = 5; // asynchronous
constexpr int kSoundDealt = 2000;
constexpr int kSoundPlay = 2001;
constexpr int kSoundLaterCall = 2004;
constexpr int kSoundFlight = 2007;
constexpr int kSoundDealEnd = 2008;
constexpr int kSoundShow = 29010;
constexpr int kFlightPauseMs = 10;
constexpr int kFlagPlaying = 0x100;
constexpr int kSeatBackBase = 28789;
constexpr int kDeckBack = 28792;
// The 52 deck slots form two piles of 26: slots 0-25 go out first, then 26-51.
constexpr int kDeckPile = client::kDeckSlots / 2;

} // namespace

void CCardArea::FlyTrickScoringCards(int v)
{
    SetFlightTarget(v);
    const CCardRules rules;
    bool flew = false;
    for (int s = 0; s <= kOwn; ++s)
        for (int i = 0; i < client::kHandSlots; ++i) {
            const client::CardSlot& slot = Played(s)[i];
            // The call stands to the left of ||. With flew first, short-circuiting would keep
            // later cards from flying once one had flown.
            if (slot.visible && slot.card >= 0 && rules.CardPoints(slot.card) != 0)
                flew = FlyCardToPanel(s, i, slot.card) || flew;
        }
    if (flew)
        m_host.StopSound();
}

// Blocks until the flight is over and then returns true. With no free cell, a negative index, it
// returns false before any sound or painting.
bool CCardArea::FlyCardToPanel(int v, int slot, int card)
{
    if (m_host.FindTakenCard(card))
        return false;
    POINT origin;
    const int cell = m_host.GetFreeCell(FlightTarget(), origin);
    if (cell < 0)
        return false;
    // In a view 800 wide, a cell at panel x 12 becomes the target x 812, so the size is synced
    // before ViewW() is read.
    SyncSize();
    // The panel lies to the right of the table view; the flight leaves the view at its edge.
    BeginFlight(v, slot, card, cell, POINT{ViewW() + origin.x, origin.y});
    m_host.PlayGameSound(kSoundFlight, kSoundFlags);
    // Each step waits under a hold, so no message or timer of ours runs while the card flies.
    for (int k = 0; k < Flight().steps; ++k) {
        plat::PauseWithHold(kFlightPauseMs);
        FlyStep();
    }
    return true;
}

// Moves the card from rects[step] to rects[step + 1]. The last step has no successor, so it paints
// nothing and lands the card instead; that check must stay ahead of the read of rects[step + 1].
void CCardArea::FlyStep()
{
    if (FlightAtLastStep()) {
        LandFlyingCard();
        return;
    }
    const client::FlightState& f = Flight();
    const RECT next = f.rects[f.step + 1];
    // The union takes in the place being left as well as the new one; painting the new one alone
    // would leave a trail of old faces.
    const RECT u = UnionRects(f.rects[f.step], next);
    // Drawn from back to front: the flying face comes after hands, played cards and marks, and
    // only the overlays go over it.
    PaintAt(u, [&](plat::Dc& dc) {
        if (RectsMeet(GetKittyRect(), u))
            DrawKitty(dc);
        if (RectsMeet(m_host.GetPlateRect(2), u))
            m_host.DrawPlate(dc, 2);
        for (int s = 0; s <= kOwn; ++s) {
            RECT r{};
            GetHandRect(s, r);
            if (RectsMeet(r, u))
                DrawHand(dc, s);
        }
        for (int s = 0; s <= kOwn; ++s) {
            RECT r{};
            GetPlayedCardsRect(s, r);
            if (RectsMeet(r, u))
                DrawPlayedCards(dc, s);
        }
        m_host.DrawMarks(dc, u);
        DrawFace(dc, next.left, next.top, f.card);
        m_host.DrawOverlays(dc, u);
    });
    AdvanceFlight();
}

void CCardArea::LandFlyingCard()
{
    m_host.AddTakenCard(FlightTarget(), Flight().card);
}

// Shows other cards in the played areas by putting them into m_played just for the drawing. The
// real trick is back before the timer starts, so code that reads m_played while the display is up
// sees the cards in play.
void CCardArea::ShowDisplay(const Seats& display, int timer)
{
    if (Seat().lookingOn)
        return;
    m_host.PlayGameSound(kSoundShow, kSoundFlags);
    for (int v = 0; v <= kOwn; ++v)
        RepaintPlayedArea(v);
    const Seats saved = m_played;
    m_played = display;
    for (int v = 0; v <= kOwn; ++v)
        DrawPlayedArea(v);
    m_played = saved;
    m_host.TableWnd().SetTimer(timer, kShowMs);
}

void CCardArea::ShowTakenCards()
{
    ShowDisplay(m_taken, kTakenTimer);
}

void CCardArea::ShowLastTrick()
{
    ShowDisplay(m_lastTrick, kLastTrickTimer);
}

void CCardArea::ShowKitty()
{
    if (Seat().lookingOn || ChairToView(m_state.GetMainChair()) != kOwn)
        return;
    m_host.PlayGameSound(kSoundShow, kSoundFlags);
    // Mode 1 holds for this one paint; mode 0 is set again before returning, so later paints use
    // the usual layout.
    LayoutKitty(1);
    SyncSize();
    PaintAt(
        GetKittyRect(), [&](plat::Dc& dc) { DrawKitty(dc); }, false);
    LayoutKitty(0);
    m_host.TableWnd().SetTimer(kKittyTimer, kKittyMs);
}

void CCardArea::ShowTrumpCall()
{
    const int count = m_state.GetCallShown();
    m_host.PlayGameSound(count <= 1 ? kSoundPlay : kSoundLaterCall, kSoundFlags);
    const int v = ChairToView(m_state.GetLastCaller());
    if (v >= 0) // the system's own call has no seat
        ShowRepeatedCard(v, m_state.GetCallWord(), count);
    SortHand(kOwn);
    RepaintSeat(kOwn);
    HideTrumpButtons();
}

// Fills the seat's played area with one card repeated: card 48 with count 3 gives 48, 48, 48 and
// ten empty entries. The count is held to 0-13, and an id outside 0-53 becomes -1.
void CCardArea::ShowRepeatedCard(int v, int card, int count)
{
    client::CardList cards;
    client::ClearCardList(cards);
    const int n = std::clamp(count, 0, client::kHandSlots);
    std::fill_n(cards.begin(), n, card >= 0 && card <= 53 ? card : -1);
    SetPlayedCards(v, n, cards);
    DrawPlayedArea(v);
}

void CCardArea::HideTrumpButtons()
{
    if (Seat().lookingOn)
        return;
    m_host.ShowTrumpButtons(false);
    m_host.DisableTrumpButtons();
}

void CCardArea::BuryKitty()
{
    if (Seat().lookingOn || ChairToView(m_state.GetMainChair()) != kOwn ||
        CountSelected(kOwn) != client::kKittySlots)
        return;
    // The kitty is filled before the send because the card ids to send are read back from it.
    TakeSelectedAsKitty();
    std::array<std::int32_t, client::kKittySlots> cards{};
    for (int i = 0; i < client::kKittySlots; ++i)
        cards[i] = Kitty()[i].card;
    std::string error;
    // A failed send returns before the button is hidden and the hand laid out again; both wait for
    // a send that went out.
    if (!m_host.SendBuryCards(error, cards)) {
        m_host.ShowInfoBox(error);
        return;
    }
    m_host.ShowBuryButton(false);
    client::CardList rest;
    const int n = GetUnselectedCards(kOwn, rest);
    SetHandCentred(kOwn, n, rest);
    RepaintSeat(kOwn);
}

void CCardArea::NewDeal()
{
    CardAreaLogic::NewDeal(m_state);
    StartDeal();
}

void CCardArea::StartDeal()
{
    CardAreaLogic::StartDeal(m_state.GetFirstReceiver());
    // Keeps what SetTimer returns. A 0 means no timer was made, and OnDealFinished() then has
    // nothing to kill.
    SetDealTimer(static_cast<int>(m_host.TableWnd().SetTimer(kDealTimer, kDealPeriodMs)));
}

// One tick deals one card. The logic's step changes the slots first; the redraws of the deck and
// of the receiving hand then read the new state.
void CCardArea::DealStep()
{
    if (Deal().dealt >= client::kDeckSlots) {
        OnDealFinished(); // a tick that was already queued when the deal ended
        return;
    }
    const client::DealTick tick = CardAreaLogic::DealStep();
    RedrawDeckTop(tick.dealt);
    if (tick.viewPos == kOwn)
        m_host.PlayGameSound(kSoundDealt, kSoundFlags);
    DrawDealtCard(tick.viewPos, tick.slot);
    if (tick.finished)
        OnDealFinished();
}

// Repaints the deck where a card was just taken. The count of dealt cards is also the index of the
// next one: after 10 cards, slot 10 is the new top. After 26 or 52 a pile is used up, so the place
// of its last card, slot 25 or 51, is repainted without a back; at 52 an index of 52 would lie
// past the end.
void CCardArea::RedrawDeckTop(int dealt)
{
    if (dealt < 1 || dealt > client::kDeckSlots)
        return;
    SyncSize();
    const RECT deck = GetDeckRect();
    const bool pileEmptied = dealt == kDeckPile || dealt == client::kDeckSlots;
    RECT r;
    if (!pileEmptied) {
        const client::CardSlot& top = Deck()[dealt];
        // The rectangle begins at the deck's top edge, not the card's, so it is top.y + 68 high
        // and the strip above the new top card is redrawn too.
        r = RECT{deck.left + top.x, deck.top, deck.left + top.x + client::kSmallShort,
                 deck.top + top.y + client::kSmallLong};
    } else {
        const client::CardSlot& last = Deck()[dealt - 1];
        r = MakeRect(deck.left + last.x, deck.top + last.y, client::kSmallShort,
                     client::kSmallLong);
    }
    PaintAt(r, [&](plat::Dc& dc) {
        if (!pileEmptied && !Deck()[dealt].faceUp) {
            const client::CardSlot& top = Deck()[dealt];
            DrawBack(dc, deck.left + top.x, deck.top + top.y, kDeckBack);
        }
        for (int s = 0; s <= kOwn; ++s) {
            RECT played{};
            GetPlayedCardsRect(s, played);
            if (RectsMeet(played, deck))
                DrawPlayedCards(dc, s);
        }
        // The auto-mode banner crosses the deck; 托管 may be pressed while the cards go out.
        m_host.DrawOverlays(dc, r);
    });
}

// Another seat gets just the one new back at its slot. The own hand is redrawn whole, because
// sorting it can move cards that were already there.
void CCardArea::DrawDealtCard(int v, int slot)
{
    if (v < 0 || v > kOwn || slot < 0 || slot >= client::kHandSlots)
        return;
    SyncSize();
    RECT hand{};
    GetHandRect(v, hand);
    if (v != kOwn) {
        const client::CardSlot& s = Hand(v)[slot];
        // Backs are numbered by view position: seat 2 uses 28789 + 2 = 28791.
        const SIZE size = BackSize(kSeatBackBase + v);
        PaintAt(
            MakeRect(hand.left + s.x, hand.top + s.y, size.cx, size.cy),
            [&](plat::Dc& dc) {
                if (!s.faceUp)
                    DrawBack(dc, hand.left + s.x, hand.top + s.y, kSeatBackBase + v);
            },
            false);
        return;
    }
    RECT r{};
    if (!GetHandCardsRect(kOwn, r))
        return;
    PaintAt(
        r,
        [&](plat::Dc& dc) {
            // The hand grows by a card at either side as it is re-centred by the sort.
            m_host.DrawTableBackground(dc, RECT{r.left, r.top, r.left + 2, r.bottom});
            m_host.DrawTableBackground(dc, RECT{r.right - 2, r.top, r.right, r.bottom});
            DrawHand(dc, kOwn);
        },
        false);
}

bool CCardArea::IsOwnTurnToPlay(int chair) const
{
    return ChairToView(chair) == kOwn && !Seat().lookingOn;
}

void CCardArea::PreselectAndRepaint()
{
    if (PreselectFirstLead(m_state.GetGameCount()))
        RepaintSeat(kOwn);
}

// Outside exposure rooms the first leader gets the play button at once. In an exposure room the
// expose bar and the wait overlay come first.
void CCardArea::OnDealFinished()
{
    if (Deal().timerId != 0)
        m_host.TableWnd().KillTimer(kDealTimer);
    FinishDeal();
    RepaintSeat(kOwn);
    const int options = Seat().roomOptions;
    const bool exposure = client::IsExposureRoom(options);
    if (IsOwnTurnToPlay(m_state.GetFirstLeader()) && !exposure) {
        m_host.ShowPlayButton(true);
        PreselectAndRepaint();
        m_host.StartTurnClock();
        m_host.UpdatePlayButton();
        m_host.FlashIfInactive();
    }
    // A play start that came during the deal has ended the exposure time already.
    if (exposure && !m_host.PlayStarted()) {
        // The first call decides whether the bar opens at all; the second runs with the bar open.
        if (EnableExposeButtons()) {
            m_host.OpenExposeBar();
            EnableExposeButtons();
            m_host.SetExposePhase(true);
        }
        m_host.ShowWaitOverlay();
    }
    // Tests one bit alone: options 0x20 send the deal-done message, while 0x40 also makes an
    // exposure room but sends none.
    if (options & client::kRoomExposeA)
        m_host.SendDealDone();
    m_host.StartTurnClock();
    m_host.PlayGameSound(kSoundDealEnd, kSoundFlags);
}

// Repeats the button steps of OnDealFinished(), without the clock and the flashing.
void CCardArea::OnMyTurn()
{
    if (!IsOwnTurnToPlay(m_state.GetFirstLeader()))
        return;
    m_host.ShowPlayButton(true);
    PreselectAndRepaint();
    m_host.UpdatePlayButton();
}

void CCardArea::RestoreFromSnapshot()
{
    // The marks first: the play button's check below reads them.
    RestoreMarks(m_state);
    RestoreCurrentTrick(m_state);
    RestoreHandsFromState(m_state);
    const int flags = m_state.GetStateFlags();
    // With no flags set the undealt deck is shown. Otherwise the turn is judged by the current
    // chair, not the first leader, since a game can be resumed in mid-trick.
    if (flags == 0) {
        LayoutDeck();
        ShowDeck();
    } else if (IsOwnTurnToPlay(m_state.GetCurrentChair())) {
        m_host.ShowPlayButton(true);
        m_host.UpdatePlayButton();
    }
    if (!client::IsExposureRoom(Seat().roomOptions))
        return;
    // While the playing flag is clear, exposing may still be offered; once it is set, the exposed
    // cards are drawn instead.
    if (!(flags & kFlagPlaying)) {
        if (EnableExposeButtons()) {
            m_host.OpenExposeBar();
            EnableExposeButtons();
        }
    } else {
        m_host.DrawExposedCards();
    }
}

void CCardArea::SetTimerHandles(int stalled, int exposure)
{
    m_stalledTimer = stalled;
    m_exposeTimer = exposure;
}

void CCardArea::KillTimers()
{
    // Zeroing a handle makes a second call do nothing for it. The deal timer is not in this list;
    // OnDealFinished() stops that one.
    for (int* handle : {&m_stalledTimer, &m_exposeTimer})
        if (*handle != 0) {
            m_host.TableWnd().KillTimer(static_cast<UINT_PTR>(*handle));
            *handle = 0;
        }
}
