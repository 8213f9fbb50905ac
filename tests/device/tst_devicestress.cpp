/*
 * Drives a Device wired to a simulated adapter through 20000 randomly chosen events, using a
 * seeded Mersenne Twister so that a failing run can be replayed from the logged seed. The events
 * are setter calls, rescans, closes, plug toggles, refused writes, latency changes, no-reply
 * changes and short waits. A table pairs each setter with a getter, and a map keeps only the last
 * value written per setting. After the faults are cleared, the test waits for the write queue to
 * drain and for two polling rounds. It then requires the cache to match the simulator register by
 * register, and every touched getter to return its last written value.
 */
#include "tests/device/devicefixture.h"

#include <QtTest>

#include <functional>
#include <map>
#include <random>

// Thousands of random setter calls, discoveries, closes, unplugs and refused
// writes against an adapter with random latency; then everything settles and
// the adapter must hold the last value of every setting, and the cache must
// equal the adapter.
class TestDeviceStress : public QObject {
    Q_OBJECT

private slots:
    void randomEventsSettleToLastValues()
    {
        // The environment variable, when set, fixes the seed; otherwise the seed comes from
        // std::random_device. Either way it is printed, so a failing run can be rerun with the
        // same event sequence.
        const quint32 seed = qEnvironmentVariableIsSet("VELTRIX_STRESS_SEED")
            ? quint32(qEnvironmentVariableIntValue("VELTRIX_STRESS_SEED"))
            : std::random_device {}();
        qInfo("seed %u (set VELTRIX_STRESS_SEED to repeat)", seed);
        std::mt19937 rng(seed);
        // Builds a fresh distribution on each call; both bounds are inclusive, so uniform(0, 99)
        // yields 100 outcomes.
        auto uniform
            = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };

        DeviceFixture f(2);
        // Matches the largest value the echo delay entry below can write, which is 2 × 250 = 500.
        f.sim.setEchoDelayLimit(500);
        QVector<uint> watched;
        // Thirteen kinds at index 0 plus gain and frequency for ten bands make 33 watched items;
        // these are the registers polled and compared one by one at the end.
        for (uint kind = 0; kind <= 12; ++kind)
            watched.append(f.device.watchSetting(kind, 0));
        for (uint band = 0; band < 10; ++band) {
            watched.append(f.device.watchSetting(SettingKind::Eq10Gain, band));
            watched.append(f.device.watchSetting(SettingKind::Eq10Freq, band));
        }
        f.device.scanDevice();

        // Each setting: how to set a random value, and how to read it back.
        struct Setting {
            // The random raw value goes in, and the value that get should later report comes out,
            // in the same scaled units as get.
            std::function<int(Device *, int)> set; // returns the value expected back
            std::function<int(const Device *)> get;
            // Inclusive range of the raw random integer passed to set, not of the device value.
            int lo, hi;
        };
        std::vector<Setting> settings = {
            { [](Device *d, int v) {
                 d->setMicVolume(v);
                 return v;
             },
                [](const Device *d) { return d->micVolume(); }, -51, 12 },
            { [](Device *d, int v) {
                 // Half-step encoding: v = -103 sets -51.5 and reads back as int(-51.5 × 2) =
                 // -103, so every drawn value round-trips exactly.
                 d->setMicVolumeFine(v / 2.0, nullptr);
                 return v;
             },
                [](const Device *d) { return int(d->micVolumeFine() * 2); }, -103, 24 },
            { [](Device *d, int v) {
                 d->setHeadphoneOn(v);
                 return v;
             },
                [](const Device *d) { return int(!d->isHeadphoneMuted()); }, 0, 1 },
            { [](Device *d, int v) {
                 d->setHeadphoneVolume(v);
                 return v;
             },
                [](const Device *d) { return d->headphoneVolume(); }, -51, 12 },
            { [](Device *d, int v) {
                 d->setVoiceEnabled(v);
                 return v;
             },
                [](const Device *d) { return int(d->isVoiceEnabled()); }, 0, 1 },
            { [](Device *d, int v) {
                 d->setVoiceRatio(v);
                 return v;
             },
                [](const Device *d) { return d->voiceRatio(); }, 0, 32767 },
            { [](Device *d, int v) {
                 d->setStereoEnabled(v);
                 return v;
             },
                [](const Device *d) { return int(d->isStereoEnabled()); }, 0, 1 },
            { [](Device *d, int v) {
                 d->setStereoValue(v);
                 return v;
             },
                [](const Device *d) { return d->stereoValue(); }, -64, 63 },
            { [](Device *d, int v) {
                 d->setSidetoneEnabled(v);
                 return v;
             },
                [](const Device *d) { return int(d->isSidetoneEnabled()); }, 0, 1 },
            { [](Device *d, int v) {
                 d->setEchoEnabled(v);
                 return v;
             },
                [](const Device *d) { return int(d->isEchoEnabled()); }, 0, 1 },
            { [](Device *d, int v) {
                 d->setEchoLoopRatio(v);
                 return v;
             },
                [](const Device *d) { return d->echoLoopRatio(); }, -64, 63 },
            { [](Device *d, int v) {
                 // Only even delays are drawn: v in 0..250 gives 0..500.
                 d->setEchoDelay(2 * v);
                 return 2 * v;
             },
                [](const Device *d) { return d->echoDelay(); }, 0, 250 },
            { [](Device *d, int v) {
                 d->setEchoLevel(v);
                 return v;
             },
                [](const Device *d) { return d->echoLevel(); }, 0, 255 },
        };
        // Five EQ entries per band for EQ 1 add 50 settings to the 13 above, 63 in all.
        for (int band = 0; band < 10; ++band) {
            settings.push_back({ [band](Device *d, int v) {
                                    d->setEqGain(1, band, v / 2.0);
                                    return v;
                                },
                [band](const Device *d) { return int(d->eqGain(1, band) * 2); }, -48, 48 });
            settings.push_back({ [band](Device *d, int v) {
                                    // Q is drawn in eighths: 1..80 maps to 0.125..10.0 and back
                                    // through × 8.
                                    d->setEqQ(1, band, v / 8.0);
                                    return v;
                                },
                [band](const Device *d) { return int(d->eqQ(1, band) * 8); }, 1, 80 });
            settings.push_back({ [band](Device *d, int v) {
                                    d->setEqFreq(1, band, v);
                                    return v;
                                },
                [band](const Device *d) { return int(d->eqFreq(1, band)); }, 20, 20000 });
            settings.push_back({ [band](Device *d, int v) {
                                    d->setEqType(1, band, v);
                                    return v;
                                },
                [band](const Device *d) { return int(d->eqType(1, band)); }, 0, 4 });
            settings.push_back({ [band](Device *d, int v) {
                                    d->setEqEnable(1, band, v);
                                    return v;
                                },
                [band](const Device *d) { return int(d->eqEnable(1, band)); }, 0, 1 });
        }
        // Keyed by table index, so a later write to the same setting overwrites the earlier one.
        // Settings never drawn are not checked.
        std::map<size_t, int> expected;

