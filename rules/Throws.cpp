// Throws, tractors and groups, and the hint lists of the structured follow.
#include <algorithm>

#include "rules/TrickLogic.h"

using namespace rules;

namespace
{

using Counts = std::array<std::int32_t, kListSize>;

int Total(const std::int32_t* counts)
{
    return SumInts(counts, kListSize);
}

// Search loops that re-file structures are bounded: a hand has at most kListSize cards, so no
// honest search needs more rounds than that.
constexpr int kSearchBound = 4 * kListSize;

} // namespace

// Tests a throw against the cards left in the hands. With makeForced 0 it answers 1 when the throw
// stands and 0 when a part of it can be beaten, and out is not written. With makeForced set, out
// gets the part to be played instead and the answer is 1. A bad chair or a suit of -1 gives 0 and
// leaves out untouched.
int CTrickLogic::CheckThrowFaces(const std::int32_t* thrown, int chair, const HandCounts& hands,
                                 int makeForced, std::int32_t* out, int trump, int level)
{
    if (!IsValidChair(chair))
        return 0;
    // The thrown cards are taken out of a copy of the hands; otherwise the thrower would seem to
    // hold the cards under test.
    HandCounts rest = hands;
    SubtractCounts(rest[static_cast<std::size_t>(chair)].data(), thrown, kListSize);
    const int suit = SuitOfFaces(thrown, trump, level);
    if (suit == -1)
        return 0;
    const int options = RuleOptions();
    const bool skipOwn = !makeForced && (options & kOptThrowSkipOwnHand);
    // One higher card of the same suit is enough, so when faces are tested singly a thrown pair of
    // tens falls to a lone queen.
    auto beaten = [&](int face) {
        for (int c = 0; c < ChairCount(); ++c) {
            if (skipOwn && c == chair)
                continue;
            const auto& row = rest[static_cast<std::size_t>(c)];
            for (int g = 1; g < kListSize; ++g)
                if (row[static_cast<std::size_t>(g)] != 0 &&
                    EffectiveSuitOfFace(g, trump, level) == suit &&
                    CompareFaces(g, face, 1, 0, trump, level) > 0)
                    return true;
        }
        return false;
    };

    if (!makeForced && (options & kOptThrowBySingles)) {
        for (int face = 1; face < kListSize; ++face)
            if (thrown[face] != 0 && beaten(face))
                return 0;
        return 1;
    }
    // Here out becomes a single card from the beaten faces. kOptForcedMostCards goes before
    // kOptForcedLowest, and with neither set the last beaten face in number order is chosen.
    if (makeForced && (options & kOptForcedBySingles)) {
        int chosen = -1;
        for (int face = 1; face < kListSize; ++face) {
            if (thrown[face] == 0 || !beaten(face))
                continue;
            if (chosen < 0)
                chosen = face;
            else if (options & kOptForcedMostCards) {
                if (thrown[face] > thrown[chosen] ||
                    (thrown[face] == thrown[chosen] &&
                     CompareFaces(face, chosen, 0, 0, trump, level) > 0))
                    chosen = face;
            } else if (options & kOptForcedLowest) {
                if (CompareFaces(face, chosen, 0, 0, trump, level) < 0)
                    chosen = face;
            } else {
                chosen = face;
            }
        }
        if (chosen < 0)
            chosen = LowestFace(thrown, 0, trump, level);
        std::int32_t one[kListSize] = {};
        if (chosen > 0)
            one[chosen] = 1;
        PickCardsByFaces(one, out, chair);
        return 1;
    }

    // Structure by structure: tractors of each width, then groups of each width.
    const int packs = m_params.packs;
    // Each beaten structure overwrites the one before. The search goes from wide to narrow,
    // tractors before groups and high groups before low, so a throw whose pair and single both
    // fall ends with the single.
    Counts forced{};
    bool anyBeaten = false;
    auto against = [&](auto&& theirsOf, const std::int32_t* ours, auto&& higher) {
        for (int c = 0; c < ChairCount(); ++c) {
            if (!makeForced && (options & kOptThrowSkipOwnHand) && c == chair)
                continue;
            Counts hand = rest[static_cast<std::size_t>(c)];
            Counts theirs{};
            if (theirsOf(hand.data(), theirs.data()) && higher(theirs.data(), ours))
                return true;
        }
        return false;
    };
    Counts work{};
    std::copy_n(thrown, kListSize, work.begin());
    for (int w = packs; w >= 2; --w) {
        Counts ours{};
        int run = 0;
        // Found structures are cut out of work, so no thrown card is tested twice. run returns to
        // 0 each round because TakeTractor stores the found length there, and a value above 0
        // would demand that length next time.
        for (int guard = 0; guard < kSearchBound && TakeTractor(MinGroups(w), w, work.data(), suit,
                                                                ours.data(), 1, run, trump, level);
             ++guard, run = 0) {
            const int oursTotal = Total(ours.data());
            const bool beat = against(
                [&](std::int32_t* hand, std::int32_t* theirs) {
                    int any = 0;
                    return TakeTractor(MinGroups(w), w, hand, suit, theirs, 0, any, trump, level) !=
                           0;
                },
                ours.data(),
                [&](const std::int32_t* theirs, const std::int32_t* o) {
                    // A thrown run of three pairs has 6 cards, so an answer of two pairs totals 4
                    // and fails however high it is.
                    return Total(theirs) >= oursTotal &&
                           CompareFaces(HighestFace(theirs, 1, trump, level),
                                        HighestFace(o, 1, trump, level), 1, 1, trump, level) > 0;
                });
            if (beat) {
                if (!makeForced)
                    return 0;
                forced = ours;
                anyBeaten = true;
            }
        }
    }
    for (int w = packs; w >= 1; --w) {
        Counts ours{};
        for (int guard = 0;
             guard < kSearchBound && TakeGroup(w, work.data(), suit, ours.data(), 1, trump, level);
             ++guard) {
            const bool beat = against(
                [&](std::int32_t* hand, std::int32_t* theirs) {
                    return TakeGroup(w, hand, suit, theirs, 0, trump, level) != 0;
                },
                ours.data(),
                [&](const std::int32_t* theirs, const std::int32_t* o) {
                    return CompareGroupFaces(theirs, o, trump, level) > 0;
                });
            if (beat) {
                if (!makeForced)
                    return 0;
                forced = ours;
                anyBeaten = true;
            }
        }
    }
    if (!makeForced)
        return 1;
    // With no part beaten the lowest thrown face is forced with all its copies: a king and two
    // fives give both fives.
    if (!anyBeaten) {
        forced.fill(0);
        const int low = LowestFace(thrown, 0, trump, level);
        if (low > 0)
            forced[static_cast<std::size_t>(low)] = thrown[low];
    }
    PickCardsByFaces(forced.data(), out, chair);
    return 1;
}

