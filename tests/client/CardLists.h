#pragma once

#include <algorithm>
#include <initializer_list>

#include "client/CardLayout.h"

namespace cardtest
{

// A 13-entry card list from its first cards, -1 padded.
inline client::CardList List(std::initializer_list<int> cards)
{
    client::CardList l;
    l.fill(-1);
    std::copy(cards.begin(), cards.end(), l.begin());
    return l;
}

} // namespace cardtest
