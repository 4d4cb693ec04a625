/*
 * Adds one game's rules to the trick layer: who leads, which special cards are exposed, which
 * plays are legal, when a deal ends and what the taken cards are worth. The exposure states are
 * the main shared data: they decide whether play waits in the kitty phase, which leads are held
 * back, and how cards and totals are multiplied. A play passes CheckPlay first, then
 * RemovePlayedCards notes the led suit and who played the queen and jack, and TrickPoints rescores
 * each chair once a trick is complete. The result flags link the end of the deal to the scoring:
 * while they are zero the chairs' points are computed, afterwards those points are summed by side.
 */
#include "rules/CardRules.h"

#include <algorithm>
#include <cstdlib>

#include "platform/core/ByteIo.h"

using namespace rules;

namespace
{

constexpr int kHeartsFirst = 26; // two of hearts
constexpr int kHearts = 2;

// The special card of each suit (diamonds, clubs, hearts, spades).
constexpr int kSpecialOfSuit[4] = {kJackOfDiamonds, kTenOfClubs, kAceOfHearts, kQueenOfSpades};

// Reads one little-endian word without checking the length, so the caller must first make sure
// that offset + 4 bytes exist.
std::int32_t RequestWord(RecordIn request, std::size_t offset)
{
    return static_cast<std::int32_t>(plat::GetU32LE(request.data() + offset));
}

} // namespace

CCardRules::CCardRules(const RulesParams& params)
    : CTrickLogic(params)
{
    CCardRules::ResetState(true);
}

CCardRules::~CCardRules()
{
    CCardRules::ResetState(true);
}

bool CCardRules::Variant(int bit) const
{
    return AllHaveFlag(m_chairOptions.data(), ChairCount(), bit) != 0;
}

// These index numbers address m_exposure and m_exposureChair, and CardPoints and ChairPoints use
// them as literals, so the order must not change. It differs from the suit order of
// kSpecialOfSuit. Callers also take -1 to mean that the card is not special.
int CCardRules::ExposureIndex(int card)
{
    switch (card) {
    case kQueenOfSpades:
        return 0;
    case kJackOfDiamonds:
        return 1;
    case kTenOfClubs:
        return 2;
    case kAceOfHearts:
        return 3;
    default:
        return -1;
    }
}

void CCardRules::ResetState(bool full)
{
    CTrickLogic::ResetState(full);
    m_exposure.fill(kExposureUndecided);
    m_exposureChair.fill(-1);
    m_sidePoints.fill(0);
    // The two of clubs leads only the table's first deal; the jack of spades leads every deal.
    if (full || Variant(kVariantPartners))
        m_firstLeadMade = 0;
    m_queenPlayer = m_jackPlayer = m_collector = -1;
    m_startStamp = 0;
    // Exit requests keep adding up over partial resets.
    if (full)
        m_exitRequests.fill(0);
    m_suitLed.fill(0);
}

int CCardRules::OnHandDealt()
{
    m_mainChair = HolderOfCard(kQueenOfSpades);
    return 1;
}

int CCardRules::AssignSides()
{
    const bool partners = Variant(kVariantPartners);
    const int queen = HolderOfCard(kQueenOfSpades);
    const int jack = HolderOfCard(kJackOfDiamonds);
    // With partners, a queen in chair 2 and a jack in chair 0 give sides 0, 1, 0, 1. A chair
    // holding both cards stands alone against the rest. Without partners each chair is its own
    // side.
    for (int c = 0; c < ChairCount(); ++c)
        m_side[c] = partners ? (c == queen || c == jack ? 0 : 1) : c;
    return 2;
}

int CCardRules::IsSameSide(int a, int b) const
{
    if (!Variant(kVariantPartners))
        return a == b;
    return IsValidChair(a) && IsValidChair(b) && m_side[a] == m_side[b];
}

int CCardRules::StartFirstTurn()
{
    SetCurrentChair(m_firstLeader);
    return m_currentChair;
}

