#pragma once

#include <cstdint>

// The arithmetic of a deal's settlement, apart from any table: the rules object feeds it its
// chairs' values. Amounts are silver or score units; every sum is taken in 64 bits.
namespace rules
{

// Settlement modes of the start parameters.
enum SettlementMode : int {
    kModeStakeCapped = 0,
    kModeFixedFee = 1,
    kModeTax = 6,
    kModeDepositFee = 7,
    kModeFeeBySmallest = 8,
    kModeFeeByOwn = 9,
};

struct FeeRules {
    int mode = 0;
    int feeUnit = 0;
    int feeCap = 0;
    int feeRate = 0; // in 1/10000
    int feeThreshold = 0;
};

int SumChairs(const std::int32_t* values, int n);

// Plain score changes: each chair's points against the average of the other three.
void PlainScoreChanges(const std::int32_t* points, int n, std::int32_t* changes);

// Makes the changes add up to 0: the chair with the largest change in size (the first on ties)
// absorbs the remainder; a chair with exactly its points shares with it. Returns that chair.
int AbsorbRemainder(const std::int32_t* points, std::int32_t* changes, int n);

// Silver from score changes: change / base stake x multiplier, truncated, with the truncation
// remainder given to the absorbing chair so that silver is never created or lost.
void SilverFromScores(const std::int32_t* changes, int n, int absorber, int baseStake,
                      int multiplier, std::int32_t* silver);

// Cuts losses that exceed what a loser can pay (its own deposit with toOwnDeposit, else the
// smallest deposit at the table) and takes the cut part back from the winners in proportion to
// their winnings, rounding up. Returns the new sum of the changes.
int LimitLosses(const std::int32_t* deposits, std::int32_t* changes, int n, bool toOwnDeposit);

// Modes 6 (tax on winnings) and 1 (fixed fee, shortfalls taken from the winners); other modes take
// nothing. Changes lose the fees; returns the total fee.
int TakeFees(const FeeRules& rules, const std::int32_t* depositsBefore, std::int32_t* changes,
             std::int32_t* fees, int n);

// Modes 7, 8 and 9: fees from the deposits; after = deposit - fee, never below 0.
int TakeFeesByDeposit(const FeeRules& rules, const std::int32_t* deposits, std::int32_t* after,
                      std::int32_t* fees, int n);

// 1 when the fees and changes create no silver; else every change and fee becomes 0 and 0.
int CheckSettlement(std::int32_t* changes, std::int32_t* fees, int n, int totalFee);

} // namespace rules
