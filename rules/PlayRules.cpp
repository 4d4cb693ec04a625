// Play classification, legality and the order of faces and plays.
#include <algorithm>

#include "rules/TrickLogic.h"

using namespace rules;

namespace
{

// Sorts a card list into a play type, decides whether one play may follow another, and orders
// faces, cards and whole plays to find the winner of a trick. Card lists are first reduced to
// counts per face, where a face is suit times facesPerSuit plus rank. The type tests, the two
// orderings and the neighbour test then work on those counts. CheckPlay judges a chair's selection
// against the current trick, and TrickWinner reads the recorded plays. A variant flag runs through
// the comparisons: tractors set it, so that under kOptLevelAsSuitCard the trump suit's level card
// ranks as an ordinary card.
constexpr int kSmallJoker = 1; // ranks of suit 4
constexpr int kBigJoker = 2;

// Lists are fixed arrays of kListSize: never read past them whatever count a caller gives.
int Bound(int n)
{
    return std::clamp(n, 0, kListSize);
}

int Sign(int v)
{
    return v > 0 ? 1 : (v < 0 ? -1 : 0);
}

} // namespace

// Narrows PlayType's catch-all: a throw keeps its type when the option allows throws and its cards
// share one effective suit; otherwise it becomes kPlayNone. Other types pass unchanged.
int CTrickLogic::PlayTypeChecked(const std::int32_t* list, int count, int trump, int level)
{
    const int type = PlayType(list, count, trump, level);
    if (type != kPlayThrow)
        return type;
    std::int32_t counts[kListSize] = {};
    FaceCountsOfList(list, Bound(count), counts);
    if ((RuleOptions() & kOptThrowAllowed) && SuitOfFaces(counts, trump, level) != -1)
        return kPlayThrow;
    return kPlayNone;
}

// Tests run from the strictest shape to the loosest, and kPlayThrow is what remains. It therefore
// also covers cards of mixed suits, so a caller must still check a throw before accepting it.
int CTrickLogic::PlayType(const std::int32_t* list, int count, int trump, int level)
{
    std::int32_t counts[kListSize] = {};
    const int total = FaceCountsOfList(list, Bound(count), counts);
    if (total == 0)
        return kPlayNone;
    if (IsNOfAKind(counts, 1))
        return kPlaySingle;
    if (IsNOfAKind(counts, 2))
        return kPlayPair;
    if (IsNOfAKind(counts, 3))
        return kPlayTriple;
    if (IsTractorOfWidth(counts, MinGroups(2), 2, trump, level))
        return kPlayPairTractor;
    if (IsTractorOfWidth(counts, MinGroups(3), 3, trump, level))
        return kPlayTripleTractor;
    return kPlayThrow;
}

int CTrickLogic::TractorTypeOfWidth(int width) const
{
    return width == 2 ? kPlayPairTractor : (width == 3 ? kPlayTripleTractor : 0);
}

int CTrickLogic::GroupTypeOfWidth(int width) const
{
    return width == 2 ? kPlayPair : (width == 3 ? kPlayTriple : 0);
}

// The sum is tested first, so one face holding n cards proves that nothing else is in the array.
// Counts of 2 and 1 sum to 3, and no face reaches 3, so the result is 0.
int CTrickLogic::IsNOfAKind(const std::int32_t* counts, int n) const
{
    if (SumInts(counts, kListSize) != n)
        return 0;
    for (int face = 1; face < kListSize; ++face)
        if (counts[face] == n)
            return 1;
    return 0;
}