int CTrickLogic::CheckThrow(const std::int32_t* list, int chair, const HandCounts& hands,
                            int makeForced, std::int32_t* out, int trump, int level)
{
    std::int32_t counts[kListSize] = {};
    FaceCountsOfList(list, kListSize, counts);
    return CheckThrowFaces(counts, chair, hands, makeForced, out, trump, level);
}

// Finds a run of neighbouring faces with width copies each and writes it to out. A runLength of 0
// accepts any run of at least minGroups and receives the length found; a positive value asks for
// that length. counts changes only when take is set and a run was found, since the search works on
// copies.
int CTrickLogic::TakeTractor(int minGroups, int width, std::int32_t* counts, int suit,
                             std::int32_t* out, int take, int& runLength, int trump, int level)
{
    Counts copy{};
    std::copy_n(counts, kListSize, copy.begin());
    const int F = m_params.facesPerSuit;
    // Face numbers are suit times facesPerSuit plus rank. With 15 faces per suit, suit 2 and
    // levels 1 to 13, low is 31 and high is 43.
    const int low = suit * F + m_params.lowestLevel;
    const int high = suit * F + m_params.highestLevel;
    const bool plainSuit = suit >= 0 && suit < 4 && suit != trump;
    const bool levelOutside = level != m_params.lowestLevel && level != m_params.highestLevel;
    if ((RuleOptions() & kOptLevelWrap) && plainSuit && high < kListSize && copy[low] >= width &&
        copy[high] >= width && (levelOutside || (RuleOptions() & kOptLevelAsSuitCard))) {
        // The top group may close a run that starts at the lowest rank.
        Counts aside = copy;
        // The top group is set aside and the rest searched for a run one group shorter. With pairs
        // of ranks 1, 2 and 13 and a minimum of 3, the search needs two groups, finds 1-2, and 13
        // makes it three.
        aside[static_cast<std::size_t>(high)] -= width;
        int run = runLength > 0 ? runLength - 1 : 0;
        if (FindTractor(minGroups - 1, width, aside.data(), suit, out, 1, run, trump, level) &&
            out[low] > 0) {
            out[high] += width;
            runLength = run + 1;
            if (take)
                std::copy(aside.begin(), aside.end(), counts);
            return 1;
        }
    }
    if (!FindTractor(minGroups, width, copy.data(), suit, out, 1, runLength, trump, level))
        return 0;
    if (take)
        std::copy(copy.begin(), copy.end(), counts);
    return 1;
}

