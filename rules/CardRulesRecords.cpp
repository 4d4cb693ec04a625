/*
 * Copies the engine's live state into flat records: one for the start of a deal, one to resume a
 * client, one for the whole table and one for the result. Each comes in two forms, one that fills
 * a caller's record and one that fills a local record and serializes it with Write. The fillers
 * reset the record first, so fields they skip keep its defaults, and card lists are padded with
 * -1. The result filler also scores and settles the deal, in a fixed order, because later steps
 * read fields that earlier ones filled.
 */
#include <algorithm>

#include "platform/core/Tick.h"
#include "rules/CardRules.h"

using namespace rules;

namespace
{

// Pads the whole target with -1 before copying, so a short list leaves no old entries behind it.
// The count is held to 0..N: with N = 13, a count of 20 copies 13 and a negative count copies
// none. At count 0 the source is not read, so it may be null.
template <std::size_t N> void CopyList(std::int32_t (&to)[N], const std::int32_t* from, int n)
{
    std::fill(std::begin(to), std::end(to), -1);
    std::copy_n(from, std::clamp<int>(n, 0, static_cast<int>(N)), to);
}

// Copies the shorter of the two lengths and leaves the rest of the target alone: 4 words into 8
// fill entries 0 to 3. The tail therefore depends on the caller having reset the record.
template <std::size_t N, class Src> void CopyWords(std::int32_t (&to)[N], const Src& from)
{
    std::copy_n(from.begin(), std::min(N, from.size()), to);
}

} // namespace

// The table parameters that the start and snapshot records share (same names in both).
template <class R> void CCardRules::FillDealHead(R& r) const
{
    r.gameCount = m_gameCount;
    r.levelGoal = m_levelGoal;
    r.multiplier = m_multiplier;
    r.baseStake = m_baseStake;
    r.mainChair = m_mainChair;
    r.currentChair = m_currentChair;
    r.firstReceiver = m_firstReceivingChair;
    r.firstLeader = m_firstLeader;
    r.trumpSuit = m_trumpSuit;
    r.levelRank = m_levelRank;
    r.turnSeconds = m_params.turnSeconds;
    r.paramA = m_params.paramA;
    r.paramB = m_params.paramB;
    r.paramD = m_params.paramD;
    r.paramC = m_params.paramC;
    r.anyOption4000 = AnyChairOption(0x4000);
}

int CCardRules::FillStartRecord(RecordOut& out, int chair)
{
    GameStartRecord r;
    FillStartRecord(r, chair, false);
    out = r.Write();
    return 1;
}

// Also restarts m_startStamp, which is why this one is not const; calling it again moves the
// stamp. With withoutHand set the local hand stays unfilled, and CopyList gets a count of 0, so it
// reads none of it.
int CCardRules::FillStartRecord(GameStartRecord& r, int chair, bool withoutHand)
{
    r = {};
    FillDealHead(r);
    std::int32_t hand[kListSize];
    const int n = withoutHand ? 0 : HandOfChair(chair, hand, kListSize);
    CopyList(r.hand, hand, n);
    m_startStamp = GetTickCount();
    return 1;
}

int CCardRules::FillSnapshot(RecordOut& out, int chair) const
{
    GameSnapshotRecord r;
    FillSnapshot(r, chair, false);
    out = r.Write();
    return 1;
}

