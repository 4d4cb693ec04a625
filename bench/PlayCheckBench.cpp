// The checks the client runs on every click, against a plain loop that only compares suits.
#include <array>
#include <optional>
#include <vector>

#include <benchmark/benchmark.h>

#include "platform/core/Random.h"
#include "rules/CardRules.h"

namespace
{

// Cards are ids whose suit is id / 13. The selection has one slot per hand position, with -1 for
// an empty slot.
struct Situation {
    std::array<std::int32_t, 13> hand;
    std::array<std::int32_t, 13> selection;
    int ledSuit;
};

std::vector<Situation> Situations()
{
    // Both benchmarks build their own set, so the fixed seed is what keeps their inputs alike.
    plat::SeedRandom(11);
    std::vector<Situation> all(256);
    for (auto& s : all) {
        std::int32_t deck[52];
        rules::RandomPermutation(deck, 52, 0);
        std::copy_n(deck, 13, s.hand.begin());
        s.selection.fill(-1);
        // One card of the hand lands in a random slot. It is drawn without regard to the led suit,
        // so it may fail to follow.
        s.selection[rules::RandomBelow(13)] =
            s.hand[static_cast<std::size_t>(rules::RandomBelow(13))];
        s.ledSuit = rules::RandomBelow(4);
    }
    return all;
}

// The client builds a rules object for every check; `fresh` measures that too.
void BM_EngineChecks(benchmark::State& state)
{
    const bool fresh = state.range(0) != 0;
    const auto all = Situations();
    std::size_t i = 0;
    CCardRules kept;
    for (auto _ : state) {
        const Situation& s = all[i++ % all.size()];
        std::optional<CCardRules> temporary;
        // When fresh, the object lives in the optional and dies at the end of the pass, so its
        // destruction is timed too; otherwise the optional stays empty.
        CCardRules& rules = fresh ? temporary.emplace() : kept;
        std::int32_t out[13];
        int r = rules.PlayTypeChecked(s.selection.data(), 13, -1, 0);
        r += rules.IsLegalFollow(s.hand.data(), 13, s.selection.data(), 1, s.ledSuit, 1, nullptr,
                                 -1, 0);
        r += rules.PickFollowCards(s.hand.data(), 13, out, s.ledSuit, 1, nullptr, -1, 0);
        // Summing the three results into r keeps every call's result in use.
        benchmark::DoNotOptimize(r);
        benchmark::DoNotOptimize(out);
    }
}
BENCHMARK(BM_EngineChecks)->Arg(0)->Arg(1);

// Baseline: follow suit when able, counted directly on the ids.
void BM_PlainSuitLoop(benchmark::State& state)
{
    const auto all = Situations();
    std::size_t i = 0;
    for (auto _ : state) {
        const Situation& s = all[i++ % all.size()];
        int inHand = 0, selected = 0, card = -1;
        for (int k = 0; k < 13; ++k) {
            inHand += s.hand[static_cast<std::size_t>(k)] / 13 == s.ledSuit;
            if (s.selection[static_cast<std::size_t>(k)] >= 0) {
                card = s.selection[static_cast<std::size_t>(k)];
                selected += card / 13 == s.ledSuit;
            }
        }
        // With suit 2 led and 27 in hand (27 / 13 = 2), selecting 30 passes, while selecting 5
        // leaves selected at 0 and fails.
        benchmark::DoNotOptimize(inHand == 0 || selected == 1);
        benchmark::DoNotOptimize(card);
    }
}
BENCHMARK(BM_PlainSuitLoop);

} // namespace