int CTrickLogic::IsTractorOfWidth(const std::int32_t* counts, int minGroups, int width, int trump,
                                  int level)
{
    // SuitOfFaces gives -1 for an empty array as well as for mixed suits, so both are turned away
    // here.
    if (minGroups <= 0 || SuitOfFaces(counts, trump, level) == -1)
        return 0;
    std::int32_t work[kListSize];
    std::copy_n(counts, kListSize, work);
    // Lets the highest level rank sit below the lowest one. The group at the high end is removed
    // and the required number drops by one, since that group already counts. With a minimum of 2,
    // pairs at low, low+1 and high leave low and low+1 to be tested against a minimum of 1.
    if (RuleOptions() & kOptLevelWrap) {
        const int F = m_params.facesPerSuit;
        const int suit = FaceSuit(FirstNonZeroIndex(counts, kListSize));
        const int low = suit * F + m_params.lowestLevel;
        const int high = suit * F + m_params.highestLevel;
        // When the level is itself one of the two end ranks, that rank has left the suit's run, so
        // the wrap then needs kOptLevelAsSuitCard.
        const bool levelOutside = level != m_params.lowestLevel && level != m_params.highestLevel;
        // The test of high against kListSize must stay ahead of the array reads, because the index
        // is computed from rule parameters.
        if (suit != 4 && high < kListSize && work[low] == width && work[high] == width &&
            (levelOutside || (RuleOptions() & kOptLevelAsSuitCard))) {
            work[high] = 0;
            --minGroups;
        }
    }
    return IsConsecutiveGroups(work, minGroups, width, trump, level);
}

// Collects the faces present, sorts them upwards and requires each to be directly followed by the
// next. A face with a count other than width fails at once, so a pair run with one spare card is
// not a tractor.
int CTrickLogic::IsConsecutiveGroups(const std::int32_t* counts, int minGroups, int width,
                                     int trump, int level)
{
    int faces[kListSize];
    int n = 0;
    for (int face = 1; face < kListSize; ++face) {
        if (counts[face] == 0)
            continue;
        if (counts[face] != width)
            return 0;
        faces[n++] = face;
    }
    if (n < minGroups || n == 0)
        return 0;
    // Sorting by rule order rather than by face number puts level cards and jokers above the plain
    // trumps. Two level faces outside the trump suit sort as equals, and neither follows the
    // other, so pairs of both do not form a tractor.
    std::sort(faces, faces + n,
              [&](int a, int b) { return CompareFaces(a, b, 0, 1, trump, level) < 0; });
    for (int i = 0; i + 1 < n; ++i)
        if (!AreConsecutiveFaces(faces[i], faces[i + 1], 1, trump, level))
            return 0;
    return 1;
}

// The hand must still contain the selected cards, because the selection's led-suit count is
// compared with that of the full hand.
int CTrickLogic::IsLegalFollow(const std::int32_t* hand, int handCount,
                               const std::int32_t* selection, int selectionCount, int ledSuit,
                               int ledCount, const std::int32_t* ledCards, int trump, int level)
{
    if (selectionCount != ledCount)
        return 0;
    const int n = Bound(handCount);
    const int h = CountSuitInList(hand, n, ledSuit, trump, level);
    // The selection is scanned over the hand's slot count, not over selectionCount, so gaps of -1
    // are allowed. The count check that follows rejects a selection whose stated size does not
    // match those slots.
    const int s = CountSuitInList(selection, n, ledSuit, trump, level);
    if (CountNonNegative(selection, n) != selectionCount)
        return 0;
    // With enough cards of the led suit, the whole play must be of that suit; with fewer, all of
    // them must go. If 4 were led and the hand holds 2, exactly 2 of the selected cards must be of
    // the led suit.
    if (h >= ledCount ? s != ledCount : s != h)
        return 0;
    if (!(RuleOptions() & kOptStructuredFollow))
        return 1;
    std::int32_t handCounts[kListSize] = {};
    std::int32_t selCounts[kListSize] = {};
    FaceCountsOfList(hand, n, handCounts);
    FaceCountsOfList(selection, n, selCounts);
    return FollowsStructureList(ledCards, n, ledSuit, handCounts, selCounts, 0, trump, level);
}

