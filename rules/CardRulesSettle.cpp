/*
 * Turns a finished deal into score and silver changes, applies or cancels them, and reports them
 * as log entries, titles and saved bytes. CloseGame drives the path: FillResultRecord calls the
 * settlement steps, then ApplyResult writes to the seated users or VoidResult clears the changes,
 * and the final record is kept in m_savedResult. ReplayResult can later rebuild that saved record
 * from log entries. Changes accumulate in the record's arrays, so unit scores, card settlement and
 * loss reduction each work on what the step before left there. Fees and loss limits are thin calls
 * into shared settlement functions.
 */
#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/core/ByteIo.h"
#include "platform/core/Tick.h"
#include "rules/CardRules.h"
#include "rules/Settlement.h"

using namespace rules;

namespace
{

// Scores and deposits come from the host's records: a sum never wraps.
std::int32_t Sum32(std::int64_t a, std::int64_t b)
{
    // Both operands widen to 64 bits before the addition, so the clamp sees the true sum:
    // 2147483647 + 1 stays 2147483647.
    return static_cast<std::int32_t>(std::clamp<std::int64_t>(a + b, INT32_MIN, INT32_MAX));
}

std::string_view TitleOf(LevelTitleMap titles, int level)
{
    // The negative test comes before the cast, which would turn -1 into a huge index. A level
    // outside the list gives an empty title.
    return level >= 0 && static_cast<std::size_t>(level) < titles.size()
               ? std::string_view(titles[static_cast<std::size_t>(level)])
               : std::string_view();
}

} // namespace

// Adds the card result to the changes already present from AddUnitScores. Partners share the
// difference of the side points: at 30 to 10, a side of two gets +10 each and the other pair -10
// each. Without partners the chairs' own points decide. Places past the fourth are left unchanged.
int CCardRules::SettleScores(RecordIn, int, std::int32_t* scoreChanges, std::int32_t* silverChanges)
{
    const int n = std::min(ChairCount(), 4);
    std::int32_t changes[4] = {};
    if (Variant(kVariantPartners)) {
        for (int c = 0; c < n; ++c) {
            const int side = m_side[c];
            // Both side and 1 - side index m_sidePoints, so a chair on neither side is skipped and
            // its change stays 0.
            if (side != 0 && side != 1)
                continue;
            changes[c] =
                (m_sidePoints[side] - m_sidePoints[1 - side]) / std::max(1, ChairsOnSide(side));
        }
    } else {
        PlainScoreChanges(m_points.data(), n, changes);
    }
    // Integer division can leave a remainder: a lead of 20 by one chair over three gives +20 and
    // three times -6. This runs before the changes are added to the totals, and its return value
    // goes on to SilverFromScores.
    const int absorber = AbsorbRemainder(m_points.data(), changes, n);
    for (int c = 0; c < n; ++c)
        scoreChanges[c] += changes[c];
    if (SilverActive()) {
        std::int32_t silver[4] = {};
        SilverFromScores(changes, n, absorber, m_baseStake, m_multiplier, silver);
        for (int c = 0; c < n; ++c)
            silverChanges[c] += silver[c];
    }
    return 1;
}

// Fills out for empty chairs too, from whatever the two arrays hold there. The sum is clamped, so
// a score at the limit cannot wrap to a negative one and pick a wrong level.
int CCardRules::LevelsAfter(const std::int32_t* scores, const std::int32_t* changes,
                            std::int32_t* out) const
{
    for (int c = 0; c < ChairCount(); ++c)
        out[c] = LevelOfScore(Sum32(scores[c], changes[c]));
    return 1;
}

int CCardRules::FillLevelTitles(GameResultRecord& r, LevelTitleMap titles) const
{
    // A set host flag leaves the title texts in the record as they are.
    if (HostBlockFlagA())
        return 0;
    for (int c = 0; c < ChairCount(); ++c)
        SetTitle(r.titleText[c], GameResultRecord::kTitleSize, TitleOf(titles, r.levelTitle[c]));
    return 1;
}

