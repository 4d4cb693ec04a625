#include "platform/gui/UiPump.h"

#include <algorithm>
#include <vector>

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include "platform/core/Event.h"
#include "platform/core/Hold.h"
#include "platform/core/MessageQueue.h"

namespace plat
{

void PrepareQtEnvironment()
{
    if (qEnvironmentVariableIsEmpty("QT_ENABLE_HIGHDPI_SCALING"))
        qputenv("QT_ENABLE_HIGHDPI_SCALING", "0");
    if (qEnvironmentVariableIsEmpty("QT_SCALE_FACTOR"))
        qputenv("QT_SCALE_FACTOR", "1");
}

namespace
{

// A held wait on the UI thread: Qt runs everything but user input (repaints, visual effects),
// while the pump's notifier is off so no message or timer of ours runs.
int HeldWait(std::span<Event* const> events, DWORD ms)
{
    auto firstSignalled = [&]() -> int {
        for (std::size_t i = 0; i < events.size(); ++i)
            if (events[i] && events[i]->TryAcquire())
                return static_cast<int>(i);
        return kWaitTimeout;
    };
    if (const int i = firstSignalled(); i != kWaitTimeout)
        return i;
    if (ms == 0)
        return kWaitTimeout;
    if (ms == INFINITE && std::none_of(events.begin(), events.end(), [](Event* e) { return e; }))
        return kWaitFailed;

    QEventLoop loop;
    int result = kWaitTimeout;
    std::vector<std::unique_ptr<QSocketNotifier>> notifiers;
    for (Event* e : events) {
        if (!e)
            continue;
        if (!e->IsValid())
            return kWaitFailed;
        auto n = std::make_unique<QSocketNotifier>(e->Fd(), QSocketNotifier::Read);
        QObject::connect(n.get(), &QSocketNotifier::activated, &loop, [&] {
            result = firstSignalled();
            if (result != kWaitTimeout)
                loop.quit();
        });
        notifiers.push_back(std::move(n));
    }
    QTimer timeout;
    timeout.setSingleShot(true);
    timeout.setTimerType(Qt::PreciseTimer);
    if (ms != INFINITE) {
        QObject::connect(&timeout, &QTimer::timeout, &loop, [&] {
            result = firstSignalled();
            loop.quit();
        });
        timeout.start(static_cast<int>(std::min<DWORD>(ms, 0x7FFFFFFF)));
    }
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
}

} // namespace

struct UiPump::Impl {
    Receiver* threadReceiver = nullptr;
    std::unique_ptr<QSocketNotifier> wake;
    QTimer timerWake; // falls due with the next timer of ours
    int depth = 0;    // > 0 while a handler of ours runs (and maybe a nested Qt loop in it)

    // Runs what is ready. Handlers that open a modal box run Qt's loop inside this call; messages
    // then keep flowing as in any nested loop of the system (DeferScope keeps the ones that must
    // not nest). While held the notifier goes quiet; the end of the held wait wakes it again.
    void Pump()
    {
        if (IsHeld()) {
            wake->setEnabled(false);
            return;
        }
        wake->setEnabled(true);
        ++depth;
        const PumpResult r = ProcessReadyMessages(threadReceiver);
        --depth;
        if (r.quit) {
            QCoreApplication::exit(r.exitCode);
            return;
        }
        ScheduleNextTimer();
    }

    void ScheduleNextTimer()
    {
        const DWORD ms = TimeUntilNextTimer();
        if (ms == INFINITE)
            timerWake.stop();
        else
            timerWake.start(static_cast<int>(std::min<DWORD>(ms, 0x7FFFFFFF)));
    }
};

UiPump::UiPump(Receiver* threadReceiver)
    : m_impl(std::make_unique<Impl>())
{
    m_impl->threadReceiver = threadReceiver;
    EnsureMessageQueue();
    m_impl->wake = std::make_unique<QSocketNotifier>(QueueWakeFd(), QSocketNotifier::Read);
    Impl* impl = m_impl.get();
    QObject::connect(m_impl->wake.get(), &QSocketNotifier::activated, [impl] { impl->Pump(); });
    // A handler that runs a nested Qt loop (a modal box) started from a drained queue: what was
    // queued behind it would wait for the box to close. Before the nested loop sleeps, the pump
    // takes what is ready, as the system's modal loops do.
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, m_impl->wake.get(),
                         [impl] {
                             if (impl->depth > 0)
                                 impl->Pump();
                         });
    }
    m_impl->timerWake.setSingleShot(true);
    m_impl->timerWake.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_impl->timerWake, &QTimer::timeout, [impl] { impl->Pump(); });
    SetHoldWaiter([impl](std::span<Event* const> events, DWORD ms) {
        impl->wake->setEnabled(false);
        const int r = HeldWait(events, ms);
        // What arrived during the hold runs as soon as the loop is back outside every hold.
        QTimer::singleShot(0, impl->wake.get(), [impl] { impl->Pump(); });
        return r;
    });
    m_impl->ScheduleNextTimer();
}

UiPump::~UiPump()
{
    SetHoldWaiter({});
}

void UiPump::PumpNow()
{
    m_impl->Pump();
}

} // namespace plat
