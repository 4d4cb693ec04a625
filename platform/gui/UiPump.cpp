#include "platform/gui/UiPump.h"

#include <algorithm>
#include <optional>
#include <vector>

#include <poll.h>

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEventLoop>
#include <QKeyEvent>
#include <QSocketNotifier>
#include <QTimer>

#include "platform/core/Event.h"
#include "platform/core/Hold.h"
#include "platform/core/MessageQueue.h"
#include "platform/gui/Keys.h"
#include "platform/gui/ModalLoop.h"
#include "platform/gui/Wnd.h"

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
// while the pump hands out only the work of windows that run during holds. The first outcome
// decides: notifiers and the time-out that fire in the same pass after it take nothing, so an
// auto event is never taken without being reported.
int HeldWait(std::span<Event* const> events, std::span<const WaitDescriptor> descriptors, DWORD ms)
{
    auto firstReady = [&]() -> int {
        for (std::size_t i = 0; i < events.size(); ++i)
            if (events[i] && events[i]->TryAcquire())
                return static_cast<int>(i);
        for (std::size_t i = 0; i < descriptors.size(); ++i)
            if (IsReady(descriptors[i]))
                return static_cast<int>(events.size() + i);
        return kWaitTimeout;
    };
    if (const int i = firstReady(); i != kWaitTimeout)
        return i;
    if (ms == 0)
        return kWaitTimeout;
    if (ms == INFINITE && descriptors.empty() &&
        std::none_of(events.begin(), events.end(), [](Event* e) { return e; }))
        return kWaitFailed;

    QEventLoop loop;
    int result = kWaitTimeout;
    bool decided = false;
    auto check = [&] {
        if (decided)
            return;
        result = firstReady();
        if (result != kWaitTimeout) {
            decided = true;
            loop.quit();
        }
    };
    std::vector<std::unique_ptr<QSocketNotifier>> notifiers;
    auto watch = [&](int fd, QSocketNotifier::Type type) {
        auto n = std::make_unique<QSocketNotifier>(fd, type);
        QObject::connect(n.get(), &QSocketNotifier::activated, &loop, check);
        notifiers.push_back(std::move(n));
    };
    for (Event* e : events) {
        if (!e)
            continue;
        if (!e->IsValid())
            return kWaitFailed;
        watch(e->Fd(), QSocketNotifier::Read);
    }
    for (const WaitDescriptor& d : descriptors) {
        if (d.events & POLLOUT)
            watch(d.fd, QSocketNotifier::Write);
        if (d.events & ~POLLOUT)
            watch(d.fd, QSocketNotifier::Read);
    }
    QTimer timeout;
    timeout.setSingleShot(true);
    timeout.setTimerType(Qt::PreciseTimer);
    if (ms != INFINITE) {
        QObject::connect(&timeout, &QTimer::timeout, &loop, [&] {
            if (decided)
                return;
            result = firstReady();
            decided = true;
            loop.quit();
        });
        timeout.start(static_cast<int>(std::min<DWORD>(ms, 0x7FFFFFFF)));
    }
    loop.exec(QEventLoop::ExcludeUserInputEvents);
    return result;
}

// Offers key events to the windows' PreTranslateMessage, from the window they are for up to its
// top-level window, before Qt delivers them.
class KeyTranslator : public QObject
{
public:
    bool eventFilter(QObject* target, QEvent* event) override
    {
        if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
            return false;
        auto* key = static_cast<QKeyEvent*>(event);
        // A key from the display reaches the window object first, then the focused widget as
        // the same event: only the widgets count.
        auto* widget = qobject_cast<QWidget*>(target);
        if (!widget)
            return false;
        // Qt shows a key nobody takes to each parent in turn: translate it once, at the first.
        const Seen seen{key, key->timestamp(), key->key(), event->type()};
        if (seen == m_last)
            return false;
        m_last = seen;
        const UINT vk = VirtualKeyOf(*key);
        if (vk == 0)
            return false;
        const bool release = event->type() == QEvent::KeyRelease;
        Wnd* first = nullptr;
        for (QWidget* w = widget; w && !first; w = w->isWindow() ? nullptr : w->parentWidget())
            first = dynamic_cast<Wnd*>(w);
        if (!first)
            return false;
        const MSG msg{
            first->Handle(), release ? WM_KEYUP : WM_KEYDOWN, vk, KeyParamOf(*key, release), 0,
            nullptr};
        for (QWidget* w = first; w; w = w->isWindow() ? nullptr : w->parentWidget()) {
            auto* wnd = dynamic_cast<Wnd*>(w);
            if (wnd && !wnd->IsDestroyed() && wnd->PreTranslateMessage(msg))
                return true;
        }
        return false;
    }

private:
    struct Seen {
        const QEvent* event = nullptr;
        quint64 time = 0;
        int key = 0;
        QEvent::Type type = QEvent::None;
        bool operator==(const Seen&) const = default;
    };
    Seen m_last;
};

} // namespace

