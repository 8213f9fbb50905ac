#pragma once

#include "busrig.h"

#include <QProcess>
#include <QSignalSpy>
#include <QString>
#include <QStringList>

// What one run of veltrix-ctl printed and how it ended (-1: it did not start
// or crashed).
struct CtlRun {
    int code = -1;
    QString out;
    QString err;
};

// Runs veltrix-ctl (VELTRIX_CTL, set by the test's build) as a process of its
// own with the rig's private bus as its session bus, or with no reachable bus
// when rig is null, so it works without the program. The window answers the
// bus on this thread, so the wait keeps the event loop going. A failure shows
// what the tool said.
inline CtlRun runCtl(const QStringList &args, const BusRig *rig)
{
    QProcessEnvironment env
        = rig ? rig->bus.environment() : QProcessEnvironment::systemEnvironment();
    if (!rig)
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"),
            QStringLiteral("unix:path=/nonexistent/veltrix-test-bus"));
    // Under the sanitizers the tool's allocations are traced with the full
    // unwinder: Qt is built without frame pointers, which cuts the fast
    // unwinder's stacks after Qt's first frame, so the suppressions could not
    // tell what Qt leaves behind at exit from a leak of the tool's own. The
    // tool is short-lived, so the slower tracing costs little.
    const QString asan = env.value(QStringLiteral("ASAN_OPTIONS"));
    if (!asan.isEmpty())
        env.insert(
            QStringLiteral("ASAN_OPTIONS"), asan + QStringLiteral(":fast_unwind_on_malloc=0"));
    QProcess process;
    process.setProcessEnvironment(env);
    process.start(QStringLiteral(VELTRIX_CTL), args);
    CtlRun run;
    if (!process.waitForStarted(30000))
        return run;
    QSignalSpy finished(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    if (process.state() != QProcess::NotRunning)
        finished.wait(60000);
    run.code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    run.out = QString::fromUtf8(process.readAllStandardOutput());
    run.err = QString::fromUtf8(process.readAllStandardError());
    if (run.code != 0)
        qWarning().noquote() << "veltrix-ctl" << args.join(QLatin1Char(' ')) << "exited" << run.code
                             << run.err.left(4000);
    return run;
}