int CCardRules::FillStake(GameResultRecord& r) const
{
    r.stake = Stake(m_start.stakeRequest);
    return 1;
}

int CCardRules::SumChairs(const std::int32_t* values) const
{
    return rules::SumChairs(values, ChairCount());
}

int CCardRules::LimitLosses(const std::int32_t* deposits, std::int32_t* changes) const
{
    return rules::LimitLosses(deposits, changes, ChairCount(),
                              (RuleOptions() & kOptLossToOwnDeposit) != 0);
}

namespace
{
FeeRules FeeRulesOf(const StartParams& s)
{
    // The values bind by position, so this order must match the members of FeeRules.
    return {s.settlementMode, s.feeUnit, s.feeCap, s.feeRate, s.feeThreshold};
}
} // namespace

int CCardRules::TakeFees(GameResultRecord& r) const
{
    return rules::TakeFees(FeeRulesOf(m_start), r.depositBefore, r.silverChange, r.fee,
                           ChairCount());
}

int CCardRules::TakeFeesByDeposit(const std::int32_t* deposits, std::int32_t* after,
                                  std::int32_t* fees) const
{
    return rules::TakeFeesByDeposit(FeeRulesOf(m_start), deposits, after, fees, ChairCount());
}

int CCardRules::CheckSettlement(std::int32_t* changes, std::int32_t* fees, int totalFee) const
{
    return rules::CheckSettlement(changes, fees, ChairCount(), totalFee);
}

// Starts from the record's before values and not from the user's present score, so applying the
// same record twice gives the same outcome. A deposit stops at 0: 30 before with a change of -50
// leaves 0. Without silver the deposit is untouched.
int CCardRules::ApplyResult(const GameResultRecord& r)
{
    for (int c = 0; c < ChairCount(); ++c) {
        UserRecord* p = m_players[c];
        if (!p)
            continue;
        p->score = Sum32(r.scoreBefore[c], r.scoreChange[c]);
        p->levelTitle = r.levelTitle[c];
        if (SilverActive())
            p->deposit = std::max(0, Sum32(r.depositBefore[c], r.silverChange[c]));
    }
    return 1;
}

// Puts back the user's present level title as well, because LevelsAfter has already stored the one
// for the new score. It must run instead of ApplyResult, not after it, or the old level would be
// gone.
int CCardRules::VoidResult(GameResultRecord& r) const
{
    for (int c = 0; c < ChairCount(); ++c) {
        if (!m_players[c])
            continue;
        r.scoreChange[c] = 0;
        r.silverChange[c] = 0;
        r.levelTitle[c] = m_players[c]->levelTitle;
    }
    return 1;
}

// Entry c belongs to chair c, so an empty chair leaves its entry unwritten and a gap in the list.
// The return value counts the entries written: with chairs 0 and 2 taken it is 2, yet the second
// one sits at index 2. A span shorter than the table cuts the log off.
int CCardRules::FillLogEntries(const GameResultRecord& r, int value,
                               std::span<LogEntry> entries) const
{
    int seconds = 0;
    int minutes = 0;
    GameDuration(seconds, minutes);
    int n = 0;
    for (int c = 0; c < ChairCount() && static_cast<std::size_t>(c) < entries.size(); ++c) {
        const UserRecord* p = m_players[c];
        if (!p)
            continue;
        LogEntry& e = entries[static_cast<std::size_t>(c)];
        e = {};
        e.userId = p->userId;
        e.tableWord1 = m_params.tableWord1;
        e.tableWord2 = m_params.tableWord2;
        e.chair = c;
        e.value = value;
        e.baseStake = m_baseStake;
        e.multiplier = m_multiplier;
        e.scoreBefore = r.scoreBefore[c];
        e.depositBefore = r.depositBefore[c];
        e.minutes = minutes;
        e.seconds = seconds;
        e.won = r.scoreChange[c] > 0;
        e.lost = r.scoreChange[c] < 0;
        e.drawn = r.scoreChange[c] == 0;
        e.scoreChange = r.scoreChange[c];
        e.silverChange = r.silverChange[c];
        e.levelTitle = r.levelTitle[c];
        // Copies the whole fixed buffer, so FillLevelTitles has to run before the log is filled
        // for the text to appear.
        std::memcpy(e.titleText, r.titleText[c], sizeof e.titleText);
        e.fee = r.fee[c];
        ++n;
    }
    return n;
}

