#pragma once

#include <array>

#include "client/CardAreaModel.h"

class CGameState;

namespace client
{

// The outcome of the own play check: the rules' value (non-zero: may be played) and whether an
// exposed special card was refused, which the painter shows with the cannot-throw overlay.
struct PlayCheck {
    int result = 0;
    bool refused = false;
};

// Where one scoring card flies: from its place in a played area to a cell of the side panel,
// in straight steps; the last step lands exactly on the cell.
struct FlightState {
    int sourceView = 0;
    int cell = 0;
    int card = 0;
    int step = 0;
    int sourceSlot = 0;
    int steps = 0;
    POINT start;
    POINT end;
    std::array<RECT, 64> rects{};
};

// The deal animation: the slot and seat being dealt, the deal timer's id (0: not running) and the
// deck cards dealt so far.
struct DealState {
    int slot = 0;
    int viewPos = 0;
    int timerId = 0;
    int dealt = 0;
};

// The card area's decisions on top of its slots: the play checks run a temporary rules object,
// the deal animation and the flights advance step by step, and a running deal is rebuilt from
// the deal state. Everything that comes from the server is checked here before it indexes a slot.
// The card code of the two-pack coding the call-trump buttons pass.
constexpr int TrumpCallCode(int suit, int rank)
{
    return suit * 26 + rank - 1;
}

class CardAreaLogic : public CardAreaModel
{
public:
    int GetTrump() const { return m_trump; }
    int GetLevel() const { return m_level; }
    void SetTrumpLevel(int trump, int level);

    // The own selection against the first lead, the trick and the exposure rule.
    PlayCheck CheckSelection(int v, int leading) const;
    int ChooseAutoPlay(CardList& out) const;
    // The automatic lead when the turn clock runs out.
    void SelectAutoLead();
    // The preselection when play starts; false when the rule selects nothing.
    bool PreselectFirstLead(int gameCount);
    int IsSpecialCardExposed(int index) const;
    // Bits by exposure index of the own special cards still undecided (buttons 1090-1093).
    int ExposableCards() const;

    // The trump-game path, closed in this game but kept by the table view.
    int IsLevelCard(int card) const;
    int CanCallTrumpWith(int card, int copies, int callCount) const;
    int CountSameCard(int v, int card) const;
    void TakeSelectedAsKitty();

    // Deal animation. A new deal lays out the full deck and the own cards, still hidden.
    void NewDeal(const CGameState& state);
    void StartDeal(int firstReceiverChair);
    DealTick DealStep();
    void FinishDeal();
    const DealState& Deal() const { return m_deal; }
    void SetDealTimer(int id) { m_deal.timerId = id; }

    // Flights.
    int FlightTarget() const { return m_flightTarget; }
    void SetFlightTarget(int v) { m_flightTarget = v; }
    void BeginFlight(int sourceView, int slot, int card, int cell, POINT end);
    void ComputeFlightPath();
    const FlightState& Flight() const { return m_flight; }
    bool FlightAtLastStep() const { return m_flight.step >= m_flight.steps - 1; }
    void AdvanceFlight() { ++m_flight.step; }
    static int FlightSteps(int sourceView);

    // Restoring a running deal.
    void RestoreCurrentTrick(const CGameState& state);
    void RestoreHandsFromState(const CGameState& state);
    void RestoreMarks(const CGameState& state);

private:
    int m_trump = -1;
    int m_level = 1;
    DealState m_deal;
    int m_dealFirstView = 3;
    FlightState m_flight;
    int m_flightTarget = 0;
};

} // namespace client
