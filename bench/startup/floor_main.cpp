// The floor for the start-up benchmark: the least a Qt Widgets program does
// to show a window like ours (900 x 700, frameless, on the same platform
// plugin), with the same report as the demo's --bench-exit-after-show.
#include "demo/shownreport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QMainWindow>

int main(int argc, char *argv[])
{
    QElapsedTimer sinceStart;
    sinceStart.start();
    QApplication app(argc, argv);
    QMainWindow window;
    window.resize(900, 700);
    window.setWindowFlags(window.windowFlags() | Qt::FramelessWindowHint | Qt::WindowTitleHint);
    window.setWindowTitle(QStringLiteral("floor"));
    window.show();
    if (app.arguments().contains(QStringLiteral("--bench-quit-after-show")))
        ShownReport::quitOnceShown([] { QCoreApplication::exit(0); });
    else
        ShownReport::printAndQuitOnceShown(sinceStart);
    return app.exec();
}
