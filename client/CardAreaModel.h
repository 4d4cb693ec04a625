#pragma once

#include <array>

#include "client/CardLayout.h"
#include "client/TableBase.h"

class CGameState;

namespace client
{

// What the table view keeps about exposures: per chair the state of each special card by its
// exposure index (2 exposed) with entry 8 the row's count, and per suit whether a trick of it
// has been played out. The area reads and restores them.
struct ExposureMarks {
    std::array<std::array<int, 9>, kSeats> table{};
    std::array<int, kSeats> suitsLed{};
};

// The seat of this client and the room's options, as the application has them.
struct AreaSeat {
    int ownChair = -1;
    bool lookingOn = false;
    int roomOptions = 0;
};

// One tick of the deal: which card went where, and whether it was the last.
struct DealTick {
    int dealt = 0; // deck cards gone after this tick
    int viewPos = 0;
    int slot = 0;
    bool finished = false;
};

// The card area without pixels: the slots of every card place, the selection, the play checks,
// the deal animation's and the flight's state, and the restoring from the deal state. Every
// array is indexed by view position. Slots never move once laid out; cards move between them.
class CardAreaModel : public CTableBase
{
public:
    static constexpr int kMaxFlightSteps = 64;

    CardAreaModel();

    void SetSeat(const AreaSeat& seat) { m_seat = seat; }
    const AreaSeat& Seat() const { return m_seat; }
    void SetViewSize(int w, int h);
    int ViewW() const { return m_w; }
    int ViewH() const { return m_h; }
    ExposureMarks& Marks() { return m_marks; }
    const ExposureMarks& Marks() const { return m_marks; }

    // Geometry at the recorded view size.
    void GetHandRect(int v, RECT& out) const { client::GetHandRect(v, m_w, m_h, out); }
    void GetPlayedAreaRect(int v, RECT& out) const { client::GetPlayedAreaRect(v, m_w, m_h, out); }
    RECT GetKittyRect() const { return client::GetKittyRect(m_w, m_h); }
    RECT GetDeckRect() const { return client::GetDeckRect(m_w, m_h); }
    bool GetHandCardsRect(int v, RECT& out) const;
    void GetPlayedCardsRect(int v, RECT& out) const;

    // Hands.
    void ResetHands();
    void SetHandCards(int v, const CardList& cards);
    void SetHandCentred(int v, int count, const CardList& cards);
    void SetHandVisible(int v, int flag);
    void SetHandFaceDown(int v, int flag);
    int IsHandFaceUp(int v) const;
    int CountHandCards(int v) const;
    int FirstVisibleSlot(int v) const;
    int LastVisibleSlot(int v) const;
    int GetHandCards(int v, CardList& out) const;
    int CountSuitInHand(int v, int suit) const;
    void SortHand(int v);
    static void SortSlotRange(CardSlot* slots, int first, int last);
    int GetRemainingCards(int v, CardList& out, const CardList& played) const;
    int GetHiddenRemainder(int v, CardList& out, const CardList& played) const;
    int HitTestHand(POINT point) const;

    // Played areas and the two displays that share their layout.
    void ResetPlayedAreas();
    void ClearPlayedCards(int v);
    void SetPlayedCards(int v, int count, const CardList& cards);
    int CountPlayedCards(int v) const;
    bool IsTrickComplete() const;
    void SetTakenCards(int v, const CardList& cards);
    // The winner's scoring cards of the last-trick display join its taken display.
    void TakeTrick(int chair);
    void CopyPlayedToLastTrick() { m_lastTrick = m_played; }

    // Kitty and deck.
    void ClearKitty();
    void LayoutKitty(int fullSize);
    void LayoutDeck();
    void ShowDeck();

    // Selection (Part of the own play).
    void SelectCard(int v, int i, int value);
    void SelectNone(int v, int value = 0);
    int IsSelected(int v, int i) const { return m_hands[v][i].selected; }
    int CountSelected(int v) const;
    int GetSelectedCards(int v, CardList& out) const;
    int GetUnselectedCards(int v, CardList& out) const;
    void SelectCards(int v, const CardList& cards);
    void SelectCardIfHeld(int v, int card);
    void SelectLastCard(int v);
    void SelectLastPlainCard(int v);

    // Led cards of the current trick.
    void SetLedCards(const CardList& cards, int playType);
    const CardList& LedCards() const { return m_led; }
    int LedPlayType() const { return m_ledType; }
    int LedSuit() const { return m_ledSuit; }

    // Flags the first-lead rule reads.
    void SetDealOpened(int f) { m_dealOpened = f; }
    void SetTableOpened(int f) { m_tableOpened = f; }
    int DealOpened() const { return m_dealOpened; }
    int TableOpened() const { return m_tableOpened; }
    void SetResultOrdering(int f) { m_resultOrdering = f; }
    int ResultOrdering() const { return m_resultOrdering; }

    // Slots, for the painter and the side panel.
    const SeatSlots& Hand(int v) const { return m_hands[v]; }
    const SeatSlots& Played(int v) const { return m_played[v]; }
    const SeatSlots& LastTrick(int v) const { return m_lastTrick[v]; }
    const SeatSlots& Taken(int v) const { return m_taken[v]; }
    const std::array<CardSlot, kKittySlots>& Kitty() const { return m_kitty; }
    const std::array<CardSlot, kDeckSlots>& Deck() const { return m_deck; }

protected:
    using Seats = std::array<SeatSlots, kSeats>;
    int ChairToView(int chair) const { return ChairToViewPos(chair, m_seat.ownChair); }

    AreaSeat m_seat;
    int m_w = 0;
    int m_h = 0;
    Seats m_hands{};
    Seats m_played{};
    Seats m_lastTrick{};
    Seats m_taken{};
    std::array<CardSlot, kKittySlots> m_kitty{};
    std::array<CardSlot, kDeckSlots> m_deck{};
    CardList m_led{};
    int m_ledType = 0;
    int m_ledSuit = -1;
    int m_dealOpened = 0;
    int m_tableOpened = 0;
    int m_resultOrdering = 0;
    ExposureMarks m_marks;
};

} // namespace client