struct UiPump::Impl {
    Receiver* threadReceiver = nullptr;
    std::unique_ptr<QSocketNotifier> wake;
    QTimer timerWake; // falls due with the next timer of ours
    KeyTranslator keys;
    int depth = 0;                  // > 0 while a handler of ours runs (and maybe a nested loop)
    std::optional<int> pendingQuit; // a quit read while no loop of ours ran

    // Runs what is ready. Handlers that open a modal box run Qt's loop inside this call; messages
    // then keep flowing as in any nested loop of the system (DeferScope keeps the ones that must
    // not nest). While held only the windows that run during holds get their work.
    void Pump()
    {
        ++depth;
        const PumpResult r = ProcessReadyMessages(threadReceiver);
        --depth;
        if (r.quit && !ModalLoop::TakeQuit(r.exitCode))
            pendingQuit = r.exitCode;
        ScheduleNextTimer();
        DrawPendingWindows(IsHeld());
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
    // Only WM_QUIT ends the program's loop, as on the system.
    QGuiApplication::setQuitOnLastWindowClosed(false);
    m_impl->wake = std::make_unique<QSocketNotifier>(QueueWakeFd(), QSocketNotifier::Read);
    Impl* impl = m_impl.get();
    QObject::connect(m_impl->wake.get(), &QSocketNotifier::activated, [impl] { impl->Pump(); });
    // A handler that runs a nested Qt loop (a modal box) started from a drained queue: what was
    // queued behind it would wait for the box to close. Before the nested loop sleeps, the pump
    // takes what is ready, as the system's modal loops do. An idle loop also draws what was
    // marked.
    if (auto* dispatcher = QAbstractEventDispatcher::instance()) {
        QObject::connect(dispatcher, &QAbstractEventDispatcher::aboutToBlock, m_impl->wake.get(),
                         [impl] {
                             if (impl->depth > 0)
                                 impl->Pump();
                             else
                                 DrawPendingWindows(IsHeld());
                         });
    }
    m_impl->timerWake.setSingleShot(true);
    m_impl->timerWake.setTimerType(Qt::PreciseTimer);
    QObject::connect(&m_impl->timerWake, &QTimer::timeout, [impl] { impl->Pump(); });
    SetHoldWaiter([impl](std::span<Event* const> events,
                         std::span<const WaitDescriptor> descriptors, DWORD ms) {
        DrawPendingWindows(false); // the picture as it stands when the hold begins
        impl->ScheduleNextTimer(); // from now on only the timers that run during holds
        const int r = HeldWait(events, descriptors, ms);
        // What arrived during the hold runs as soon as the loop is back outside every hold.
        QTimer::singleShot(0, impl->wake.get(), [impl] { impl->Pump(); });
        return r;
    });
    qApp->installEventFilter(&m_impl->keys);
    m_impl->ScheduleNextTimer();
}

UiPump::~UiPump()
{
    if (qApp)
        qApp->removeEventFilter(&m_impl->keys);
    SetHoldWaiter({});
}

int UiPump::Run()
{
    if (m_impl->pendingQuit) {
        const int code = *m_impl->pendingQuit;
        m_impl->pendingQuit.reset();
        return code;
    }
    ModalLoop loop(ModalLoop::Kind::Outermost);
    return loop.Run();
}

void UiPump::PumpNow()
{
    m_impl->Pump();
}

} // namespace plat
