#include "update/precisewait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QSocketNotifier>
#include <QTimer>

#include <sys/timerfd.h>
#include <unistd.h>

namespace {

// Waking a sleeping thread takes about 0.1 ms on an idle machine (longer on a
// busy one), which would add itself to every pause; the last stretch before
// the deadline is spent handling events without sleeping instead.
constexpr qint64 SpinNs = 200000;

// A timerfd is an ordinary descriptor to the event loop, so its expiry wakes
// the loop's poll at once instead of at the next millisecond.
bool waitOnTimerFd(QEventLoop &loop, const QElapsedTimer &clock, qint64 nsecs)
{
    const int fd = ::timerfd_create(CLOCK_MONOTONIC, TFD_NONBLOCK | TFD_CLOEXEC);
    if (fd < 0)
        return false;
    // Armed after the clock started, so its expiry is never early.
    itimerspec spec {};
    spec.it_value.tv_sec = time_t(nsecs / 1000000000);
    spec.it_value.tv_nsec = long(nsecs % 1000000000);
    if (::timerfd_settime(fd, 0, &spec, nullptr) != 0) {
        ::close(fd);
        return false;
    }
    {
        QSocketNotifier notifier(fd, QSocketNotifier::Read);
        QObject::connect(&notifier, &QSocketNotifier::activated, &loop, [fd, &loop] {
            quint64 expirations = 0;
            [[maybe_unused]] const ssize_t n = ::read(fd, &expirations, sizeof expirations);
            loop.quit();
        });
        while (clock.nsecsElapsed() < nsecs)
            loop.exec();
    }
    ::close(fd);
    return true;
}

} // namespace

qint64 processEventsFor(qint64 nsecs)
{
    QElapsedTimer clock;
    clock.start();
    const qint64 sleepNs = nsecs - SpinNs;
    if (sleepNs > 0) {
        QEventLoop loop;
        if (!waitOnTimerFd(loop, clock, sleepNs)) {
            // Without a timerfd, Qt's precise timer at millisecond grain.
            while (clock.nsecsElapsed() < sleepNs) {
                const qint64 left = (sleepNs - clock.nsecsElapsed() + 999999) / 1000000;
                QTimer::singleShot(int(left), Qt::PreciseTimer, &loop, &QEventLoop::quit);
                loop.exec();
            }
        }
    }
    while (clock.nsecsElapsed() < nsecs)
        QCoreApplication::processEvents();
    return clock.nsecsElapsed();
}
