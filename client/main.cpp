/*
 * Creates the Qt application before CMainApp, then passes the joined command line and runs it.
 */
#include <QApplication>

#include "client/MainApp.h"
#include "framework/HallCommandLine.h"

int main(int argc, char** argv)
{
    QApplication qt(argc, argv);
    CMainApp app;
    app.SetCommandLine(fw::JoinArguments(argc, argv));
    return app.Main();
}
