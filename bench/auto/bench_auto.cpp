// What automatic presets cost with 1 000 processes of the user's own: one
// /proc scan's CPU time (first, when every process is new, and steady),
// beside the floor of merely listing /proc; the CPU the watcher takes while
// the window is hidden with three running-program rules on, beside the same
// idle process without rules; and the time from a program's start to its
// preset written to the simulated adapter, beside a preset used directly.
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

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <vector>

extern char **environ;

namespace {

double cpuMs(clockid_t clock)
{
    timespec ts {};
    clock_gettime(clock, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

double processCpuMs()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return (usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) * 1e3
        + (usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e3;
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

void spin(int milliseconds)
{
    QElapsedTimer t;
    t.start();
    while (t.elapsed() < milliseconds) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
        QThread::msleep(2);
    }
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
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir config;
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(config.path()));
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
    std::printf("scan_first_ms: %.3f ms\n", first);

    // Hidden in the tray: an idle process, then the same with the watcher
    // looking for three programs, once every process is past its young
    // period.
    spin(5500);
    const int seconds = 12;
    double c0 = processCpuMs();
    spin(seconds * 1000);
    const double idle = processCpuMs() - c0;
    {
        ProcessWatcher watcher;
        watcher.setPrograms({ QStringLiteral("VxShooter"), QStringLiteral("vxracer.exe"),
            QStringLiteral("VxChat") });
        spin(2000);
        c0 = processCpuMs();
        spin(seconds * 1000);
        const double watched = processCpuMs() - c0;
        std::printf("hidden_idle_cpu: %.3f %%\n", idle / (seconds * 10.0));
        std::printf("hidden_three_rules_cpu: %.3f %%\n", watched / (seconds * 10.0));
        std::printf("hidden_cost: %.4f %% of a core (goal <= 0.05)\n",
            std::max(0.0, watched - idle) / (seconds * 10.0));
    }

    std::vector<double> steady;
    for (int i = 0; i < 50; ++i) {
        t0 = cpuMs(CLOCK_THREAD_CPUTIME_ID);
        scanner.scan();
        steady.push_back(cpuMs(CLOCK_THREAD_CPUTIME_ID) - t0);
    }
    std::printf("scan_floor_ms: %.3f ms\n", median(floor));
    std::printf("scan_steady_ms: %.3f ms (goal <= 2)\n", median(steady));
    std::printf("scan_steady_ratio: %.2f x floor\n", median(steady) / median(floor));

    // A program's start to its preset on the adapter.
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
    if (ready) {
        set(40);
        control->savePreset(QStringLiteral("Custom2"), [](const AdapterControl::Outcome &) {});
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
        window.automaticPresets()->add({ AutoRule::Trigger::Running, QStringLiteral("VxBenchGame"),
            QStringLiteral("Custom2"), true });
        std::vector<double> latency;
        for (int i = 0; i < 5; ++i) {
            QElapsedTimer t;
            t.start();
            const pid_t pid = spawn(QFile::encodeName(game));
            waitUntil([&] { return echo() == 40u; }, 10000);
            latency.push_back(t.nsecsElapsed() / 1e6);
            end(pid);
            waitUntil([&] { return echo() == 100u; }, 10000);
            // Starts fall anywhere in the scan period.
            spin(100 + 277 * i % 1500);
        }
        std::printf("use_preset_floor_ms: %.1f ms\n", median(direct));
        std::printf("start_to_preset_ms: %.1f ms (goal <= 2500)\n", median(latency));
        std::printf("start_to_preset_worst_ms: %.1f ms\n",
            *std::max_element(latency.begin(), latency.end()));
        std::printf("start_to_preset_ratio: %.1f x floor\n", median(latency) / median(direct));
    } else {
        std::printf("start_to_preset_ms: nan ms (the simulated adapter did not come up)\n");
    }

    for (pid_t pid : sleepers)
        end(pid);
    double load = -1;
    getloadavg(&load, 1);
    std::printf("load_average: %.2f\n", load);
    return 0;
}
