#pragma once

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QTimer>

#include <cstdio>
#include <ctime>

// The start-up benchmark's report, shared by the demo and the bare-window
// floor so both measure the same moment the same way: once the event loop
// has run the first expose and paint of the window, print the time since
// `sinceStart` and the resident memory, then quit.
namespace ShownReport {

// Resident memory in KiB from the kernel's view of this process.
inline long residentKiB()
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

inline void printAndQuitOnceShown(const QElapsedTimer &sinceStart)
{
    QTimer::singleShot(0, QCoreApplication::instance(), [&sinceStart] {
        std::printf(
            "shown_ms: %.1f\nvmrss_kib: %ld\n", sinceStart.nsecsElapsed() / 1e6, residentKiB());
        std::fflush(stdout);
        QCoreApplication::exit(0);
    });
}

// For the quit benchmark: once the window is shown, print the moment the
// quit begins (the monotonic clock, which the benchmark shares) and run
// `quit`; the benchmark takes the time until the process has ended.
template <typename Quit> inline void quitOnceShown(Quit quit)
{
    QTimer::singleShot(0, QCoreApplication::instance(), [quit] {
        timespec now {};
        clock_gettime(CLOCK_MONOTONIC, &now);
        std::printf("quit_at_ns: %lld\n", (long long)now.tv_sec * 1000000000LL + now.tv_nsec);
        std::fflush(stdout);
        quit();
    });
}

} // namespace ShownReport
