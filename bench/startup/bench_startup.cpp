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
    return 0;
}
