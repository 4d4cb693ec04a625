#pragma once

#include <cstdint>

// Card model shared by every rules layer and the client.
//
// A card id is suit * 13 + rank - 1: suit 0 diamonds, 1 clubs, 2 hearts, 3 spades, 4 jokers;
// rank 1 is the two and 13 the ace. -1 marks an empty slot in every card list. A face index is
// suit * F + rank (F faces per suit, 14 here), so rank 0 of each suit is never used. A face-count
// array holds, per face index, how many cards of that face a hand or play has.
namespace rules
{

constexpr int kListSize = 64; // entries of an engine card list or face-count array
constexpr int kMaxChairs = 8;
constexpr int kNoCard = -1;

constexpr int kQueenOfSpades = 49;
constexpr int kJackOfDiamonds = 9;
constexpr int kTenOfClubs = 21;
constexpr int kAceOfHearts = 38;
constexpr int kTwoOfClubs = 13;
constexpr int kJackOfSpades = 48;

using CardList = std::int32_t[kListSize];
using FaceCounts = std::int32_t[kListSize];

constexpr int CardSuit(int id)
{
    return id / 13;
}
constexpr int CardRank(int id)
{
    return id % 13 + 1;
}
// qsort-style comparator over int card ids: sorts from high to low (spades first, ace first).
int CompareCardsDesc(const void* a, const void* b);

int FillMinusOne(std::int32_t* list, int n);
int ZeroInts(std::int32_t* list, int n);
int CountNonNegative(const std::int32_t* list, int n);
int FirstValid(const std::int32_t* list, int n);
// 0 when nothing is set, so "entry 0 set" and "none set" look alike (callers rely on it).
int FirstNonZeroIndex(const std::int32_t* list, int n);
int SumInts(const std::int32_t* list, int n);
int AllDistinct(const std::int32_t* list, int n);
int ContainsCard(const std::int32_t* list, int n, int value);

// Face-count helpers run over indexes 1..n-1: entry 0 is never a face.
int HasAllCounts(const std::int32_t* have, const std::int32_t* need, int n);
// Stops at the first shortfall with 0; entries before it stay reduced.
int SubtractCounts(std::int32_t* have, const std::int32_t* take, int n);
int AddCounts(std::int32_t* to, const std::int32_t* from, int n);
int MoveCounts(std::int32_t* from, std::int32_t* to, int k, int amount, int n);
int AllHaveFlag(const std::int32_t* words, int n, int bits);
int AnyHasFlag(const std::int32_t* words, int n, int bits);

// Random helpers draw from the process's one generator (never reseeded from the clock, so deals
// cannot be predicted); k only tells callers apart and no longer changes the result.
int RandomBelow(int n);
int RollTwoDice(int& a, int& b, int k);
int RandomPermutation(std::int32_t* out, int n, int k);
// Seconds and minutes since a tick stamp; seconds above cap count as 0. Returns 0 for stamp 0.
int ElapsedSinceTick(std::uint32_t stamp, int& seconds, int& minutes, int cap);

} // namespace rules