// Searches from the top down, so the highest fitting run is returned. With pairs of 5, 6, 7 and 10
// and a minimum of 2, the lone 10 is dropped and 5-6-7 is taken with runLength 3; asked for
// exactly 2, it gives 6-7. out is cleared even when nothing is found.
int CTrickLogic::FindTractor(int minGroups, int width, std::int32_t* counts, int suit,
                             std::int32_t* out, int take, int& runLength, int trump, int level)
{
    ZeroInts(out, kListSize);
    if (minGroups <= 0 || width <= 0 || Total(counts) < minGroups * width)
        return 0;
    int faces[kListSize];
    int n = 0;
    for (int face = 1; face < kListSize; ++face)
        if (counts[face] >= width && EffectiveSuitOfFace(face, trump, level) == suit)
            faces[n++] = face;
    std::sort(faces, faces + n,
              [&](int a, int b) { return CompareFaces(a, b, 0, 1, trump, level) < 0; });
    const int wanted = runLength;
    int top = n - 1; // the run covers faces[bottom..top]
    int bottom = top;
    auto takeRun = [&](int from, int to) {
        for (int i = from; i <= to; ++i) {
            out[faces[i]] = width;
            if (take)
                counts[faces[i]] -= width;
        }
        if (wanted == 0)
            runLength = to - from + 1;
        return 1;
    };
    while (top >= 0) {
        const int length = top - bottom + 1;
        if (wanted > 0 && length == wanted)
            return takeRun(bottom, top);
        if (bottom > 0 && AreConsecutiveFaces(faces[bottom - 1], faces[bottom], 1, trump, level)) {
            --bottom;
            continue;
        }
        if (wanted == 0 && length >= minGroups)
            return takeRun(bottom, top);
        top = bottom - 1;
        bottom = top;
    }
    return 0;
}

// A face with spare copies also serves: asked for a pair, three kings give two, and one stays in
// counts when take is set. On failure out is left cleared.
int CTrickLogic::TakeGroup(int width, std::int32_t* counts, int suit, std::int32_t* out, int take,
                           int trump, int level)
{
    ZeroInts(out, kListSize);
    if (width <= 0)
        return 0;
    Counts candidates{};
    for (int face = 1; face < kListSize; ++face)
        if (counts[face] >= width && EffectiveSuitOfFace(face, trump, level) == suit)
            candidates[static_cast<std::size_t>(face)] = counts[face];
    const int face = HighestFace(candidates.data(), 0, trump, level);
    if (face < 0)
        return 0;
    out[face] = width;
    if (take)
        counts[face] -= width;
    return 1;
}

// A result above 0 puts a ahead. Having more cards than b is enough for that; otherwise the top
// faces decide.
int CTrickLogic::CompareTractorFaces(const std::int32_t* a, const std::int32_t* b, int trump,
                                     int level)
{
    if (Total(b) < Total(a))
        return 1;
    return CompareFaces(HighestFace(a, 1, trump, level), HighestFace(b, 1, trump, level), 1, 1,
                        trump, level);
}

