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

// A field of the kernel's view of this process, in KiB: "VmRSS:" is the
// resident memory now, "VmHWM:" its peak so far.
inline long statusKiB(const char *field)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly | QIODevice::Text))
        return -1;
    const QList<QByteArray> lines = status.readAll().split('\n');
    const int skip = int(qstrlen(field));
    for (const QByteArray &line : lines) {
        if (line.startsWith(field))
            return line.mid(skip).trimmed().split(' ').value(0).toLong();
    }
    return -1;
}

inline long residentKiB()
{
    return statusKiB("VmRSS:");
}

inline void printAndQuitOnceShown(const QElapsedTimer &sinceStart)
{
    QTimer::singleShot(0, QCoreApplication::instance(), [&sinceStart] {
        // The peak first: the report reads up to the resident line.
        std::printf("shown_ms: %.1f\nvmhwm_kib: %ld\nvmrss_kib: %ld\n",
            sinceStart.nsecsElapsed() / 1e6, statusKiB("VmHWM:"), residentKiB());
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
