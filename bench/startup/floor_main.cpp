// The floor for the start-up benchmark: the least a Qt Widgets program does
// to show a window like ours (900 x 700, frameless, on the same platform
// plugin), with the same report as the demo's --bench-exit-after-show.
#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QMainWindow>
#include <QTimer>

#include <cstdio>

namespace {
long residentKiB()
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    for (const QByteArray &line : lines) {
        if (line.startsWith("VmRSS:"))
            return line.mid(6).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}
} // namespace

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
    QTimer::singleShot(0, &app, [&] {
        std::printf(
            "shown_ms: %.1f\nvmrss_kib: %ld\n", sinceStart.nsecsElapsed() / 1e6, residentKiB());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
    return app.exec();
}