// The chair selects whose hand goes in. Taken cards, points and card counts of the other seated
// chairs are copied too, whichever chair asks.
int CCardRules::FillSnapshot(GameSnapshotRecord& r, int chair, bool withoutHand) const
{
    r = {};
    FillDealHead(r);
    r.stateFlags = m_stateFlags;
    // m_lastCaller indexes m_callRecords below, so a chair out of range becomes -1 here and the
    // call words keep their reset values.
    r.lastCaller = IsValidChair(m_lastCaller) ? m_lastCaller : -1;
    if (r.lastCaller >= 0) {
        r.callWord0 = m_callRecords[m_lastCaller][0];
        r.callShown = m_callRecords[m_lastCaller][3];
    }
    const int chairs = std::min(ChairCount(), 4);
    // The plays counter, not the recorded count: 0 once a trick is complete, so a resumed client
    // sees its lead as a lead.
    r.trickPlays = std::clamp(m_playsMade, 0, std::max(chairs - 1, 0));
    // Slots from trickPlays on are blanked, whatever the engine arrays still hold. With four
    // chairs trickPlays is at most 3; at 2 plays, slots 0 and 1 are copied while 2 and 3 get chair
    // -1, type 0 and an empty list.
    for (int i = 0; i < 4; ++i) {
        const bool made = i < r.trickPlays;
        r.trickChairs[i] = made ? m_trickChairs[i] : -1;
        r.trickTypes[i] = made ? m_trickTypes[i] : 0;
        if (made) {
            // A play of one trick is a card list in any order: keep its first 13 real cards.
            std::int32_t cards[kListSize];
            int n = 0;
            for (int id : m_trickCards[i])
                if (id >= 0)
                    cards[n++] = id;
            CopyList(r.trickCards[i], cards, n);
        } else {
            CopyList(r.trickCards[i], nullptr, 0);
        }
    }
    for (int c = 0; c < 4; ++c) {
        const bool seated = c < chairs;
        CopyList(r.taken[c], m_taken[c].data(), seated ? m_takenCount[c] : 0);
        r.takenCount[c] = seated ? m_takenCount[c] : 0;
        r.points[c] = seated ? m_points[c] : 0;
        r.cardsHeld[c] = seated ? CardsHeld(c) : 0;
    }
    std::int32_t hand[kListSize];
    const int n = withoutHand ? 0 : HandOfChair(chair, hand, kListSize);
    CopyList(r.hand, hand, n);
    CopyWords(r.exposureState, m_exposure);
    CopyWords(r.exposureChair, m_exposureChair);
    r.firstLeadMade = m_firstLeadMade;
    r.queenPlayer = m_queenPlayer;
    r.jackPlayer = m_jackPlayer;
    CopyWords(r.suitLed, m_suitLed);
    CopyWords(r.exitRequests, m_exitRequests);
    return 1;
}

// Chair -1 with withoutHand set gives a view with no hands and no kitty.
int CCardRules::FillStateRecord(RecordOut& out) const
{
    TableStateRecord r;
    FillStateRecord(r, -1, true);
    out = r.Write();
    return 1;
}

