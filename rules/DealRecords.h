#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

// The fixed-layout records of a deal, shared by the client, the server and the tests.
// Little-endian, packed, every field a signed 32-bit int unless noted; card lists hold card ids
// padded with -1; chair arrays have 8 entries of which the first chair-count are used (4 chairs
// in this game, so some arrays have only 4). Reserved words are always 0.
//
// Each record lists its fields once (Fields) in wire order; Write and Read walk that list, so the
// struct and the wire agree by construction and the static_asserts pin every named offset.
namespace rules
{

using Bytes = std::vector<std::uint8_t>;

// One chair's start of a deal (game-start notification).
struct GameStartRecord {
    static constexpr std::size_t kSize = 116;
    std::int32_t gameCount = 0; // 1 for the table's first deal
    std::int32_t levelGoal = 0;
    std::int32_t multiplier = 0;
    std::int32_t baseStake = 0;
    std::int32_t mainChair = 0;
    std::int32_t currentChair = 0;
    std::int32_t firstReceiver = 0;
    std::int32_t firstLeader = 0;
    std::int32_t trumpSuit = 0;
    std::int32_t levelRank = 0;
    std::int32_t turnSeconds = 0;
    std::int32_t paramA = 0;
    std::int32_t paramB = 0;
    std::int32_t paramD = 0;
    std::int32_t paramC = 0;
    std::int32_t anyOption4000 = 0;
    std::int32_t hand[13] = {};

    template <class F> void Fields(F&& f)
    {
        f(gameCount), f(levelGoal), f(multiplier), f(baseStake), f(mainChair), f(currentChair);
        f(firstReceiver), f(firstLeader), f(trumpSuit), f(levelRank), f(turnSeconds), f(paramA);
        f(paramB), f(paramD), f(paramC), f(anyOption4000), f(hand);
    }
    Bytes Write() const;
    bool Read(std::span<const std::uint8_t> bytes);
};

// One chair's view of a running deal (reply to the snapshot request).
struct GameSnapshotRecord {
    static constexpr std::size_t kSize = 756;
    std::int32_t gameCount = 0;
    std::int32_t levelGoal = 0;
    std::int32_t multiplier = 0;
    std::int32_t baseStake = 0;
    std::int32_t mainChair = 0;
    std::int32_t currentChair = 0;
    std::int32_t stateFlags = 0;
    std::int32_t firstReceiver = 0;
    std::int32_t firstLeader = 0;
    std::int32_t trumpSuit = 0;
    std::int32_t levelRank = 0;
    std::int32_t turnSeconds = 0;
    std::int32_t paramA = 0;
    std::int32_t paramB = 0;
    std::int32_t paramD = 0;
    std::int32_t paramC = 0;
    std::int32_t anyOption4000 = 0;
    std::int32_t lastCaller = -1; // chair of the last accepted trump call
    std::int32_t callWord0 = 0;   // only when lastCaller is a chair
    std::int32_t callShown = 0;   // only when lastCaller is a chair
    std::int32_t trickPlays = 0;  // plays made in the current trick, 0 between tricks
    std::int32_t trickChairs[4] = {};
    std::int32_t trickTypes[4] = {};
    std::int32_t trickCards[4][13] = {};
    std::int32_t taken[4][16] = {}; // the first 16 scoring cards each chair took
    std::int32_t takenCount[4] = {};
    std::int32_t points[4] = {};
    std::int32_t cardsHeld[4] = {};
    std::int32_t hand[13] = {};
    std::int32_t exposureState[4] = {}; // by exposure index: 0 undecided, 2 exposed
    std::int32_t exposureChair[4] = {};
    std::int32_t firstLeadMade = 0;
    std::int32_t queenPlayer = -1;
    std::int32_t jackPlayer = -1;
    std::int32_t suitLed[4] = {};
    std::int32_t exitRequests[4] = {};

