// Start-up cost of the program (the demo on its simulated adapter) beside a
// bare Qt window: time from launching the process to its first shown window,
// and resident memory at that moment. Each program runs as a fresh child
// process; the median of the runs is reported.
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QProcessEnvironment>
#include <QStringList>
#include <QVector>

#include <algorithm>
#include <cstdio>
#include <ctime>

namespace {
struct Sample {
    double launchToShownMs = 0; // measured here, includes exec and loading
    double mainToShownMs = 0; // as the child reports it, from its main()
    double rssMiB = 0;
};

bool runOnce(const QString &program, const QStringList &args, Sample *sample)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.setProcessChannelMode(QProcess::SeparateChannels);
    QElapsedTimer timer;
    timer.start();
    process.start(program, args);
    if (!process.waitForStarted(10000))
        return false;
    QByteArray out;
    bool shown = false;
    while (!shown && process.waitForReadyRead(20000)) {
        out += process.readAllStandardOutput();
        shown = out.contains("vmrss_kib:");
        if (shown)
            sample->launchToShownMs = timer.nsecsElapsed() / 1e6;
    }
    process.waitForFinished(10000);
    out += process.readAllStandardOutput();
    if (!shown)
        return false;
    for (const QByteArray &line : out.split('\n')) {
        if (line.startsWith("vmrss_kib:"))
            sample->rssMiB = line.mid(10).trimmed().toDouble() / 1024.0;
        else if (line.startsWith("shown_ms:"))
            sample->mainToShownMs = line.mid(9).trimmed().toDouble();
    }
    return sample->rssMiB > 0;
}

qint64 monotonicNs()
{
    timespec now {};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return qint64(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// From the moment the child begins to quit (as it reports it) to the moment
// its process has ended, as seen from here; negative on failure.
double quitOnce(const QString &program)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    process.setProcessEnvironment(env);
    process.start(program, { QStringLiteral("--bench-quit-after-show") });
    if (!process.waitForStarted(10000) || !process.waitForFinished(30000))
        return -1;
    const qint64 endedNs = monotonicNs();
    const QByteArray out = process.readAllStandardOutput();
    const int at = out.indexOf("quit_at_ns:");
    if (at < 0 || process.exitCode() != 0)
        return -1;
    const qint64 quitNs = out.mid(at + 11).split('\n').value(0).trimmed().toLongLong();
    return (endedNs - quitNs) / 1e6;
}

double median(QVector<double> values)
{
    std::sort(values.begin(), values.end());
    const int n = values.size();
    return n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Figures {
    double launchMs = 0;
    double mainMs = 0;
    double mib = 0;
};

bool measure(const QString &program, const QStringList &args, int runs, Figures *figures)
{
    QVector<double> times;
    QVector<double> mainTimes;
    QVector<double> rss;
    Sample warmUp; // fills the page cache so the first run is not an outlier
    if (!runOnce(program, args, &warmUp))
        return false;
    for (int i = 0; i < runs; ++i) {
        Sample s;
        if (!runOnce(program, args, &s))
            return false;
        times.append(s.launchToShownMs);
        mainTimes.append(s.mainToShownMs);
        rss.append(s.rssMiB);
    }
    figures->launchMs = median(times);
    figures->mainMs = median(mainTimes);
    figures->mib = median(rss);
    return true;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 10;
    const QString demoPath = QStringLiteral(VELTRIX_DEMO_PATH);
    const QString floorPath = QStringLiteral(VELTRIX_FLOOR_PATH);

    Figures demo, floor;
    if (!measure(demoPath, { QStringLiteral("--bench-exit-after-show") }, runs, &demo)) {
        std::fprintf(stderr, "the demo did not report a shown window\n");
        return 1;
    }
    if (!measure(floorPath, {}, runs, &floor)) {
        std::fprintf(stderr, "the floor program did not report a shown window\n");
        return 1;
    }
    std::printf("runs: %d\n", runs);
    std::printf("startup_demo_ms: %.1f ms\n", demo.launchMs);
    std::printf("startup_floor_ms: %.1f ms\n", floor.launchMs);
    std::printf("startup_ratio: %.2f x\n", demo.launchMs / floor.launchMs);
    std::printf("startup_demo_from_main_ms: %.1f ms\n", demo.mainMs);
    std::printf("startup_floor_from_main_ms: %.1f ms\n", floor.mainMs);
    std::printf("rss_demo: %.1f MiB\n", demo.mib);
    std::printf("rss_floor: %.1f MiB\n", floor.mib);
    std::printf("rss_ratio: %.2f x\n", demo.mib / floor.mib);

    // Quitting: the demo through the window's own quit (as the confirmation's
    // OK), the floor leaving its event loop; goal 200 ms for the program.
    QVector<double> quitDemo, quitFloor;
    for (int i = 0; i < runs; ++i) {
        const double d = quitOnce(demoPath);
        const double f = quitOnce(floorPath);
        if (d < 0 || f < 0) {
            std::fprintf(stderr, "a program did not quit as asked\n");
            return 1;
        }
        quitDemo.append(d);
        quitFloor.append(f);
    }
    std::printf("quit_ms: %.1f ms\n", median(quitDemo));
    std::printf("quit_floor_ms: %.1f ms\n", median(quitFloor));
    std::printf("quit_ratio: %.2f x\n", median(quitDemo) / median(quitFloor));
    return 0;
}