int CCardRules::ChooseMainChair()
{
    // The random pick serves only the first round of the first game; OnHandDealt then replaces it
    // with the holder of the queen of spades.
    if (m_gameCount == 1 && m_roundCounter == 0)
        return RandomBelow(ChairCount());
    return m_mainChair;
}

int CCardRules::FirstLeadCard() const
{
    return Variant(kVariantPartners) ? kJackOfSpades : kTwoOfClubs;
}

int CCardRules::ChooseFirstLeader()
{
    // Runs before the queen's new holder becomes the main chair, so later deals open with the
    // chair that held the queen in the deal before. The fixed first card is due as long as no
    // first lead was made, which also covers a table whose first start was refused.
    if (Variant(kVariantPartners) || !m_firstLeadMade)
        return HolderOfCard(FirstLeadCard());
    return m_mainChair;
}

int CCardRules::EnterFirstPhase()
{
    const bool exposure = Variant(kVariantExposeJack) || Variant(kVariantExposeAll);
    // All four entries are examined even when only the jack may be exposed, so each of them must
    // leave the undecided state before this goes straight to play. The kitty bit set here is the
    // one ValidateExposure requires.
    const bool undecided =
        std::find(m_exposure.begin(), m_exposure.end(), kExposureUndecided) != m_exposure.end();
    if (exposure && undecided)
        return SetStateFlags(kStateRunning | kStateKitty);
    return SetStateFlags(kStateRunning | kStatePlaying);
}

// An exposed special card may not open the first trick of its suit.
bool CCardRules::HeldBackSpecial(int chair, int card) const
{
    // An exposed ace of hearts is held back while no hearts trick has been completed and its
    // holder has, say, five cards. As the last card in hand it is free, since the chair has
    // nothing else to play.
    const int index = ExposureIndex(card);
    return index >= 0 && m_exposure[index] == kExposed && !m_suitLed[CardSuit(card)] &&
           CardsHeld(chair) != 1;
}

int CCardRules::PickAutoLeadCard(int chair) const
{
    // The fixed first card is chosen whenever the chair holds it, even in a deal where it is no
    // longer compulsory.
    const int first = FirstLeadCard();
    if (ChairHoldsCard(chair, first))
        return first;
    int mayLead = -1;
    int any = -1;
    for (const auto& e : m_deck) {
        if (e.status != kHeld || e.owner != chair)
            continue;
        if (ExposureIndex(e.id) < 0)
            return e.id;
        if (mayLead < 0 && !HeldBackSpecial(chair, e.id))
            mayLead = e.id;
        if (any < 0)
            any = e.id;
    }
    // Only special cards left: one that may be led, so the automatic play is never refused.
    return mayLead >= 0 ? mayLead : any;
}

int CCardRules::RemovePlayedCards(int chair, const std::int32_t* list)
{
    // With four chairs this is true when m_recorded is 3. The suit is marked only by the trick's
    // last play, so HeldBackSpecial still applies to the chairs following in the first trick of
    // that suit.
    const bool lastOfTrick = m_recorded == ChairCount() - 1;
    CCardLogic::RemovePlayedCards(chair, list);
    if (lastOfTrick && ValidIndex4(m_ledSuit))
        m_suitLed[m_ledSuit] = 1;
    return NotePigSheepHolders(chair, list);
}

int CCardRules::NotePigSheepHolders(int chair, const std::int32_t* list)
{
    // Reads 13 entries without a length, so the list must be at least that long, with unused
    // places holding no card id.
    for (int i = 0; i < 13; ++i) {
        if (list[i] == kQueenOfSpades)
            m_queenPlayer = chair;
        else if (list[i] == kJackOfDiamonds)
            m_jackPlayer = chair;
    }
    return 1;
}

