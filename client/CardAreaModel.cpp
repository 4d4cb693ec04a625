/*
 * Keeps the slots of the four hands, the played areas, the last trick, the taken cards, the kitty
 * and the deck, and answers questions about them without drawing. A slot joins a position to a
 * card code and flags, and hiding a card usually leaves its code in place, so most readers test
 * `visible` first. Lists mark unused entries with -1. The reset and layout methods set positions;
 * filling and sorting then change codes and flags but leave those positions alone. Selection is
 * the exception, as it also moves the card.
 */
#include "client/CardAreaModel.h"

#include <algorithm>

#include "rules/CardRules.h"
#include "rules/Cards.h"

namespace client
{

namespace
{

constexpr int kOwn = 3;

bool IsSpecial(int card)
{
    return CCardRules::ExposureIndex(card) >= 0;
}

// Played cards of one play start at the centre for the top and own areas, at the edge otherwise.
int PlayStartSlot(int v, int count)
{
    if (v != 1 && v != kOwn)
        return 0;
    // Example with 13 slots: 3 cards start at (13 - 3) / 2 = 5 and take slots 5 to 7. The clamp
    // keeps the start a valid slot for any count.
    return std::clamp((kHandSlots - count) / 2, 0, kHandSlots - 1);
}

// Puts the cards other than -1 into consecutive slots from `start`, making them visible.
int FillSlots(SeatSlots& slots, int start, const CardList& cards)
{
    // Returns the slot after the last one filled, which SetTakenCards needs as the end of its sort
    // range. Cards beyond the last slot are dropped.
    int slot = std::max(start, 0);
    for (const int card : cards) {
        if (card == -1)
            continue;
        if (slot >= kHandSlots)
            break;
        slots[slot].card = card;
        slots[slot].visible = 1;
        ++slot;
    }
    return slot;
}

// The visible cards, each counted as 71 x 96; false and an empty rectangle at the origin for none.
bool BoundingRect(const SeatSlots& slots, POINT origin, RECT& out)
{
    // Set before the loop because GetPlayedCardsRect ignores the return value and relies on the
    // rectangle being empty when no card is visible.
    out = RECT{origin.x, origin.y, origin.x, origin.y};
    bool any = false;
    for (const CardSlot& s : slots) {
        if (!s.visible)
            continue;
        const RECT card = MakeRect(origin.x + s.x, origin.y + s.y, kCardW, kCardH);
        out = any ? UnionRects(out, card) : card;
        any = true;
    }
    return any;
}

} // namespace

CardAreaModel::CardAreaModel()
{
    // Until the first lead arrives, FirstCardOfList must find nothing here.
    ClearCardList(m_led);
}

void CardAreaModel::SetViewSize(int w, int h)
{
    m_w = w;
    m_h = h;
}

// Slot positions are relative to the seat's hand rectangle, so its corner is added to give view
// coordinates.
bool CardAreaModel::GetHandCardsRect(int v, RECT& out) const
{
    RECT hand{};
    GetHandRect(v, hand);
    return BoundingRect(m_hands[v], POINT{hand.left, hand.top}, out);
}

void CardAreaModel::GetPlayedCardsRect(int v, RECT& out) const
{
    RECT area{};
    GetPlayedAreaRect(v, area);
    BoundingRect(m_played[v], POINT{area.left, area.top}, out);
}

// Side hands step 2 px along y, the top one 2 px along x, and the own hand 15 px so its cards can
// be read and clicked. Views 1 and 2 run backwards from 24 to 0. An onlooker sees the own hand
// face down.
void CardAreaModel::ResetHands()
{
    m_hands = {};
    SelectNone(kOwn, 0);
    for (int i = 0; i < kHandSlots; ++i) {
        m_hands[0][i].y = 2 * i;
        m_hands[1][i].x = 24 - 2 * i;
        m_hands[2][i].y = 24 - 2 * i;
        CardSlot& own = m_hands[kOwn][i];
        own.x = 15 * i;
        own.y = kOwnLoweredY;
        own.faceUp = m_seat.lookingOn ? 0 : 1;
        own.clickable = 1;
    }
}

// Replaces the codes from the first visible slot on and leaves visibility alone, so a hand with no
// visible card is not changed.
void CardAreaModel::SetHandCards(int v, const CardList& cards)
{
    const int first = FirstVisibleSlot(v);
    if (first < 0)
        return;
    for (CardSlot& s : m_hands[v])
        s.card = -1;
    int slot = first;
    for (const int card : cards) {
        if (card == -1)
            continue;
        if (slot >= kHandSlots)
            break;
        m_hands[v][slot++].card = card;
    }
}

// `count` sets just the starting slot; the number of cards shown comes from the entries of `cards`
// other than -1. With 13 slots and 5 cards, slots 4 to 8 are filled.
void CardAreaModel::SetHandCentred(int v, int count, const CardList& cards)
{
    SelectNone(v, 0);
    for (CardSlot& s : m_hands[v])
        s.visible = 0;
    FillSlots(m_hands[v], std::clamp((kHandSlots - count) / 2, 0, kHandSlots), cards);
}

void CardAreaModel::SetHandVisible(int v, int flag)
{
    for (CardSlot& s : m_hands[v])
        s.visible = flag;
}

void CardAreaModel::SetHandFaceDown(int v, int flag)
{
    for (CardSlot& s : m_hands[v])
        s.faceUp = flag ? 0 : 1;
}

// The first visible card speaks for the whole hand, as SetHandFaceDown turns all slots together.
// An empty hand counts as not face up.
int CardAreaModel::IsHandFaceUp(int v) const
{
    const int first = FirstVisibleSlot(v);
    return first >= 0 && m_hands[v][first].faceUp ? 1 : 0;
}

int CardAreaModel::CountHandCards(int v) const
{
    int n = 0;
    for (const CardSlot& s : m_hands[v])
        n += s.visible != 0;
    return n;
}

int CardAreaModel::FirstVisibleSlot(int v) const
{
    for (int i = 0; i < kHandSlots; ++i)
        if (m_hands[v][i].visible)
            return i;
    return -1;
}

int CardAreaModel::LastVisibleSlot(int v) const
{
    for (int i = kHandSlots - 1; i >= 0; --i)
        if (m_hands[v][i].visible)
            return i;
    return -1;
}

// Keeps slot positions, with -1 for hidden slots, so `out` may have gaps and must be read over its
// full length. The return value is the number of visible cards.
int CardAreaModel::GetHandCards(int v, CardList& out) const
{
    int n = 0;
    for (int i = 0; i < kHandSlots; ++i) {
        out[i] = m_hands[v][i].visible ? m_hands[v][i].card : -1;
        n += m_hands[v][i].visible != 0;
    }
    return n;
}

int CardAreaModel::CountSuitInHand(int v, int suit) const
{
    int n = 0;
    for (const CardSlot& s : m_hands[v])
        n += s.visible && rules::CardSuit(s.card) == suit;
    return n;
}

// Sorts everything between the first and last visible slot, so the visible cards are expected to
// lie next to each other.
void CardAreaModel::SortHand(int v)
{
    const int first = FirstVisibleSlot(v);
    if (first >= 0)
        SortSlotRange(m_hands[v].data(), first, LastVisibleSlot(v));
}

// Moves card codes only. Position, visibility and selection stay with the slot, so a selected slot
// may hold another card afterwards.
void CardAreaModel::SortSlotRange(CardSlot* slots, int first, int last)
{
    constexpr int kMax = 16;
    // An empty range, which SetTakenCards would pass as `last` = `first` - 1, or a single card
    // needs no sorting. A range above kMax would overrun the buffer and is left as it is.
    if (first >= last || last - first + 1 > kMax)
        return;
    std::int32_t cards[kMax];
    const int n = last - first + 1;
    for (int i = 0; i < n; ++i)
        cards[i] = slots[first + i].card;
    std::sort(cards, cards + n,
              [](std::int32_t a, std::int32_t b) { return rules::CompareCardsDesc(&a, &b) < 0; });
    for (int i = 0; i < n; ++i)
        slots[first + i].card = cards[i];
}

// Packs the result to the front, unlike GetHandCards, and compares by card code.
int CardAreaModel::GetRemainingCards(int v, CardList& out, const CardList& played) const
{
    CardList held;
    GetHandCards(v, held);
    ClearCardList(out);
    int n = 0;
    for (const int card : held)
        if (card != -1 && !ListContains(played, card))
            out[n++] = card;
    return n;
}

// For hands whose cards are unknown: works by counts alone and returns that many placeholders of
// code 0. Playing more than is held gives 0 cards.
int CardAreaModel::GetHiddenRemainder(int v, CardList& out, const CardList& played) const
{
    ClearCardList(out);
    const int n = std::clamp(CountHandCards(v) - CountCards(played), 0, kHandSlots);
    for (int i = 0; i < n; ++i)
        out[i] = 0;
    return n;
}

// `point` is relative to the own hand. Cards 71 px wide lie 15 px apart, so x 20 is inside slots 0
// and 1; searching from the end picks slot 1, the upper card.
int CardAreaModel::HitTestHand(POINT point) const
{
    for (int i = kHandSlots - 1; i >= 0; --i) {
        const CardSlot& s = m_hands[kOwn][i];
        if (s.visible && s.clickable && MakeRect(s.x, s.y, kCardW, kCardH).Contains(point))
            return i;
    }
    return -1;
}

void CardAreaModel::ResetPlayedAreas()
{
    m_played = {};
    for (int v = 0; v < kSeats; ++v)
        for (int i = 0; i < kHandSlots; ++i) {
            CardSlot& s = m_played[v][i];
            // View 2 is laid out from the right: slot 0 is at 168 and slot 12 at 0. With
            // PlayStartSlot giving 0, its cards start at the right edge.
            s.x = v == 2 ? 168 - 14 * i : 14 * i;
            s.faceUp = 1;
            s.card = -1;
        }
    // Copying the fresh layout empties the last trick and the taken cards too, and gives them the
    // same positions.
    m_lastTrick = m_played;
    m_taken = m_played;
}

// Positions stay, so SetPlayedCards can refill the area without a new layout.
void CardAreaModel::ClearPlayedCards(int v)
{
    for (CardSlot& s : m_played[v]) {
        s.visible = 0;
        s.card = -1;
    }
}

void CardAreaModel::SetPlayedCards(int v, int count, const CardList& cards)
{
    ClearPlayedCards(v);
    FillSlots(m_played[v], PlayStartSlot(v, count), cards);
}

int CardAreaModel::CountPlayedCards(int v) const
{
    int n = 0;
    for (const CardSlot& s : m_played[v])
        n += s.visible != 0;
    return n;
}

// Compares counts only, so it is also true while all four areas are empty.
bool CardAreaModel::IsTrickComplete() const
{
    const int own = CountPlayedCards(kOwn);
    return CountPlayedCards(0) == own && CountPlayedCards(1) == own && CountPlayedCards(2) == own;
}

// An empty list changes nothing, so this cannot be used to clear the row; ResetPlayedAreas does
// that.
void CardAreaModel::SetTakenCards(int v, const CardList& cards)
{
    const int n = CountCards(cards);
    if (n == 0)
        return;
    for (CardSlot& s : m_taken[v])
        s.visible = 0;
    const int start = PlayStartSlot(v, n);
    const int end = FillSlots(m_taken[v], start, cards);
    SortSlotRange(m_taken[v].data(), start, end - 1);
}

// Reads the last trick, not the cards now on the table, so that copy must be up to date. The cards
// already taken come first, then those worth points, and whatever exceeds kHandSlots is left out.
void CardAreaModel::TakeTrick(int chair)
{
    const int v = ChairToView(chair);
    if (v < 0)
        return; // not a chair of this table
    const CCardRules rules;
    CardList taken;
    ClearCardList(taken);
    int n = 0;
    for (const CardSlot& s : m_taken[v])
        if (s.visible)
            taken[n++] = s.card;
    for (const SeatSlots& seat : m_lastTrick)
        for (const CardSlot& s : seat)
            if (s.visible && s.card >= 0 && rules.CardPoints(s.card) != 0 && n < kHandSlots)
                taken[n++] = s.card;
    SetTakenCards(v, taken);
}

void CardAreaModel::ClearKitty()
{
    m_kitty = {};
    LayoutKitty(0);
}

// Full size means face up from the left edge, 14 px apart; otherwise a small face-down fan
// starting at 38, 14. Visibility is not changed.
void CardAreaModel::LayoutKitty(int fullSize)
{
    for (int i = 0; i < kKittySlots; ++i) {
        CardSlot& s = m_kitty[i];
        s.x = fullSize ? 14 * i : 38 + 6 * i;
        s.y = fullSize ? 0 : 14;
        s.fullSize = fullSize ? 1 : 0;
        s.faceUp = fullSize ? 1 : 0;
    }
}

void CardAreaModel::LayoutDeck()
{
    m_deck = {};
    constexpr int kPile = kDeckSlots / 2;
    for (int i = 0; i < kDeckSlots; ++i) {
        // The first half of the slots forms the left pile, the rest the right one at x 58. Two
        // neighbouring cards share a height: k 0 and 1 are at y 0, k 24 and 25 at y 24.
        const int k = i % kPile;
        m_deck[i].x = i < kPile ? 0 : 58;
        m_deck[i].y = 2 * (k / 2);
    }
    // Centres each pile in the deck's 93 px; 0 for this layout, kept for other pile heights.
    const int shift = (25 - m_deck[kPile - 1].y) / 2;
    for (CardSlot& s : m_deck)
        s.y += shift;
}

void CardAreaModel::ShowDeck()
{
    for (CardSlot& s : m_deck)
        s.visible = 1;
}

void CardAreaModel::SelectCard(int v, int i, int value)
{
    // Callers may pass the -1 that LastVisibleSlot returns for an empty hand; it ends here.
    if (v < 0 || v >= kSeats || i < 0 || i >= kHandSlots)
        return;
    CardSlot& s = m_hands[v][i];
    s.selected = value;
    // A selected own card rises to 0. For other seats only the axis across the stack is reset, so
    // the offsets from ResetHands survive.
    if (v == kOwn)
        s.y = value ? 0 : kOwnLoweredY;
    else if (v == 1)
        s.y = 0;
    else
        s.x = 0;
}

void CardAreaModel::SelectNone(int v, int value)
{
    for (int i = 0; i < kHandSlots; ++i)
        SelectCard(v, i, value);
}

int CardAreaModel::CountSelected(int v) const
{
    int n = 0;
    for (const CardSlot& s : m_hands[v])
        n += s.visible && s.selected;
    return n;
}

// Packs the selected cards in slot order, so out[0] is the first of them; CheckSelection relies on
// that for a single card.
int CardAreaModel::GetSelectedCards(int v, CardList& out) const
{
    ClearCardList(out);
    int n = 0;
    for (const CardSlot& s : m_hands[v])
        if (s.visible && s.selected)
            out[n++] = s.card;
    return n;
}

int CardAreaModel::GetUnselectedCards(int v, CardList& out) const
{
    ClearCardList(out);
    int n = 0;
    for (const CardSlot& s : m_hands[v])
        if (s.visible && !s.selected)
            out[n++] = s.card;
    return n;
}

// Replaces the old selection. Cards in the list that are not held are ignored.
void CardAreaModel::SelectCards(int v, const CardList& cards)
{
    SelectNone(v, 0);
    for (int i = 0; i < kHandSlots; ++i)
        if (m_hands[v][i].visible && ListContains(cards, m_hands[v][i].card))
            SelectCard(v, i, 1);
}

// Selects one slot even if the code occurs twice. When the card is missing, the old selection is
// still gone.
void CardAreaModel::SelectCardIfHeld(int v, int card)
{
    SelectNone(v, 0);
    for (int i = 0; i < kHandSlots; ++i)
        if (m_hands[v][i].visible && m_hands[v][i].card == card) {
            SelectCard(v, i, 1);
            return;
        }
}

void CardAreaModel::SelectLastCard(int v)
{
    SelectNone(v, 0);
    SelectCard(v, LastVisibleSlot(v), 1);
}

void CardAreaModel::SelectLastPlainCard(int v)
{
    SelectNone(v, 0);
    for (int i = kHandSlots - 1; i >= 0; --i)
        if (m_hands[v][i].visible && !IsSpecial(m_hands[v][i].card)) {
            SelectCard(v, i, 1);
            return;
        }
    // Reached when the visible cards are all special, or none is left; the latter selects nothing.
    SelectCard(v, LastVisibleSlot(v), 1);
}

void CardAreaModel::SetLedCards(const CardList& cards, int playType)
{
    m_led = cards;
    m_ledType = playType;
    const int first = FirstCardOfList(m_led);
    // An empty list or a code outside 0 to 51 has no suit here and gives -1.
    m_ledSuit = first >= 0 && first < 52 ? rules::CardSuit(first) : -1;
}

} // namespace client