// Builds a follow of n cards in out, which needs room for count entries, with unused slots left at
// -1. Cards are taken in hand order, and the result is 1 on both paths.
int CTrickLogic::PickFollowCards(const std::int32_t* hand, int count, std::int32_t* out,
                                 int ledSuit, int n, const std::int32_t* ledCards, int trump,
                                 int level)
{
    count = Bound(count);
    FillMinusOne(out, count);
    const int h = CountSuitInList(hand, count, ledSuit, trump, level);
    int taken = 0;
    // The check against out lets successive passes scan the same hand without taking a card twice;
    // later passes simply fill the places left.
    auto take = [&](auto&& wanted) {
        for (int i = 0; i < count && taken < n; ++i)
            if (hand[i] >= 0 && wanted(hand[i]) && !ContainsCard(out, count, hand[i]))
                out[taken++] = hand[i];
    };
    auto ofLedSuit = [&](int id) { return EffectiveSuit(id, trump, level) == ledSuit; };
    // The led suit must be exhausted before other cards fill the rest. With n = 4 and h = 2, both
    // suit cards go first, then the first two others in the hand.
    if (h <= n) {
        take(ofLedSuit);
        take([](int) { return true; });
        return 1;
    }
    // The structured pick works in face counts, which are then turned back into card ids from this
    // hand. If it yields fewer than n cards, the final pass tops up from the led suit, which has
    // enough because h exceeds n here.
    if (RuleOptions() & kOptStructuredFollow) {
        std::int32_t handCounts[kListSize] = {};
        std::int32_t picked[kListSize] = {};
        FaceCountsOfList(hand, count, handCounts);
        FollowsStructureList(ledCards, count, ledSuit, handCounts, picked, 1, trump, level);
        std::int32_t cards[kListSize];
        const int got = CardsOfFaces(picked, hand, count, cards);
        for (int i = 0; i < got && taken < n; ++i)
            out[taken++] = cards[i];
    }
    take(ofLedSuit);
    return 1;
}

int CTrickLogic::CountSuitInFaces(const std::int32_t* counts, int suit, int trump, int level)
{
    int n = 0;
    for (int face = 0; face < m_params.faceKinds; ++face)
        if (FaceRank(face) != 0 && counts[face] != 0 &&
            EffectiveSuitOfFace(face, trump, level) == suit)
            n += counts[face];
    return n;
}

int CTrickLogic::CountSuitInList(const std::int32_t* list, int count, int suit, int trump,
                                 int level)
{
    int n = 0;
    for (int i = 0; i < Bound(count); ++i)
        if (list[i] >= 0 && EffectiveSuit(list[i], trump, level) == suit)
            ++n;
    return n;
}

// Level cards and jokers belong to the trump suit whatever is printed on them. They return the
// value of trump itself, even when it names none of the four suits.
int CTrickLogic::EffectiveSuitOfFace(int face, int trump, int level)
{
    const int suit = FaceSuit(face);
    return IsTrumpRank(suit, FaceRank(face), 0, trump, level) ? trump : suit;
}

int CTrickLogic::EffectiveSuit(int id, int trump, int level)
{
    const int face = FaceOfCard(id);
    if (face < 0)
        return -1;
    return EffectiveSuitOfFace(face, trump, level);
}

// Returns -1 for mixed suits and also for an empty array, so callers cannot tell the two apart.
int CTrickLogic::SuitOfFaces(const std::int32_t* counts, int trump, int level)
{
    int suit = -1;
    for (int face = 1; face < kListSize; ++face) {
        if (counts[face] == 0)
            continue;
        const int s = EffectiveSuitOfFace(face, trump, level);
        if (suit != -1 && s != suit)
            return -1;
        suit = s;
    }
    return suit;
}

int CTrickLogic::NumberOfSuits(const std::int32_t* list, int count, int trump, int level)
{
    bool seen[6] = {};
    int n = 0;
    for (int i = 0; i < Bound(count); ++i) {
        if (list[i] < 0)
            continue;
        const int s = EffectiveSuit(list[i], trump, level);
        // Suit values outside 0 to 4 share slot 5, which keeps the index in range and counts them
        // together as one suit.
        const int slot = s >= 0 && s <= 4 ? s : 5;
        if (!seen[slot]) {
            seen[slot] = true;
            ++n;
        }
    }
    return n;
}

// Tells whether a card is trump by rank rather than by suit. With variant and kOptLevelAsSuitCard
// set, level 5 and trump suit 2, a 5 of suit 2 gives 0 and a 5 of suit 1 still gives 1.
int CTrickLogic::IsTrumpRank(int suit, int rank, int variant, int trump, int level)
{
    if (suit == 4)
        return 1;
    if (variant && (RuleOptions() & kOptLevelAsSuitCard))
        return rank == level && suit != trump;
    return rank == level;
}