int CCardRules::FillStateRecord(TableStateRecord& r, int chair, bool withoutHand) const
{
    r = {};
    // Table block.
    r.tableWord2 = m_params.tableWord2;
    r.levelFactor = m_params.levelFactor;
    r.chairCount = ChairCount();
    r.ruleOptions = RuleOptions();
    r.counterLimit = m_params.chairCounterLimit;
    CopyWords(r.hostBlock1, m_hostBlocks[0]);
    CopyWords(r.chairOptions, m_chairOptions);
    r.allBit2 = m_summaryBit2;
    r.allBit4 = m_summaryBit4;
    r.allBit4000 = m_summaryBit4000;
    // Positions are part of the record: stakeRequest is entry 0 and lossFeePercent entry 4, so a
    // reorder changes what a reader finds.
    const std::int32_t start[5] = {m_start.stakeRequest, m_start.minDeposit, m_start.feeUnit,
                                   m_start.lossCap, m_start.lossFeePercent};
    std::copy_n(start, 5, r.startValues);
    r.roundCounter = m_roundCounter;
    r.gameCount = m_gameCount;
    r.mainChair = m_mainChair;
    CopyWords(r.sides, m_side);
    CopyWords(r.dice, m_dice);
    r.stateFlags = m_stateFlags;
    r.currentChair = m_currentChair;
    CopyWords(r.turnTime, m_turnTime);
    CopyWords(r.hostBlock2, m_hostBlocks[1]);
    CopyWords(r.hostBlock3, m_hostBlocks[2]);
    CopyWords(r.marks, m_marks);
    r.baseStake = m_baseStake;
    r.multiplier = m_multiplier;
    r.resultFlags = m_resultFlags;
    CopyWords(r.points, m_points);
    CopyWords(r.units, m_units);
    CopyWords(r.counters, m_eventCounter);
    // A stamp of 0 means that no turn is being timed and gives 0. The unsigned subtraction
    // survives the wrap of the tick counter: from 0xFFFFFF00 to 0x00000100 is 0x200, or 512 ms.
    r.turnHeldMs = IsValidChair(m_currentChair) && m_turnStamp != 0
                       ? static_cast<std::int32_t>(GetTickCount() - m_turnStamp)
                       : 0;
    r.keptResultFlags = m_keptResultFlags;
    r.anyHostFlag = HostBlockFlagA();

    // Card block.
    r.cardCount = m_params.cardCount;
    r.packs = m_params.packs;
    r.cardWord10 = m_params.cardWord10;
    r.kittySize = m_params.kittySize;
    r.faceKinds = m_params.faceKinds;
    r.facesPerSuit = m_params.facesPerSuit;
    r.rankArrayLength = m_params.rankArrayLength;
    CopyWords(r.minGroups, m_params.minGroups);
    r.turnSeconds = m_params.turnSeconds;
    r.paramD = m_params.paramD;
    r.paramC = m_params.paramC;
    r.highestBid = m_params.highestBid;
    r.lowestBid = m_params.lowestBid;
    r.defaultBid = m_params.defaultBid;
    r.firstReceiver = m_firstReceivingChair;
    r.firstLeader = m_firstLeader;
    // The kitty goes to the main chair alone. Testing the chair first keeps a viewer of -1 from
    // matching a main chair that is not set.
    const bool banker = IsValidChair(chair) && chair == m_mainChair;
    CopyList(r.kitty, m_kitty.data(), banker ? m_params.kittySize : 0);
    for (int c = 0; c < 8; ++c) {
        std::int32_t hand[kListSize];
        // At most one hand is filled, that of the asking chair; the other lists become all -1.
        const int n = !withoutHand && c == chair ? HandOfChair(c, hand, kListSize) : 0;
        CopyList(r.hands[c], hand, n);
    }
    r.bidCount = m_bidCount;
    for (int i = 0; i < kMaxBids; ++i) {
        r.bids[i][0] = m_bids[i].chair;
        r.bids[i][1] = m_bids[i].pass;
        r.bids[i][2] = m_bids[i].amount;
    }
    r.winningBid = m_winningBid;
    r.dealStartIndex = m_dealStartIndex;
    r.turnedCardPos = m_turnedCardPos;
    r.turnedCard = m_turnedCard;
    r.trickPoints = m_trickPoints;
    for (int c = 0; c < 8; ++c) {
        // Eight lists are written whatever the table size, and places past the table get a count
        // of 0.
        const int n = IsValidChair(c) ? m_takenCount[c] : 0;
        CopyList(r.taken[c], m_taken[c].data(), n);
        r.takenCount[c] = n;
    }
    r.playsMade = m_playsMade;

    // Trick block.
    r.levelGoal = m_levelGoal;
    r.paramA = m_params.paramA;
    r.paramB = m_params.paramB;
    r.trumpSuit = m_trumpSuit;
    r.levelRank = m_levelRank;
    CopyWords(r.levels, m_levels);
    r.passes = m_passes;
    r.lastCaller = m_lastCaller;
    for (int c = 0; c < 8; ++c)
        CopyWords(r.callRecords[c], m_callRecords[c]);
    r.shownCards = m_shownCards;
    r.winnerIndex = m_winnerIndex;
    r.cardsLed = m_cardsLed;
    r.ledSuit = m_ledSuit;
    // Unlike in the snapshot, the trick slots are copied as they stand, with no blanking by the
    // number of plays.
    CopyWords(r.trickChairs, m_trickChairs);
    CopyWords(r.trickTypes, m_trickTypes);
    for (int i = 0; i < 8; ++i)
        CopyWords(r.trickCards[i], m_trickCards[i]);
    return 1;
}

int CCardRules::FillResultRecord(RecordOut& out)
{
    GameResultRecord r;
    FillResultRecord(r, 0, 0);
    out = r.Write();
    return 1;
}

