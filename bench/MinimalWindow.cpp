// The yardstick of the start-up benchmark: the least a Qt Widgets program of ours does to show a
// window. It shows an empty window titled by its one argument and stays until it is told to end
// (SIGTERM), so its resident memory can be read while the window is up, as the client's is. It
// asks for a maximized window, as the client's frame does.
#include <QApplication>
#include <QWidget>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QWidget window;
    window.setWindowTitle(argc > 1 ? QString::fromUtf8(argv[1]) : QStringLiteral("minimal"));
    window.showMaximized();
    return app.exec();
}
