#pragma once

#include <memory>

#include "rules/CardRules.h"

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
