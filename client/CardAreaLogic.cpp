/*
 * Judges what the own seat may play, advances the deal and a scoring card's flight step by step,
 * and rebuilds a running deal from the game state. Slots, led cards and marks live in the base
 * model; the methods here read or change them and ask a temporary CCardRules, while drawing and
 * timers stay with the caller. A deal runs through NewDeal, StartDeal, repeated DealStep calls
 * until one reports finished, then FinishDeal. A flight starts with BeginFlight, which also
 * computes the path, and moves on with AdvanceFlight until FlightAtLastStep holds.
 */
#include "client/CardAreaLogic.h"

#include <algorithm>

#include "client/GameState.h"
#include "net/OxtLog.h"
#include "rules/CardRules.h"
#include "rules/Cards.h"

namespace client
{

namespace
{

// View position of the own seat. Server chairs are a different numbering and go through
// ChairToView before they index hands or played areas.
constexpr int kOwn = 3;

// The special card that belongs to each suit: diamonds 9, clubs 21, hearts 38, spades 49.
constexpr std::array<int, 4> kSpecialOfSuit = {9, 21, 38, 49};

// Reads kHandSlots consecutive 32-bit values; `offset` counts bytes from the start of the
// snapshot.
CardList ListFromState(const CGameState& state, std::size_t offset)
{
    std::int32_t raw[kHandSlots];
    for (int i = 0; i < kHandSlots; ++i)
        raw[i] = state.Get(offset + 4 * static_cast<std::size_t>(i));
    return SanitisedList(raw, kHandSlots);
}

} // namespace

void CardAreaLogic::SetTrumpLevel(int trump, int level)
{
    m_trump = trump;
    m_level = level;
}

// The result stays 0 for another seat, an empty selection, or a follow whose length differs from
// the lead. Otherwise the rules' value stands, unless the exposure rule at the end overrides it.
PlayCheck CardAreaLogic::CheckSelection(int v, int leading) const
{
    PlayCheck check;
    if (v != kOwn)
        return check;
    CCardRules rules;
    CardList sel;
    const int n = GetSelectedCards(kOwn, sel);
    const int firstSuit = n > 0 ? rules.EffectiveSuit(sel[0], m_trump, m_level) : -1;
    const int inHand = CountHandCards(kOwn);
    if (n == 0)
        return check;
    CardList hand;
    GetHandCards(kOwn, hand);
    const int first = FirstCardOfList(m_led);
    const int ledCount = CountCards(m_led);
    const bool remap = (m_seat.roomOptions & kRoomHeartsRemap) != 0;
    if (leading) {
        // With kRoomHeartsRemap the opening lead must be the jack of spades alone, otherwise the
        // two of clubs alone. Once the matching flag is set, PlayTypeChecked decides. RestoreMarks
        // fills the same flag that is read here.
        const int opened = remap ? m_dealOpened : m_tableOpened;
        const int leadCard = remap ? rules::kJackOfSpades : rules::kTwoOfClubs;
        if (opened)
            check.result = rules.PlayTypeChecked(sel.data(), kHandSlots, m_trump, m_level);
        else
            check.result = sel[0] == leadCard && n == 1 ? 1 : 0;
    } else if (n == ledCount && first != -1) {
        const int ledSuit = rules.EffectiveSuit(first, m_trump, m_level);
        // `n` is passed for both lengths because the branch is entered just when they are equal.
        // The full hand goes along because the legality of a follow depends on the cards kept
        // back.
        check.result = rules.IsLegalFollow(hand.data(), kHandSlots, sel.data(), n, ledSuit, n,
                                           m_led.data(), m_trump, m_level);
    }
    // The last card in hand has no alternative, so the exposure rule must not block it.
    if (!IsExposureRoom(m_seat.roomOptions) || inHand == 1)
        return check;
    // An exposed special card waits for the first trick of its suit to be played out.
    auto refuse = [&](int card, int suit) {
        // Example: card 9 with suit 0 is refused while suitsLed[0] is 0 and some chair has it
        // exposed. Once suitsLed[0] is non-zero the same card passes.
        if (suit < 0 || suit > 3 || card != kSpecialOfSuit[suit] || m_marks.suitsLed[suit] != 0 ||
            !IsSpecialCardExposed(CCardRules::ExposureIndex(card)))
            return;
        check.result = 0;
        check.refused = true;
    };
    if (!leading) {
        const int ledSuit = first != -1 ? rules.EffectiveSuit(first, m_trump, m_level) : -1;
        // The exposed card may follow when it is the sole card of the led suit, because nothing
        // else could be played instead. Leads of more than one card are exempt as well.
        if (ledSuit == -1 || CountSuitInHand(kOwn, ledSuit) == 1 || ledCount != 1)
            return check;
        for (int i = 0; i < n; ++i)
            refuse(sel[i], ledSuit);
    } else if (firstSuit != -1 && n == 1) {
        // A lead has no such exemption: the exposed card is refused even as the sole card of its
        // suit, since another suit can be led.
        refuse(sel[0], rules::CardSuit(sel[0]));
    }
    return check;
}

// Returns 1 with the chosen cards in `out`, or 0 with `out` cleared when nothing has been led. It
// leaves the selection in the hand alone.
int CardAreaLogic::ChooseAutoPlay(CardList& out) const
{
    ClearCardList(out);
    CCardRules rules;
    const int first = FirstCardOfList(m_led);
    if (first == -1)
        return 0;
    CardList hand;
    GetHandCards(kOwn, hand);
    const int ledSuit = rules.EffectiveSuit(first, m_trump, m_level);
    return rules.PickFollowCards(hand.data(), kHandSlots, out.data(), ledSuit, CountCards(m_led),
                                 m_led.data(), m_trump, m_level)
               ? 1
               : 0;
}

// Follows the same opening flags as CheckSelection, so the card chosen before the opening is the
// one that check demands. If that card is not held, the selection ends up empty.
void CardAreaLogic::SelectAutoLead()
{
    if (m_seat.roomOptions & kRoomHeartsRemap) {
        if (m_dealOpened)
            SelectLastCard(kOwn);
        else
            SelectCardIfHeld(kOwn, rules::kJackOfSpades);
    } else if (m_tableOpened) {
        // Prefers a card without an exposure index, which keeps special cards back while another
        // card remains.
        SelectLastPlainCard(kOwn);
    } else {
        SelectCardIfHeld(kOwn, rules::kTwoOfClubs);
    }
}

// True means that the rule applied, not that a card was selected: a hand without the card is
// merely deselected. On false the selection is untouched.
bool CardAreaLogic::PreselectFirstLead(int gameCount)
{
    if (m_seat.roomOptions & kRoomHeartsRemap)
        SelectCardIfHeld(kOwn, rules::kJackOfSpades);
    else if (gameCount == 1)
        SelectCardIfHeld(kOwn, rules::kTwoOfClubs);
    else
        return false;
    return true;
}

// Looks through the rows of all chairs, so it does not matter who exposed the card.
int CardAreaLogic::IsSpecialCardExposed(int index) const
{
    if (index < 0 || index > 3)
        return 0;
    for (const auto& row : m_marks.table)
        if (row[index] == rules::kExposed)
            return 1;
    return 0;
}

// Example: undecided cards with exposure indices 0 and 2 give 1 + 4 = 5. A card whose mark in the
// own row is already non-zero gets no bit.
int CardAreaLogic::ExposableCards() const
{
    const int own = m_seat.ownChair;
    int bits = 0;
    if (own < 0 || own >= kSeats)
        return 0;
    // Where only the jack of diamonds may be shown, the server refuses the others, and a bar
    // offering them would wait for an answer that never comes.
    const bool jackOnly = (m_seat.roomOptions & kRoomExposeB) == 0 &&
                          (m_seat.roomOptions & kRoomExposeA) != 0;
    for (const CardSlot& s : m_hands[kOwn]) {
        const int index = s.visible ? CCardRules::ExposureIndex(s.card) : -1;
        if (index < 0 || (jackOnly && s.card != rules::kJackOfDiamonds))
            continue;
        if (m_marks.table[own][index] == 0)
            bits |= 1 << index;
    }
    return bits;
}

int CardAreaLogic::IsLevelCard(int card) const
{
    return card >= 0 && card < 52 && rules::CardRank(card) == m_level ? 1 : 0;
}

int CardAreaLogic::CanCallTrumpWith(int card, int copies, int callCount) const
{
    return IsLevelCard(card) && callCount == 0 && copies == 1 ? 1 : 0;
}

// Compares suit and rank instead of the code, and skips negative codes before the suit is
// computed.
int CardAreaLogic::CountSameCard(int v, int card) const
{
    int n = 0;
    for (const CardSlot& s : m_hands[v])
        n += s.visible && s.card >= 0 && rules::CardSuit(s.card) == rules::CardSuit(card) &&
             rules::CardRank(s.card) == rules::CardRank(card);
    return n;
}

// Does nothing unless exactly kKittySlots cards are selected. Just the kitty's card codes change;
// its layout and the hand stay as they are.
void CardAreaLogic::TakeSelectedAsKitty()
{
    CardList sel;
    if (GetSelectedCards(kOwn, sel) != kKittySlots)
        return;
    for (int i = 0; i < kKittySlots; ++i)
        m_kitty[i].card = sel[i];
}

// The resets must come before the own cards are written, because ResetHands wipes the slots. The
// cards are stored unsorted and without being made visible; DealStep reveals them slot by slot.
void CardAreaLogic::NewDeal(const CGameState& state)
{
    SetTrumpLevel(state.GetTrumpSuit(), state.GetLevelRank());
    ResetPlayedAreas();
    ResetHands();
    LayoutDeck();
    ShowDeck();
    const CardList own = ListFromState(state, offsetof(CGameState::Snapshot, hand));
    for (int i = 0; i < kHandSlots; ++i)
        m_hands[kOwn][i].card = own[i];
}

void CardAreaLogic::StartDeal(int firstReceiverChair)
{
    int v = ChairToView(firstReceiverChair);
    if (v < 0) {
        // A receiver off the table would index nothing; dealing from the own seat keeps the order.
        OxtLogWrite("deal: first receiver %d is no chair of this table", firstReceiverChair);
        v = kOwn;
    }
    m_deal.slot = 0;
    m_deal.dealt = 0;
    m_deal.viewPos = v;
    // Remembers where a round begins, so that DealStep can tell when all seats have received a
    // card.
    m_dealFirstView = v;
}

DealTick CardAreaLogic::DealStep()
{
    DealTick tick;
    // A tick after the end changes nothing and reports finished again.
    if (m_deal.dealt >= kDeckSlots) {
        tick.dealt = kDeckSlots;
        tick.finished = true;
        return tick;
    }
    // The index is the count before the increment: the first step hides deck card 0 and reports 1
    // dealt.
    m_deck[m_deal.dealt].visible = 0;
    tick.dealt = ++m_deal.dealt;
    tick.viewPos = m_deal.viewPos;
    tick.slot = m_deal.slot;
    m_hands[tick.viewPos][tick.slot].visible = 1;
    // The new card must be visible before this test, which looks at the first visible slot.
    // Sorting covers the visible range, so cards not yet dealt keep their slots.
    if (tick.viewPos == kOwn && IsHandFaceUp(kOwn))
        SortHand(kOwn);
    m_deal.viewPos = PrevChair(m_deal.viewPos);
    // The slot moves on when the turn is back at the first receiver. The limit keeps the index
    // valid after the last round.
    if (m_deal.viewPos == m_dealFirstView)
        m_deal.slot = std::min(m_deal.slot + 1, kHandSlots - 1);
    tick.finished = tick.dealt == kDeckSlots;
    return tick;
}

void CardAreaLogic::FinishDeal()
{
    // This also sets the timer id to 0, so a caller that still needs the id must read it first.
    m_deal = {};
    SortHand(kOwn);
}

// An unknown view gives 0 steps; then no path is computed and FlightAtLastStep is true at once.
int CardAreaLogic::FlightSteps(int sourceView)
{
    constexpr std::array<int, 4> kSteps = {30, 15, 10, 20};
    return sourceView >= 0 && sourceView < 4 ? kSteps[sourceView] : 0;
}

// `sourceView` and `slot` index the played cards directly and must be in range. The steps have to
// be set before the path is computed.
void CardAreaLogic::BeginFlight(int sourceView, int slot, int card, int cell, POINT end)
{
    m_flight = {};
    RECT area{};
    GetPlayedAreaRect(sourceView, area);
    const CardSlot& s = m_played[sourceView][slot];
    m_flight.cell = cell;
    m_flight.end = end;
    m_flight.start = POINT{area.left + s.x, area.top + s.y};
    m_flight.card = card;
    m_flight.sourceView = sourceView;
    m_flight.sourceSlot = slot;
    m_flight.steps = FlightSteps(sourceView);
    ComputeFlightPath();
}

void CardAreaLogic::ComputeFlightPath()
{
    const int n = std::min(m_flight.steps, kMaxFlightSteps);
    if (n < 2)
        return;
    const POINT a = m_flight.start;
    const POINT b = m_flight.end;
    // n positions have n - 1 gaps. From x 100 to 390 in 30 steps, dx is 290 / 29 = 10, so step 0
    // is at 100 and step 29 at 390.
    const float dx = static_cast<float>(b.x - a.x) / static_cast<float>(n - 1);
    const float dy = static_cast<float>(b.y - a.y) / static_cast<float>(n - 1);
    for (int k = 0; k < n; ++k) {
        const int left = static_cast<int>(static_cast<float>(a.x) + static_cast<float>(k) * dx);
        const int top = static_cast<int>(static_cast<float>(a.y) + static_cast<float>(k) * dy);
        m_flight.rects[k] = MakeRect(left, top, kCardW, kCardH);
    }
    // Written from the target itself, because the truncated float sum could end a pixel off the
    // cell.
    m_flight.rects[n - 1] = MakeRect(b.x, b.y, kCardW, kCardH);
}

void CardAreaLogic::RestoreCurrentTrick(const CGameState& state)
{
    using S = CGameState::Snapshot;
    // A snapshot between tricks has no plays: nothing of the last trick may stay on the table.
    for (int v = 0; v < kSeats; ++v)
        ClearPlayedCards(v);
    CardList none;
    ClearCardList(none);
    SetLedCards(none, 0);
    const int plays = state.GetTrickPlays();
    if (plays < 0 || plays > kSeats) {
        OxtLogWrite("restore: %d plays in the trick", plays);
        return;
    }
    for (int i = 0; i < plays; ++i) {
        const std::size_t at = 4 * static_cast<std::size_t>(i);
        // One play takes 13 values of 4 bytes: for play 2, `at` is 8 and its cards start 104 bytes
        // into the array.
        const CardList cards = ListFromState(state, offsetof(S, trickCards) + 13 * at);
        // The first play is the lead. It is stored before the chair is checked, so the follow
        // checks have it even if that play cannot be shown.
        if (i == 0)
            SetLedCards(cards, state.Get(offsetof(S, trickTypes)));
        const int chair = state.Get(offsetof(S, trickChairs) + at);
        const int v = ChairToView(chair);
        if (v < 0) {
            OxtLogWrite("restore: play %d by chair %d off the table", i, chair);
            continue;
        }
        SetPlayedCards(v, CountCards(cards), cards);
    }
}

// First gives every valid chair a face-down hand of the right size, then replaces the own one with
// the real cards. An onlooker keeps the face-down hands.
void CardAreaLogic::RestoreHandsFromState(const CGameState& state)
{
    CardList hidden;
    for (int c = 0; c < kSeats; ++c) {
        const int k = state.GetCardsHeld(c);
        const int v = ChairToView(c);
        if (v < 0 || k < 0 || k > kHandSlots) {
            OxtLogWrite("restore: chair %d holds %d cards", c, k);
            continue;
        }
        ClearCardList(hidden);
        // Code 0 is a placeholder that makes FillSlots show a card; -1 would be skipped.
        std::fill_n(hidden.begin(), k, 0);
        SetHandCentred(v, k, hidden);
        SetHandFaceDown(v, 1);
    }
    if (m_seat.lookingOn)
        return;
    const int own = m_seat.ownChair;
    const int k = own >= 0 && own < kSeats ? state.GetCardsHeld(own) : 0;
    const CardList cards = ListFromState(state, offsetof(CGameState::Snapshot, hand));
    SetHandCentred(kOwn, std::clamp(k, 0, kHandSlots), cards);
    SortHand(kOwn);
    SetHandFaceDown(kOwn, 0);
}

void CardAreaLogic::RestoreMarks(const CGameState& state)
{
    using S = CGameState::Snapshot;
    SetTrumpLevel(state.GetTrumpSuit(), state.GetLevelRank());
    for (int s = 0; s < kSeats; ++s)
        m_marks.suitsLed[s] = state.GetSuitLed(s);
    // One snapshot value feeds two flags; the room option decides which, as in CheckSelection.
    const int opened = state.Get(offsetof(S, firstLeadMade));
    if (m_seat.roomOptions & kRoomHeartsRemap)
        m_dealOpened = opened;
    else
        m_tableOpened = opened;
    if (!IsExposureRoom(m_seat.roomOptions))
        return;
    const int own = m_seat.ownChair;
    for (int i = 0; i < 4; ++i) {
        const std::size_t at = 4 * static_cast<std::size_t>(i);
        const int st = state.Get(offsetof(S, exposureState) + at);
        const int c = state.Get(offsetof(S, exposureChair) + at);
        if (st <= 0 || c < 0 || c >= kSeats)
            continue;
        // An exposure belongs to the chair that made it. Any other positive state is entered in
        // the own row, where ExposableCards then treats the card as decided.
        if (st == rules::kExposed)
            m_marks.table[c][i] = st;
        else if (own >= 0 && own < kSeats)
            m_marks.table[own][i] = st;
    }
    // Counted from the rows, so restoring the same snapshot again changes nothing.
    for (auto& row : m_marks.table)
        row[8] = static_cast<int>(
            std::count_if(row.begin(), row.begin() + 4, [](int e) { return e != 0; }));
}

} // namespace client
