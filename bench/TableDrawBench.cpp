// The table view's drawing, offscreen at 1024x768 mid-deal (seven cards in each hand, two cards
// of a trick on the table, the seat plates and the running clock): a full repaint into the back
// buffer and onto the window, next to a plain copy of a 1024x768 32-bit frame (the goal is at
// most 20 times that); and one step of a scoring card's flight to the side panel, which must stay
// well inside its 10 ms pause.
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

void BM_FrameCopy(benchmark::State& state)
{
    constexpr std::size_t kBytes = std::size_t{TableRig::kW} * TableRig::kH * 4;
    std::vector<std::uint8_t> from(kBytes, 0x5a);
    std::vector<std::uint8_t> to(kBytes);
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), kBytes);
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FrameCopy)->Unit(benchmark::kMicrosecond);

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