    template <class F> void Fields(F&& f)
    {
        f(gameCount), f(levelGoal), f(multiplier), f(baseStake), f(mainChair), f(currentChair);
        f(stateFlags), f(firstReceiver), f(firstLeader), f(trumpSuit), f(levelRank);
        f(turnSeconds), f(paramA), f(paramB), f(paramD), f(paramC), f(anyOption4000);
        f(lastCaller), f(callWord0), f(callShown), f(trickPlays), f(trickChairs), f(trickTypes);
        f(trickCards), f(taken), f(takenCount), f(points), f(cardsHeld), f(hand);
        f(exposureState), f(exposureChair), f(firstLeadMade), f(queenPlayer), f(jackPlayer);
        f(suitLed), f(exitRequests);
    }
    Bytes Write() const;
    bool Read(std::span<const std::uint8_t> bytes);
};

// The settlement of a deal (game-result notification). The table, trick and game layers each
// fill their own block.
struct GameResultRecord {
    static constexpr std::size_t kSize = 1028;
    static constexpr std::size_t kTitleSize = 16;
    // Table block.
    std::int32_t resultFlags = 0; // 0x1 over, 0x10 all hearts to one chair, 0x20 all 16 points
    std::int32_t flagWord = 0;
    std::int32_t chairCount = 0;
    std::int32_t gameCount = 0;
    std::int32_t mainChair = 0;
    std::int32_t side[8] = {};
    std::int32_t mainSideWon = 0;
    std::int32_t levelScores[8] = {};
    std::int32_t points[8] = {};
    std::int32_t units[8] = {};
    std::int32_t baseStake = 0;
    std::int32_t multiplier = 0;
    std::int32_t scoreBefore[8] = {};
    std::int32_t depositBefore[8] = {};
    std::int32_t baseUnits[8] = {};
    std::int32_t unitsMultiplier[8] = {};
    std::int32_t scoreChange[8] = {};
    std::int32_t silverChange[8] = {};
    std::int32_t fee[8] = {};
    std::int32_t levelTitle[8] = {};
    char titleText[8][kTitleSize] = {}; // GBK, NUL-terminated
    std::int32_t stake = 0;
    std::int32_t reserved1[3] = {};
    // Trick block.
    std::int32_t levelChanges = 0;
    std::int32_t reserved2[4] = {};
    std::int32_t attackersPoints = 0;
    std::int32_t attackersWonLast = 0;
    std::int32_t kittyMultiplier = 0;
    std::int32_t kittyPoints = 0;
    std::int32_t kitty[32] = {};
    std::int32_t levels[8] = {};
    std::int32_t nextMainChair = 0;
    std::int32_t reserved3[4] = {};
    // Game block.
    std::int32_t remainingHands[4][13] = {};
    std::int32_t sidePoints[4] = {};
    std::int32_t queenPlayer = -1;
    std::int32_t jackPlayer = -1;
    std::int32_t collector = -1;
    std::int32_t reserved4[4] = {};

    template <class F> void Fields(F&& f)
    {
        f(resultFlags), f(flagWord), f(chairCount), f(gameCount), f(mainChair), f(side);
        f(mainSideWon), f(levelScores), f(points), f(units), f(baseStake), f(multiplier);
        f(scoreBefore), f(depositBefore), f(baseUnits), f(unitsMultiplier), f(scoreChange);
        f(silverChange), f(fee), f(levelTitle), f(titleText), f(stake), f(reserved1);
        f(levelChanges), f(reserved2), f(attackersPoints), f(attackersWonLast);
        f(kittyMultiplier), f(kittyPoints), f(kitty), f(levels), f(nextMainChair), f(reserved3);
        f(remainingHands), f(sidePoints), f(queenPlayer), f(jackPlayer), f(collector);
        f(reserved4);
    }
    Bytes Write() const;
    bool Read(std::span<const std::uint8_t> bytes);
};

// A play: sent as the 104-byte head and 4 bytes for each card actually played.
struct PlayRequestRecord {
    static constexpr std::size_t kHeadSize = 104;
    static constexpr int kMaxCards = 64;
    std::int32_t userId = 0; // the player whose play it is
    std::int32_t roomId = 0;
    std::int32_t tableNo = 0;
    std::int32_t chair = 0;
    std::int32_t reserved0 = 0;
    std::int32_t senderTable = 0;
    std::int32_t senderChair = 0;
    std::int32_t senderUser = 0;
    char machineId[32] = {};
    std::int32_t reserved1[4] = {};
    std::int32_t playType = 0;
    std::int32_t reserved2[4] = {};
    std::int32_t cardCount = 0;
    std::int32_t cards[kMaxCards]; // in memory -1 padded

