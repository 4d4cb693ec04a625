// The table view's drawing, offscreen at 1024x768 mid-deal (seven cards in each hand, two cards
// of a trick on the table, the seat plates and the running clock): a full repaint into the back
// buffer and onto the window, next to a plain copy of a 1024x768 32-bit frame (the goal is at
// most 3 times that, measured with the two taking turns in one run); and one step of a scoring
// card's flight to the side panel, which must stay well inside its 10 ms pause.
#include <chrono>
#include <cstdint>
#include <cstring>
#include <vector>

#include <benchmark/benchmark.h>

#include <QApplication>

#include "client/TableView.h"
#include "platform/core/MessageQueue.h"
#include "tests/client/CardLists.h"
#include "tests/client/TableRig.h"

namespace
{

using cardtest::List;
using clienttest::TableRig;

constexpr int kOwn = 3;

// A table seven tricks into a deal; the left and top seats have played to the current trick.
struct MidDeal {
    MidDeal()
        : rig(sender)
    {
        rig.EnterRoom();
        CCardArea& area = rig.view->Area();
        area.SetHandCentred(kOwn, 7, List({51, 48, 44, 30, 21, 13, 2}));
        area.SetHandFaceDown(kOwn, 0);
        for (int v = 0; v < kOwn; ++v) {
            area.SetHandCentred(v, 7, List({0, 0, 0, 0, 0, 0, 0}));
            area.SetHandFaceDown(v, 1);
        }
        area.LayoutDeck(); // a dealt deck: none of its cards left in the centre
        area.ClearKitty();
        rig.view->Button(CTableView::kIdStart)->hide();
        area.SetPlayedCards(0, 1, List({36}));
        area.SetPlayedCards(1, 1, List({47}));
        rig.view->StartSecondTimer();
        rig.view->SeatPanel().Clock().running = true;
        rig.view->SeatPanel().SetTurn(kOwn, 15);
        rig.view->PaintNow();
    }
    CGameSender sender;
    TableRig rig;
};

void BM_TableFullRepaint(benchmark::State& state)
{
    MidDeal table;
    for (auto _ : state)
        table.rig.view->PaintNow();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_TableFullRepaint)->Unit(benchmark::kMicrosecond);

// A plain copy of one 32-bit frame of the table's size.
class FrameCopy
{
public:
    static constexpr std::size_t kBytes = std::size_t{TableRig::kW} * TableRig::kH * 4;
    void Run()
    {
        std::memcpy(m_to.data(), m_from.data(), kBytes);
        benchmark::DoNotOptimize(m_to.data());
        benchmark::ClobberMemory();
    }

private:
    std::vector<std::uint8_t> m_from = std::vector<std::uint8_t>(kBytes, 0x5a);
    std::vector<std::uint8_t> m_to = std::vector<std::uint8_t>(kBytes);
};

void BM_FrameCopy(benchmark::State& state)
{
    FrameCopy copy;
    for (auto _ : state)
        copy.Run();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMicrosecond);

// The repaint and the frame copy take turns in short blocks, so that a change in the machine's
// load meets both alike. Counters: both times, their ratio and the goal.
void BM_RepaintRatio(benchmark::State& state)
{
    using Clock = std::chrono::steady_clock;
    constexpr int kBlock = 8;
    constexpr double kGoal = 3.0;
    MidDeal table;
    FrameCopy copy;
    Clock::duration repaint{}, plain{};
    for (auto _ : state) {
        auto start = Clock::now();
        for (int i = 0; i < kBlock; ++i)
            table.rig.view->PaintNow();
        repaint += Clock::now() - start;
        start = Clock::now();
        for (int i = 0; i < kBlock; ++i)
            copy.Run();
        plain += Clock::now() - start;
    }
    const auto us = [&](Clock::duration d) {
        return std::chrono::duration<double, std::micro>(d).count() /
               static_cast<double>(state.iterations() * kBlock);
    };
    state.counters["repaint_us"] = us(repaint);
    state.counters["copy_us"] = us(plain);
    state.counters["x_copy"] = us(repaint) / us(plain);
    state.counters["goal_x"] = kGoal;
}
BENCHMARK(BM_RepaintRatio)->Unit(benchmark::kMicrosecond)->UseRealTime();

// Steps of the left seat's played card flying to the first cell of the right-hand panel, from
// its first to its last frame before landing; timed per step.
void BM_FlightStep(benchmark::State& state)
{
    MidDeal table;
    CCardArea& area = table.rig.view->Area();
    const POINT end{TableRig::kW + 30, 40};
    area.BeginFlight(0, 0, 36, 0, end);
    for (auto _ : state) {
        if (area.FlightAtLastStep()) {
            state.PauseTiming();
            table.rig.view->PaintNow();
            area.BeginFlight(0, 0, 36, 0, end);
            state.ResumeTiming();
        }
        area.FlyStep();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FlightStep)->Unit(benchmark::kMicrosecond);

} // namespace

int main(int argc, char** argv)
{
    ::setenv("QT_QPA_PLATFORM", "offscreen", 0);
    QApplication app(argc, argv);
    plat::EnsureMessageQueue();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
