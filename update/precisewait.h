#pragma once

#include <QtGlobal>

// Lets the calling thread's event loop run until `nsecs` nanoseconds have
// passed on the monotonic clock; returns the nanoseconds that did pass.
// Qt's own timers wake the loop on whole milliseconds only, which stretches
// every short pause by up to a millisecond; this one sleeps on a timerfd and
// handles events without sleeping for the last 0.2 ms, so it ends within
// microseconds of the deadline.
qint64 processEventsFor(qint64 nsecs);