    PlayRequestRecord();
    template <class F> void HeadFields(F&& f)
    {
        f(userId), f(roomId), f(tableNo), f(chair), f(reserved0), f(senderTable), f(senderChair);
        f(senderUser), f(machineId), f(reserved1), f(playType), f(reserved2), f(cardCount);
    }
    std::size_t WireSize() const;
    Bytes Write() const;
    // False unless the bytes are exactly a head and cardCount (0 to 64) card ids.
    bool Read(std::span<const std::uint8_t> bytes);
};

// The whole table state (never sent by this program; kept for the host's tools).
struct TableStateRecord {
    static constexpr std::size_t kSize = 8480;
    // Table block.
    std::int32_t tableWord2 = 0;
    std::int32_t levelFactor = 0;
    std::int32_t chairCount = 0;
    std::int32_t ruleOptions = 0;
    std::int32_t counterLimit = 0;
    std::int32_t hostBlock1[8] = {};
    std::int32_t chairOptions[8] = {};
    std::int32_t allBit2 = 0;
    std::int32_t allBit4 = 0;
    std::int32_t allBit4000 = 0;
    std::int32_t startValues[5] = {}; // the first five values given to StartGame
    std::int32_t reserved0 = 0;
    std::int32_t roundCounter = 0;
    std::int32_t gameCount = 0;
    std::int32_t mainChair = 0;
    std::int32_t sides[8] = {};
    std::int32_t dice[4] = {};
    std::int32_t stateFlags = 0;
    std::int32_t currentChair = 0;
    std::int32_t turnTime[8] = {}; // milliseconds
    std::int32_t hostBlock2[8] = {};
    std::int32_t hostBlock3[8] = {};
    std::int32_t marks[8] = {};
    std::int32_t baseStake = 0;
    std::int32_t multiplier = 0;
    std::int32_t resultFlags = 0;
    std::int32_t points[8] = {};
    std::int32_t units[8] = {};
    std::int32_t counters[8] = {};
    std::int32_t turnHeldMs = 0;
    std::int32_t keptResultFlags = 0;
    std::int32_t anyHostFlag = 0;
    std::int32_t reserved1[2] = {};
    // Card block.
    std::int32_t cardCount = 0;
    std::int32_t packs = 0;
    std::int32_t cardWord10 = 0;
    std::int32_t kittySize = 0;
    std::int32_t faceKinds = 0;
    std::int32_t facesPerSuit = 0;
    std::int32_t rankArrayLength = 0;
    std::int32_t minGroups[16] = {};
    std::int32_t turnSeconds = 0;
    std::int32_t paramD = 0;
    std::int32_t paramC = 0;
    std::int32_t highestBid = 0;
    std::int32_t lowestBid = 0;
    std::int32_t defaultBid = 0;
    std::int32_t firstReceiver = 0;
    std::int32_t firstLeader = 0;
    std::int32_t kitty[32] = {}; // only for the main chair, else -1
    std::int32_t hands[8][64] = {};
    std::int32_t bidCount = 0;
    std::int32_t bids[32][7] = {};
    std::int32_t winningBid = 0;
    std::int32_t dealStartIndex = 0;
    std::int32_t turnedCardPos = 0;
    std::int32_t turnedCard = 0;
    std::int32_t trickPoints = 0;
    std::int32_t taken[8][64] = {};
    std::int32_t takenCount[8] = {};
    std::int32_t playsMade = 0;
    std::int32_t reserved2[4] = {};
    // Trick block.
    std::int32_t levelGoal = 0;
    std::int32_t paramA = 0;
    std::int32_t paramB = 0;
    std::int32_t trumpSuit = 0;
    std::int32_t levelRank = 0;
    std::int32_t levels[8] = {};
    std::int32_t passes = 0;
    std::int32_t lastCaller = -1;
    std::int32_t callRecords[8][8] = {};
    std::int32_t shownCards = 0;
    std::int32_t winnerIndex = 0;
    std::int32_t cardsLed = 0;
    std::int32_t ledSuit = 0;
    std::int32_t reserved3[64] = {};
    std::int32_t trickChairs[8] = {};
    std::int32_t trickTypes[8] = {};
    std::int32_t trickCards[8][64] = {};
    std::int32_t reserved4[4] = {};

