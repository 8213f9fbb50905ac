// What automatic presets cost with 1 000 processes of the user's own: one
// /proc scan's CPU time (first, when every process is new, and steady),
// beside the floor of merely listing /proc; the CPU that three
// running-program rules add while the program is hidden (the watcher's
// thread, and the GUI thread beside the same stretch without rules), beside
// listing /proc at the watcher's pace; and the time from a program's start to
// its preset written to the simulated adapter, beside a preset used directly.
// Prints "name: value unit" lines.
#include "app/mainwindow.h"
#include "automation/autopresets.h"
#include "control/adaptercontrol.h"
#include "device/device.h"
#include "platform/devicenotifier.h"
#include "platform/processnames.h"
#include "platform/processwatcher.h"
#include "resources/resources.h"
#include "simulator/hiddevice/simulateddevice.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>
#include <QTimer>
#include <QEventLoop>

#include <dirent.h>
#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern char **environ;

namespace {
constexpr uid_t Nobody = 65534;
}

namespace {

double cpuMs(clockid_t clock)
{
    timespec ts {};
    clock_gettime(clock, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

pid_t spawn(const QByteArray &program)
{
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    char *argv[] = { const_cast<char *>(program.constData()), const_cast<char *>("600"), nullptr };
    if (posix_spawn(&pid, program.constData(), &actions, nullptr, argv, environ) != 0)
        pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

void end(pid_t pid)
{
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

// The floor of any scan: the /proc listing alone.
void listProc()
{
    DIR *dir = opendir("/proc");
    if (!dir)
        return;
    while (readdir(dir)) { }
    closedir(dir);
}

// Lets the event loop run as the program's does, asleep until something
// happens.
void idle(qint64 milliseconds)
{
    QEventLoop loop;
    QTimer::singleShot(int(milliseconds), &loop, &QEventLoop::quit);
    loop.exec();
}

// The thread of this process with the name given, or -1.
pid_t taskNamed(const QByteArray &name)
{
    const QDir tasks(QStringLiteral("/proc/self/task"));
    for (const QString &tid : tasks.entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        QFile comm(tasks.filePath(tid + QStringLiteral("/comm")));
        if (comm.open(QIODevice::ReadOnly) && comm.readAll().trimmed() == name)
            return pid_t(tid.toInt());
    }
    return -1;
}

// A thread's CPU time to the nanosecond (its schedstat's first field).
double taskCpuMs(pid_t tid)
{
    QFile stat(QStringLiteral("/proc/self/task/%1/schedstat").arg(tid));
    if (tid < 0 || !stat.open(QIODevice::ReadOnly))
        return 0;
    return stat.readAll().split(' ').value(0).toLongLong() / 1e6;
}

template <typename F> bool waitUntil(F done, int milliseconds)
{
    QElapsedTimer t;
    t.start();
    while (!done()) {
        if (t.elapsed() > milliseconds)
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        QThread::usleep(500);
    }
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    // As root (a build container) every process of the machine is the
    // user's own, compilers of parallel builds included: the bench becomes
    // nobody, so that its 1 000 processes are the user's own as on a desktop.
    if (::getuid() == 0
        && (::setgroups(0, nullptr) != 0 || ::setgid(Nobody) != 0 || ::setuid(Nobody) != 0)) {
        std::perror("bench_auto: cannot leave root");
        return 1;
    }
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("HOME", QFile::encodeName(home.path()));
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral(".config"))));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(home.path()));
    QApplication app(argc, argv);
    initVeltrixResources();
    const QByteArray sleep
        = QFile::encodeName(QStandardPaths::findExecutable(QStringLiteral("sleep")));

    std::vector<pid_t> sleepers;
    for (int i = 0; i < 1000; ++i) {
        const pid_t pid = spawn(sleep);
        if (pid > 0)
            sleepers.push_back(pid);
    }
    QElapsedTimer sinceSpawn;
    sinceSpawn.start();
    std::printf("processes_started: %zu count\n", sleepers.size());

    std::vector<double> floor;
    for (int i = 0; i < 50; ++i) {
        const double t0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        listProc();
        floor.push_back(cpuMs(CLOCK_THREAD_CPUTIME_ID) - t0);
    }
    ProcessScanner scanner;
    double t0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    scanner.scan();
    const double first = cpuMs(CLOCK_THREAD_CPUTIME_ID) - t0;
    std::printf("processes_seen: %d count\n", scanner.processCount());
    std::printf("scan_first_ms: %.3f ms (every process new)\n", first);

    // The program hidden (no window shown, nobody on the bus) on a simulated
    // adapter, with a preset the rules can name.
    SimulatedDevice sim(SimulatedDevice::ProductK8);
    sim.setLatency(1000);
    SimulatedTransport transport(&sim);
    MainWindowEnvironment env;
    env.transport = &transport;
    env.notifier = new ManualDeviceNotifier;
    env.checkDriver = false;
    env.exitProcess = [](int) {};
    MainWindow window(env);
    AdapterControl *control = window.adapterControl();
    const bool ready
        = waitUntil([&] { return window.deviceLink()->isOnline() && control->isFresh(); }, 20000);
    auto set = [&](int echo) {
        bool done = false;
        control->setSetting(QStringLiteral("echo-level"), echo,
            [&](const AdapterControl::Outcome &) { done = true; });
        waitUntil([&] { return done; }, 10000);
    };
    auto echo = [&] { return sim.registerValue(Register::EchoLevel) & 0xff; };
    if (!ready) {
        std::printf("start_to_preset_ms: nan ms (the simulated adapter did not come up)\n");
        for (pid_t pid : sleepers)
            end(pid);
        return 1;
    }
    set(40);
    {
        bool saved = false;
        control->savePreset(
            QStringLiteral("Custom2"), [&](const AdapterControl::Outcome &) { saved = true; });
        waitUntil([&] { return saved; }, 10000);
    }
    set(100);

    // What three running-program rules add while hidden: the watcher's own
    // thread, and whatever reaches the GUI thread, beside the same stretch
    // without rules. Every process is past its young period by then, so each
    // scan lists /proc and reads nothing.
    idle(std::max<qint64>(0, 5500 - sinceSpawn.elapsed()));
    // The floor, in the same stretch: a thread that only lists /proc at the
    // watcher's pace, with caches as cold as the watcher finds them.
    const int seconds = 16;
    double gui0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    std::mutex lock;
    std::condition_variable wake;
    bool stop = false;
    double listing = 0;
    // Asleep for the whole pause, as the watcher's timer is.
    std::thread lister([&] {
        const double c0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        std::unique_lock<std::mutex> held(lock);
        while (!stop) {
            listProc();
            wake.wait_for(held, std::chrono::milliseconds(ProcessWatcher::DefaultInterval),
                [&] { return stop; });
        }
        listing = cpuMs(CLOCK_THREAD_CPUTIME_ID) - c0;
    });
    idle(seconds * 1000);
    {
        std::lock_guard<std::mutex> held(lock);
        stop = true;
    }
    wake.notify_one();
    lister.join();
    const double guiIdle = cpuMs(CLOCK_THREAD_CPUTIME_ID) - gui0;
    AutoPresets *autos = window.automaticPresets();
    for (const char *program : { "VxShooter", "vxracer.exe", "VxChat" })
        autos->add({ AutoRule::Trigger::Running, QString::fromLatin1(program),
            QStringLiteral("Custom2"), true });
    // The first scan meets every process anew.
    idle(2000);
    const pid_t watcherTask = taskNamed("ProcessWatcher");
    const double watcher0 = taskCpuMs(watcherTask);
    gui0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
    idle(seconds * 1000);
    const double guiRules = cpuMs(CLOCK_THREAD_CPUTIME_ID) - gui0;
    const double watcher = taskCpuMs(watcherTask) - watcher0;
    const double share = 100.0 / (seconds * 1000.0);
    const double guiExtra = std::max(0.0, guiRules - guiIdle);
    const double listingShare = listing * share;
    std::printf("hidden_gui_thread_cpu_no_rules: %.4f %%\n", guiIdle * share);
    std::printf("hidden_gui_thread_cpu_three_rules: %.4f %%\n", guiRules * share);
    std::printf("hidden_watcher_thread_cpu: %.4f %%\n", watcher * share);
    std::printf("hidden_listing_floor: %.4f %% (/proc listed every %d ms)\n", listingShare,
        ProcessWatcher::DefaultInterval);
    std::printf("hidden_cost: %.4f %% of a core (goal <= 0.05)\n", (watcher + guiExtra) * share);
    std::printf("hidden_cost_ratio: %.2f x floor\n", (watcher + guiExtra) * share / listingShare);

    std::vector<double> steady;
    for (int i = 0; i < 50; ++i) {
        t0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        scanner.scan();
        steady.push_back(cpuMs(CLOCK_THREAD_CPUTIME_ID) - t0);
    }
    std::printf("scan_floor_ms: %.3f ms\n", median(floor));
    std::printf("scan_steady_ms: %.3f ms (goal <= 2)\n", median(steady));
    std::printf("scan_steady_ratio: %.2f x floor\n", median(steady) / median(floor));

    // A program's start to its preset on the adapter, beside the preset
    // used directly.
    std::vector<double> direct;
    for (int i = 0; i < 5; ++i) {
        set(100);
        QElapsedTimer t;
        t.start();
        control->usePreset(QStringLiteral("Custom2"), [](const AdapterControl::Outcome &) {});
        waitUntil([&] { return echo() == 40u; }, 10000);
        direct.push_back(t.nsecsElapsed() / 1e6);
    }
    set(100);

    QTemporaryDir bin;
    const QString game = bin.filePath(QStringLiteral("VxBenchGame"));
    QFile::copy(QString::fromLocal8Bit(sleep), game);
    autos->add({ AutoRule::Trigger::Running, QStringLiteral("VxBenchGame"),
        QStringLiteral("Custom2"), true });
    std::vector<double> latency;
    for (int i = 0; i < 8; ++i) {
        QElapsedTimer t;
        t.start();
        const pid_t pid = spawn(QFile::encodeName(game));
        waitUntil([&] { return echo() == 40u; }, 10000);
        latency.push_back(t.nsecsElapsed() / 1e6);
        end(pid);
        waitUntil([&] { return echo() == 100u; }, 10000);
        // Starts fall anywhere in the scan period.
        idle(100 + 277 * i % ProcessWatcher::DefaultInterval);
    }
    std::printf("use_preset_floor_ms: %.1f ms\n", median(direct));
    std::printf("start_to_preset_ms: %.1f ms (goal <= 2500)\n", median(latency));
    std::printf(
        "start_to_preset_worst_ms: %.1f ms\n", *std::max_element(latency.begin(), latency.end()));
    std::printf("start_to_preset_ratio: %.1f x floor\n", median(latency) / median(direct));

    for (pid_t pid : sleepers)
        end(pid);
    double load = -1;
    getloadavg(&load, 1);
    std::printf("load_average: %.2f\n", load);
    return 0;
}