int CCardRules::CheckPlay(int chair, const std::int32_t* selection, int, int value,
                          std::int32_t* out)
{
    // Cleared before any test, so an early refusal leaves no cards in out.
    FillMinusOne(out, kListSize);
    // The host passes what a peer sent: a play must name cards the chair holds, each once.
    if (!ChairHoldsCards(chair, selection, kListSize))
        return 0;
    // The count is taken from the selection itself; the caller's count is ignored.
    const int count = CountNonNegative(selection, kListSize);
    const int first = FirstValid(selection, kListSize);
    const int suit = EffectiveSuit(first, m_trumpSuit, m_levelRank);

    if (count == 1 && ValidIndex4(suit) && kSpecialOfSuit[suit] == first &&
        HeldBackSpecial(chair, first)) {
        // When following, the held-back card is refused only if the chair has another card of the
        // led suit. With the exposed ace and one more heart it must play the other; with the ace
        // alone, or when discarding on another suit, it may play it.
        if (TrickUnderWay()) {
            int ofSuit = 0;
            for (const auto& e : m_deck)
                ofSuit += e.status == kHeld && e.owner == chair && CardSuit(e.id) == suit;
            if (suit == m_ledSuit && ofSuit > 1)
                return 0;
        } else {
            // Leading it is refused as the client refuses it, unless every card the chair holds
            // is held back, where refusing would leave it nothing to lead.
            for (const auto& e : m_deck)
                if (e.status == kHeld && e.owner == chair && e.id != first &&
                    !HeldBackSpecial(chair, e.id))
                    return 0;
        }
    }

    // Until the first lead is made, anything but that single card is refused, whichever chair
    // plays.
    if (!m_firstLeadMade && (count != 1 || first != FirstLeadCard()))
        return 0;
    if (!(m_stateFlags & kStatePlaying))
        return 0;
    const int result = CTrickLogic::CheckPlay(chair, selection, count, value, out);
    // A beaten throw must not force out an exposed special that may not be led yet: the throw is
    // refused instead (a throw always holds a card of its suit that is no special).
    if (result == -1 && CountNonNegative(out, kListSize) == 1 &&
        HeldBackSpecial(chair, FirstValid(out, kListSize))) {
        FillMinusOne(out, kListSize);
        return 0;
    }
    // Only an accepted play ends the first-lead rule; a refusal or a forced card leaves it in
    // force. The check itself changes this state, so it is more than a query.
    if (result == 1)
        m_firstLeadMade = 1;
    return result;
}

int CCardRules::CheckDealEnd(int chair)
{
    CTrickLogic::CheckDealEnd(chair);
    const int chairs = std::min(ChairCount(), 4);
    int taken = 0;
    for (int c = 0; c < chairs; ++c)
        taken += m_takenCount[c];
    // Sixteen is the 13 hearts plus the queen of spades, jack of diamonds and ten of clubs. The
    // early end is flagged only while this chair still holds more than one card.
    if (taken >= 16 && CardsHeld(chair) > 1)
        m_resultFlags |= kResultOver;
    if (m_resultFlags == 0)
        return 0;
    for (int c = 0; c < chairs; ++c) {
        if (m_takenCount[c] == 16) {
            m_collector = c;
            m_resultFlags |= kResultAllPoints;
            break;
        }
        int hearts = 0;
        for (int i = 0; i < m_takenCount[c]; ++i)
            hearts += CardSuit(m_taken[c][i]) == kHearts;
        // Thirteen hearts and the ten of clubs make 14 cards and qualify; twelve hearts and the
        // three others make 15 and do not. A chair with all 16 has already left the loop with the
        // all-points flag alone.
        if (m_takenCount[c] >= 13 && hearts == 13) {
            m_collector = c;
            m_resultFlags |= kResultAllHearts;
        }
    }
    return m_resultFlags;
}

