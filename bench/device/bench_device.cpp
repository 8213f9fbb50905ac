// Latency of a user change (setter on the GUI thread to the write arriving at
// the adapter) while the sync thread polls the ten-band frame's watch list,
// beside its floor: a bare hand-off of a queued item to a thread waiting on
// the same kind of timed wait. Also the sync thread's CPU time and poll
// cycles while it only polls, at the live pace (a window shown) and at the
// quiet one (hidden in the tray, nobody listening). Simulated adapter at
// 1 ms per transaction. Prints "name: value unit" lines.
#include "device/device.h"
#include "simulator/hiddevice/simulateddevice.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QMutex>
#include <QSemaphore>
#include <QThread>
#include <QWaitCondition>

#include <pthread.h>
#include <time.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <thread>
#include <vector>

namespace {

qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

double threadCpuMs(clockid_t clock)
{
    timespec ts {};
    clock_gettime(clock, &ts);
    return ts.tv_sec * 1e3 + ts.tv_nsec / 1e6;
}

// One-minute load average, so a slow figure can be told from a busy machine.
double loadAverage()
{
    double load = -1;
    getloadavg(&load, 1);
    return load;
}

double percentile(std::vector<double> v, double p)
{
    std::sort(v.begin(), v.end());
    const size_t i = std::min(v.size() - 1, size_t(p / 100.0 * double(v.size() - 1) + 0.5));
    return v[i];
}

struct IdleFigures {
    double cpuMsPerS;
    double cyclesPerS;
};

// CPU time of the sync thread and its poll cycles per second of wall time
// while nothing is written.
IdleFigures measureIdle(SimulatedDevice &sim, clockid_t clock, int seconds, int watched)
{
    sim.clearRequests();
    const double cpu0 = threadCpuMs(clock);
    const qint64 wall0 = nowNs();
    std::this_thread::sleep_for(std::chrono::seconds(seconds));
    const double cpuMs = threadCpuMs(clock) - cpu0;
    const double wallS = double(nowNs() - wall0) / 1e9;
    return { cpuMs / wallS, double(sim.requests().size()) / watched / wallS };
}

// The floor of the write latency: the same hand-off without the device
// link. The GUI thread appends to a locked list and wakes a thread that
// waits on a condition with a timed wait between rounds, as the sync loop
// does; the figure is the time from the append to that thread holding the
// item. Same spread of start times as the writes.
std::vector<double> measureHandOff(int rounds, int pauseMs)
{
    QMutex lock;
    QWaitCondition wake;
    std::vector<qint64> queued;
    std::vector<double> latencies;
    latencies.reserve(size_t(rounds));
    QSemaphore taken;
    bool stop = false;
    std::thread waiter([&] {
        QMutexLocker locker(&lock);
        while (!stop) {
            if (queued.empty()) {
                wake.wait(&lock, ulong(pauseMs));
                continue;
            }
            latencies.push_back(double(nowNs() - queued.front()) / 1e6);
            queued.erase(queued.begin());
            taken.release();
        }
    });
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> spread(0, 46000);
    for (int i = 0; i < rounds; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(spread(rng)));
        {
            QMutexLocker locker(&lock);
            queued.push_back(nowNs());
            wake.wakeAll();
        }
        taken.acquire();
    }
    {
        QMutexLocker locker(&lock);
        stop = true;
        wake.wakeAll();
    }
    waiter.join();
    return latencies;
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const int writes = argc > 1 ? std::max(1000, atoi(argv[1])) : 1000;
    const double loadBefore = loadAverage();

    SimulatedDevice sim;
    sim.setLatency(1000);
    SimulatedTransport transport(&sim);
    Device device(&transport);
    device.setSyncStartDelay(0);

    // The ten-band frame's watch list: six control registers and the twenty
    // equalizer registers.
    for (uint kind :
        { SettingKind::MicVolume, SettingKind::HeadphoneVolume, SettingKind::HeadphoneMute,
            SettingKind::VoiceEnable, SettingKind::StereoEnable, SettingKind::Sidetone })
        device.watchSetting(kind, 0);
    for (uint band = 0; band < 10; ++band) {
        device.watchSetting(SettingKind::Eq10Gain, band);
        device.watchSetting(SettingKind::Eq10Freq, band);
    }

