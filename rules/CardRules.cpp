#include "rules/CardRules.h"

#include <algorithm>

using namespace rules;

CCardRules::CCardRules(const RulesParams& params)
    : CTrickLogic(params)
{
}

int CCardRules::PickFollowCards(const std::int32_t* hand, int count, std::int32_t* out, int ledSuit,
                                int n, const std::int32_t* ledCards, int trump, int level)
{
    count = std::clamp(count, 0, kListSize);
    const int h = CountSuitInList(hand, count, ledSuit, trump, level);
    if (h <= n || (RuleOptions() & kOptStructuredFollow))
        return CTrickLogic::PickFollowCards(hand, count, out, ledSuit, n, ledCards, trump, level);
    FillMinusOne(out, count);
    int taken = 0;
    auto take = [&](bool keepSpecialsBack) {
        for (int i = 0; i < count && taken < n; ++i) {
            const int id = hand[i];
            if (id < 0 || EffectiveSuit(id, trump, level) != ledSuit ||
                ContainsCard(out, count, id))
                continue;
            const bool special = id == kQueenOfSpades || id == kJackOfDiamonds ||
                                 id == kTenOfClubs || id == kAceOfHearts;
            if (!(keepSpecialsBack && special))
                out[taken++] = id;
        }
    };
    take(true);
    take(false);
    return 1;
}