    template <class F> void Fields(F&& f)
    {
        f(tableWord2), f(levelFactor), f(chairCount), f(ruleOptions), f(counterLimit);
        f(hostBlock1), f(chairOptions), f(allBit2), f(allBit4), f(allBit4000), f(startValues);
        f(reserved0), f(roundCounter), f(gameCount), f(mainChair), f(sides), f(dice);
        f(stateFlags), f(currentChair), f(turnTime), f(hostBlock2), f(hostBlock3), f(marks);
        f(baseStake), f(multiplier), f(resultFlags), f(points), f(units), f(counters);
        f(turnHeldMs), f(keptResultFlags), f(anyHostFlag), f(reserved1);
        f(cardCount), f(packs), f(cardWord10), f(kittySize), f(faceKinds), f(facesPerSuit);
        f(rankArrayLength), f(minGroups), f(turnSeconds), f(paramD), f(paramC), f(highestBid);
        f(lowestBid), f(defaultBid), f(firstReceiver), f(firstLeader), f(kitty), f(hands);
        f(bidCount), f(bids), f(winningBid), f(dealStartIndex), f(turnedCardPos), f(turnedCard);
        f(trickPoints), f(taken), f(takenCount), f(playsMade), f(reserved2);
        f(levelGoal), f(paramA), f(paramB), f(trumpSuit), f(levelRank), f(levels), f(passes);
        f(lastCaller), f(callRecords), f(shownCards), f(winnerIndex), f(cardsLed), f(ledSuit);
        f(reserved3), f(trickChairs), f(trickTypes), f(trickCards), f(reserved4);
    }
    Bytes Write() const;
    bool Read(std::span<const std::uint8_t> bytes);
};

// One chair's line of the host's deal log.
struct LogEntry {
    static constexpr std::size_t kSize = 116;
    std::int32_t userId = 0;
    std::int32_t tableWord1 = 0;
    std::int32_t tableWord2 = 0;
    std::int32_t chair = 0;
    std::int32_t value = 0; // passed through FillLog
    std::int32_t baseStake = 0;
    std::int32_t multiplier = 0;
    std::int32_t scoreBefore = 0;
    std::int32_t depositBefore = 0;
    std::int32_t minutes = 0;
    std::int32_t seconds = 0;
    std::int32_t one = 1;
    std::int32_t zero = 0;
    std::int32_t won = 0;
    std::int32_t lost = 0;
    std::int32_t drawn = 0;
    std::int32_t scoreChange = 0;
    std::int32_t silverChange = 0;
    std::int32_t levelTitle = 0;
    char titleText[16] = {};
    std::int32_t fee = 0;
    std::int32_t reserved[5] = {};

    template <class F> void Fields(F&& f)
    {
        f(userId), f(tableWord1), f(tableWord2), f(chair), f(value), f(baseStake), f(multiplier);
        f(scoreBefore), f(depositBefore), f(minutes), f(seconds), f(one), f(zero), f(won);
        f(lost), f(drawn), f(scoreChange), f(silverChange), f(levelTitle), f(titleText), f(fee);
        f(reserved);
    }
    Bytes Write() const;
    bool Read(std::span<const std::uint8_t> bytes);
};

struct LogHeader {
    static constexpr std::size_t kSize = 28;
    static constexpr std::int32_t kNotAllSilver = 1; // not every chair's option word has bit 4
    static constexpr std::int32_t kSilverAlarm = 2;
    std::int32_t chairCount = 0;
    std::int32_t tableWord1 = 0;
    std::int32_t value = 0;
    std::int32_t reserved0 = 0;
    std::int32_t flags = 0;
    std::int32_t reserved1 = 0;
    std::int32_t resetStamp = 0;

    template <class F> void Fields(F&& f)
    {
        f(chairCount), f(tableWord1), f(value), f(reserved0), f(flags), f(reserved1);
        f(resetStamp);
    }
    Bytes Write() const;
    bool Read(std::span<const std::uint8_t> bytes);
};

// One chair of the score-update body (chair count, four zero words, then one entry per chair).
struct ScoreUpdateEntry {
    static constexpr std::size_t kSize = 52;
    std::int32_t userId = 0;
    std::int32_t chair = 0;
    std::int32_t score = 0;
    std::int32_t deposit = 0;
    std::int32_t levelTitle = 0;
    char titleText[32] = {}; // at most 31 bytes of GBK

    template <class F> void Fields(F&& f)
    {
        f(userId), f(chair), f(score), f(deposit), f(levelTitle), f(titleText);
    }
};
constexpr std::size_t kScoreUpdateHeadSize = 20;

// Writes a GBK title into a fixed field, cut on a character boundary.
void SetTitle(char* field, std::size_t size, std::string_view gbk);

} // namespace rules