int CCardRules::FillLog(const GameResultRecord& r, int value, LogHeader& header,
                        std::span<LogEntry> entries) const
{
    header = {};
    header.chairCount = ChairCount();
    header.tableWord1 = m_params.tableWord1;
    header.value = value;
    header.flags = (NotAllBit4() ? LogHeader::kNotAllSilver : 0) |
                   (SilverAlarm(r) ? LogHeader::kSilverAlarm : 0);
    header.resetStamp = static_cast<std::int32_t>(m_resetStamp);
    return FillLogEntries(r, value, entries);
}

// Runs after the card settlement and touches scores alone; the silver changes are computed by then
// and do not see the reduction.
int CCardRules::SettlementHook(std::int32_t* scoreChanges)
{
    if (LossReductionEnabled())
        ReduceLosses(scoreChanges);
    return 1;
}

int CCardRules::AddUnitScores(const std::int32_t* a, const std::int32_t* b, std::int32_t* c,
                              std::int32_t* d) const
{
    for (int i = 0; i < ChairCount(); ++i) {
        c[i] += a[i];
        if (SilverActive())
            d[i] += b[i];
    }
    return 1;
}

int CCardRules::FillScoresBefore(GameResultRecord& r) const
{
    for (int c = 0; c < ChairCount(); ++c)
        if (const UserRecord* p = m_players[c]) {
            r.scoreBefore[c] = p->score;
            r.depositBefore[c] = p->deposit;
        }
    return 1;
}

int CCardRules::RecentlyJoined(int chair, int seconds) const
{
    if (!BeforeFirstDeal() || !m_joinCheck || !IsValidChair(chair) || m_joinStamp[chair] == 0)
        return 0;
    // Unsigned ticks keep the age right across a counter wrap. The limit is exclusive: at 5
    // seconds, 4999 ms counts as recent and 5000 does not.
    return GetTickCount() - m_joinStamp[chair] < static_cast<std::uint32_t>(seconds) * 1000u;
}

// Limits a loss by the deposit, then by lossCap, and derives the fee from what is left. Amount -50
// at multiplier 4 is -200; a deposit of 150 makes it -150, a cap of 100 makes it -100, and 5
// percent gives a fee of 5. Dividing by -100 is what makes the fee positive. A cap of 0 or less
// sets no limit.
int CCardRules::LossOfChair(int chair, int amount, int& fee) const
{
    fee = 0;
    const UserRecord* p = Player(chair);
    if (!p)
        return 0;
    long long a = static_cast<long long>(amount) * m_multiplier;
    if (a < -static_cast<long long>(p->deposit))
        a = -static_cast<long long>(p->deposit);
    if (m_start.lossCap > 0 && a < -static_cast<long long>(m_start.lossCap))
        a = -static_cast<long long>(m_start.lossCap);
    fee = static_cast<int>(a * m_start.lossFeePercent / -100);
    return static_cast<int>(a);
}

// Splits the payer's amount among the chairs not on the payer's side. With 10 among three, each
// gets 3, and the chair that PreviousChairNotOnSide picks also gets the leftover 1, so the shares
// add up to 10. The payer, its partners and invalid chairs get 0.
int CCardRules::ShareOfAmount(int receiver, int payer, int amount) const
{
    if (receiver == payer || !IsValidChair(receiver) || !IsValidChair(payer))
        return 0;
    const int side = m_side[payer];
    if (m_side[receiver] == side)
        return 0;
    const int k = ChairsNotOnSide(side);
    if (k <= 0)
        return 0;
    int share = amount / k;
    if (receiver == PreviousChairNotOnSide(payer, side))
        share += amount % k;
    return share;
}

