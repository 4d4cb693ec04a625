/*
 * Runs the tables of a game room: it answers client requests, seats and removes users, keeps their
 * silver and points, and tells table members what changed. A request goes from OnRequest through
 * Handle to one method per kind, while the table's game talks back through its Link. Both sides
 * put notices in one queue, which Flush empties after the reply has gone out. Clients are kept by
 * connection and accounts by user id, so an account outlives the connection. OnConnected must come
 * before a client's requests, and a successful Enter before all but a few of them.
 */
#include "standins/server/GameServer.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/core/Random.h"
#include "platform/core/Text.h"
#include "platform/core/Tick.h"

namespace srv
{
// What the server knows of one connection. The seat's table and chair mean something only while
// `entered` is true.
struct GameServer::Client {
    Seat seat;
    bool entered = false;
    std::int32_t flags = 0;
    std::int32_t portraitId = 0;
    // The names are fixed-size GBK fields, filled by Enter and copied as raw bytes into a
    // WirePlayer by WireOf.
    char name[32] = {};
    char nickname[16] = {};
    // Tick count at which he last took a chair; AskLeave measures the waiting time from it.
    std::uint32_t seatedAt = 0;
    // Tick count of the last successful change of table; 0 means he has not changed yet, so no gap
    // applies.
    std::uint32_t lastTableChange = 0;
    std::int32_t averageRoundTrip = 0;
    std::int32_t maxRoundTrip = 0;
};

// One table's game reaches the server through this. It keeps the table's number and looks the
// table up on each call. Its notices go out at once when the game acts by itself, as on a tick,
// but wait for the reply when a client's request is being handled, because Flush then does
// nothing.
class GameServer::Link : public TableLink
{
public:
    Link(GameServer& server, int tableNo)
        : m_server(server)
        , m_tableNo(tableNo)
    {
    }
    void NotifyChair(int chair, int id, std::span<const std::uint8_t> body) override
    {
        // An empty chair or a computer player's chair has no client, so the notice is dropped.
        if (const ClientId c =
                m_server.m_tables[static_cast<std::size_t>(m_tableNo)].ChairClient(chair))
            m_server.Queue(c, id, {body.begin(), body.end()});
        m_server.Flush();
    }
    void NotifyTable(int id, std::span<const std::uint8_t> body) override
    {
        m_server.NotifyMembers(m_tableNo, id, body);
        m_server.Flush();
    }
    void NotifyLookersOn(int chair, int id, std::span<const std::uint8_t> body,
                         std::int32_t userId) override
    {
        // The chair is the one being watched, not one held: a looker-on's seat carries the chair
        // he follows. A userId of 0 reaches all who watch that chair, another value only that
        // user.
        for (const ClientId c : m_server.m_tables[static_cast<std::size_t>(m_tableNo)].Members()) {
            const Client* client = m_server.FindClient(c);
            if (client && client->seat.lookOn && client->seat.chair == chair &&
                (userId == 0 || client->seat.userId == userId))
                m_server.Queue(c, id, {body.begin(), body.end()});
        }
        m_server.Flush();
    }
    std::int32_t ChairUser(int chair) const override
    {
        const Client* client = m_server.FindClient(
            m_server.m_tables[static_cast<std::size_t>(m_tableNo)].ChairClient(chair));
        // Gives 0 for an empty chair and also for a computer player, who has no client.
        return client ? client->seat.userId : 0;
    }
    void Settle(std::int32_t userId, std::int32_t points, std::int32_t silver) override
    {
        const auto it = m_server.m_accounts.find(userId);
        // A user without an account, such as a computer player who never entered, is passed over
        // without an error.
        if (it == m_server.m_accounts.end())
            return;
        Account& a = it->second;
        a.points += points;
        // Carried silver stops at zero: with 300 carried, a loss of 500 leaves 0, not -200.
        a.carried = std::max(0, a.carried + silver);
    }
    bool Standing(std::int32_t userId, std::int32_t& points, std::int32_t& silver) const override
    {
        const Account* a = m_server.FindAccount(userId);
        if (!a)
            return false;
        points = a->points;
        silver = a->carried;
        return true;
    }
    // Only tells the members; the table's chairs and the client's seat are not changed here.
    void LeftAfterDeal(int chair, std::int32_t userId) override
    {
        m_server.NotifyMembers(m_tableNo, kNotifyPlayerLeft,
                               PlayerLeftNotice(userId, chair, m_tableNo));
        m_server.Flush();
    }
    void ComputerSeated(int chair, std::int32_t userId) override
    {
        m_server.NotifyMembers(m_tableNo, kNotifyPlayerSeated,
                               SeatedNotice(m_server.ComputerWire(m_tableNo, chair, userId)));
        m_server.Flush();
    }
    void DealEnded() override
    {
        ServerTable& table = m_server.m_tables[static_cast<std::size_t>(m_tableNo)];
        // Each deal needs a new ready from everyone. The flags also block coffer transfers, so
        // leaving them set would keep Save and Take refusing between deals.
        for (int c = 0; c < kChairs; ++c)
            table.SetReady(c, false);
    }

private:
    GameServer& m_server;
    int m_tableNo;
};

int ProtectAnswer(int challenge, int password)
{
    // The sum is widened so it cannot overflow, then brought into 0 to 99999999. 99999990 + 25
    // gives 15; adding the modulus a second time keeps a negative sum in range, so -5 gives
    // 99999995.
    const long long sum = static_cast<long long>(challenge) + password;
    return static_cast<int>(((sum % 100000000) + 100000000) % 100000000);
}

GameServer::GameServer(ServerOptions options, ServerOutbox& outbox)
    : m_options(std::move(options))
    , m_outbox(outbox)
{
    // There is at least one table, whatever the options say.
    const int count = std::clamp(m_options.tables, 1, kMaxTables);
    m_tables.reserve(static_cast<std::size_t>(count));
    for (int t = 0; t < count; ++t) {
        m_tables.emplace_back(t);
        // Each Link is allocated on its own, so the reference handed to the game stays good while
        // m_links grows. The table is already in m_tables when its game is made.
        m_links.push_back(std::make_unique<Link>(*this, t));
        if (m_options.makeGame)
            m_tables.back().SetGame(m_options.makeGame(t, *m_links.back()));
    }
}

GameServer::~GameServer() = default;

void GameServer::Tick()
{
    for (ServerTable& table : m_tables) {
        if (table.Game())
            table.Game()->OnTick();
    }
    // Sends whatever is still queued after the games have moved; notices sent through a Link have
    // gone out already.
    Flush();
}

void GameServer::OnConnected(ClientId client)
{
    m_clients[client].seat.client = client;
}

void GameServer::OnDisconnected(ClientId client)
{
    if (Client* c = FindClient(client)) {
        // Must come before the erase, since it reads the client's seat and tells the others at the
        // table. The account stays for when the user returns.
        RemoveFromTable(*c);
        m_clients.erase(client);
    }
    Flush();
}

void GameServer::OnRequest(ClientId client, std::int32_t messageId, bool wantsReply, int requestId,
                           std::span<const std::uint8_t> body)
{
    Client* c = FindClient(client);
    if (!c)
        return;
    // While this is set, Flush holds everything back. The requester therefore gets his reply
    // before any notice his request caused, even if the game sends some in the middle of handling.
    m_handling = true;
    const Answer answer = Handle(*c, requestId, body);
    m_handling = false;
    if (wantsReply)
        m_outbox.Reply(client, messageId, answer.code, answer.data);
    Flush();
}

GameServer::Answer GameServer::Handle(Client& client, int requestId,
                                      std::span<const std::uint8_t> body)
{
    // These three are answered before the client has entered; everything after the switch needs a
    // seat.
    switch (requestId) {
    case kCheckVersion:
        return {kOk, Ints({m_options.versionMajor, m_options.versionMinor}, 28)};
    case kNetStatistics:
        ReadInt(body, 4, client.averageRoundTrip);
        ReadInt(body, 8, client.maxRoundTrip);
        return {};
    case kEnterGame:
        return Enter(client, body);
    default:
        break;
    }
    if (!client.entered)
        return {kAuthFailed, {}};
    // An entered client has a valid table number, so the pointer can be used untested. Code that
    // clears the seat must either clear `entered` or seat him again before it returns.
    ServerTable& table = *MutableTable(client.seat.tableNo);
    switch (requestId) {
    case kLeave:
        return Leave(client, body);
    case kAskLeave:
        return AskLeave(client);
    case kQueryRunning:
        return {RunningFor(client) ? kGameRunning : kOk, m_options.roomOptions
                                                             ? Ints({*m_options.roomOptions})
                                                             : std::vector<std::uint8_t>{}};
    case kGameSnapshot: {
        std::vector<std::uint8_t> snapshot;
        if (table.Game())
            snapshot = table.Game()->Snapshot(client.seat.chair, client.seat.lookOn);
        // No game, or a game with nothing to show, gives the same answer.
        if (snapshot.empty())
            return {kObjectMissing, {}};
        return {kOk, std::move(snapshot)};
    }
    case kReady:
        return Ready(client);
    case kStartCheck:
    case kStartCheckAlt:
        return StartCheck(client);
    case kRequest201180:
        return {};
    case kCallPlayer:
        return Call(client, body);
    case kChat:
    case kChatNoEcho:
        return Chat(client, requestId, body);
    case kChangeTable:
        return ChangeTable(client);
    case kCofferQuery:
        return CofferQuery(client);
    case kCofferProtectQuery:
        return ProtectQuery(client);
    case kCofferSave:
        return Save(client, body);
    case kCofferTake:
        return Take(client, body);
    default:
        break;
    }
    // What the server does not know itself is offered to the table's game. If the game declines,
    // whatever it wrote into `game` is dropped and a plain 10000 goes back.
    Answer game{10000, {}};
    if (table.Game() && table.Game()->OnRequest(client.seat, requestId, body, game.code, game.data))
        return game;
    return {10000, {}};
}

// Checks everything before changing anything, so a refused client stays as he was and may try
// again on the same connection.
GameServer::Answer GameServer::Enter(Client& client, std::span<const std::uint8_t> body)
{
    if (client.entered)
        return {kObjectExists, {}};
    EnterRequest e;
    if (!EnterRequest::Read(body, e))
        return {kRequestFailed, {}};
    if (e.userId <= 0)
        return {kAuthFailed, {}};
    // A user may be in the room only once, so a second connection with his id is refused while the
    // first is still entered.
    for (const auto& [id, other] : m_clients) {
        if (other.entered && other.seat.userId == e.userId)
            return {kObjectExists, {}};
    }
    ServerTable* table = MutableTable(e.tableNo);
    if (!table || e.chair < 0 || e.chair >= kChairs)
        return {kObjectMissing, {}};
    // A game may hold a chair for a user who left. He can then come back only to that chair, and
    // only as a player: with chair 2 of table 5 held, asking for chair 1, another table or to look
    // on fails.
    for (const ServerTable& t : m_tables) {
        const int held = t.Game() ? t.Game()->HeldChairOf(e.userId) : -1;
        if (held >= 0 && (t.Number() != e.tableNo || held != e.chair || e.lookOn != 0))
            return {kEnterFailed, {}};
    }
    if (e.lookOn != 0) {
        // A computer player may be watched like anyone seated.
        if (table->ChairClient(e.chair) == 0 &&
            !(table->Game() && table->Game()->ComputerAt(e.chair) != 0))
            return {kLookOnNotReady, {}};
        // Members are players and lookers-on together, so taking off the seated leaves the
        // lookers-on: 6 members with 4 seated are 2.
        if (static_cast<int>(table->Members().size()) - table->SeatedCount() >= kMaxLookersOn)
            return {kLookOnFull, {}};
    } else if (table->ChairClient(e.chair) != 0) {
        return {kEnterFailed, {}};
    }

    client.entered = true;
    client.seat.userId = e.userId;
    client.seat.roomId = e.roomId;
    client.seat.lookOn = e.lookOn != 0;
    client.flags = e.flags;
    // The record sent along counts only if it is about the user who enters.
    if (e.hasProfile && e.profile.userId == e.userId) {
        client.portraitId = e.profile.portraitId;
        std::memcpy(client.name, e.profile.name, sizeof client.name);
        std::memcpy(client.nickname, e.profile.nickname, sizeof client.nickname);
    } else {
        // Without the hall's record the server knows him as the hall does.
        const standin::UserProfile p = standin::ProfileOf(e.userId);
        client.portraitId = p.portraitId;
        plat::CopyGbkField(client.name, p.name);
        plat::CopyGbkField(client.nickname, p.nickname);
    }
    Account fresh;
    fresh.carried = m_options.startSilver;
    fresh.points = standin::ProfileOf(e.userId).points;
    fresh.coffer = m_options.startCoffer;
    // Adds an account only on the first visit. A returning user keeps his silver, points, wrong
    // answers and what he took today, and `fresh` is ignored.
    m_accounts.try_emplace(e.userId, fresh);
    Answer answer{kEnterOk, {}};
    // The snapshot of a running deal travels as the data of the reply; with no deal running it
    // stays empty.
    PlaceAtTable(client, e.tableNo, e.chair, false, &answer.data);
    return answer;
}

// Makes the client a member of the table and tells both sides. The steps for a player are in a
// fixed order: the computer leaves, he sits, the others hear of him, he hears of them, the
// snapshot is taken, and only then does the game react. The caller has checked table and chair.
void GameServer::PlaceAtTable(Client& client, int tableNo, int chair, bool tableChange,
                              std::vector<std::uint8_t>* snapshot)
{
    ServerTable& table = *MutableTable(tableNo);
    client.seat.tableNo = tableNo;
    client.seat.chair = chair;
    // The running deal as it stands when he becomes a member: every play after it reaches him as a
    // notice, so the two neither overlap nor leave a gap.
    const auto takeSnapshot = [&] {
        if (snapshot && table.IsRunning())
            *snapshot = table.Game()->Snapshot(chair, client.seat.lookOn);
    };
    if (client.seat.lookOn) {
        table.AddLookerOn(client.seat.client);
        TellWhoSits(client, false);
        takeSnapshot();
        return;
    }
    // A computer player in the chair gives it up to the newcomer.
    if (const std::int32_t computer = table.Game() ? table.Game()->ComputerAt(chair) : 0)
        NotifyMembers(tableNo, kNotifyPlayerLeft, PlayerLeftNotice(computer, chair, tableNo));
    table.SeatAt(chair, client.seat.client);
    client.seatedAt = GetTickCount();
    NotifyMembers(tableNo, kNotifyPlayerSeated, SeatedNotice(WireOf(client)), client.seat.client);
    // Before the game reacts to him: he must know who sits here before they act.
    TellWhoSits(client, tableChange);
    SendScores(tableNo);
    // Taking the chair lets the game move on (computers play at once): the snapshot comes first.
    takeSnapshot();
    if (table.Game())
        table.Game()->OnSeated(chair);
}

void GameServer::RemoveFromTable(Client& client)
{
    // Does nothing for a client who never entered or was already removed, since table number -1
    // finds no table. `entered` is left alone because ChangeTable seats him again; Leave clears it
    // itself.
    ServerTable* table = client.entered ? MutableTable(client.seat.tableNo) : nullptr;
    if (!table)
        return;
    const Seat seat = client.seat;
    if (seat.lookOn) {
        table->RemoveLookerOn(seat.client);
        NotifyMembers(seat.tableNo, kNotifyLookerOnLeft, LookerOnLeftNotice(seat.userId));
    } else if (table->ChairClient(seat.chair) == seat.client) {
        table->Unseat(seat.chair);
        NotifyMembers(seat.tableNo, kNotifyPlayerLeft,
                      PlayerLeftNotice(seat.userId, seat.chair, seat.tableNo));
        // The game hears of it after the chair is empty and the members have been told.
        if (table->Game())
            table->Game()->OnLeft(seat.chair);
    }
    client.seat.tableNo = -1;
    client.seat.chair = -1;
}

GameServer::Answer GameServer::Leave(Client& client, std::span<const std::uint8_t> body)
{
    // A player may only take himself off the table; the server sees others go by their
    // connections.
    std::int32_t userId = 0;
    if (!ReadInt(body, 0, userId) || userId != client.seat.userId)
        return {kRequestFailed, {}};
    RemoveFromTable(client);
    client.entered = false;
    return {};
}

bool GameServer::RunningFor(const Client& client) const
{
    const ServerTable& table = m_tables[static_cast<std::size_t>(client.seat.tableNo)];
    // A player the table let go leaves as from a table at rest.
    return table.IsRunning() && !(table.Game() && !client.seat.lookOn &&
                                  table.Game()->MayLeave(client.seat.chair, client.seat.userId));
}

GameServer::Answer GameServer::AskLeave(const Client& client) const
{
    // Only answers whether he may go; the seat itself is given up in Leave. A looker-on may go at
    // any time.
    if (client.seat.lookOn)
        return {};
    if (RunningFor(client))
        return {kMustPlayOn, {}};
    const std::uint32_t waitMs = static_cast<std::uint32_t>(m_options.randomSeatWaitS) * 1000;
    // Unsigned subtraction gives the right span even when the tick count wraps past zero in
    // between.
    const std::uint32_t seatedMs = GetTickCount() - client.seatedAt;
    if (seatedMs < waitMs)
        return {kRandomSeatWait,
                Ints({static_cast<std::int32_t>((waitMs - seatedMs + 999) / 1000)})};
    return {};
}

GameServer::Answer GameServer::Ready(Client& client)
{
    ServerTable& table = *MutableTable(client.seat.tableNo);
    if (client.seat.lookOn || table.IsRunning())
        return {kRequestFailed, {}};
    // The flag is set before the game is told, so a game that looks at the table already finds him
    // ready.
    table.SetReady(client.seat.chair, true);
    if (table.Game())
        table.Game()->OnReady(client.seat.chair);
    return {};
}

GameServer::Answer GameServer::StartCheck(const Client& client) const
{
    if (client.seat.lookOn)
        return {kRequestFailed, {}};
    const std::int32_t carried = m_accounts.at(client.seat.userId).carried;
    // Carrying exactly the minimum or the maximum passes, and a maximum of 0 means none. With a
    // minimum of 1000 and 800 carried the data is 0, 0, 800, 1000.
    if (carried < m_options.minSilver)
        return {kSilverBelowMin, Ints({0, 0, carried, m_options.minSilver})};
    if (m_options.maxSilver > 0 && carried > m_options.maxSilver)
        return {kSilverAboveMax, Ints({0, 0, carried, m_options.maxSilver})};
    return {};
}

GameServer::Answer GameServer::Chat(const Client& client, int requestId,
                                    std::span<const std::uint8_t> body)
{
    constexpr std::size_t kTextAt = 48;
    // The text starts at byte 48, so a body needs at least 49 bytes and a first character. An
    // empty line is refused here, before it can use up any of the allowance.
    if (body.size() <= kTextAt || body[kTextAt] == 0)
        return {kRequestFailed, {}};
    // Beyond the user's allowance the line is dropped; chat takes no reply, so nobody is told.
    if (!m_chat[client.seat.userId].Take(GetTickCount()))
        return {kRequestFailed, {}};
    const Seat& s = client.seat;
    // A plain chat line is shown by its sender already; the no-echo line comes back to him too.
    const ClientId except = requestId == kChat ? s.client : 0;
    // The sender's own place, whatever header the request carried.
    const std::int32_t place[4] = {s.userId, s.roomId, s.tableNo, s.chair};
    NotifyMembers(s.tableNo, kChat, ChatNotice(place, body), except);
    return {};
}

// The body names the called user at offset 16. The whole table of the caller hears the call, and
// the chair is -1 when the called user only looks on.
GameServer::Answer GameServer::Call(const Client& client, std::span<const std::uint8_t> body)
{
    std::int32_t called = 0;
    if (!ReadInt(body, 16, called))
        return {kRequestFailed, {}};
    const Client* target = nullptr;
    for (const auto& [id, other] : m_clients) {
        if (other.entered && other.seat.userId == called)
            target = &other;
    }
    if (!target)
        return {kObjectMissing, {}};
    const Seat& s = client.seat;
    const std::int32_t place[4] = {s.userId, s.roomId, s.tableNo, s.chair};
    const auto notice = CallNotice(place, called, target->seat.lookOn ? -1 : target->seat.chair);
    NotifyMembers(s.tableNo, kCallPlayer, notice);
    // At the same table he has had the notice as a member; a second one would show the call twice.
    if (target->seat.tableNo != s.tableNo)
        Queue(target->seat.client, kCallPlayer, notice);
    return {};
}

// Moves a player to the next table that is at rest and has a free chair. Until one is found
// nothing changes, so a refusal leaves him where he sits and does not start the waiting gap.
GameServer::Answer GameServer::ChangeTable(Client& client)
{
    if (client.seat.lookOn || MutableTable(client.seat.tableNo)->IsRunning())
        return {kRequestFailed, {}};
    const std::uint32_t now = GetTickCount();
    if (client.lastTableChange != 0 &&
        now - client.lastTableChange < static_cast<std::uint32_t>(m_options.changeTableGapS) * 1000)
        return {kChangeTooOften, {}};
    const int count = static_cast<int>(m_tables.size());
    for (int step = 1; step < count; ++step) {
        // Starts behind his own table and wraps around: with 8 tables and him at 6 the order is 7,
        // 0, 1 and so on to 5. With a single table the loop never runs.
        const int t = (client.seat.tableNo + step) % count;
        const int chair = m_tables[static_cast<std::size_t>(t)].FreeChair();
        if (chair < 0 || m_tables[static_cast<std::size_t>(t)].IsRunning())
            continue;
        RemoveFromTable(client);
        // The table is at rest, so there is no deal to catch up on and no snapshot is asked for.
        PlaceAtTable(client, t, chair, true);
        client.lastTableChange = now;
        return {};
    }
    return {kObjectMissing, {}};
}

GameServer::Answer GameServer::CofferQuery(const Client& client) const
{
    if (client.seat.lookOn)
        return {kRequestFailed, {}};
    const Account& a = m_accounts.at(client.seat.userId);
    return {kOk, Ints({client.seat.userId, a.coffer, a.carried}, 32)};
}

GameServer::Answer GameServer::ProtectQuery(const Client& client)
{
    if (!m_options.protectPassword)
        return {kNoProtectPassword, {}};
    // A new challenge replaces an unanswered one, so only the latest can be answered. It is kept
    // in the account and Take uses it up.
    Account& a = AccountOf(client);
    a.challenge = static_cast<int>(plat::RandomBelow(100000000));
    return {kOk, Ints({client.seat.userId, *a.challenge}, 24)};
}

// Moves carried silver into the coffer. It is refused during a deal and once he is ready, because
// the silver he starts with was already weighed by then.
GameServer::Answer GameServer::Save(const Client& client, std::span<const std::uint8_t> body)
{
    std::int32_t amount = 0;
    if (client.seat.lookOn || !ReadInt(body, 20, amount) || amount <= 0)
        return {kRequestFailed, {}};
    const ServerTable& table = m_tables[static_cast<std::size_t>(client.seat.tableNo)];
    if (table.IsRunning())
        return {kPlayingNoTransfer, {}};
    if (table.IsReady(client.seat.chair))
        return {kReadyNoTransfer, {}};
    const Account& a = m_accounts.at(client.seat.userId);
    if (amount > a.carried)
        return {kSilverShort, {}};
    // What stays must still reach the room's minimum: with 5000 carried and a minimum of 2000,
    // saving 3000 passes and 3500 does not. The check above keeps the difference from going
    // negative.
    if (a.carried - amount < m_options.minSilver)
        return {kBelowRoomMin, Ints({m_options.minSilver})};
    return Transfer(client, 2, amount);
}

GameServer::Answer GameServer::Take(const Client& client, std::span<const std::uint8_t> body)
{
    std::int32_t amount = 0;
    std::int32_t answer = 0;
    if (client.seat.lookOn || !ReadInt(body, 20, amount) || !ReadInt(body, 24, answer) ||
        amount <= 0)
        return {kRequestFailed, {}};
    const ServerTable& table = m_tables[static_cast<std::size_t>(client.seat.tableNo)];
    if (table.IsRunning())
        return {kPlayingNoTransfer, {}};
    if (table.IsReady(client.seat.chair))
        return {kReadyNoTransfer, {}};
    Account& a = AccountOf(client);
    if (m_options.protectPassword) {
        // The count belongs to the account, so connecting again does not reset it. At the limit
        // even a right answer is not looked at.
        if (a.wrongAnswers >= m_options.answerTries)
            return {kAnswerLocked, {}};
        const std::optional<int> challenge = a.challenge;
        a.challenge.reset(); // one answer per challenge
        // Answering without having asked for a challenge counts as a wrong answer too. The
        // challenge is spent even if the amount is refused further down, so the next try needs a
        // new one.
        if (!challenge || answer != ProtectAnswer(*challenge, *m_options.protectPassword)) {
            ++a.wrongAnswers;
            return {kWrongAnswer, {}};
        }
        a.wrongAnswers = 0;
    }
    if (amount > a.coffer)
        return {kSilverShort, {}};
    // The sums here are widened because two large 32-bit amounts could overflow and slip under the
    // limit.
    if (m_options.maxSilver > 0 && static_cast<long long>(a.carried) + amount > m_options.maxSilver)
        return {kAboveRoomMax, Ints({m_options.maxSilver})};
    // A limit of 0 means none. With a limit of 10000 and 8000 taken, asking for 3000 is refused
    // and the answer carries 8000 and 10000.
    if (m_options.dailyTakeLimit > 0 &&
        static_cast<long long>(a.takenToday) + amount > m_options.dailyTakeLimit)
        return {kDailyLimit, Ints({a.takenToday, m_options.dailyTakeLimit})};
    return Transfer(client, 1, amount);
}

// Kind 1 takes from the coffer, the other saves into it; the sum of both stays the same. It checks
// nothing itself, so Save and Take must have tested the amount.
GameServer::Answer GameServer::Transfer(const Client& client, int kind, std::int32_t amount)
{
    Account& a = AccountOf(client);
    if (kind == 1) {
        a.coffer -= amount;
        a.carried += amount;
        a.takenToday += amount;
    } else {
        a.coffer += amount;
        a.carried -= amount;
    }
    const CofferTransfer t{client.seat.userId, client.seat.chair, kind, amount, a.carried, 0};
    NotifyMembers(client.seat.tableNo, kNotifyCofferTransfer, CofferTransferNotice(t));
    return {};
}

WirePlayer GameServer::WireOf(const Client& client) const
{
    WirePlayer p;
    p.userId = client.seat.userId;
    p.flags = client.flags;
    p.tableNo = client.seat.tableNo;
    p.chair = client.seat.chair;
    p.portraitId = client.portraitId;
    std::memcpy(p.name, client.name, sizeof p.name);
    std::memcpy(p.nickname, client.nickname, sizeof p.nickname);
    // Silver and points come from the account at this moment, so each notice shows the current
    // standing. The title is worked out from the points and has to follow.
    if (const Account* a = FindAccount(client.seat.userId)) {
        p.silver = a->carried;
        p.points = a->points;
    }
    p.titleIndex = standin::LevelOf(p.points);
    p.netSpeed = standin::ProfileOf(p.userId).netSpeed;
    return p;
}

// Must run after he has been placed, as it reads his new seat. On a table change one message
// carries everyone, himself included, since he already sits there; otherwise each computer player
// gets a notice of his own.
void GameServer::TellWhoSits(const Client& client, bool tableChange)
{
    const int tableNo = client.seat.tableNo;
    const ServerTable& table = m_tables[static_cast<std::size_t>(tableNo)];
    std::vector<WirePlayer> seated;
    for (int c = 0; c < kChairs; ++c) {
        // People the hall has told him of already, unless he moved; computers only we know.
        if (const Client* other = FindClient(table.ChairClient(c))) {
            if (tableChange)
                seated.push_back(WireOf(*other));
        } else if (const std::int32_t computer = table.Game() ? table.Game()->ComputerAt(c) : 0) {
            seated.push_back(ComputerWire(tableNo, c, computer));
        }
    }
    if (tableChange) {
        Queue(client.seat.client, kNotifyTableChanged,
              TableChangedNotice(tableNo, client.seat.chair, seated));
        return;
    }
    for (const WirePlayer& p : seated)
        Queue(client.seat.client, kNotifyPlayerSeated, SeatedNotice(p));
}

WirePlayer GameServer::ComputerWire(int tableNo, int chair, std::int32_t userId) const
{
    const standin::UserProfile profile = standin::ProfileOf(userId);
    WirePlayer p;
    p.userId = userId;
    p.flags = profile.flags;
    p.tableNo = tableNo;
    p.chair = chair;
    p.portraitId = profile.portraitId;
    p.netSpeed = profile.netSpeed;
    plat::CopyGbkField(p.name, profile.name);
    plat::CopyGbkField(p.nickname, profile.nickname);
    p.silver = profile.silver;
    p.points = profile.points;
    // The game may replace the profile's points and silver with those the computer player has
    // reached in play, so the title is chosen only afterwards.
    if (const TableGame* game = m_tables[static_cast<std::size_t>(tableNo)].Game())
        game->ComputerStanding(chair, p.points, p.silver);
    p.titleIndex = standin::LevelOf(p.points);
    return p;
}

void GameServer::SendScores(int tableNo)
{
    std::vector<ScoreEntry> entries;
    for (int c = 0; c < kChairs; ++c) {
        const Client* seated = FindClient(MutableTable(tableNo)->ChairClient(c));
        // Empty chairs and computer players are left out. Each seated client has come through
        // Enter, so his account exists.
        if (!seated)
            continue;
        const Account& a = m_accounts.at(seated->seat.userId);
        const int level = standin::LevelOf(a.points);
        entries.push_back(
            {seated->seat.userId, a.points, a.carried, level, standin::LevelTitle(level)});
    }
    NotifyMembers(tableNo, kNotifyScores, ScoresNotice(entries));
}

void GameServer::NotifyMembers(int tableNo, int id, std::span<const std::uint8_t> body,
                               ClientId except)
{
    const ServerTable* table = Table(tableNo);
    if (!table)
        return;
    for (const ClientId c : table->Members()) {
        // Each recipient gets his own copy of the body, because the queue outlives the caller's
        // buffer.
        if (c != except)
            Queue(c, id, {body.begin(), body.end()});
    }
}

void GameServer::Queue(ClientId to, int id, std::vector<std::uint8_t> body)
{
    m_pending.push_back({to, id, std::move(body)});
}

void GameServer::Flush()
{
    // OnRequest calls again once the reply is out, so nothing held back here is lost.
    if (m_handling)
        return;
    std::vector<Pending> pending;
    // The queue is emptied before sending, so a notice queued while these go out waits in
    // m_pending and does not disturb the loop.
    pending.swap(m_pending);
    for (const Pending& p : pending)
        m_outbox.Notify(p.to, p.id, p.body);
}

GameServer::Client* GameServer::FindClient(ClientId id)
{
    // Id 0 stands for an empty chair, so the result of ChairClient can be passed in directly.
    const auto it = id != 0 ? m_clients.find(id) : m_clients.end();
    return it == m_clients.end() ? nullptr : &it->second;
}

ServerTable* GameServer::MutableTable(int tableNo)
{
    if (tableNo < 0 || tableNo >= static_cast<int>(m_tables.size()))
        return nullptr;
    return &m_tables[static_cast<std::size_t>(tableNo)];
}

const ServerTable* GameServer::Table(int tableNo) const
{
    // The cast only reuses the range check; MutableTable changes nothing and the result is const
    // again.
    return const_cast<GameServer*>(this)->MutableTable(tableNo);
}

Account& GameServer::AccountOf(const Client& client)
{
    // For entered clients only: Enter makes the account, and `at` throws if there is none.
    return m_accounts.at(client.seat.userId);
}

const Account* GameServer::FindAccount(int userId) const
{
    const auto it = m_accounts.find(userId);
    return it == m_accounts.end() ? nullptr : &it->second;
}

// Gives a copy of the seat, which does not follow later moves, and nothing for a client who is
// unknown or has not entered.
std::optional<Seat> GameServer::SeatOf(ClientId client) const
{
    const auto it = m_clients.find(client);
    if (it == m_clients.end() || !it->second.entered)
        return std::nullopt;
    return it->second.seat;
}

} // namespace srv
