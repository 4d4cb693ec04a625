#pragma once

#include <memory>

#include "rules/CardRules.h"

// The engine as this game configures it (plain suits, no trumps), without the game's own rules:
// the layers' tests run on it, whatever the game layer adds.
class PlainTrickRules : public CTrickLogic
{
public:
    explicit PlainTrickRules(const rules::RulesParams& params = rules::StandardParams())
        : CTrickLogic(params)
    {
    }
    int SuitOf(int id) const override { return rules::CardSuit(id); }
    int RankOf(int id) const override { return rules::CardRank(id); }
    int GetTrumpSuit() override { return -1; }
    int IsTrumpRank(int, int, int, int, int) override { return 0; }
    int IsTrump(int, int, int, int) override { return 0; }
};

// Seats four players on a rules object; scores and deposits are wide enough to pass the start.
inline void SeatFourPlayers(CTableLogic& rules, int deposit = 1000, int score = 0)
{
    for (int chair = 0; chair < 4; ++chair) {
        auto user = std::make_unique<UserRecord>();
        user->userId = 100 + chair;
        user->deposit = deposit;
        user->score = score;
        rules.AddUser(std::move(user));
        rules.SeatPlayer(chair, 100 + chair);
    }
}

// Start values that let every deal begin.
inline rules::StartParams OpenStart()
{
    rules::StartParams p;
    p.minScore = -1000000;
    p.maxScore = 1000000;
    p.playerGameLimit = 1000;
    p.tableGameLimit = 1000;
    return p;
}
