#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

// One table of the stand-in server: four chairs, the lookers-on and the game played there. The
// card game itself is a TableGame that the server's options make for each table.
namespace srv
{

constexpr int kChairs = 4;
constexpr int kMaxLookersOn = 8;

using ClientId = std::uint32_t;

// Where a connection sits, as the server decided at enter; request bodies never change it.
struct Seat {
    ClientId client = 0;
    std::int32_t userId = 0;
    std::int32_t roomId = 0;
    std::int32_t tableNo = -1;
    std::int32_t chair = -1; // the watched chair for a looker-on
    bool lookOn = false;
};

// What a table's game may send.
class TableLink
{
public:
    virtual ~TableLink() = default;
    // To the player seated at the chair, if any.
    virtual void NotifyChair(int chair, int id, std::span<const std::uint8_t> body) = 0;
    // To everyone at the table, lookers-on included.
    virtual void NotifyTable(int id, std::span<const std::uint8_t> body) = 0;
    // To the lookers-on of the chair; with a user id, to that looker-on only.
    virtual void NotifyLookersOn(int /*chair*/, int /*id*/, std::span<const std::uint8_t> /*body*/,
                                 std::int32_t /*userId*/ = 0)
    {
    }
    // The user id of the player seated at the chair, 0 when it is free.
    virtual std::int32_t ChairUser(int /*chair*/) const { return 0; }
    // A deal's settlement for a user who played it, seated or gone since: his points and silver
    // change.
    virtual void Settle(std::int32_t /*userId*/, std::int32_t /*points*/, std::int32_t /*silver*/)
    {
    }
    // The user's points and carried silver as his account holds them; false when he has none.
    virtual bool Standing(std::int32_t /*userId*/, std::int32_t& /*points*/,
                          std::int32_t& /*silver*/) const
    {
        return false;
    }
    // A player who left during the deal, when clients ignore departures, is gone from the chair.
    virtual void LeftAfterDeal(int /*chair*/, std::int32_t /*userId*/) {}
    // A computer player with this user id took the free chair.
    virtual void ComputerSeated(int /*chair*/, std::int32_t /*userId*/) {}
    // A deal ended: nobody at the table is ready any more.
    virtual void DealEnded() {}
};

// The game at one table.
class TableGame
{
public:
    virtual ~TableGame() = default;
    virtual bool IsRunning() const = 0;
    // A request that is not the framework's; false when the game does not know it either.
    virtual bool OnRequest(const Seat& from, int requestId, std::span<const std::uint8_t> body,
                           int& code, std::vector<std::uint8_t>& reply) = 0;
    virtual void OnReady(int chair) = 0;
    virtual void OnSeated(int chair) = 0;
    virtual void OnLeft(int chair) = 0;
    // The running deal as the chair sees it, for a player who enters or looks on meanwhile (a
    // looker-on's carries no hand); empty when no deal runs.
    virtual std::vector<std::uint8_t> Snapshot(int chair, bool lookOn) const = 0;
    // The user id of the computer player at the chair, 0 when a person sits there or nobody.
    virtual std::int32_t ComputerAt(int /*chair*/) const { return 0; }
    // The points and silver the computer player at the chair plays with; untouched when none.
    virtual void ComputerStanding(int /*chair*/, std::int32_t& /*points*/,
                                  std::int32_t& /*silver*/) const
    {
    }
    // The chair a running deal keeps for a user who dropped out of it, -1 when none: he may come
    // back to that chair only, so that no deal seats or settles one user twice.
    virtual int HeldChairOf(std::int32_t /*userId*/) const { return -1; }
    // The others at the table agreed to the exit request of the user at the chair: he may leave
    // the running deal as from a table at rest.
    virtual bool MayLeave(int /*chair*/, std::int32_t /*userId*/) const { return false; }
    // The game's clock: the server calls it several times a second.
    virtual void OnTick() {}
};

class ServerTable
{
public:
    explicit ServerTable(int number)
        : m_number(number)
    {
    }

    int Number() const { return m_number; }
    // 0 when the chair is free or outside 0-3.
    ClientId ChairClient(int chair) const;
    int FreeChair() const;
    bool SeatAt(int chair, ClientId client);
    void Unseat(int chair);
    int SeatedCount() const;

    bool AddLookerOn(ClientId client);
    void RemoveLookerOn(ClientId client);
    // Seated players by chair, then the lookers-on.
    std::vector<ClientId> Members() const;

    bool IsReady(int chair) const;
    void SetReady(int chair, bool ready);

    void SetGame(std::unique_ptr<TableGame> game) { m_game = std::move(game); }
    TableGame* Game() const { return m_game.get(); }
    bool IsRunning() const { return m_game && m_game->IsRunning(); }

private:
    int m_number;
    std::array<ClientId, kChairs> m_chairs{};
    std::array<bool, kChairs> m_ready{};
    std::vector<ClientId> m_lookersOn;
    std::unique_ptr<TableGame> m_game;
};

} // namespace srv