int CTrickLogic::IsTrump(int suit, int rank, int trump, int level)
{
    return IsTrumpRank(suit, rank, 0, trump, level) || suit == trump;
}

int CTrickLogic::CompareCards(int a, int b, int trump, int level)
{
    const int r = CompareCardIds(a, b, 0, 0, trump, level);
    // Negative ids leave here, before SuitOf is asked about them.
    if (r != 0 || a < 0 || b < 0)
        return r;
    return Sign(SuitOf(a) - SuitOf(b));
}

// Positive means a is higher, negative means b is. Jokers and level cards beat plain trumps, and
// plain trumps beat other suits. firstWins settles side-suit cards of different suits in favour of
// a, as a trick needs; without it the suit number decides, which gives sorting a definite order.
int CTrickLogic::CompareFaces(int a, int b, int firstWins, int variant, int trump, int level)
{
    if (a < 0 || b < 0 || a >= kListSize || b >= kListSize)
        return kNotComparable;
    const int sa = FaceSuit(a), ra = FaceRank(a);
    const int sb = FaceSuit(b), rb = FaceRank(b);
    // Identical faces give 0 even with firstWins set. Callers that replace the leader on a
    // negative result therefore keep the earlier play on a tie.
    if (sa == sb && ra == rb)
        return 0;
    const bool ta = IsTrump(sa, ra, trump, level);
    const bool tb = IsTrump(sb, rb, trump, level);
    if (ta && tb) {
        const bool la = IsTrumpRank(sa, ra, variant, trump, level);
        const bool lb = IsTrumpRank(sb, rb, variant, trump, level);
        if (la && lb)
            return CompareTrumpRankFaces(sa, ra, sb, rb, firstWins, variant, trump, level);
        if (la)
            return 1;
        if (lb)
            return -1;
        return CompareTrumpSuitFaces(sa, ra, sb, rb, firstWins, variant, trump, level);
    }
    if (ta)
        return 1;
    if (tb)
        return -1;
    return ComparePlainFaces(sa, ra, sb, rb, firstWins, variant, trump, level);
}

int CTrickLogic::CompareCardIds(int a, int b, int firstWins, int variant, int trump, int level)
{
    if (a < 0 || b < 0)
        return kNotComparable;
    return CompareFaces(FaceOfCard(a), FaceOfCard(b), firstWins, variant, trump, level);
}

int CTrickLogic::CompareTrumpRankFaces(int sa, int ra, int sb, int rb, int firstWins, int variant,
                                       int trump, int)
{
    if (sa == sb && ra == rb)
        return firstWins ? 1 : 0;
    if (variant && (RuleOptions() & kOptLevelAsSuitCard) &&
        ((sa == trump && sa != 4) || (sb == trump && sb != 4)))
        return kNotComparable;
    // The scale is big joker 3, small joker 2, the trump suit's level card 1, other level cards 0.
    auto rankOf = [&](int s, int r) {
        if (s == 4)
            return r == kBigJoker ? 3 : 2;
        return s == trump ? 1 : 0;
    };
    const int pa = rankOf(sa, ra);
    const int pb = rankOf(sb, rb);
    if (pa != pb)
        return pa > pb ? 1 : -1;
    // This result does not reverse when the arguments are swapped: either card beats the other
    // when it is given first. Argument order therefore carries the order of play.
    return 1; // two level cards outside the trump suit: the first stands
}

int CTrickLogic::CompareTrumpSuitFaces(int, int ra, int, int rb, int firstWins, int, int, int)
{
    if (ra == rb)
        return firstWins ? 1 : 0;
    return ra > rb ? 1 : -1;
}

int CTrickLogic::ComparePlainFaces(int sa, int ra, int sb, int rb, int firstWins, int, int, int)
{
    if (sa == sb)
        return Sign(ra - rb);
    // A discard from another side suit cannot beat the card already standing, however high its
    // rank.
    if (firstWins)
        return 1;
    return sa > sb ? 1 : -1;
}