// If some chair, even an empty one, lacks kMarkScored, out stays empty and 0 is returned.
// Otherwise the result is the size in bytes: a head of 20 and 52 per chair, so 228 for four
// chairs. An empty chair still takes its full place, with zero values and the title of level 0, so
// a reader can step by a fixed size.
int CCardRules::FillScoreUpdate(Bytes& out, LevelTitleMap titles) const
{
    out.clear();
    for (int c = 0; c < ChairCount(); ++c)
        if (!(m_marks[c] & kMarkScored))
            return 0;
    plat::ByteWriter w(out);
    w.WriteI32(ChairCount());
    w.WriteZeros(16);
    for (int c = 0; c < ChairCount(); ++c) {
        const UserRecord* p = m_players[c];
        w.WriteI32(p ? p->userId : 0);
        w.WriteI32(c);
        w.WriteI32(p ? p->score : 0);
        w.WriteI32(p ? p->deposit : 0);
        const int level = p ? p->levelTitle : 0;
        w.WriteI32(level);
        char title[32];
        SetTitle(title, sizeof title, TitleOf(titles, level));
        w.WriteBytes(std::span(reinterpret_cast<const std::uint8_t*>(title), sizeof title));
    }
    return static_cast<int>(out.size());
}

int CCardRules::AnyMatchOption() const
{
    return (RuleOptions() & 0x1000000) || AnyChairOption(0x100000);
}

int CCardRules::SilverAlarm(const GameResultRecord& r) const
{
    // Off unless the option bit is set and the threshold is positive. Only gains can trip it, from
    // the threshold itself upward: at 1000, a change of 1000 does.
    if (!(RuleOptions() & 0x2000000) || m_start.silverAlarm <= 0)
        return 0;
    for (int c = 0; c < ChairCount(); ++c)
        if (r.silverChange[c] >= m_start.silverAlarm)
            return 1;
    return 0;
}

int CCardRules::HostBlockFlagA() const
{
    return AnyHasFlag(m_hostBlocks[3].data(), ChairCount(), 1);
}

// The order matters. Applying or voiding comes before the titles, since VoidResult puts the old
// levels back and the texts are looked up from them. Saving comes last, so that ReplayResult finds
// titles and stake in the bytes.
int CCardRules::CloseGame(GameResultRecord& r, int a, int b, bool voidDeal, LevelTitleMap titles)
{
    FillResultRecord(r, a, b);
    if (voidDeal)
        VoidResult(r);
    else
        ApplyResult(r);
    FillLevelTitles(r, titles);
    FillStake(r);
    m_savedResult = r.Write();
    return 1;
}

// The chair may have another user since the log was made, so the user id must match too, or the
// minutes would go to the wrong user.
int CCardRules::AddPlayedMinutes(std::span<const LogEntry> entries)
{
    for (const LogEntry& e : entries)
        if (UserRecord* p = Player(e.chair); p && p->userId == e.userId)
            p->playedMinutes += e.minutes;
    return 1;
}

// Overwrites the saved result's before values, changes, levels and fees with those of the log,
// then applies and saves it again. Without a readable saved result it returns 0. When the number
// of entries differs from the chair count it returns 1 and changes nothing, so 1 does not prove
// that anything was applied.
int CCardRules::ReplayResult(std::span<const LogEntry> entries, int, LevelTitleMap titles)
{
    GameResultRecord r;
    if (!r.Read(m_savedResult))
        return 0;
    if (entries.size() != static_cast<std::size_t>(ChairCount()))
        return 1;
    for (const LogEntry& e : entries) {
        if (!IsValidChair(e.chair))
            continue;
        r.scoreBefore[e.chair] = e.scoreBefore;
        r.depositBefore[e.chair] = e.depositBefore;
        r.scoreChange[e.chair] = e.scoreChange;
        r.silverChange[e.chair] = e.silverChange;
        r.levelTitle[e.chair] = e.levelTitle;
        r.fee[e.chair] = e.fee;
    }
    ApplyResult(r);
    // Written after the entries are merged, so that the flags are computed from the replayed
    // values. Bits already in flagWord stay set.
    const Bytes bytes = r.Write();
    r.flagWord |= ResultFlagA(bytes) | ResultFlagB(bytes);
    FillStake(r);
    LevelsAfter(r.scoreBefore, r.scoreChange, r.levelTitle);
    FillLevelTitles(r, titles);
    m_savedResult = r.Write();
    return 1;
}

