/*
 * Runs one table of four chairs: who occupies each chair, when a deal starts, whose clock has run
 * out and what the clients are told. Seating, leaving and ready calls change a chair and then call
 * Advance, which repeats Step until nothing more is due. Step leads from readiness through
 * StartDeal and the exposure phase to single plays, and Played hands over to CloseDeal once the
 * deal is over. Occupants live in m_chairs and the cards in the rules engine; SyncEngineSeats
 * carries the occupants over as a deal starts. Delays are compared with the clock inside Step, so
 * time has an effect only when Advance is called again.
 */
#include "standins/server/GameTable.h"

#include <algorithm>
#include <memory>

#include "platform/core/ByteIo.h"
#include "platform/core/Tick.h"
#include "standins/common/UserProfiles.h"
#include "standins/server/DailyLogSink.h"
#include "standins/server/DealLog.h"
#include "standins/server/ServerRecords.h"

namespace srv
{
namespace
{

// The variant bits that SyncEngineSeats lets through from the room options to the engine; together
// with kSilverRoom they mask out everything else.
constexpr int kVariantBits =
    rules::kVariantPartners | rules::kVariantExposeJack | rules::kVariantExposeAll;
// The room option of a silver room; the engine settles silver only when every chair carries it.
constexpr int kSilverRoom = 0x4;
// The client gets the turn time and plays for itself when it runs out; the table waits this much
// longer before it plays for a player whose client did not.
constexpr std::uint32_t kTurnGraceMs = 2000;
// The exposure clock starts on the clients after the deal animation.
constexpr std::uint32_t kExposureGraceMs = 3000;
// Steps of one Advance: a whole deal of computer plays and then some.
constexpr int kMaxSteps = 400;

// ComputerExposes walks the cards in this order, so its exposure notices list them in the same
// order.
constexpr std::array<int, 4> kSpecialCards = {rules::kQueenOfSpades, rules::kJackOfDiamonds,
                                              rules::kTenOfClubs, rules::kAceOfHearts};

// Wide limits: the stand-in refuses no deal for scores, silver or counts. A silver room asks for
// its stake; elsewhere the multiplier stays 0 and no silver moves.
rules::StartParams OpenStart(const GameTableOptions& options)
{
    rules::StartParams p;
    if (options.roomOptions & kSilverRoom)
        p.stakeRequest = options.stake;
    p.minScore = -1000000000;
    p.maxScore = 1000000000;
    p.playerGameLimit = 1000000000;
    p.tableGameLimit = 1000000000;
    return p;
}

using standin::ComputerUserId;

} // namespace

bool GameTable::ValidChair(int chair)
{
    return chair >= 0 && chair < kChairs;
}

// Negative entries are unused slots. They are skipped wherever they stand, and the remaining cards
// keep their order.
std::vector<std::int32_t> GameTable::CardsOf(const std::array<std::int32_t, rules::kListSize>& list)
{
    std::vector<std::int32_t> cards;
    for (const std::int32_t c : list)
        if (c >= 0)
            cards.push_back(c);
    return cards;
}

GameTable::GameTable(int tableNo, TableLink& link, const GameTableOptions& options)
    : m_tableNo(tableNo)
    , m_link(link)
    , m_options(options)
{
    m_rules.SetLogSink(&TheDailyLogSink());
    // FreeChair may already call the link here, to announce computers, so the link must be able to
    // take calls while the table is still being constructed.
    for (int c = 0; c < kChairs; ++c)
        FreeChair(c);
}

GameTable::~GameTable() = default;

std::function<std::unique_ptr<TableGame>(int, TableLink&)>
MakeGameTables(const GameTableOptions& options)
{
    // The options are captured by copy, so the returned function does not depend on the caller's
    // object staying alive.
    return [options](int tableNo, TableLink& link) -> std::unique_ptr<TableGame> {
        return std::make_unique<GameTable>(tableNo, link, options);
    };
}

bool GameTable::IsComputer(int chair) const
{
    return ValidChair(chair) &&
           m_chairs[static_cast<std::size_t>(chair)].occupant == Occupant::kComputer;
}

// Unsigned subtraction keeps the result right when the tick counter wraps: a stamp of 0xFFFFFF00
// and a present count of 0x100 give 0x200, or 512 ms. Compare elapsed times through this, not the
// raw stamps.
std::uint32_t GameTable::Since(std::uint32_t stamp) const
{
    return GetTickCount() - stamp;
}

std::int32_t GameTable::UserOf(int chair) const
{
    return ValidChair(chair) ? m_chairs[static_cast<std::size_t>(chair)].userId : 0;
}

Place GameTable::PlaceOf(int chair) const
{
    return {UserOf(chair), m_options.roomId, m_tableNo, chair};
}

// True for a player in his chair with his connection up. A dropped player whose hand is still held
// fails here; HeldChairOf finds him instead.
bool GameTable::Seated(const Seat& from) const
{
    if (from.lookOn || !ValidChair(from.chair))
        return false;
    const Chair& ch = m_chairs[static_cast<std::size_t>(from.chair)];
    return ch.occupant == Occupant::kHuman && ch.online;
}

// Leaves out the player at the excepted chair but not that chair's lookers-on, whose clients have
// not seen his action.
void GameTable::NotifyAllBut(int except, int id, std::span<const std::uint8_t> body)
{
    for (int c = 0; c < kChairs; ++c)
        if (c != except)
            m_link.NotifyChair(c, id, body);
    for (int c = 0; c < kChairs; ++c)
        m_link.NotifyLookersOn(c, id, body);
}

// Wipes everything kept for the chair, including permissions given to lookers-on, before a
// computer may take it. Read whatever is still needed from the chair before calling this.
void GameTable::FreeChair(int chair)
{
    Chair& ch = m_chairs[static_cast<std::size_t>(chair)];
    ch = Chair{};
    if (m_options.computers) {
        ch.occupant = Occupant::kComputer;
        ch.userId = ComputerUserId(chair);
        m_link.ComputerSeated(chair, ch.userId);
    }
    m_idleSince = GetTickCount();
}

// Seating --------------------------------------------------------------------------------------

void GameTable::OnSeated(int chair)
{
    if (!ValidChair(chair))
        return;
    Chair& ch = m_chairs[static_cast<std::size_t>(chair)];
    // The user comes from the link, so the link must already have him in the chair when this is
    // called.
    const std::int32_t user = m_link.ChairUser(chair);
    // Somebody else in this chair: the permissions were given by the one before.
    if (ch.userId != user)
        ch.lookersAllowed.clear();
    // A computer's or a dropped player's hand in a running deal passes to the one who sits down.
    ch.occupant = Occupant::kHuman;
    ch.online = true;
    ch.ready = false;
    ch.userId = user;
    ch.refusals = 0;
    // Restarts the computers' wait, so a newcomer gets the full delay before they declare
    // themselves ready.
    m_idleSince = GetTickCount();
    Advance();
}

// Between deals the chair is freed at once. During a deal an ordinary leaver stays its occupant,
// merely offline, so that the result can still be settled on him.
void GameTable::OnLeft(int chair)
{
    if (!ValidChair(chair))
        return;
    Chair& ch = m_chairs[static_cast<std::size_t>(chair)];
    if (ch.occupant != Occupant::kHuman)
        return;
    if (m_running && ch.letGo) {
        // Let go by the others: a computer plays his hand on, and the deal is not his any more.
        FreeChair(chair);
    } else if (m_running) {
        // The deal goes on; the table plays for him when his clock runs out.
        ch.online = false;
        ch.ready = false;
    } else {
        FreeChair(chair);
    }
    // If the last connected human has just gone, the remaining chairs now play at computer speed,
    // so a step may already be due.
    Advance();
}

void GameTable::OnReady(int chair)
{
    if (m_running || !ValidChair(chair))
        return;
    Chair& ch = m_chairs[static_cast<std::size_t>(chair)];
    // A repeated ready changes nothing and is not announced a second time.
    if (ch.occupant != Occupant::kHuman || !ch.online || ch.ready)
        return;
    ch.ready = true;
    // The player's own client shows its readiness itself.
    NotifyAllBut(chair, kNotifyReady, PlaceBody(PlaceOf(chair)));
    // When this was the last chair to become ready, the deal starts within this call.
    Advance();
}

// The engine's users follow the chairs at the start of each deal; scores stay with the users.
void GameTable::SyncEngineSeats()
{
    // Both removals are needed. Suppose the engine has A at chair 0 and B at chair 1, and they
    // have swapped. For chair 0, A is removed as the old occupant and B is removed from chair 1
    // before being seated. For chair 1 the engine seat is then empty and A can take it. Without
    // the second removal B would be seated twice for a time.
    for (int c = 0; c < kChairs; ++c) {
        UserRecord user;
        user.userId = UserOf(c) != 0 ? UserOf(c) : ComputerUserId(c);
        // A person plays with what his account holds, a computer with what he won so far.
        if (m_chairs[static_cast<std::size_t>(c)].occupant == Occupant::kHuman) {
            m_link.Standing(user.userId, user.score, user.deposit);
        } else {
            const Standing& standing = ComputerStandingOf(user.userId);
            user.score = standing.points;
            user.deposit = standing.silver;
        }
        user.levelTitle = standin::LevelOf(user.score);
        if (const UserRecord* seated = m_rules.Player(c))
            m_rules.RemoveSeatedUser(seated->userId, true);
        // The same user may still sit at another chair in the engine (he changed chairs).
        m_rules.RemoveSeatedUser(user.userId, true);
        m_host.Seat(c, user, m_options.roomOptions & (kVariantBits | kSilverRoom));
    }
}

// The deal ------------------------------------------------------------------------------------

void GameTable::Advance()
{
    // A call arriving while a step is being carried out returns at once; the outer loop then sees
    // whatever that call's caller changed.
    if (m_advancing)
        return;
    m_advancing = true;
    // The loop ends at the first step that finds nothing due. If the cap is reached, the rest
    // waits for the next Advance.
    for (int i = 0; i < kMaxSteps && Step(); ++i) {
    }
    m_advancing = false;
}

// Does at most one thing and returns true if it did, so that every condition is judged afresh on
// the next step. Due computer answers come before anything else.
bool GameTable::Step()
{
    const std::uint32_t delay = m_options.computerDelayMs;
    if (AnswerDue())
        return true;
    if (!m_running) {
        for (int c = 0; c < kChairs; ++c) {
            Chair& ch = m_chairs[static_cast<std::size_t>(c)];
            // The computers share one idle stamp, so once the delay has passed they become ready
            // in successive steps of the same Advance.
            if (ch.occupant == Occupant::kComputer && !ch.ready && Since(m_idleSince) >= delay) {
                ch.ready = true;
                m_link.NotifyTable(kNotifyReady, PlaceBody(PlaceOf(c)));
                return true;
            }
        }
        // Computers alone do not play: a deal needs one human at the table.
        const bool human = std::any_of(m_chairs.begin(), m_chairs.end(), [](const Chair& ch) {
            return ch.occupant == Occupant::kHuman && ch.online;
        });
        const bool allReady = std::all_of(m_chairs.begin(), m_chairs.end(), [](const Chair& ch) {
            return ch.occupant != Occupant::kFree && ch.ready;
        });
        if (!human || !allReady)
            return false;
        StartDeal();
        // A refused start returns false and ends the loop. StartDeal has cleared the ready flags
        // by then, so the players must declare themselves ready again before another attempt.
        return m_running;
    }

    if (m_host.InExposurePhase()) {
        for (int c = 0; c < kChairs; ++c) {
            // The exposed flag gives each computer one go per deal, even if it has nothing to
            // expose; without it this step would repeat until the cap.
            if (IsComputer(c) && !m_chairs[static_cast<std::size_t>(c)].exposed &&
                Since(m_phaseSince) >= delay) {
                ComputerExposes(c);
                return true;
            }
        }
        // With 15 turn seconds the phase is cut off once more than 18000 ms have passed; it ends
        // sooner if every needed decision has been made.
        const std::uint32_t limit =
            static_cast<std::uint32_t>(m_rules.Params().turnSeconds) * 1000 + kExposureGraceMs;
        if (ExposureDecided() || Since(m_phaseSince) > limit) {
            EndExposure();
            return true;
        }
        return false;
    }

    const int chair = m_rules.GetCurrentChair();
    if (!ValidChair(chair))
        return false;
    // With 15 turn seconds an online human's chair is played for after more than 17000 ms. A
    // dropped player's chair waits just as long while another human is connected.
    const std::uint32_t turnLimit =
        static_cast<std::uint32_t>(m_rules.Params().turnSeconds) * 1000 + kTurnGraceMs;
    // With every player gone nobody waits for them: their chairs play at computer speed.
    const bool anyoneHere = std::any_of(m_chairs.begin(), m_chairs.end(), [](const Chair& ch) {
        return ch.occupant == Occupant::kHuman && ch.online;
    });
    const bool due = IsComputer(chair) || !anyoneHere ? Since(m_turnSince) >= delay
                                                      : Since(m_turnSince) > turnLimit;
    // When the engine accepts no automatic play this is false, which stops the loop instead of
    // trying the same chair again.
    return due && PlayFor(chair);
}

void GameTable::StartDeal()
{
    SyncEngineSeats();
    int chair = -1;
    // Cleared before the engine is asked, so the flags are used up whether or not the deal starts.
    for (Chair& ch : m_chairs)
        ch.ready = false;
    if (m_host.Start(OpenStart(m_options), chair) != rules::START_OK)
        return;
    m_running = true;
    ++m_dealsPlayed;
    // These fields belong to a single deal and are reset only after the engine has accepted the
    // start.
    for (Chair& ch : m_chairs) {
        ch.exposed = false;
        ch.refusals = 0;
        ch.exitRequests = 0;
        ch.exitAgreed.clear();
        ch.letGo = false;
    }
    m_forced = {};

    // Each player gets his own hand; his lookers-on the same record without it.
    for (int c = 0; c < kChairs; ++c) {
        rules::GameStartRecord record;
        m_rules.FillStartRecord(record, c, false);
        m_link.NotifyChair(c, kNotifyGameStart, record.Write());
        m_rules.FillStartRecord(record, c, true);
        m_link.NotifyLookersOn(c, kNotifyGameStart, record.Write());
        // Lookers-on with permission get the hand as a separate message, after the start record
        // that leaves it out.
        for (const std::int32_t looker : m_chairs[static_cast<std::size_t>(c)].lookersAllowed)
            SendWatchedHand(c, looker);
    }
    // Both clocks start here because the deal may open with either phase. If there is an exposure
    // phase, EndExposure sets the turn clock again.
    const std::uint32_t now = GetTickCount();
    m_phaseSince = now;
    m_turnSince = now;
    // With an exposure phase this notice is held back until EndExposure sends it.
    if (!m_host.InExposurePhase())
        m_link.NotifyTable(kNotifyPlayStart, {});
}

bool GameTable::ExposureDecided() const
{
    // With only the jack of diamonds to expose, the other three never need a decision.
    if (m_rules.Variant(rules::kVariantExposeJack))
        return m_rules.ExposureState(CCardRules::ExposureIndex(rules::kJackOfDiamonds)) !=
               rules::kExposureUndecided;
    for (int i = 0; i < 4; ++i)
        if (m_rules.ExposureState(i) == rules::kExposureUndecided)
            return false;
    return true;
}

void GameTable::ComputerExposes(int chair)
{
    // Set before the attempt, so a refusal by the engine is not retried on every step.
    m_chairs[static_cast<std::size_t>(chair)].exposed = true;
    std::vector<std::int32_t> cards;
    for (const int card : kSpecialCards) {
        if (m_rules.Variant(rules::kVariantExposeJack) && card != rules::kJackOfDiamonds)
            continue;
        // A card already decided is left out, as is one this chair does not hold. The table is
        // told only if the engine accepts the exposure.
        if (m_rules.ChairHoldsCard(chair, card) &&
            m_rules.ExposureState(CCardRules::ExposureIndex(card)) == rules::kExposureUndecided)
            cards.push_back(card);
    }
    if (!cards.empty() && m_host.Expose(chair, cards))
        m_link.NotifyTable(kGameExpose, ExposeBody(PlaceOf(chair), cards, true));
}

void GameTable::EndExposure()
{
    m_host.FinishExposure();
    // The first turn is timed from here; otherwise the time spent on exposing would count against
    // the player who opens.
    m_turnSince = GetTickCount();
    m_link.NotifyTable(kNotifyPlayStart, {});
}

bool GameTable::PlayFor(int chair)
{
    // Must be read before AutoPlay, which may itself open or complete the trick.
    const bool opens = !m_rules.TrickUnderWay();
    const rules::PlayOutcome outcome = m_host.AutoPlay(chair);
    if (outcome.status != rules::PlayStatus::kAccepted &&
        outcome.status != rules::PlayStatus::kForced)
        return false;
    // With -1 as requester the notice also reaches the chair that was played for, whose client did
    // not make this play.
    Played(outcome, opens, -1);
    return true;
}

// Follows up a play the engine has already taken, so the counts and points read here include it.
// The notices go out in a fixed order: the cards, then the trick if complete, then the result if
// the deal is over.
void GameTable::Played(const rules::PlayOutcome& outcome, bool opensTrick, int requester)
{
    PlayNotice notice;
    notice.userId = UserOf(outcome.chair);
    notice.chair = outcome.chair;
    notice.nextChair = outcome.nextChair;
    notice.trickComplete = outcome.trickComplete ? 1 : 0;
    notice.playType = outcome.type;
    notice.cardsLeft = m_rules.CardsHeld(outcome.chair);
    notice.opensTrick = opensTrick ? 1 : 0;
    notice.cards = CardsOf(outcome.cards);
    const Body body = PlayNoticeBody(notice);
    if (requester >= 0)
        NotifyAllBut(requester, kNotifyCardsPlayed, body);
    else
        m_link.NotifyTable(kNotifyCardsPlayed, body);

    // The next chair's turn is timed from this play.
    m_turnSince = GetTickCount();
    for (Chair& ch : m_chairs)
        ch.refusals = 0;
    if (outcome.trickComplete) {
        std::array<std::int32_t, 4> points{};
        for (int c = 0; c < kChairs; ++c)
            points[static_cast<std::size_t>(c)] = m_rules.Points(c);
        m_link.NotifyTable(kNotifyTrickTaken, TrickTakenBody(outcome.nextChair, points));
    }
    if (m_host.DealOver())
        CloseDeal();
}

void GameTable::CloseDeal()
{
    rules::GameResultRecord result;
    m_host.Close(result, standin::LevelTitles());
    // Cleared before anything is sent, so a call coming back from the link or the settled callback
    // finds no deal running.
    m_running = false;
    m_forced = {};
    // Exit answers belong to the deal.
    std::erase_if(m_answers,
                  [](const ComputerAnswer& a) { return a.kind == ComputerAnswer::Kind::kExit; });
    m_link.DealEnded();
    m_link.NotifyTable(kNotifyGameResult, result.Write());
    if (m_options.dealSettled)
        m_options.dealSettled(
            DealLogLine(m_tableNo, {UserOf(0), UserOf(1), UserOf(2), UserOf(3)}, result));

    // The framework's score update: count, four zero words, one entry per chair.
    Body scores;
    plat::ByteWriter w(scores);
    // The count and the zero words make 20 bytes before the first chair's entry.
    w.WriteI32(kChairs);
    w.WriteZeros(16);
    for (int c = 0; c < kChairs; ++c) {
        // A free chair still gets its entry, with zero figures, so the entries match the count.
        std::int32_t points = 0;
        std::int32_t silver = 0;
        const Occupant occupant = m_chairs[static_cast<std::size_t>(c)].occupant;
        if (occupant == Occupant::kHuman) {
            // Settled first and read back afterwards, so the update shows the account's figures
            // after the deal.
            m_link.Settle(UserOf(c), result.scoreChange[c], result.silverChange[c]);
            m_link.Standing(UserOf(c), points, silver);
        } else if (occupant == Occupant::kComputer) {
            Standing& standing = ComputerStandingOf(UserOf(c));
            standing.points += result.scoreChange[c];
            // A computer's silver stops at zero: holding 300 and losing 500 leaves 0, not -200.
            standing.silver = std::max(0, standing.silver + result.silverChange[c]);
            points = standing.points;
            silver = standing.silver;
        }
        const int level = standin::LevelOf(points);
        w.WriteI32(UserOf(c));
        w.WriteI32(c);
        w.WriteI32(points);
        w.WriteI32(silver);
        w.WriteI32(level);
        w.WriteText(standin::LevelTitle(level), 32);
    }
    m_link.NotifyTable(kNotifyScores, scores);

    // Dropped players are cleared out last, because the settling above needs them still in their
    // chairs.
    for (int c = 0; c < kChairs; ++c) {
        const Chair& ch = m_chairs[static_cast<std::size_t>(c)];
        if (ch.occupant == Occupant::kHuman && !ch.online) {
            // The user id has to be passed on before FreeChair wipes it.
            m_link.LeftAfterDeal(c, ch.userId);
            FreeChair(c);
        }
    }
    // Computers wait their full delay after a result before getting ready again, even when no
    // chair was freed.
    m_idleSince = GetTickCount();
}

// Leaves both outputs untouched if the chair holds no computer. Being const it stores nothing:
// until a computer has an entry, its profile's figures are reported.
void GameTable::ComputerStanding(int chair, std::int32_t& points, std::int32_t& silver) const
{
    if (!IsComputer(chair))
        return;
    const auto kept = m_computerStanding.find(UserOf(chair));
    if (kept != m_computerStanding.end()) {
        points = kept->second.points;
        silver = kept->second.silver;
        return;
    }
    const standin::UserProfile profile = standin::ProfileOf(UserOf(chair));
    points = profile.points;
    silver = profile.silver;
}

// The profile supplies the figures on first use only; later calls return the kept entry, so
// winnings carry over from deal to deal.
GameTable::Standing& GameTable::ComputerStandingOf(std::int32_t userId)
{
    const auto [it, fresh] = m_computerStanding.try_emplace(userId);
    if (fresh) {
        const standin::UserProfile profile = standin::ProfileOf(userId);
        it->second = {profile.points, profile.silver};
    }
    return it->second;
}

// Finds the chair kept for a user who dropped out of the running deal. The loop condition includes
// m_running, so between deals the result is -1.
int GameTable::HeldChairOf(std::int32_t userId) const
{
    for (int c = 0; m_running && c < kChairs; ++c) {
        const Chair& ch = m_chairs[static_cast<std::size_t>(c)];
        if (ch.occupant == Occupant::kHuman && !ch.online && ch.userId == userId)
            return c;
    }
    return -1;
}

std::vector<std::int32_t> GameTable::HandOf(int chair) const
{
    std::int32_t hand[rules::kListSize];
    const int n = m_rules.HandOfChair(chair, hand, rules::kListSize);
    return {hand, hand + n};
}

void GameTable::SendWatchedHand(int chair, std::int32_t lookerOn)
{
    // Passing the looker-on's id addresses the hand to him; other lookers-on at the chair may have
    // no permission to see it.
    m_link.NotifyLookersOn(chair, kNotifyWatchedHand, WatchedHandBody(chair, HandOf(chair)),
                           lookerOn);
}

std::vector<std::uint8_t> GameTable::Snapshot(int chair, bool lookOn) const
{
    // An empty result means there is nothing to take up: no deal is running or the chair is
    // invalid.
    if (!m_running || !ValidChair(chair))
        return {};
    rules::GameSnapshotRecord record;
    m_rules.FillSnapshot(record, chair, lookOn);
    return record.Write();
}

} // namespace srv