// Directional: it asks whether b is the next step above a, so swapped arguments give 0. With a
// trump suit and no options set, the top of the ladder is highest plain trump, level card of
// another suit, level card of trumps, small joker, big joker.
int CTrickLogic::AreConsecutiveFaces(int a, int b, int variant, int trump, int level)
{
    if (a == b || a < 0 || b < 0 || a >= kListSize || b >= kListSize)
        return 0;
    const int sa = FaceSuit(a), ra = FaceRank(a);
    const int sb = FaceSuit(b), rb = FaceRank(b);
    const bool ta = IsTrump(sa, ra, trump, level);
    const bool tb = IsTrump(sb, rb, trump, level);
    const bool la = IsTrumpRank(sa, ra, variant, trump, level);
    const bool lb = IsTrumpRank(sb, rb, variant, trump, level);
    if (la && lb)
        return AreConsecutiveTrumpRankFaces(sa, ra, sb, rb, variant, trump, level);
    if (ta && tb && !la && !lb)
        return AreConsecutiveTrumpFaces(sa, ra, sb, rb, variant, trump, level);
    // Joins the plain trumps to the level cards. The step exists from the highest plain trump to a
    // level card of another suit, not to the trump suit's own level card.
    if (ta && !la && lb)
        return !(RuleOptions() & kOptTopNotNextToLevel) &&
               a == TopPlainFaceOfTrumpSuit(variant, trump, level) &&
               IsOffSuitLevelFace(sb, rb, variant, trump, level);
    if (!ta && !tb)
        return AreConsecutivePlainFaces(sa, ra, sb, rb, trump, level);
    return 0;
}

int CTrickLogic::AreConsecutiveTrumpRankFaces(int sa, int ra, int sb, int rb, int variant,
                                              int trump, int level)
{
    // The two jokers are neighbours under every option, so this precedes the option test that cuts
    // the other links.
    if (sa == 4 && ra == kSmallJoker && sb == 4 && rb == kBigJoker)
        return 1;
    if (RuleOptions() & kOptTopNotNextToLevel)
        return 0;
    const bool smallJokerNext = sb == 4 && rb == kSmallJoker;
    const bool offSuitA = IsOffSuitLevelFace(sa, ra, variant, trump, level);
    // Here the trump suit's level card has gone back into its suit, so the level cards of other
    // suits sit directly below the small joker.
    if (variant && (RuleOptions() & kOptLevelAsSuitCard))
        return offSuitA && smallJokerNext;
    // Without a trump suit there is no trump level card to stand between, so a level card of
    // whichever suit links straight to the small joker.
    const bool noTrumpSuit = trump < 0 || trump >= 4;
    if (sa != 4 && (sa == trump || noTrumpSuit) && smallJokerNext)
        return 1;
    return offSuitA && sb == trump && sb != 4 && rb == level;
}

int CTrickLogic::AreConsecutiveTrumpFaces(int sa, int ra, int sb, int rb, int variant, int trump,
                                          int level)
{
    if (sa != sb)
        return 0;
    // Must come before the search for the next face. That search skips the level rank, so it would
    // accept the two ranks around it even when kOptNoLevelBridge forbids this.
    if (IsLevelGap(ra, rb, level))
        return !(RuleOptions() & kOptNoLevelBridge);
    const int F = m_params.facesPerSuit;
    return sb * F + rb == NextPlainFaceOfTrumpSuit(sa * F + ra, variant, trump, level);
}

int CTrickLogic::AreConsecutivePlainFaces(int sa, int ra, int sb, int rb, int trump, int level)
{
    if (sa != sb)
        return 0;
    // At level 7, ranks 6 and 8 of a side suit are neighbours unless kOptNoLevelBridge is set,
    // because the 7 has moved to the trumps.
    if (IsLevelGap(ra, rb, level))
        return !(RuleOptions() & kOptNoLevelBridge);
    const int F = m_params.facesPerSuit;
    return sb * F + rb == NextNonTrumpFace(sa * F + ra, trump, level);
}

int CTrickLogic::IsLevelGap(int ra, int rb, int level) const
{
    return ra == level - 1 && rb == level + 1;
}