// Changes engine state on the way: ScoreTakenCards gathers points, and the loss reduction reached
// through SettlementHook resets its own table and draws random numbers. With that reduction
// enabled, a second call can give other scores. The users' stored scores and deposits change
// later, in ApplyResult.
int CCardRules::FillResultRecord(GameResultRecord& r, int a, int b)
{
    r = {};
    const int chairs = std::min(ChairCount(), 4);
    ScoreTakenCards(); // once the deal is over this gathers the sides' points

    // Trick block first: the table block reads its next main chair back.
    r.levelChanges = 0;
    r.attackersPoints = AttackersPoints();
    r.attackersWonLast = AttackersWonLastTrick();
    r.kittyMultiplier = KittyMultiplier();
    std::int32_t kitty[kListSize];
    // KittyPoints gets no count, so the unused tail must hold -1 and not leftover stack values.
    FillMinusOne(kitty, kListSize);
    std::copy_n(m_kitty.begin(), m_params.kittySize, kitty);
    r.kittyPoints = KittyPoints(kitty);
    CopyList(r.kitty, kitty, m_params.kittySize);
    CopyWords(r.levels, m_levels);
    r.nextMainChair = ChooseNextMainChair({}, a);

    // Table block, in its order.
    r.resultFlags = m_resultFlags;
    r.chairCount = ChairCount();
    r.gameCount = m_gameCount;
    r.mainChair = m_mainChair;
    CopyWords(r.side, m_side);
    CopyWords(r.points, m_points);
    CopyWords(r.units, m_units);
    r.baseStake = m_baseStake;
    r.multiplier = m_multiplier;
    // The settlement below limits losses and takes fees against depositBefore, so scores and
    // deposits are captured first.
    FillScoresBefore(r);
    for (int c = 0; c < ChairCount(); ++c)
        if (m_players[c]) {
            // With a base stake of 10, -3 units and a multiplier of 2, baseUnits is -30 and
            // unitsMultiplier is -6. AddUnitScores adds the first to the score change and, when
            // silver is active, the second to the silver change.
            r.baseUnits[c] = m_baseStake * m_units[c];
            r.unitsMultiplier[c] = m_units[c] * m_multiplier;
        }
    AddUnitScores(r.baseUnits, r.unitsMultiplier, r.scoreChange, r.silverChange);
    // A copy of the record as it stands here: the unit scores are in it, but the level scores, the
    // card settlement and the fees are not. The calls below that take bytes, the result flags
    // included, see this earlier state.
    const Bytes bytes = r.Write();
    AddLevelScores(bytes, a, b, r.levelScores);
    r.mainSideWon = MainSideWon(bytes, a, r.nextMainChair);
    SettleScores(bytes, a, r.scoreChange, r.silverChange);
    SettlementHook(r.scoreChange);
    if (SilverActive()) {
        int totalFee = 0;
        const int mode = m_start.settlementMode;
        // Modes 7 to 9 work out the fee from the deposit first and limit losses by the amounts in
        // after, so the fee is subtracted separately: a change of -40 with a fee of 5 becomes -45.
        // Other modes limit losses by the full deposit and then hand the record to TakeFees.
        if (mode >= 7 && mode <= 9) {
            std::int32_t after[kMaxChairs] = {};
            totalFee = TakeFeesByDeposit(r.depositBefore, after, r.fee);
            LimitLosses(after, r.silverChange);
            for (int c = 0; c < ChairCount(); ++c)
                r.silverChange[c] -= r.fee[c];
        } else {
            LimitLosses(r.depositBefore, r.silverChange);
            totalFee = TakeFees(r);
        }
        CheckSettlement(r.silverChange, r.fee, totalFee);
    }
    // Levels come from the final score changes, so this has to follow the settlement and its hook.
    LevelsAfter(r.scoreBefore, r.scoreChange, r.levelTitle);
    r.flagWord |= ResultFlagA(bytes) | ResultFlagB(bytes);

    // Game block.
    for (int c = 0; c < 4; ++c) {
        std::int32_t hand[kListSize];
        const int n = c < chairs ? HandOfChair(c, hand, kListSize) : 0;
        CopyList(r.remainingHands[c], hand, n);
    }
    CopyWords(r.sidePoints, m_sidePoints);
    r.queenPlayer = m_queenPlayer;
    r.jackPlayer = m_jackPlayer;
    r.collector = m_collector;
    return 1;
}
