#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <vector>

#include "rules/CardRules.h"
#include "rules/DealHost.h"
#include "standins/server/GameTableBodies.h"
#include "standins/server/ServerTable.h"

// The card game at one table of the stand-in server. The rules engine decides every play, the
// deal's course and the settlement (through rules::DealHost, which fixes the order of the engine's
// calls); this class keeps who sits where, the turn clock, the computer players, the lookers-on's
// permissions, and turns every step into the game's notifications.
//
// A chair is free, held by a human (connected or not) or by a computer. A human who drops in the
// middle of a deal keeps his chair: the table plays for him when his clock runs out, and when he
// enters again he takes the deal up from the snapshot of his enter reply.
namespace srv
{

struct GameTableOptions {
    int roomId = 0;
    // Bits 0x10, 0x20 and 0x40 switch the game's variants on for every chair; 0x4 makes it a
    // silver room, where each deal also settles silver.
    int roomOptions = 0;
    // A silver room's stake request: the silver per point is this times the deposit factor of
    // the smallest deposit at the table.
    std::int32_t stake = 1;
    // Free chairs are taken by computer players.
    bool computers = true;
    // How long a computer player waits before each step (0 in tests).
    std::uint32_t computerDelayMs = 1500;
    // Told one line of each settled deal (standins/server/DealLog.h); none: not told.
    std::function<void(const std::string& line)> dealSettled;
};

class GameTable : public TableGame
{
public:
    GameTable(int tableNo, TableLink& link, const GameTableOptions& options);
    ~GameTable() override;

    bool IsRunning() const override { return m_running; }
    bool OnRequest(const Seat& from, int requestId, std::span<const std::uint8_t> body, int& code,
                   std::vector<std::uint8_t>& reply) override;
    void OnReady(int chair) override;
    void OnSeated(int chair) override;
    void OnLeft(int chair) override;
    std::vector<std::uint8_t> Snapshot(int chair, bool lookOn) const override;
    std::int32_t ComputerAt(int chair) const override
    {
        return IsComputer(chair) ? UserOf(chair) : 0;
    }
    void ComputerStanding(int chair, std::int32_t& points, std::int32_t& silver) const override;
    int HeldChairOf(std::int32_t userId) const override;
    bool MayLeave(int chair, std::int32_t userId) const override;
    void OnTick() override { Advance(); }

    // Read access for the server's tools and the tests.
    const CCardRules& Rules() const { return m_rules; }
    bool IsComputer(int chair) const;
    bool InExposurePhase() const { return m_running && m_host.InExposurePhase(); }
    int DealsPlayed() const { return m_dealsPlayed; }

private:
    enum class Occupant { kFree, kHuman, kComputer };
    struct Chair {
        Occupant occupant = Occupant::kFree;
        bool online = false;  // a human's connection is at the table
        bool ready = false;   // ready for the next deal
        bool exposed = false; // a computer made its exposure choice this deal
        std::int32_t userId = 0;
        int refusals = 0;                      // refused plays in the current turn
        int exitRequests = 0;                  // in the current deal
        std::set<int> exitAgreed;              // chairs that agreed to his last exit request
        bool letGo = false;                    // every other chair agreed: he may leave
        std::set<std::int32_t> lookersAllowed; // lookers-on who may see the hand
    };
    // A computer player's answer to a person, given after the computer delay as a person's
    // would be: an exit request is agreed to, a looker-on may see the hand.
    struct ComputerAnswer {
        enum class Kind { kExit, kSeeCards } kind;
        int chair = -1;          // the computer's
        std::int32_t asker = 0;  // the requester or the looker-on
        std::uint32_t since = 0; // when he asked
    };
    // A computer player's figures across deals, from his profile at first.
    struct Standing {
        std::int32_t points = 0;
        std::int32_t silver = 0;
    };
    // A beaten throw is played at once; the player's client then sends the forced cards again,
    // which is answered as the accepted play.
    struct ForcedPlay {
        std::vector<std::int32_t> cards;
        int nextChair = -1;
        bool trickComplete = false;
    };

    // Runs whatever is due: computers' readiness and moves, starting a deal, the turn clock and
    // the end of the exposure phase. Called after every event and by the clock.
    void Advance();
    bool Step();
    void StartDeal();
    void EndExposure();
    void CloseDeal();
    // Applies one play and tells the table; `requester` is the chair whose request made it (its
    // player already knows through the reply), -1 when the table played.
    void Played(const rules::PlayOutcome& outcome, bool opensTrick, int requester);
    bool PlayFor(int chair);
    void ComputerExposes(int chair);
    bool ExposureDecided() const;

    int Play(const Seat& from, std::span<const std::uint8_t> body,
             std::vector<std::uint8_t>& reply);
    // Distinct cards the chair holds, as many as a follow must play, and a lead of one suit; what
    // fails here is refused outright, never answered with replacement cards.
    bool WellFormedPlay(int chair, const std::vector<std::int32_t>& cards);
    void Expose(int chair, std::span<const std::uint8_t> body);
    void AskSeeCards(const Seat& from);
    void AllowSeeCards(const Seat& from, std::span<const std::uint8_t> body);
    void ExitRequest(const Seat& from, std::span<const std::uint8_t> body);
    void ExitReply(const Seat& from, std::span<const std::uint8_t> body);
    bool AnswerDue();
    // The chair `answerer` agreed to the exit request of the user at `requester`, told to all.
    void AgreeToExit(int answerer, int requester);
    int HumanChairOf(std::int32_t userId) const;
    Standing& ComputerStandingOf(std::int32_t userId);

    void SyncEngineSeats();
    void FreeChair(int chair);
    void SendWatchedHand(int chair, std::int32_t lookerOn);
    std::vector<std::int32_t> HandOf(int chair) const;
    Place PlaceOf(int chair) const;
    std::int32_t UserOf(int chair) const;
    // To every player and looker-on except the player seated at `except`.
    void NotifyAllBut(int except, int id, std::span<const std::uint8_t> body);
    bool Seated(const Seat& from) const;
    static bool ValidChair(int chair);
    static std::vector<std::int32_t>
    CardsOf(const std::array<std::int32_t, rules::kListSize>& list);
    std::uint32_t Since(std::uint32_t stamp) const;

    const int m_tableNo;
    TableLink& m_link;
    const GameTableOptions m_options;
    CCardRules m_rules;
    rules::DealHost m_host{m_rules};
    std::array<Chair, kChairs> m_chairs{};
    std::array<std::optional<ForcedPlay>, kChairs> m_forced{};
    std::map<std::int32_t, Standing> m_computerStanding; // by user id
    std::vector<ComputerAnswer> m_answers;
    bool m_running = false;
    int m_dealsPlayed = 0;
    std::uint32_t m_turnSince = 0;  // when the current chair got the turn
    std::uint32_t m_phaseSince = 0; // when the exposure phase began
    std::uint32_t m_idleSince = 0;  // when the table last changed between deals
    bool m_advancing = false;
};

// The server's maker of one GameTable for each of its tables.
std::function<std::unique_ptr<TableGame>(int tableNo, TableLink& link)>
MakeGameTables(const GameTableOptions& options);

} // namespace srv