int CTrickLogic::CompareGroupFaces(const std::int32_t* a, const std::int32_t* b, int trump,
                                   int level)
{
    return CompareFaces(FirstUsedFace(a), FirstUsedFace(b), 1, 0, trump, level);
}

int CTrickLogic::FirstUsedFace(const std::int32_t* counts)
{
    for (int face = 1; face < kListSize; ++face)
        if (counts[face] != 0)
            return face;
    return -1;
}

// Answers -1 when a follow trumps the throw, which takes a follow of trump alone with a
// counterpart for each led tractor and group, and 1 otherwise. out and outType take the first
// counterpart, which is the widest, or the highest trump as a single. They may be filled before a
// later structure fails, so use them only with -1.
int CTrickLogic::MatchThrowFollow(int count, const std::int32_t* lead, int,
                                  const std::int32_t* follow, int, std::int32_t* out, int& outType,
                                  int trump, int level)
{
    count = std::clamp(count, 0, kListSize);
    Counts leadCounts{};
    Counts followCounts{};
    FaceCountsOfList(lead, count, leadCounts.data());
    FaceCountsOfList(follow, count, followCounts.data());
    const int ledSuit = SuitOfFaces(leadCounts.data(), trump, level);
    const int first = FirstValid(follow, count);
    if (ledSuit == trump || first < 0 || NumberOfSuits(follow, count, trump, level) >= 2 ||
        !IsTrump(SuitOf(first), RankOf(first), trump, level))
        return 1;
    const int followSuit = EffectiveSuit(first, trump, level);
    bool matched = false;
    auto keep = [&](const Counts& structure, int type) {
        if (matched)
            return;
        matched = true;
        std::copy(structure.begin(), structure.end(), out);
        outType = type;
    };
    for (int w = m_params.packs; w >= 2; --w) {
        Counts ours{};
        int run = 0;
        for (int guard = 0;
             guard < kSearchBound && TakeTractor(MinGroups(w), w, leadCounts.data(), ledSuit,
                                                 ours.data(), 1, run, trump, level);
             ++guard, run = 0) {
            Counts theirs{};
            // The led length becomes the length wanted: a led run of three pairs is not matched by
            // a trump run of two.
            int length = run;
            if (!TakeTractor(MinGroups(w), w, followCounts.data(), followSuit, theirs.data(), 1,
                             length, trump, level))
                return 1;
            keep(theirs, TractorTypeOfWidth(w));
        }
        for (int guard = 0; guard < kSearchBound &&
                            TakeGroup(w, leadCounts.data(), ledSuit, ours.data(), 1, trump, level);
             ++guard) {
            Counts theirs{};
            if (!TakeGroup(w, followCounts.data(), followSuit, theirs.data(), 1, trump, level))
                return 1;
            keep(theirs, GroupTypeOfWidth(w));
        }
    }
    if (!matched) {
        Counts single{};
        const int face = HighestFace(followCounts.data(), 0, trump, level);
        if (face > 0)
            single[static_cast<std::size_t>(face)] = 1;
        keep(single, kPlaySingle);
    }
    return -1;
}

int CTrickLogic::FollowsStructureList(const std::int32_t* ledCards, int count, int ledSuit,
                                      const std::int32_t* hand, std::int32_t* selection, int pick,
                                      int trump, int level)
{
    Counts led{};
    FaceCountsOfList(ledCards, std::clamp(count, 0, kListSize), led.data());
    return FollowsStructure(led.data(), ledSuit, hand, selection, pick, trump, level);
}

