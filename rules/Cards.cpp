/*
 * Supplies the card-list, face-count, flag and random helpers that the rules build on. They keep
 * no state of their own: callers own the arrays and pass the length. Yes-or-no answers are 1 or 0,
 * and the dice and permutation helpers draw through RandomBelow.
 */
#include "rules/Cards.h"

#include <algorithm>

#include "platform/core/Random.h"
#include "platform/core/Tick.h"

namespace rules
{

// Compares and does not subtract, so no difference can overflow. Empty slots of -1 sort behind
// real cards.
int CompareCardsDesc(const void* a, const void* b)
{
    const int x = *static_cast<const int*>(a);
    const int y = *static_cast<const int*>(b);
    return x > y ? -1 : (x < y ? 1 : 0);
}

int FillMinusOne(std::int32_t* list, int n)
{
    if (n > 0)
        std::fill_n(list, n, -1);
    return -1;
}

int ZeroInts(std::int32_t* list, int n)
{
    if (n > 0)
        std::fill_n(list, n, 0);
    return 0;
}

int CountNonNegative(const std::int32_t* list, int n)
{
    int count = 0;
    for (int i = 0; i < n; ++i)
        count += list[i] >= 0;
    return count;
}

int FirstValid(const std::int32_t* list, int n)
{
    for (int i = 0; i < n; ++i)
        if (list[i] != -1)
            return list[i];
    return -1;
}

int FirstNonZeroIndex(const std::int32_t* list, int n)
{
    for (int i = 0; i < n; ++i)
        if (list[i] != 0)
            return i;
    return 0;
}

int SumInts(const std::int32_t* list, int n)
{
    int sum = 0;
    for (int i = 0; i < n; ++i)
        sum += list[i];
    return sum;
}

// Empty slots are skipped, or two -1 entries would count as a duplicate.
int AllDistinct(const std::int32_t* list, int n)
{
    for (int i = 0; i < n; ++i) {
        if (list[i] == -1)
            continue;
        for (int j = i + 1; j < n; ++j)
            if (list[j] == list[i])
                return 0;
    }
    return 1;
}

// Refusing negative values keeps a search for -1 from matching an empty slot.
int ContainsCard(const std::int32_t* list, int n, int value)
{
    if (value < 0)
        return 0;
    for (int i = 0; i < n; ++i)
        if (list[i] != -1 && list[i] == value)
            return 1;
    return 0;
}

int HasAllCounts(const std::int32_t* have, const std::int32_t* need, int n)
{
    for (int i = 1; i < n; ++i)
        if (need[i] != 0 && have[i] < need[i])
            return 0;
    return 1;
}

// Call HasAllCounts first for all or nothing: taking {0,1,2} from {0,2,1} returns 0 and leaves
// {0,1,1}.
int SubtractCounts(std::int32_t* have, const std::int32_t* take, int n)
{
    for (int i = 1; i < n; ++i) {
        if (take[i] == 0)
            continue;
        if (have[i] < take[i])
            return 0;
        have[i] -= take[i];
    }
    return 1;
}

int AddCounts(std::int32_t* to, const std::int32_t* from, int n)
{
    for (int i = 1; i < n; ++i)
        to[i] += from[i];
    return 1;
}

// k limits the faces touched, not the cards: with k = 1 and amount 2, {0,2,0,3} becomes {0,0,0,3}
// and the result is 1.
int MoveCounts(std::int32_t* from, std::int32_t* to, int k, int amount, int n)
{
    int moved = 0;
    for (int i = 1; i < n && moved < k; ++i) {
        if (from[i] == 0)
            continue;
        to[i] += amount;
        from[i] -= amount;
        ++moved;
    }
    return moved;
}

// A word needs the full mask: bits 6 fails on a word of 2. An empty list gives 1 here, while
// AnyHasFlag gives 0.
int AllHaveFlag(const std::int32_t* words, int n, int bits)
{
    for (int i = 0; i < n; ++i)
        if ((words[i] & bits) != bits)
            return 0;
    return 1;
}

int AnyHasFlag(const std::int32_t* words, int n, int bits)
{
    for (int i = 0; i < n; ++i)
        if ((words[i] & bits) == bits)
            return 1;
    return 0;
}

// A range of 0 or less gives 0 without a draw.
int RandomBelow(int n)
{
    return n > 0 ? static_cast<int>(plat::RandomBelow(static_cast<std::uint32_t>(n))) : 0;
}

int RollTwoDice(int& a, int& b, int /*k*/)
{
    a = RandomBelow(6) + 1;
    b = RandomBelow(6) + 1;
    return 1;
}

int RandomPermutation(std::int32_t* out, int n, int /*k*/)
{
    // Fisher-Yates: uniform as a draw-and-reject loop would be, but bounded.
    for (int i = 0; i < n; ++i)
        out[i] = i;
    // The draw includes i itself, so an entry may stay in place; leaving it out would make some
    // orders impossible.
    for (int i = n - 1; i > 0; --i)
        std::swap(out[i], out[RandomBelow(i + 1)]);
    return 1;
}

int ElapsedSinceTick(std::uint32_t stamp, int& seconds, int& minutes, int cap)
{
    if (stamp == 0) {
        seconds = 0;
        minutes = 0;
        return 0;
    }
    seconds = static_cast<int>((GetTickCount() - stamp) / 1000);
    // Clearing seconds before the division clears minutes too. minutes restates the whole time and
    // is not a part beside seconds: 125 seconds gives 125 and 2.
    if (seconds > cap)
        seconds = 0;
    minutes = seconds / 60;
    return 1;
}

} // namespace rules