int CTrickLogic::IsOffSuitLevelFace(int suit, int rank, int flag, int trump, int level)
{
    return suit != 4 && suit != trump && IsTrumpRank(suit, rank, flag, trump, level);
}

// Returns -1 for empty counts. Level faces of different side suits each win when named first, so
// among them the one with the highest face number is kept.
int CTrickLogic::HighestFace(const std::int32_t* counts, int variant, int trump, int level)
{
    int best = -1;
    for (int face = 1; face < kListSize; ++face)
        if (counts[face] != 0 &&
            (best < 0 || CompareFaces(face, best, 0, variant, trump, level) > 0))
            best = face;
    return best;
}

// Searches downwards from rank F - 1 and skips the level rank. If the level is F - 1 the top plain
// trump is F - 2, unless variant and kOptLevelAsSuitCard keep the level card in the suit.
int CTrickLogic::TopPlainFaceOfTrumpSuit(int variant, int trump, int level)
{
    if (trump < 0 || trump >= 4)
        return -1;
    const int F = m_params.facesPerSuit;
    for (int r = F - 1; r >= 1; --r)
        if (!IsTrumpRank(trump, r, variant, trump, level))
            return trump * F + r;
    return -1;
}

int CTrickLogic::NextPlainFaceOfTrumpSuit(int face, int variant, int trump, int level)
{
    if (trump < 0 || trump >= 4 || FaceSuit(face) != trump)
        return -1;
    const int F = m_params.facesPerSuit;
    for (int r = FaceRank(face) + 1; r < F; ++r)
        if (!IsTrumpRank(trump, r, variant, trump, level))
            return trump * F + r;
    return -1;
}

// A face of the trump suit gives -1, since every rank there is trump. So does the highest
// non-trump rank of a side suit.
int CTrickLogic::NextNonTrumpFace(int face, int trump, int level)
{
    const int F = m_params.facesPerSuit;
    const int suit = FaceSuit(face);
    for (int r = FaceRank(face) + 1; r < F; ++r)
        if (!IsTrump(suit, r, trump, level))
            return suit * F + r;
    return -1;
}

// Among level faces of different side suits the lowest face number stays, because a tie of that
// kind does not compare as negative.
int CTrickLogic::LowestFace(const std::int32_t* counts, int variant, int trump, int level)
{
    int best = -1;
    for (int face = 1; face < kListSize; ++face)
        if (counts[face] != 0 &&
            (best < 0 || CompareFaces(face, best, 0, variant, trump, level) < 0))
            best = face;
    return best;
}

int CTrickLogic::LowestCard(const std::int32_t* list, int count, int variant, int trump, int level)
{
    int best = -1;
    for (int i = 0; i < Bound(count); ++i)
        if (list[i] >= 0 &&
            (best < 0 || CompareCardIds(list[i], best, 0, variant, trump, level) < 0))
            best = list[i];
    return best;
}

// Here a is the standing play and b the challenger; a negative result means b takes over. Plays of
// the same shape are compared by their lowest faces, so a tractor is judged from its bottom group.
// A pair of low trumps beats a side-suit pair of nines, while a higher pair from another side suit
// does not.
int CTrickLogic::ComparePlayFaces(const std::int32_t* a, int typeA, const std::int32_t* b,
                                  int typeB, int trump, int level)
{
    switch (typeA) {
    case kPlayPair:
    case kPlayTriple:
        // A play of another shape cannot beat a pair or triple, even if it is made of trumps.
        if (typeB != typeA)
            return 1;
        [[fallthrough]];
    case kPlaySingle:
        return CompareFaces(LowestFace(a, 0, trump, level), LowestFace(b, 0, trump, level), 1, 0,
                            trump, level);
    case kPlayPairTractor:
    case kPlayTripleTractor:
        if (typeB != typeA)
            return 1;
        return CompareFaces(LowestFace(a, 1, trump, level), LowestFace(b, 1, trump, level), 1, 1,
                            trump, level);
    // Throws have no single lowest face to judge by; TrickWinner breaks them into structures
    // first.
    default:
        return kNotComparable;
    }
}

