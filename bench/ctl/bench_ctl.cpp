// The cost of a veltrix-ctl command as a whole process, beside the floor of
// a minimal Qt D-Bus client making one call to the same program. The program
// is the demo on its simulated adapter, on a private session bus started
// here; each command is timed from launch to exit, and a set only exits once
// the adapter took the value. Medians over the runs.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

// Launch to exit in ms; negative when the program failed.
double timeRun(const QProcessEnvironment &env, const QString &program, const QStringList &args)
{
    QProcess process;
    process.setProcessEnvironment(env);
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    if (!process.waitForFinished(30000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        std::fprintf(stderr, "%s %s failed: %s\n", qPrintable(program), qPrintable(args.join(' ')),
            process.readAllStandardError().constData());
        return -1;
    }
    return timer.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? qMax(1, atoi(argv[1])) : 15;

    QProcess bus;
    bus.start(QStringLiteral("dbus-daemon"),
        { QStringLiteral("--session"), QStringLiteral("--nofork"),
            QStringLiteral("--print-address=1") });
    if (!bus.waitForStarted(10000) || !bus.waitForReadyRead(10000)) {
        std::fprintf(stderr, "dbus-daemon did not start\n");
        return 1;
    }
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(
        QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QString::fromUtf8(bus.readLine()).trimmed());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));

    QProcess demo;
    demo.setProcessEnvironment(env);
    demo.start(QStringLiteral(VELTRIX_DEMO_PATH), QStringList());
    // Ready once the floor's call succeeds (name taken, adapter read).
    bool ready = false;
    for (int i = 0; i < 200 && !ready; ++i) {
        QThread::msleep(100);
        ready = timeRun(env, QStringLiteral(VELTRIX_FLOOR_PATH), QStringList()) >= 0;
    }
    int code = 1;
    if (ready) {
        QVector<double> floor, set, status;
        bool ok = true;
        for (int i = 0; i < runs && ok; ++i) {
            const QString volume = QString::number(-20 + (i % 2) * 0.5);
            const double f = timeRun(env, QStringLiteral(VELTRIX_FLOOR_PATH), QStringList());
            const double s = timeRun(env, QStringLiteral(VELTRIX_CTL_PATH),
                { QStringLiteral("set"), QStringLiteral("mic-volume"), volume });
            const double t = timeRun(env, QStringLiteral(VELTRIX_CTL_PATH),
                { QStringLiteral("status"), QStringLiteral("--json") });
            ok = f >= 0 && s >= 0 && t >= 0;
            floor.append(f);
            set.append(s);
            status.append(t);
        }
        if (ok) {
            const double f = median(floor);
            std::printf("ctl_floor_ms: %.2f ms\n", f);
            std::printf("ctl_set_ms: %.2f ms\n", median(set));
            std::printf("ctl_status_json_ms: %.2f ms\n", median(status));
            std::printf("ctl_set_ratio: %.3f x\n", median(set) / f);
            std::printf("ctl_status_json_ratio: %.3f x\n", median(status) / f);
            code = 0;
        }
    } else {
        std::fprintf(stderr, "the demo did not answer on the bus\n");
    }
    demo.terminate();
    demo.waitForFinished(10000);
    bus.terminate();
    bus.waitForFinished(10000);
    return code;
}