// Words are addressed by position: 0 is userId, 3 score, 4 deposit and 9 seedB, so callers depend
// on the order of the list. An unknown user or an index out of range gives 0, which looks the same
// as a stored 0.
int CCardRules::LookupUserWord(int userId, int word) const
{
    auto it = m_users.find(userId);
    if (it == m_users.end())
        return 0;
    const UserRecord& u = *it->second;
    const std::int32_t words[] = {u.userId,     u.flags,         u.lookOn,       u.score, u.deposit,
                                  u.levelTitle, u.playedMinutes, u.gamesAtTable, u.seedA, u.seedB};
    return word >= 0 && word < static_cast<int>(std::size(words)) ? words[word] : 0;
}

int CCardRules::GameWithin(int seconds) const
{
    return m_gameStartTick != 0 &&
           GetTickCount() - m_gameStartTick < static_cast<std::uint32_t>(seconds) * 1000u;
}

// Clears the table first, so ReportReductions does not show amounts from an earlier deal. Seated
// users with flag bit 1 who lost are considered; a loss of -50 reduced to -45 is stored as +5 and
// replaces the change.
int CCardRules::ReduceLosses(std::int32_t* changes)
{
    m_lossReduction.fill(0);
    for (int c = 0; c < ChairCount(); ++c) {
        const UserRecord* p = m_players[c];
        if (!p || changes[c] >= 0 || !(p->flags & 1))
            continue;
        const int reduced = ReduceLoss(changes[c]);
        m_lossReduction[c] = reduced - changes[c];
        changes[c] = reduced;
    }
    return 1;
}

// Gains and zero pass through. A first draw decides whether the loss is reduced at all; a second
// picks the cut: 0 to 83 gives 10 percent, 84 to 95 gives 50 and 96 to 99 gives 100. At a cut of
// 50, -80 becomes -40.
int CCardRules::ReduceLoss(int amount) const
{
    if (amount >= 0)
        return amount;
    int chance = 0;
    int shares[4];
    int cuts[4];
    GetLossReductionTable(chance, shares, cuts, 4);
    if (static_cast<int>(RandomBelow(100)) > chance)
        return amount;
    const int r = RandomBelow(100);
    const int cut = r < 84 ? cuts[0] : r < 96 ? cuts[1] : cuts[2];
    // The reduction is at least 1, since rounding would lose small ones: 10 percent of 5 is 0, but
    // -5 still becomes -4. The bound of 0 keeps a loss from turning into a gain.
    const long long shrink = std::max(1LL, -static_cast<long long>(amount) * cut / 100);
    return static_cast<int>(std::min<long long>(0, amount + shrink));
}

// Writes shares and cuts for n of 4 or more; a smaller n gets the chance alone and leaves both
// arrays as they were.
int CCardRules::GetLossReductionTable(int& chance, int* shares, int* cuts, int n) const
{
    chance = 55;
    if (n >= 4) {
        static constexpr int kShares[4] = {84, 12, 4, 0};
        static constexpr int kCuts[4] = {10, 50, 100, 0};
        std::copy_n(kShares, 4, shares);
        std::copy_n(kCuts, 4, cuts);
    }
    return 1;
}

// Packs its lists without gaps, so an index here is not a chair, and both arrays need room for as
// many entries as there are chairs. The amounts are those of the last ReduceLosses call.
int CCardRules::ReportReductions(std::int32_t* userIds, std::int32_t* amounts) const
{
    if (!LossReductionEnabled())
        return 0;
    int n = 0;
    for (int c = 0; c < ChairCount(); ++c)
        if (m_lossReduction[c] != 0 && m_players[c]) {
            userIds[n] = m_players[c]->userId;
            amounts[n] = m_lossReduction[c];
            ++n;
        }
    return n;
}