int CTrickLogic::ComparePlayLists(int count, const std::int32_t* a, int typeA,
                                  const std::int32_t* b, int typeB, int trump, int level)
{
    std::int32_t ca[kListSize] = {};
    std::int32_t cb[kListSize] = {};
    FaceCountsOfList(a, Bound(count), ca);
    FaceCountsOfList(b, Bound(count), cb);
    return ComparePlayFaces(ca, typeA, cb, typeB, trump, level);
}

// Returns the position of the winning play within the trick, not a chair. Position 0 is the lead.
int CTrickLogic::TrickWinner()
{
    const int plays = std::min(m_recorded, ChairCount());
    const int trump = m_trumpSuit;
    const int level = m_levelRank;
    auto cards = [&](int i) { return m_trickCards[static_cast<std::size_t>(i)].data(); };
    auto type = [&](int i) { return m_trickTypes[static_cast<std::size_t>(i)]; };
    if (type(0) != kPlayThrow) {
        // Starts from the winner already noted when that index lies within the recorded plays,
        // otherwise from the lead. The strict comparison keeps the standing play on ties.
        int best = ValidIndex(m_winnerIndex) && m_winnerIndex < plays ? m_winnerIndex : 0;
        for (int i = 1; i < plays; ++i)
            if (ComparePlayLists(kListSize, cards(best), type(best), cards(i), type(i), trump,
                                 level) < 0)
                best = i;
        return best;
    }
    // The lead wins a throw unless some follow passes MatchThrowFollow. Those that pass are
    // compared with each other through the structure it reports, not through their full card
    // lists.
    int best = 0;
    bool found = false;
    std::int32_t bestStructure[kListSize] = {};
    int bestType = 0;
    for (int i = 1; i < plays; ++i) {
        std::int32_t structure[kListSize] = {};
        int structureType = 0;
        if (MatchThrowFollow(kListSize, cards(0), type(0), cards(i), type(i), structure,
                             structureType, trump, level) > 0)
            continue;
        // The first candidate is accepted without a comparison, because bestStructure is still
        // empty at that point.
        if (!found ||
            ComparePlayFaces(bestStructure, bestType, structure, structureType, trump, level) < 0) {
            best = i;
            found = true;
            std::copy_n(structure, kListSize, bestStructure);
            bestType = structureType;
        }
    }
    return best;
}

// Returns 1 with the selection copied to out, 0 with out filled with -1, or -1 when a throw fails
// and out comes from the second CheckThrow call. The two unnamed arguments are ignored; the count
// is taken from the selection itself.
int CTrickLogic::CheckPlay(int chair, const std::int32_t* selection, int, int, std::int32_t* out)
{
    FillMinusOne(out, kListSize);
    // Only the chair's own cards may be played (a request names them from outside).
    if (!IsValidChair(chair) || !ChairHoldsList(chair, selection))
        return 0;
    std::int32_t hand[kListSize];
    HandOfChair(chair, hand, kListSize);
    const int trump = m_trumpSuit;
    const int level = m_levelRank;
    const int count = CountNonNegative(selection, kListSize);
    // A follow is judged against the first play of the trick, and its own shape does not matter
    // beyond IsLegalFollow. The tests below apply to leads.
    if (TrickUnderWay()) {
        if (!IsLegalFollow(hand, kListSize, selection, count, m_ledSuit, m_cardsLed,
                           m_trickCards[0].data(), trump, level))
            return 0;
        std::copy_n(selection, kListSize, out);
        return 1;
    }
    const int type = PlayType(selection, kListSize, trump, level);
    if (type != kPlayThrow) {
        std::copy_n(selection, kListSize, out);
        return 1;
    }
    if (!(RuleOptions() & kOptThrowAllowed))
        return 0;
    // The first call tests the throw. On success the selection is copied over whatever out holds,
    // so the player's own cards are what stands.
    if (CheckThrow(selection, chair, m_faceCounts, 0, out, trump, level)) {
        std::copy_n(selection, kListSize, out);
        return 1;
    }
    CheckThrow(selection, chair, m_faceCounts, 1, out, trump, level);
    return -1;
}
