/*
 * Turns a deal's points into score changes, silver changes and fees, with one array entry per
 * chair. AbsorbRemainder brings the score changes to a sum of 0 and returns the chair that
 * SilverFromScores then needs for its own truncation remainder. Losses can be cut to what the
 * deposits cover, and fees come either out of the changes or straight from the deposits. No state
 * is kept between calls: the caller owns the arrays, and most functions rewrite them in place.
 */
#include "rules/Settlement.h"

#include <algorithm>
#include <cstdlib>

namespace rules
{
namespace
{

// ceil(a / b) for a >= 0, b > 0.
std::int64_t CeilDiv(std::int64_t a, std::int64_t b)
{
    // Adding b - 1 before the truncating division rounds up: 7 / 2 becomes (7 + 1) / 2 = 4, while
    // 6 / 2 stays 3.
    return (a + b - 1) / b;
}

std::int32_t Clamp32(std::int64_t v)
{
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(v, INT32_MIN, INT32_MAX));
}

} // namespace

int SumChairs(const std::int32_t* values, int n)
{
    std::int64_t sum = 0;
    for (int i = 0; i < n; ++i)
        sum += values[i];
    return Clamp32(sum);
}

void PlainScoreChanges(const std::int32_t* points, int n, std::int32_t* changes)
{
    const std::int64_t total = SumChairs(points, n);
    // Keeps a single chair from dividing by zero. Points 10, 20, 30, 40 give -20, -6, 7, 20:
    // truncation leaves a sum of 1, and AbsorbRemainder then turns the first chair's -20 into -21.
    const int others = std::max(1, n - 1);
    for (int i = 0; i < n; ++i)
        changes[i] = Clamp32(points[i] - (total - points[i]) / others);
}

int AbsorbRemainder(const std::int32_t* points, std::int32_t* changes, int n)
{
    if (n <= 0)
        return -1;
    int absorber = 0;
    for (int i = 1; i < n; ++i)
        if (std::llabs(changes[i]) > std::llabs(changes[absorber]))
            absorber = i;
    changes[absorber] = Clamp32(std::int64_t{changes[absorber]} - SumChairs(changes, n));

    int twin = -1;
    for (int i = 0; i < n; ++i)
        if (i != absorber && points[i] == points[absorber])
            twin = i;
    if (twin >= 0) {
        // Averaging keeps two chairs with equal points within one unit of each other: -9 and -6
        // become -8 and -7.
        const std::int64_t pair = std::int64_t{changes[absorber]} + changes[twin];
        changes[twin] = Clamp32(pair / 2);
        // An odd pair leaves one unit over: it stays with the absorber so the sum remains 0.
        changes[absorber] = Clamp32(pair - pair / 2);
    }
    return absorber;
}

void SilverFromScores(const std::int32_t* changes, int n, int absorber, int baseStake,
                      int multiplier, std::int32_t* silver)
{
    std::int64_t others = 0;
    for (int i = 0; i < n; ++i) {
        // The division truncates before the multiplication, so part of a base stake counts for
        // nothing: 250 / 100 x 3 is 6, not 7.
        silver[i] = baseStake > 0 ? Clamp32(std::int64_t{changes[i] / baseStake} * multiplier) : 0;
        if (i != absorber)
            others += silver[i];
    }
    if (absorber >= 0 && absorber < n)
        silver[absorber] = Clamp32(-others);
}

int LimitLosses(const std::int32_t* deposits, std::int32_t* changes, int n, bool toOwnDeposit)
{
    std::int64_t winnings = 0;
    std::int32_t entry[16] = {};
    n = std::min(n, 16);
    for (int i = 0; i < n; ++i) {
        // The winnings on entry stay the weights for each loser's cut, even after earlier cuts
        // have lowered the winners' changes.
        entry[i] = changes[i];
        if (changes[i] > 0)
            winnings += changes[i];
    }
    std::int32_t smallest = n > 0 ? *std::min_element(deposits, deposits + n) : 0;
    smallest = std::max(smallest, 0);
    for (int i = 0; i < n; ++i) {
        if (changes[i] >= 0)
            continue;
        const std::int64_t cap = toOwnDeposit ? std::max(deposits[i], 0) : smallest;
        const std::int64_t loss = -std::int64_t{changes[i]};
        if (loss <= cap)
            continue;
        const std::int64_t cut = loss - cap;
        changes[i] = Clamp32(-cap);
        if (winnings <= 0)
            continue;
        for (int j = 0; j < n; ++j)
            if (entry[j] > 0) {
                // A cut of 40 against winnings of 70 and 30 takes 28 and 12. A cut of 10 against
                // three equal winnings takes 4 from each, so rounding errs towards a sum below 0.
                const std::int64_t back = CeilDiv(cut * entry[j], winnings);
                changes[j] = Clamp32(std::max<std::int64_t>(0, changes[j] - back));
            }
    }
    return SumChairs(changes, n);
}

