#pragma once

#include <array>
#include <cstdint>

namespace rules
{

// The 27 values every rules object is built from, in the order of the chain's constructors:
// 1-7 the table layer, 8-21 the card layer, 22-27 the trick layer.
struct RulesParams {
    std::int32_t tableWord1 = -1;
    std::int32_t tableWord2 = -1;
    std::int32_t levelFactor = 1;
    std::int32_t chairCount = 4; // at most kMaxChairs
    std::int32_t ruleOptions = 0x45C0;
    std::int32_t tableWord6 = 0;
    std::int32_t chairCounterLimit = 3;
    std::int32_t cardCount = 52;
    std::int32_t packs = 1;
    std::int32_t cardWord10 = 13;
    std::int32_t kittySize = 0;
    std::int32_t faceKinds = 56;
    std::int32_t facesPerSuit = 14;
    std::int32_t rankArrayLength = 14;
    // Entry w: the fewest groups of width w that make a tractor; 0 turns that tractor kind off.
    std::array<std::int32_t, 16> minGroups{};
    std::int32_t turnSeconds = 20;
    std::int32_t paramD = 4;
    std::int32_t paramC = 2;
    std::int32_t highestBid = 400;
    std::int32_t lowestBid = 0;
    std::int32_t defaultBid = 100;
    std::int32_t paramA = 5;
    std::int32_t paramB = 30;
    std::int32_t levelStep = 1;
    std::int32_t levelThreshold = 80;
    std::int32_t lowestLevel = 1;
    std::int32_t highestLevel = 13;
};

// This game's values; every caller builds its rules object from these, so the client's checks and
// the server's table always agree.
constexpr RulesParams StandardParams()
{
    return RulesParams{};
}

// Rule option bits of RulesParams::ruleOptions.
enum RuleOption : std::int32_t {
    kOptStructuredFollow = 0x20,
    kOptThrowAllowed = 0x40,
    kOptThrowBySingles = 0x80,
    kOptForcedBySingles = 0x100,
    kOptForcedMostCards = 0x200,
    kOptForcedLowest = 0x400,
    kOptLevelAsSuitCard = 0x800,
    kOptTopNotNextToLevel = 0x1000,
    kOptLevelWrap = 0x2000,
    kOptRandomBanker = 0x4000,
    kOptNoLevelBridge = 0x8000,
    kOptThrowSkipOwnHand = 0x10000,
    kOptBidOnePass = 0x100000,
    kOptLowBidsWin = 0x200000,
    kOptNoStake = 0x400000,
    kOptLossToOwnDeposit = 0x4000000,
};

} // namespace rules
