#pragma once

#include <array>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "../platform/core/TempDir.h"
#include "RulesFixture.h"
#include "platform/core/Paths.h"
#include "rules/CardRules.h"
#include "rules/DealHost.h"

// A table of four seated players whose next deal is the given hands: the deal gives one card a
// round to the chairs 0, 3, 2, 1 (the deal start chair is 0), so the test deck interleaves them.
class GameTable : public ::testing::Test
{
public:
    using Hands = std::array<std::array<int, 13>, 4>;

protected:
    void SetUp() override { plat::SetProgramDir(m_dir.Path()); }
    void TearDown() override { plat::SetProgramDir({}); }

    // Hands 0-3 get 13 cards each; the cards not named are spread over the chairs in order.
    void FixDeck(const Hands& hands)
    {
        static constexpr int kOrder[4] = {0, 3, 2, 1};
        std::string total;
        for (int round = 0; round < 13; ++round)
            for (int chair : kOrder)
                total += std::to_string(hands[chair][round]) + "|";
        m_dir.Write("test.ini", "[Card]\nMade=1\nTotal=" + total + "\n");
    }

    // Seats the players with the given option word on every chair and starts a deal.
    void Start(int optionWord = 0, rules::StartParams start = OpenStart())
    {
        SeatFourPlayers(m_rules, 1000, 0);
        for (int c = 0; c < 4; ++c)
            m_rules.SetChairOption(c, optionWord);
        int chair = -1;
        ASSERT_EQ(m_host.Start(start, chair), rules::START_OK);
    }

    // The plain deal used by most cases: chair c holds the cards c, c+4, c+8, ... of the pack.
    static Hands Striped()
    {
        Hands h{};
        for (int i = 0; i < 52; ++i)
            h[i % 4][i / 4] = i;
        return h;
    }

    int Check(int chair, std::vector<int> cards)
    {
        std::int32_t sel[rules::kListSize];
        rules::FillMinusOne(sel, rules::kListSize);
        std::copy(cards.begin(), cards.end(), sel);
        std::int32_t out[rules::kListSize];
        return m_rules.CheckPlay(chair, sel, static_cast<int>(cards.size()), 0, out);
    }

    TempDir m_dir;
    CCardRules m_rules;
    rules::DealHost m_host{m_rules};
};
