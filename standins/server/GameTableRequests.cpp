/*
 * Handles what players and lookers-on ask for at a table. OnRequest dispatches on the request id,
 * checks the sender's seat where a player must be asking, and then runs Advance so that whatever
 * has come due happens at once. Play puts cards through checks of form and turn before the rules
 * engine judges them, and turns the verdict into a reply and notices. Questions to computer chairs
 * wait in m_answers, from which AnswerDue takes one per call once the delay is over. Agreement to
 * an exit request gathers in the requester's chair, where MayLeave reads the result.
 */
#include <algorithm>

#include "platform/core/ByteIo.h"
#include "platform/core/Tick.h"
#include "standins/server/GameTable.h"
#include "standins/server/ServerRecords.h"

// The game's requests at a table: plays, exposures, looking at a hand and asking to leave.
namespace srv
{
namespace
{

// Refused plays answered with replacement cards before the player is told to fetch the deal.
constexpr int kMaxReplacements = 3;
// With the limit at 2, a third request in the same deal is dropped: no chair is notified and no
// computer answer is queued.
constexpr int kMaxExitRequests = 2;
constexpr int kHandSize = 13;

// Reply data of an accepted play.
Body PlayReply(std::int32_t nextChair, bool trickComplete)
{
    Body body(msg::PlayCards::kReplySize, 0);
    msg::PutI32(body, msg::PlayCards::kReplyNextChair, nextChair);
    msg::PutI32(body, msg::PlayCards::kReplyLeading, trickComplete ? 1 : 0);
    return body;
}

} // namespace

// Returns false just for an id it does not know, and then Advance is not run. For a known id the
// outcome is in `code`. The handlers for exposing, looking and leaving return nothing, so a
// request they ignore is still answered with kOk.
bool GameTable::OnRequest(const Seat& from, int requestId, std::span<const std::uint8_t> body,
                          int& code, std::vector<std::uint8_t>& reply)
{
    code = kOk;
    switch (requestId) {
    case kGamePlayCards:
        code = Seated(from) ? Play(from, body, reply) : kRequestFailed;
        break;
    case kGameExpose:
        if (Seated(from))
            Expose(from.chair, body);
        break;
    case kGameAutoPlayTimeout:
        // The server's own exposure clock decides; the report only ends the phase once it is out.
        if (Seated(from) && InExposurePhase() &&
            Since(m_phaseSince) >= static_cast<std::uint32_t>(m_rules.Params().turnSeconds) * 1000)
            EndExposure();
        break;
    case kGameDealDone:
        break;
    // The asker is a looker-on and not the chair's player, so AskSeeCards makes its own check in
    // place of Seated.
    case kGameAskSeeCards:
        AskSeeCards(from);
        break;
    case kGameAllowSeeCards:
        if (Seated(from))
            AllowSeeCards(from, body);
        break;
    case kGameExitRequest:
        if (Seated(from))
            ExitRequest(from, body);
        break;
    case kGameExitReply:
        if (Seated(from))
            ExitReply(from, body);
        break;
    case kGameCallTrump:
    case kGameBuryCards:
        // No trump calling and no kitty in this game.
        code = kRequestFailed;
        break;
    default:
        return false;
    }
    // Refused requests of a known id get here too, so they also bring a due clock or computer move
    // to its step.
    Advance();
    return true;
}

// An accepted play returns kOk with the next chair in `reply`, and a corrected one returns
// kPlayReplaced with the cards to use. Failures and the empty time-out report leave `reply` as it
// came.
int GameTable::Play(const Seat& from, std::span<const std::uint8_t> body,
                    std::vector<std::uint8_t>& reply)
{
    rules::PlayRequestRecord record;
    if (!record.Read(body))
        return kRequestFailed;
    const int chair = from.chair;
    // No cards: another player's report that this chair's clock ran out. The table's own clock
    // decides (Advance runs after every request).
    if (record.cardCount == 0)
        return kOk;
    if (!m_running)
        return kRequestFailed;
    const std::vector<std::int32_t> cards(record.cards, record.cards + record.cardCount);

    // The resend of forced cards has to be matched before the turn check below, because the turn
    // may already have passed to another chair. The comparison is exact, order of the cards
    // included, and the stored play is answered once.
    auto& forced = m_forced[static_cast<std::size_t>(chair)];
    if (forced && forced->cards == cards) {
        reply = PlayReply(forced->nextChair, forced->trickComplete);
        forced.reset();
        return kOk;
    }
    // Different cards end the wait for the resend and are judged as a new play.
    forced.reset();

    if (m_host.InExposurePhase() || chair != m_rules.GetCurrentChair() ||
        !WellFormedPlay(chair, cards))
        return kRequestFailed;

    // Read before the engine plays, since the play itself can change whether a trick is under way.
    const bool opens = !m_rules.TrickUnderWay();
    const rules::PlayOutcome outcome = m_host.Play(chair, cards);
    switch (outcome.status) {
    case rules::PlayStatus::kAccepted:
        reply = PlayReply(outcome.nextChair, outcome.trickComplete);
        Played(outcome, opens, chair);
        return kOk;
    case rules::PlayStatus::kForced: {
        // The others see the throw that failed, then the cards it was beaten down to.
        PlayNotice shown;
        shown.userId = UserOf(chair);
        shown.chair = chair;
        shown.cards = cards;
        NotifyAllBut(chair, kNotifyShowCards, PlayNoticeBody(shown));
        const std::vector<std::int32_t> played = CardsOf(outcome.cards);
        reply = ReplacementBody(PlaceOf(chair), played);
        Played(outcome, opens, chair);
        // Stored only if the deal still runs after Played, so this call leaves no resend waiting
        // once the deal is over.
        if (m_running)
            forced = ForcedPlay{played, outcome.nextChair, outcome.trickComplete};
        return kPlayReplaced;
    }
    case rules::PlayStatus::kRefused: {
        Chair& ch = m_chairs[static_cast<std::size_t>(chair)];
        // Three refusals in a turn can be met with replacement cards; the fourth raises the count
        // to 4 and fails outright.
        if (++ch.refusals > kMaxReplacements)
            return kRequestFailed;
        std::int32_t choice[rules::kListSize];
        std::int32_t type = 0;
        std::int32_t count = 0;
        // Nothing is played here. The engine's choice goes back as a suggestion, and the client
        // has to send it as a play of its own.
        m_rules.MakeAutoPlay(chair, choice, type, count);
        count = std::clamp(count, 0, kHandSize);
        // A replacement without cards would leave the client nothing to play.
        if (count == 0)
            return kRequestFailed;
        reply = ReplacementBody(PlaceOf(chair), std::span<const std::int32_t>(choice, count));
        return kPlayReplaced;
    }
    case rules::PlayStatus::kNotAllowed:
        break;
    }
    return kRequestFailed;
}

bool GameTable::WellFormedPlay(int chair, const std::vector<std::int32_t>& cards)
{
    if (cards.empty() || cards.size() > static_cast<std::size_t>(kHandSize))
        return false;
    std::int32_t list[rules::kListSize];
    // Places behind the played cards hold -1, which cannot be mistaken for a card because ids
    // below 0 are refused in the loop.
    rules::FillMinusOne(list, rules::kListSize);
    // Each card is looked for among those before it: with 5, 9, 5 the search at index 2 finds the
    // 5 at index 0, and the play is refused.
    for (std::size_t i = 0; i < cards.size(); ++i) {
        if (cards[i] < 0 || std::find(cards.begin(), cards.begin() + static_cast<long>(i),
                                      cards[i]) != cards.begin() + static_cast<long>(i))
            return false;
        list[i] = cards[i];
    }
    if (!m_rules.ChairHoldsCards(chair, list, rules::kListSize))
        return false;
    // A follow must match the number of cards led, so after a lead of two, one card or three fail.
    // Its suits are not judged here; that is left to the engine when Play hands the cards on.
    if (m_rules.TrickUnderWay())
        return static_cast<int>(cards.size()) == m_rules.CardsLed();
    // A lead is one card or a throw of one suit; the engine would take a lead of mixed suits for
    // a beaten throw with nothing left to force, and the deal could not go on.
    const int trump = m_rules.TrumpSuit();
    const int level = m_rules.LevelRank();
    // The first card's effective suit, worked out with trump and level, is the measure for the
    // others, so a lead of a single card passes.
    const int suit = m_rules.EffectiveSuit(cards.front(), trump, level);
    return std::all_of(cards.begin(), cards.end(), [&](std::int32_t card) {
        return m_rules.EffectiveSuit(card, trump, level) == suit;
    });
}

// The first thing wrong ends the call without a notice; the table hears of a choice only after it
// has been recorded.
void GameTable::Expose(int chair, std::span<const std::uint8_t> body)
{
    ExposeRequest request;
    if (!InExposurePhase() || !ReadExposeRequest(body, request))
        return;
    if (request.shown) {
        if (!m_host.Expose(chair, request.cards))
            return;
    } else {
        // Declining: each named card a special card the chair holds, undecided, named once.
        for (std::size_t i = 0; i < request.cards.size(); ++i) {
            const int card = request.cards[i];
            const int index = CCardRules::ExposureIndex(card);
            if (index < 0 || !m_rules.ChairHoldsCard(chair, card) ||
                m_rules.ExposureState(index) != rules::kExposureUndecided ||
                std::find(request.cards.begin(), request.cards.begin() + static_cast<long>(i),
                          card) != request.cards.begin() + static_cast<long>(i))
                return;
        }
        // A second pass, run after every card has passed the checks, so one bad card in the
        // request means that none is declined.
        for (const int card : request.cards)
            m_rules.SetExposure(CCardRules::ExposureIndex(card), rules::kExposureDeclined, chair);
    }
    m_link.NotifyTable(kGameExpose, ExposeBody(PlaceOf(chair), request.cards, request.shown));
}

// A computer's answer is queued for AnswerDue, while a connected human gets the question and
// replies through AllowSeeCards. For a free chair or a disconnected player nothing is sent, and
// the looker-on is not told so.
void GameTable::AskSeeCards(const Seat& from)
{
    if (!from.lookOn || !ValidChair(from.chair))
        return;
    const int chair = from.chair;
    Chair& ch = m_chairs[static_cast<std::size_t>(chair)];
    if (ch.occupant == Occupant::kComputer) {
        m_answers.push_back({ComputerAnswer::Kind::kSeeCards, chair, from.userId, GetTickCount()});
        return;
    }
    if (ch.occupant == Occupant::kHuman && ch.online)
        m_link.NotifyChair(chair, kGameAskSeeCards,
                           PlaceBody({from.userId, m_options.roomId, m_tableNo, chair}));
}

void GameTable::AllowSeeCards(const Seat& from, std::span<const std::uint8_t> body)
{
    std::int32_t looker = 0;
    std::int32_t allow = 0;
    if (!BodyInt(body, msg::AllowSeeCards::kLookerOn, looker) ||
        !BodyInt(body, msg::AllowSeeCards::kAllow, allow) || looker == 0)
        return;
    const int chair = from.chair;
    Chair& ch = m_chairs[static_cast<std::size_t>(chair)];
    // Permissions are kept by user id, so repeating an answer leaves the set unchanged, though the
    // notices below go out again.
    if (allow != 0)
        ch.lookersAllowed.insert(looker);
    else
        ch.lookersAllowed.erase(looker);
    const Body notice = PermissionBody(PlaceOf(chair), looker, allow != 0);
    m_link.NotifyChair(chair, kNotifySeeCardsPermission, notice);
    m_link.NotifyLookersOn(chair, kNotifySeeCardsPermission, notice, looker);
    // Outside a deal the permission is recorded and announced, but no hand is sent.
    if (allow != 0 && m_running)
        SendWatchedHand(chair, looker);
}

void GameTable::ExitRequest(const Seat& from, std::span<const std::uint8_t> body)
{
    Chair& ch = m_chairs[static_cast<std::size_t>(from.chair)];
    if (!m_running || body.size() < kPlaceSize || ch.exitRequests >= kMaxExitRequests)
        return;
    ++ch.exitRequests;
    m_rules.AddExitRequest(from.chair);
    // A new request is answered anew.
    ch.exitAgreed.clear();
    ch.letGo = false;
    NotifyAllBut(from.chair, kGameExitRequest,
                 ExitRequestBody(PlaceOf(from.chair), body.subspan(msg::ExitRequest::kReason)));
    // Each computer chair queues an answer of its own: with three computers one request adds three
    // entries, each stamped with the time of asking.
    for (int c = 0; c < kChairs; ++c)
        if (IsComputer(c))
            m_answers.push_back({ComputerAnswer::Kind::kExit, c, from.userId, GetTickCount()});
}

void GameTable::ExitReply(const Seat& from, std::span<const std::uint8_t> body)
{
    std::int32_t requester = 0;
    std::int32_t agree = 0;
    if (!BodyInt(body, msg::ExitReply::kRequester, requester) ||
        !BodyInt(body, msg::ExitReply::kAgree, agree))
        return;
    // The requester is looked up by user id among the human chairs. A reply that names nobody
    // seated there, or the answerer himself, is ignored.
    const int chair = HumanChairOf(requester);
    if (chair < 0 || chair == from.chair)
        return;
    if (agree != 0) {
        AgreeToExit(from.chair, chair);
        return;
    }
    m_chairs[static_cast<std::size_t>(chair)].exitAgreed.erase(from.chair);
    m_link.NotifyTable(kGameExitReply, ExitReplyBody(PlaceOf(from.chair), requester, false));
}

void GameTable::AgreeToExit(int answerer, int requester)
{
    Chair& ch = m_chairs[static_cast<std::size_t>(requester)];
    ch.exitAgreed.insert(answerer);
    m_link.NotifyTable(kGameExitReply, ExitReplyBody(PlaceOf(answerer), ch.userId, true));
    // Worked out afresh after each agreement. Every other chair that is not free must have agreed,
    // computers and disconnected players included: with three others taken, two agreements leave
    // letGo false and the third sets it.
    bool all = true;
    for (int c = 0; c < kChairs; ++c)
        if (c != requester && m_chairs[static_cast<std::size_t>(c)].occupant != Occupant::kFree)
            all = all && ch.exitAgreed.count(c) != 0;
    ch.letGo = all;
}

// Returns true whenever an entry was taken off the queue, even one that no longer applies, and
// false when none is due. The first due entry in queue order is chosen; with a delay of 0 that is
// the oldest.
bool GameTable::AnswerDue()
{
    const auto due = std::find_if(m_answers.begin(), m_answers.end(), [&](const ComputerAnswer& a) {
        return Since(a.since) >= m_options.computerDelayMs;
    });
    if (due == m_answers.end())
        return false;
    // Copied first, because erasing the entry invalidates `due`.
    const ComputerAnswer answer = *due;
    m_answers.erase(due);
    // The chair may have changed hands meanwhile; the asker may be gone.
    if (!IsComputer(answer.chair))
        return true;
    if (answer.kind == ComputerAnswer::Kind::kSeeCards) {
        // Computers let everybody look.
        Chair& ch = m_chairs[static_cast<std::size_t>(answer.chair)];
        ch.lookersAllowed.insert(answer.asker);
        m_link.NotifyLookersOn(answer.chair, kNotifySeeCardsPermission,
                               PermissionBody(PlaceOf(answer.chair), answer.asker, true),
                               answer.asker);
        if (m_running)
            SendWatchedHand(answer.chair, answer.asker);
        return true;
    }
    const int requester = HumanChairOf(answer.asker);
    if (m_running && requester >= 0)
        AgreeToExit(answer.chair, requester);
    return true;
}

// Computer chairs are passed over even if the id matches, and a disconnected human who still holds
// his chair is found. The result is -1 when there is no match.
int GameTable::HumanChairOf(std::int32_t userId) const
{
    for (int c = 0; c < kChairs; ++c) {
        const Chair& ch = m_chairs[static_cast<std::size_t>(c)];
        if (ch.occupant == Occupant::kHuman && ch.userId == userId)
            return c;
    }
    return -1;
}

// Grants leave only while a deal runs, and only to the user who holds the chair now, so asking
// with another user's id gets false.
bool GameTable::MayLeave(int chair, std::int32_t userId) const
{
    return m_running && ValidChair(chair) && UserOf(chair) == userId &&
           m_chairs[static_cast<std::size_t>(chair)].letGo;
}

} // namespace srv