    std::atomic<clockid_t> syncClock { clockid_t(-1) };
    QObject::connect(
        device.syncThread(), &QThread::started, device.syncThread(),
        [&] {
            clockid_t c;
            if (pthread_getcpuclockid(pthread_self(), &c) == 0)
                syncClock.store(c);
        },
        Qt::DirectConnection);

    std::vector<std::atomic<qint64>> arrival(size_t(writes) + 1);
    for (auto &a : arrival)
        a.store(0);
    // The GUI thread blocks on the semaphore rather than spinning, so it does
    // not compete with the sync thread for a core.
    QSemaphore arrived;
    sim.setWriteObserver([&](uint item, quint32 value) {
        const quint32 tag = value & 0x7FFF;
        if (item == Register::Voice && tag <= quint32(writes)) {
            arrival[tag].store(nowNs(), std::memory_order_release);
            arrived.release();
        }
    });

    int reports = 0;
    QObject::connect(&device, &Device::settingChanged, &app, [&](uint) { ++reports; });
    device.scanDevice();
    QElapsedTimer wait;
    wait.start();
    while (reports < 26 && wait.elapsed() < 10000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    if (reports < 26 || syncClock.load() == clockid_t(-1)) {
        std::fprintf(stderr, "the sync thread did not complete a first poll\n");
        return 1;
    }

    // Idle polling at the live pace, then at the quiet one. The first quiet
    // second is left out: the pace changes at the end of a pause.
    const clockid_t clock = syncClock.load();
    const IdleFigures shown = measureIdle(sim, clock, 3, 26);
    device.setPollPace(Device::PollPace::Quiet);
    std::this_thread::sleep_for(std::chrono::milliseconds(1100));
    const IdleFigures hidden = measureIdle(sim, clock, 6, 26);
    device.setPollPace(Device::PollPace::Live);

    // Writes spread over the poll cycle (26 reads of 1 ms plus the 20 ms pause).
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> spread(0, 46000);
    std::vector<double> latencies;
    latencies.reserve(size_t(writes));
    for (int i = 1; i <= writes; ++i) {
        std::this_thread::sleep_for(std::chrono::microseconds(spread(rng)));
        const qint64 t0 = nowNs();
        device.setVoiceRatio(i);
        if (!arrived.tryAcquire(1, 5000)) {
            std::fprintf(stderr, "write %d never arrived\n", i);
            return 1;
        }
        const qint64 t1 = arrival[size_t(i)].load(std::memory_order_acquire);
        latencies.push_back(double(t1 - t0) / 1e6);
        QCoreApplication::processEvents();
    }

    const std::vector<double> handOff = measureHandOff(writes, 20);
    const double p99 = percentile(latencies, 99);
    const double handOffP99 = percentile(handOff, 99);

    std::printf("load_average_1m_start: %.2f tasks\n", loadBefore);
    std::printf("load_average_1m_end: %.2f tasks\n", loadAverage());
    std::printf("transaction_latency: 1.000 ms\n");
    std::printf("watched_registers: 26 registers\n");
    std::printf("writes_measured: %d writes\n", writes);
    std::printf("write_latency_p50: %.3f ms\n", percentile(latencies, 50));
    std::printf("write_latency_p90: %.3f ms\n", percentile(latencies, 90));
    std::printf("write_latency_p99: %.3f ms\n", p99);
    std::printf(
        "write_latency_max: %.3f ms\n", *std::max_element(latencies.begin(), latencies.end()));
    std::printf("handoff_latency_p50: %.3f ms\n", percentile(handOff, 50));
    std::printf("handoff_latency_p99: %.3f ms\n", handOffP99);
    // Goal: at most one transaction time plus 1 ms over the floor.
    std::printf("write_latency_p99_over_handoff: %.3f ms\n", p99 - handOffP99);
    std::printf("idle_polls_per_second: %.1f polls/s\n", shown.cyclesPerS);
    std::printf("sync_thread_cpu_idle: %.3f ms/s\n", shown.cpuMsPerS);
    std::printf("sync_thread_cpu_idle_share: %.3f %%\n", shown.cpuMsPerS / 10.0);
    std::printf("hidden_poll_cycles_per_second: %.2f polls/s\n", hidden.cyclesPerS);
    std::printf("hidden_cpu_share: %.3f %%\n", hidden.cpuMsPerS / 10.0);
    std::printf("hidden_to_shown_cpu: %.3f x\n", hidden.cpuMsPerS / shown.cpuMsPerS);
    return 0;
}
