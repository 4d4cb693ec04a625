#pragma once

#include <QApplication>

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

} // namespace plat_test
