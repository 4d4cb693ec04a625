#pragma once

#include "rules/TrickLogic.h"

// This game's layer: 52 cards without trumps or levels. The client builds one on the stack for
// each check; the server's table keeps one for its life.
class CCardRules : public CTrickLogic
{
public:
    explicit CCardRules(const rules::RulesParams& params = rules::StandardParams());

    int SuitOf(int id) const override { return rules::CardSuit(id); }
    int RankOf(int id) const override { return rules::CardRank(id); }
    int GetTrumpSuit() override { return -1; }
    int IsTrumpRank(int, int, int, int, int) override { return 0; }
    int IsTrump(int, int, int, int) override { return 0; }
    // Follows suit in hand order, but keeps the special cards back while other cards will do.
    int PickFollowCards(const std::int32_t* hand, int count, std::int32_t* out, int ledSuit, int n,
                        const std::int32_t* ledCards, int trump, int level) override;
};
