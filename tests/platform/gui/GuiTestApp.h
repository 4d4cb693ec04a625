#pragma once

#include <QApplication>
#include <QEventLoop>
#include <QTimer>

#include "platform/gui/UiPump.h"

namespace plat_test
{

// The one QApplication of a test program, made on first use and kept to the end (offscreen).
inline QApplication& GuiApp()
{
    static QApplication* app = [] {
        plat::PrepareQtEnvironment();
        static int argc = 1;
        static char name[] = "platform_gui_tests";
        static char* argv[] = {name, nullptr};
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Runs Qt's loop (and so the pump) until the condition holds, waking at least every 20 ms, at
// most `rounds` times.
template <typename F> bool SpinUntil(F done, int rounds = 250)
{
    for (int i = 0; i < rounds && !done(); ++i) {
        QTimer::singleShot(20, [] {});
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    }
    return done();
}

} // namespace plat_test