// Judges a follow, or builds one when pick is set. Each led tractor or group is matched with the
// longest piece in the hand, then shorter pieces, then narrower ones. Without pick the selection
// must have the same pieces or the answer is 0; with pick they are added to selection. Led singles
// in bucket 0 are not visited, so pick may leave selection short of the led count.
int CTrickLogic::FollowsStructure(const std::int32_t* led, int ledSuit, const std::int32_t* hand,
                                  std::int32_t* selection, int pick, int trump, int level)
{
    HintLists leadLists, handLists, selLists;
    BuildHintLists(led, ledSuit, leadLists, trump, level);
    BuildHintLists(hand, ledSuit, handLists, trump, level);
    BuildHintLists(selection, ledSuit, selLists, trump, level);
    int remaining = Total(led);

    for (int bucket = kHintBuckets - 1; bucket >= 1; --bucket) {
        for (const auto& structure : leadLists[bucket]) {
            const int groups = bucket == 1 ? 1 : bucket;
            int width = Total(structure.data()) / groups;
            int matched = 0;
            int m = groups;
            bool ended = false;
            for (int guard = 0; guard < kSearchBound && !ended && matched < groups; ++guard) {
                // m is the number of groups sought now. Led 5-5 6-6 7-7 against nine cards with
                // 9-9 10-10 and Q-Q: m 3 fails, m 2 takes nines and tens if two pairs make a run,
                // and m 1 takes the queens.
                if (m > 0 && HasStructure(handLists, m, width)) {
                    Counts taken{};
                    if (pick) {
                        TakeStructure(handLists, m, width, taken.data(), ledSuit, trump, level);
                        AddCounts(selection, taken.data(), kListSize);
                    } else {
                        if (!HasStructure(selLists, m, width))
                            return 0;
                        TakeStructure(selLists, m, width, taken.data(), ledSuit, trump, level);
                        RemoveFromHintLists(handLists, taken.data(), ledSuit, trump, level);
                    }
                    matched += m;
                    remaining -= m * width;
                    m = groups - matched;
                    continue;
                }
                // The hand has no more cards of the suit than are still owed, so all must be
                // played and shape no longer matters; without pick, comparing totals is enough.
                if (HintListsTotal(handLists) <= remaining) {
                    if (pick) {
                        SumHintLists(handLists, selection);
                        return 1;
                    }
                    return HintListsTotal(selLists) >= HintListsTotal(handLists) ? 1 : 0;
                }
                // Not even one group of this width is left. Triples give way to pairs once no face
                // has three copies, and with no pair left the structure asks for nothing more.
                if (m == 1) {
                    if (width > 2 && CountFacesWithAtLeast(handLists, width) == 0)
                        --width;
                    else if (width <= 2 && CountFacesWithAtLeast(handLists, 2) == 0)
                        ended = true;
                }
                if (--m <= 0)
                    m = groups - matched;
            }
        }
    }
    return 1;
}

// Cuts one suit into structures filed by number of groups: 5-5 6-6 9-9 K puts a run in bucket 2,
// the nines in bucket 1 and the king in bucket 0, if two pairs make a run. Tractors go before
// groups of the same width, which would break them up. Entries are added without clearing lists.
int CTrickLogic::BuildHintLists(const std::int32_t* counts, int suit, HintLists& lists, int trump,
                                int level)
{
    Counts work{};
    std::copy_n(counts, kListSize, work.begin());
    auto file = [&](int bucket, const Counts& structure) {
        lists[std::clamp(bucket, 0, kHintBuckets - 1)].push_back(structure);
    };
    for (int w = m_params.packs; w >= 2; --w) {
        Counts found{};
        int run = 0;
        for (int guard = 0; guard < kSearchBound && TakeTractor(MinGroups(w), w, work.data(), suit,
                                                                found.data(), 1, run, trump, level);
             ++guard, run = 0)
            file(Total(found.data()) / w, found);
        for (int guard = 0;
             guard < kSearchBound && TakeGroup(w, work.data(), suit, found.data(), 1, trump, level);
             ++guard)
            file(1, found);
    }
    Counts single{};
    for (int guard = 0;
         guard < kSearchBound && TakeGroup(1, work.data(), suit, single.data(), 1, trump, level);
         ++guard)
        file(0, single);
    return 1;
}

// Width is cards divided by groups: six cards in bucket 3 are pairs. Longer tractors also meet a
// shorter need, hence the scan upwards.
int CTrickLogic::HasStructure(const HintLists& lists, int firstBucket, int width) const
{
    for (int b = std::max(firstBucket, 0); b < kHintBuckets; ++b)
        for (const auto& s : lists[b])
            if (Total(s.data()) / std::max(b, 1) == width)
                return 1;
    return 0;
}