int CCardRules::ValidateExposure(RecordIn request) const
{
    // Forty bytes cover the last word read, the count at offset 36. The count is then limited to 1
    // to 4 before it bounds the writes into cards.
    if (!(m_stateFlags & kStateKitty) || request.size() < 40)
        return 0;
    const int chair = RequestWord(request, 12);
    const int count = RequestWord(request, 36);
    if (!IsValidChair(chair) || count < 1 || count > 4)
        return 0;
    std::int32_t cards[4];
    for (int i = 0; i < count; ++i)
        cards[i] = RequestWord(request, 16 + 4 * static_cast<std::size_t>(i));
    if (Variant(kVariantExposeJack) && !(count == 1 && cards[0] == kJackOfDiamonds))
        return 0;
    for (int i = 0; i < count; ++i) {
        const int index = ExposureIndex(cards[i]);
        // The search through the earlier entries rejects a card named twice. Nothing is stored
        // here; SetExposure does that.
        if (index < 0 || !ChairHoldsCard(chair, cards[i]) ||
            m_exposure[index] != kExposureUndecided ||
            std::find(cards, cards + i, cards[i]) != cards + i)
            return 0;
    }
    return 1;
}

void CCardRules::SetExposure(int index, int state, int chair)
{
    if (!ValidIndex4(index))
        return;
    m_exposure[index] = state;
    m_exposureChair[index] = chair;
}

void CCardRules::AddExitRequest(int chair)
{
    if (ValidIndex4(chair))
        ++m_exitRequests[chair];
}

void CCardRules::SetHostWord(int block, int chair, int value)
{
    if (block >= 0 && block < static_cast<int>(m_hostBlocks.size()) && IsValidChair(chair))
        m_hostBlocks[block][chair] = value;
}

void CCardRules::AddMark(int chair, int bits)
{
    if (IsValidChair(chair))
        m_marks[chair] |= bits;
}

int CCardRules::CardPoints(int id) const
{
    const bool exposure = Variant(kVariantExposeJack) || Variant(kVariantExposeAll);
    switch (id) {
    case kQueenOfSpades:
        return exposure && m_exposure[0] == kExposed ? -200 : -100;
    case kJackOfDiamonds:
        return exposure && m_exposure[1] == kExposed ? 200 : 100;
    // The value 1 marks a scoring card with no points of its own, as opposed to 0 for a card that
    // does not score. ChairPoints turns it into 0.
    case kTenOfClubs:
        return 1;
    default:
        break;
    }
    if (id < kHeartsFirst || id > kAceOfHearts)
        return 0;
    const int rank = CardRank(id); // 1 the two .. 13 the ace
    // This table is returned as it stands, so with partners an exposed ace does not double the
    // hearts, while the exposed queen and jack still count 200.
    if (Variant(kVariantPartners)) {
        static constexpr int kPartner[14] = {0,   1,   -10, -10, -10, -10, -10,
                                             -10, -20, -30, -40, -50, -60, -70};
        return kPartner[rank];
    }
    static constexpr int kPlain[14] = {0,   1,   1,   1,   -10, -10, -10,
                                       -10, -10, -10, -20, -30, -40, -50};
    const int points = kPlain[rank];
    // The marker 1 must not be doubled, because ChairPoints recognises it only by that exact value
    // and would count a 2 as points. An exposed ace turns its own -50 into -100.
    const bool doubled = exposure && m_exposure[3] == kExposed && points != 1;
    return doubled ? 2 * points : points;
}

int CCardRules::TrickPoints(int chair, const std::int32_t* list, int value)
{
    const int complete = CTrickLogic::TrickPoints(chair, list, value);
    if (complete)
        ScoreTakenCards();
    return complete;
}

