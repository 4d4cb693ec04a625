#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "standins/common/UserProfiles.h"
#include "standins/server/ChatAllowance.h"
#include "standins/server/ServerRecords.h"
#include "standins/server/ServerTable.h"

// The stand-in game server's side of the framework protocol, without sockets: connections come
// and go by id, requests arrive as (id, body), and everything the server says goes out through
// an outbox. Identity and figures come from the server's own state: the user id is taken once at
// enter, and chair, table and silver in later bodies are never believed.
namespace srv
{

// Enough for a thousand players and more, two at a table.
constexpr int kMaxTables = 1024;

struct ServerOptions {
    int versionMajor = 4;
    int versionMinor = 1;
    int tables = 16;
    int minSilver = 0;       // start checks and saves keep at least this much carried
    int maxSilver = 0;       // 0: no upper limit
    int startSilver = standin::kStartSilver; // carried silver of a user the server has not seen
    int startCoffer = 100000;
    int dailyTakeLimit = 0;             // 0: no limit
    std::optional<int> protectPassword; // set: takes need the answer to a challenge
    std::optional<int> roomOptions;     // set: the running-game reply carries it
    int randomSeatWaitS = 0;            // may-I-leave refuses this long after being seated
    int changeTableGapS = 10;
    int answerTries = 3; // wrong answers before takes are locked
    // Makes the game of each table; none: tables only seat and chat.
    std::function<std::unique_ptr<TableGame>(int tableNo, TableLink& link)> makeGame;
};

// The expected answer to a protection challenge.
int ProtectAnswer(int challenge, int password);

class ServerOutbox
{
public:
    virtual ~ServerOutbox() = default;
    virtual void Reply(ClientId client, std::int32_t messageId, int code,
                       std::span<const std::uint8_t> data) = 0;
    virtual void Notify(ClientId client, int id, std::span<const std::uint8_t> body) = 0;
};

struct Account {
    std::int32_t carried = 0;
    std::int32_t coffer = 0;
    std::int32_t points = 0;
    std::int32_t takenToday = 0;
    int wrongAnswers = 0;
    std::optional<int> challenge;
};

class GameServer
{
public:
    GameServer(ServerOptions options, ServerOutbox& outbox);
    ~GameServer();
    GameServer(const GameServer&) = delete;
    GameServer& operator=(const GameServer&) = delete;

    void OnConnected(ClientId client);
    void OnRequest(ClientId client, std::int32_t messageId, bool wantsReply, int requestId,
                   std::span<const std::uint8_t> body);
    // The connection closed or broke: the player leaves his table.
    void OnDisconnected(ClientId client);
    // The games' clocks: the server loop calls it several times a second.
    void Tick();

    const Account* FindAccount(int userId) const;
    const ServerTable* Table(int tableNo) const;
    std::optional<Seat> SeatOf(ClientId client) const;

private:
    struct Client;
    struct Answer {
        int code = kOk;
        std::vector<std::uint8_t> data;
    };
    class Link;

    Answer Handle(Client& client, int requestId, std::span<const std::uint8_t> body);
    Answer Enter(Client& client, std::span<const std::uint8_t> body);
    Answer Leave(Client& client, std::span<const std::uint8_t> body);
    Answer AskLeave(const Client& client) const;
    // A deal runs at his table that he may not leave.
    bool RunningFor(const Client& client) const;
    Answer Ready(Client& client);
    Answer StartCheck(const Client& client) const;
    Answer Chat(const Client& client, int requestId, std::span<const std::uint8_t> body);
    Answer Call(const Client& client, std::span<const std::uint8_t> body);
    Answer ChangeTable(Client& client);
    Answer CofferQuery(const Client& client) const;
    Answer ProtectQuery(const Client& client);
    Answer Save(const Client& client, std::span<const std::uint8_t> body);
    Answer Take(const Client& client, std::span<const std::uint8_t> body);
    Answer Transfer(const Client& client, int kind, std::int32_t amount);

    // Takes the client off his table and tells the others.
    void RemoveFromTable(Client& client);
    // Seats him at the chair (or adds a looker-on) and tells the others; with `snapshot`, the
    // running deal as he is to take it up.
    void PlaceAtTable(Client& client, int tableNo, int chair, bool tableChange,
                      std::vector<std::uint8_t>* snapshot = nullptr);
    // Tells a newcomer who sits at his table: the computers after an enter, everybody in the table
    // change notice after a move.
    void TellWhoSits(const Client& client, bool tableChange);
    WirePlayer WireOf(const Client& client) const;
    // A computer player as the table's clients see him.
    WirePlayer ComputerWire(int tableNo, int chair, std::int32_t userId) const;
    void SendScores(int tableNo);
    void NotifyMembers(int tableNo, int id, std::span<const std::uint8_t> body,
                       ClientId except = 0);
    // Notifications made while a request is handled go out after its reply.
    void Queue(ClientId to, int id, std::vector<std::uint8_t> body);
    void Flush();
    Client* FindClient(ClientId id);
    ServerTable* MutableTable(int tableNo);
    Account& AccountOf(const Client& client);

    ServerOptions m_options;
    ServerOutbox& m_outbox;
    std::vector<ServerTable> m_tables;
    std::vector<std::unique_ptr<Link>> m_links;
    std::map<ClientId, Client> m_clients;
    std::map<std::int32_t, Account> m_accounts;
    // By user: one user's chat may not flood his table, whatever connections he has.
    std::map<std::int32_t, ChatAllowance> m_chat;
    struct Pending {
        ClientId to;
        int id;
        std::vector<std::uint8_t> body;
    };
    std::vector<Pending> m_pending;
    bool m_handling = false;
};

} // namespace srv