// The shortest structure that is long enough is used, which spares longer runs, and its unused
// groups are filed again.
int CTrickLogic::TakeStructure(HintLists& lists, int firstBucket, int width, std::int32_t* out,
                               int suit, int trump, int level)
{
    for (int b = std::max(firstBucket, 0); b < kHintBuckets; ++b)
        for (auto it = lists[b].begin(); it != lists[b].end(); ++it)
            if (Total(it->data()) / std::max(b, 1) == width)
                return RemoveFromStructure(lists, b, std::max(firstBucket, 1), it, out, nullptr,
                                           suit, trump, level);
    return 0;
}

// Unlike TakeStructure, this needs one structure containing the exact wanted cards, and removes
// those.
int CTrickLogic::TakeCoveringStructure(HintLists& lists, int firstBucket, int width,
                                       const std::int32_t* wanted, int suit, int trump, int level)
{
    for (int b = std::max(firstBucket, 0); b < kHintBuckets; ++b)
        for (auto it = lists[b].begin(); it != lists[b].end(); ++it)
            if (Total(it->data()) / std::max(b, 1) == width &&
                HasAllCounts(it->data(), wanted, kListSize)) {
                Counts moved{};
                return RemoveFromStructure(lists, b, 0, it, moved.data(), wanted, suit, trump,
                                           level);
            }
    return 0;
}

int CTrickLogic::RemoveFromStructure(HintLists& lists, int bucket, int groups,
                                     HintLists::Bucket::iterator node, std::int32_t* moved,
                                     const std::int32_t* wanted, int suit, int trump, int level)
{
    // The entry is copied before the erase invalidates node; callers return at once and do not use
    // their iterator again.
    Counts rest = *node;
    lists[bucket].erase(node);
    int result = 1;
    if (wanted) {
        result = SubtractCounts(rest.data(), wanted, kListSize);
        std::copy_n(wanted, kListSize, moved);
    } else {
        const int width = Total(rest.data()) / std::max(bucket, 1);
        ZeroInts(moved, kListSize);
        result = MoveCounts(rest.data(), moved, groups, width, kListSize) == groups;
    }
    // Taking one pair from a run of three leaves four cards that may be a shorter run or loose
    // pairs, so they are sorted anew.
    if (Total(rest.data()) > 0)
        BuildHintLists(rest.data(), suit, lists, trump, level);
    return result;
}

int CTrickLogic::HintListsTotal(const HintLists& lists) const
{
    int total = 0;
    for (int b = 0; b < kHintBuckets; ++b)
        for (const auto& s : lists[b])
            total += Total(s.data());
    return total;
}

// out is added to and not cleared, so a plain sum needs a zeroed table, and the result includes
// what out held before.
int CTrickLogic::SumHintLists(const HintLists& lists, std::int32_t* out) const
{
    for (int b = 0; b < kHintBuckets; ++b)
        for (const auto& s : lists[b])
            AddCounts(out, s.data(), kListSize);
    return Total(out);
}

int CTrickLogic::CountFacesWithAtLeast(const HintLists& lists, int n) const
{
    int faces = 0;
    for (int b = 0; b < kHintBuckets; ++b)
        for (const auto& s : lists[b])
            for (int face = 1; face < kListSize; ++face)
                faces += s[static_cast<std::size_t>(face)] >= n && n > 0;
    return faces;
}

int CTrickLogic::HintListsCover(const HintLists& lists, const std::int32_t* wanted) const
{
    Counts sum{};
    SumHintLists(lists, sum.data());
    return HasAllCounts(sum.data(), wanted, kListSize);
}

// Removing cards can break runs, so the lists are summed, reduced and rebuilt. The old entries
// must go before that, because BuildHintLists appends and would count cards twice.
int CTrickLogic::RemoveFromHintLists(HintLists& lists, const std::int32_t* wanted, int suit,
                                     int trump, int level)
{
    Counts sum{};
    SumHintLists(lists, sum.data());
    const int result = SubtractCounts(sum.data(), wanted, kListSize);
    FreeHintLists(lists);
    BuildHintLists(sum.data(), suit, lists, trump, level);
    return result;
}