int CCardRules::ChairPoints(int chair) const
{
    const std::int32_t* taken = m_taken[chair].data();
    const int n = m_takenCount[chair];
    const bool exposure = Variant(kVariantExposeJack) || Variant(kVariantExposeAll);
    int sum = 0;
    // Applied after the loop, so the place of the ten among the taken cards does not matter.
    // Unexposed, the ten with the jack of diamonds and ace of hearts gives (100 - 50) * 2 = 100.
    // The ten alone gives 25 * 2 = 50, or 100 when exposed.
    int multiplier = 1;
    for (int i = 0; i < n; ++i) {
        const int id = taken[i];
        if (id == kTenOfClubs) {
            multiplier = exposure && m_exposure[2] == kExposed ? 4 : 2;
            if (n == 1)
                sum += 25;
            continue;
        }
        int points = CardPoints(id);
        if (points == 1)
            points = 0;
        // Collecting everything turns all losses into gains. Collecting only the hearts turns just
        // those: without exposure or partners they give +200, and a queen of spades taken with
        // them still costs 100.
        if ((m_resultFlags & kResultAllPoints) ||
            ((m_resultFlags & kResultAllHearts) && CardSuit(id) == kHearts))
            points = std::abs(points);
        sum += points;
    }
    return sum * multiplier;
}

int CCardRules::ScoreTakenCards()
{
    const int chairs = std::min(ChairCount(), 4);
    if (m_resultFlags != 0) {
        // The deal is over: gather the sides' points (recomputed, so a second call is harmless).
        m_sidePoints.fill(0);
        for (int c = 0; c < chairs; ++c)
            if (ValidIndex4(m_side[c]))
                m_sidePoints[m_side[c]] += m_points[c];
        return 1;
    }
    for (int c = 0; c < chairs; ++c) {
        int hearts = 0;
        for (int i = 0; i < m_takenCount[c]; ++i)
            hearts += CardSuit(m_taken[c][i]) == kHearts;
        if (m_takenCount[c] == 16) {
            m_collector = c;
            m_resultFlags |= kResultAllPoints;
        } else if (m_takenCount[c] >= 13 && hearts == 13) {
            m_collector = c;
            m_resultFlags |= kResultAllHearts;
        }
    }
    // Must follow the flag loop, since ChairPoints reads the flags to choose the signs. Points are
    // assigned, not added, so each completed trick rescores all cards taken so far.
    for (int c = 0; c < chairs; ++c)
        m_points[c] = ChairPoints(c);
    return 1;
}

int CCardRules::ChairShare(int i, int j, int amount) const
{
    if (!IsValidChair(i) || !IsValidChair(j))
        return 0;
    // On the diagonal the result is an amount, the larger of the chair's own loss and the given
    // one: points -300 with amount 200 give -300, with amount 500 give -500. For two different
    // chairs it is only a 1 or 0 telling whether their sides differ.
    if (i == j)
        return m_points[i] < 0 && -m_points[i] > amount ? m_points[i] : -amount;
    return m_side[i] != m_side[j] ? 1 : 0;
}

int CCardRules::PickFollowCards(const std::int32_t* hand, int count, std::int32_t* out, int ledSuit,
                                int n, const std::int32_t* ledCards, int trump, int level)
{
    count = std::clamp(count, 0, kListSize);
    const int h = CountSuitInList(hand, count, ledSuit, trump, level);
    // With no more suit cards than needed there is nothing to choose, so the trick layer picks.
    // Below this point the hand has more than n cards of the suit.
    if (h <= n || (RuleOptions() & kOptStructuredFollow))
        return CTrickLogic::PickFollowCards(hand, count, out, ledSuit, n, ledCards, trump, level);
    FillMinusOne(out, count);
    int taken = 0;
    auto take = [&](bool keepSpecialsBack) {
        for (int i = 0; i < count && taken < n; ++i) {
            const int id = hand[i];
            if (id < 0 || EffectiveSuit(id, trump, level) != ledSuit ||
                ContainsCard(out, count, id))
                continue;
            const bool special = id == kQueenOfSpades || id == kJackOfDiamonds ||
                                 id == kTenOfClubs || id == kAceOfHearts;
            if (!(keepSpecialsBack && special))
                out[taken++] = id;
        }
    };
    // From the queen, king and five of spades with n = 2, the first pass takes the king and five
    // and the queen stays in hand. The second pass admits special cards only for places still
    // open.
    take(true);
    take(false);
    return 1;
}
