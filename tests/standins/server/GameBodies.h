#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "rules/DealRecords.h"
#include "tests/standins/server/ServerFixture.h"

// Bodies of the game's requests and notifications as the tests' scripted players see them.
namespace srvtest
{

// The `count` at countAt and that many card ids after it.
inline std::vector<int> CardsAt(const std::vector<std::uint8_t>& body, std::size_t countAt)
{
    std::vector<int> cards;
    for (int i = 0; i < IntAt(body, countAt); ++i)
        cards.push_back(IntAt(body, countAt + 4 + 4 * static_cast<std::size_t>(i)));
    return cards;
}

// A play request; the ids in it are the client's claim, which the server never believes.
inline std::vector<std::uint8_t> PlayBody(std::int32_t user, int chair,
                                          const std::vector<int>& cards)
{
    rules::PlayRequestRecord r;
    r.userId = user;
    r.roomId = 3001;
    r.chair = chair;
    r.cardCount = static_cast<std::int32_t>(cards.size());
    std::copy(cards.begin(), cards.end(), r.cards);
    return r.Write();
}

} // namespace srvtest
