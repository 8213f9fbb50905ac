// Start-up cost of the program (the demo on its simulated adapter) beside a
// bare Qt window: time from launching the process to its first shown window,
// and resident and peak memory at that moment. Each program runs as a fresh
// child process; the median of the runs is reported. Under a real X server
// (DISPLAY set, e.g. by xvfb-run) the same is measured on xcb as well: those
// ratios are the goal, since the offscreen floor does almost nothing. There
// a second floor, the bare window without the GL stack, is printed beside
// the goal's.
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
    double peakMiB = 0;
};

// How a child loads the GL stack on xcb: as Qt does by default (a bare Qt
// program), or not at all, as the program leaves it out by itself (see
// Startup::beforeApplication). Whatever the calling shell set is dropped, so
// each figure means the same on every machine.
enum class GlStack { Default, None };

bool runOnce(const QString &program, const QStringList &args, const QString &platform, GlStack gl,
    Sample *sample)
{
    QProcess process;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), platform);
    env.remove(QStringLiteral("QT_XCB_GL_INTEGRATION"));
    if (gl == GlStack::None)
        env.insert(QStringLiteral("QT_XCB_GL_INTEGRATION"), QStringLiteral("none"));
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
        else if (line.startsWith("vmhwm_kib:"))
            sample->peakMiB = line.mid(10).trimmed().toDouble() / 1024.0;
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
    double peakMib = 0;
};

bool measure(const QString &program, const QStringList &args, const QString &platform, GlStack gl,
    int runs, Figures *figures)
{
    QVector<double> times;
    QVector<double> mainTimes;
    QVector<double> rss;
    QVector<double> peak;
    Sample warmUp; // fills the page cache so the first run is not an outlier
    if (!runOnce(program, args, platform, gl, &warmUp))
        return false;
    for (int i = 0; i < runs; ++i) {
        Sample s;
        if (!runOnce(program, args, platform, gl, &s))
            return false;
        times.append(s.launchToShownMs);
        mainTimes.append(s.mainToShownMs);
        rss.append(s.rssMiB);
        peak.append(s.peakMiB);
    }
    figures->launchMs = median(times);
    figures->mainMs = median(mainTimes);
    figures->mib = median(rss);
    figures->peakMib = median(peak);
    return true;
}

// The demo and the floor on one platform plugin, printed with `prefix`.
bool measurePair(const QString &platform, const char *prefix, int runs)
{
    Figures demo, floor;
    if (!measure(QStringLiteral(VELTRIX_DEMO_PATH), { QStringLiteral("--bench-exit-after-show") },
            platform, GlStack::Default, runs, &demo)) {
        std::fprintf(
            stderr, "the demo did not report a shown window on %s\n", qPrintable(platform));
        return false;
    }
    if (!measure(
            QStringLiteral(VELTRIX_FLOOR_PATH), {}, platform, GlStack::Default, runs, &floor)) {
        std::fprintf(stderr, "the floor program did not report a shown window on %s\n",
            qPrintable(platform));
        return false;
    }
    std::printf("%sstartup_demo_ms: %.1f ms\n", prefix, demo.launchMs);
    std::printf("%sstartup_floor_ms: %.1f ms\n", prefix, floor.launchMs);
    std::printf("%sstartup_ratio: %.2f x\n", prefix, demo.launchMs / floor.launchMs);
    std::printf("%sstartup_demo_from_main_ms: %.1f ms\n", prefix, demo.mainMs);
    std::printf("%sstartup_floor_from_main_ms: %.1f ms\n", prefix, floor.mainMs);
    std::printf("%srss_demo: %.1f MiB\n", prefix, demo.mib);
    std::printf("%srss_floor: %.1f MiB\n", prefix, floor.mib);
    std::printf("%srss_ratio: %.2f x\n", prefix, demo.mib / floor.mib);
    std::printf("%speak_demo: %.1f MiB\n", prefix, demo.peakMib);
    std::printf("%speak_floor: %.1f MiB\n", prefix, floor.peakMib);
    std::printf("%speak_ratio: %.2f x\n", prefix, demo.peakMib / floor.peakMib);
    if (platform != QLatin1String("xcb"))
        return true;
    // Beside the goal's floor, a like-for-like one: the bare window without
    // the GL stack either, which the program leaves out on xcb. It shows what
    // the program's own work costs once the GL stack is out of both.
    Figures bare;
    if (!measure(QStringLiteral(VELTRIX_FLOOR_PATH), {}, platform, GlStack::None, runs, &bare)) {
        std::fprintf(stderr, "the floor program without GL did not report a shown window\n");
        return false;
    }
    std::printf("%sstartup_floor_without_gl_ms: %.1f ms\n", prefix, bare.launchMs);
    std::printf("%sstartup_ratio_without_gl: %.2f x\n", prefix, demo.launchMs / bare.launchMs);
    std::printf("%speak_floor_without_gl: %.1f MiB\n", prefix, bare.peakMib);
    std::printf("%speak_ratio_without_gl: %.2f x\n", prefix, demo.peakMib / bare.peakMib);
    return true;
}
} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    const int runs = argc > 1 ? std::max(1, QString::fromLocal8Bit(argv[1]).toInt()) : 10;
    const QString demoPath = QStringLiteral(VELTRIX_DEMO_PATH);
    const QString floorPath = QStringLiteral(VELTRIX_FLOOR_PATH);

    std::printf("runs: %d\n", runs);
    if (!measurePair(QStringLiteral("offscreen"), "", runs))
        return 1;
    // Goal: at most 1.2 x the floor's time and 1.1 x its peak memory.
    if (!qEnvironmentVariableIsEmpty("DISPLAY")
        && !measurePair(QStringLiteral("xcb"), "x11_", runs))
        return 1;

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