        const int events = 20000;
        for (int i = 0; i < events; ++i) {
            // Chance of each event: setter 62%, scan 5%, close 3%, plug toggle 5%, refused writes
            // 5%, latency 5%, no-reply 3%, wait 12%.
            const int kind = uniform(0, 99);
            if (kind < 62) {
                const size_t s = size_t(uniform(0, int(settings.size()) - 1));
                // The expected value is recorded when the setter is called, even if the adapter is
                // unplugged, closed or refusing writes. The test requires the device to deliver it
                // eventually anyway.
                expected[s] = settings[s].set(&f.device, uniform(settings[s].lo, settings[s].hi));
            } else if (kind < 67) {
                f.device.scanDevice();
            } else if (kind < 70) {
                f.device.closeDevice();
            } else if (kind < 75) {
                f.sim.setPlugged(!f.sim.isPlugged());
            } else if (kind < 80) {
                f.sim.refuseNextWrites(uniform(1, 3));
            } else if (kind < 85) {
                const int lo = uniform(0, 400);
                f.sim.setLatency(lo, lo + uniform(0, 600));
            } else if (kind < 88) {
                // Turns no-reply on with a 1 in 4 chance; otherwise it turns it off.
                f.sim.setNoReply(uniform(0, 3) == 0);
            } else {
                // Let timers fire and reports arrive.
                QTest::qWait(uniform(0, 2));
            }
        }

        // Settle phase: remove every fault, replug and use a bounded latency, so that the queued
        // writes can drain.
        f.sim.clearFaults();
        f.sim.setPlugged(true);
        f.sim.setLatency(0, 200);
        f.device.scanDevice();
        // Checked immediately after scanDevice, so discovery must complete synchronously.
        QVERIFY(f.device.isOnline());
        QTRY_VERIFY_WITH_TIMEOUT(
            f.device.isSynchronising() && f.device.pendingWriteCount() == 0, 20000);

        // A quiet poll: two rounds over every watched register after the queue
        // emptied, so the cache has read back everything.
        f.sim.clearRequests();
        // The log is cleared first, so only requests made after the queue emptied are counted;
        // more than 2 × 33 = 66 means each watched register has been read at least twice.
        QTRY_VERIFY_WITH_TIMEOUT(f.sim.requests().size() > 2 * watched.size(), 20000);
        QCOMPARE(f.device.pendingWriteCount(), 0);
        for (uint item : qAsConst(watched))
            QCOMPARE(f.device.registerValue(item), f.sim.registerValue(item));

        // Each getter goes through the device cache, so this also checks the scaling in the table
        // above.
        for (const auto &entry : expected) {
            const int got = settings[entry.first].get(&f.device);
            if (got != entry.second)
                qWarning("setting %d: expected %d, got %d", int(entry.first), entry.second, got);
            QCOMPARE(got, entry.second);
        }
        // Bits 8–15 of register 86 must still read 250 after all the writes above.
        QCOMPARE((f.sim.registerValue(86) >> 8) & 0xFF, 250u); // read-only limit untouched
    }
};

QTEST_GUILESS_MAIN(TestDeviceStress)
#include "tst_devicestress.moc"