int TakeFees(const FeeRules& rules, const std::int32_t* depositsBefore, std::int32_t* changes,
             std::int32_t* fees, int n)
{
    std::int64_t total = 0;
    if (rules.mode == kModeTax) {
        for (int i = 0; i < n; ++i) {
            const std::int64_t c = changes[i];
            if (c <= 100)
                continue;
            const std::int64_t k = c / 100;
            std::int64_t f = std::int64_t{rules.feeUnit} * k;
            if (c > 100000)
                f *= 5;
            else if (c > 10000)
                f = CeilDiv(c, 20000) * rules.feeUnit * k; // ceil(c x 0.00005)
            // The tax is at most 5 per full 100 won. With feeUnit 1, a win of 30000 has k = 300
            // and a factor of 2, so it pays 600, under its limit of 1500.
            f = std::clamp<std::int64_t>(f, 0, 5 * k);
            changes[i] = Clamp32(c - f);
            fees[i] = Clamp32(fees[i] + f);
            total += f;
        }
    } else if (rules.mode == kModeFixedFee) {
        std::int64_t shortfall = 0;
        for (int i = 0; i < n; ++i) {
            const std::int64_t can = std::int64_t{changes[i]} + depositsBefore[i];
            const std::int64_t f = std::clamp<std::int64_t>(can, 0, std::max(rules.feeCap, 0));
            // What a chair can't pay is carried over: with a feeCap of 50 and 20 left after the
            // deal, it pays 20 and adds 30 to the shortfall.
            shortfall += std::max(rules.feeCap, 0) - f;
            changes[i] = Clamp32(changes[i] - f);
            fees[i] = Clamp32(fees[i] + f);
            total += f;
        }
        // Winners cover the shortfall in chair order, each down to 0 at most; what is still open
        // after the last winner is not collected.
        for (int i = 0; i < n && shortfall > 0; ++i) {
            if (changes[i] <= 0)
                continue;
            const std::int64_t f = std::min<std::int64_t>(shortfall, changes[i]);
            changes[i] = Clamp32(changes[i] - f);
            fees[i] = Clamp32(fees[i] + f);
            total += f;
            shortfall -= f;
        }
    }
    return Clamp32(total);
}

int TakeFeesByDeposit(const FeeRules& rules, const std::int32_t* deposits, std::int32_t* after,
                      std::int32_t* fees, int n)
{
    std::int64_t total = 0;
    std::int64_t smallest = 0;
    // Empty or negative deposits don't count as the smallest, so one broke chair doesn't bring the
    // mode 8 fee to 0 for the others.
    for (int i = 0; i < n; ++i)
        if (deposits[i] > 0 && (smallest == 0 || deposits[i] < smallest))
            smallest = deposits[i];
    for (int i = 0; i < n; ++i) {
        const std::int64_t d = std::max(deposits[i], 0);
        std::int64_t f = 0;
        if (rules.mode == kModeDepositFee)
            f = std::max(rules.feeCap, 0);
        else if (rules.mode == kModeFeeBySmallest && smallest > 0 && smallest >= rules.feeThreshold)
            f = CeilDiv(std::int64_t{std::max(rules.feeRate, 0)} * smallest, 10000);
        else if (rules.mode == kModeFeeByOwn && d > 0 && d >= rules.feeThreshold)
            f = CeilDiv(std::int64_t{std::max(rules.feeRate, 0)} * d, 10000);
        f = std::min(f, d);
        after[i] = Clamp32(d - f);
        fees[i] = Clamp32(f);
        total += f;
    }
    return Clamp32(total);
}

int CheckSettlement(std::int32_t* changes, std::int32_t* fees, int n, int totalFee)
{
    // The changes are already net of fees, so a fee of 30 needs a sum of -30 or less. A loss of
    // silver through rounding up passes.
    if (std::int64_t{totalFee} + SumChairs(changes, n) <= 0)
        return 1;
    std::fill(changes, changes + n, 0);
    std::fill(fees, fees + n, 0);
    return 0;
}

} // namespace rules
