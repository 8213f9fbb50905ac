#include "tests/device/devicefixture.h"

#include <QtTest>

namespace {
int countRequests(const SimulatedDevice &sim, uint command)
{
    int n = 0;
    for (const auto &r : sim.requests())
        n += r.command == command;
    return n;
}
} // namespace

// Discovery, connection and the sync thread, on simulated adapters.
class TestDeviceSession : public QObject {
    Q_OBJECT

private slots:
    void initialState()
    {
        DeviceFixture f;
        QVERIFY(!f.device.isOnline());
        QVERIFY(f.device.model().isEmpty());
        QCOMPARE(f.device.name(), QStringLiteral("Veltrix Gaming Audio"));
        QCOMPARE(Device(&f.transport).syncStartDelay(), 1200);
        for (uint i = 0; i < 256; ++i)
            QCOMPARE(f.device.registerValue(i), 0u);
    }

    // The adapter was the only HID device: its leaving empties the list,
    // and the link goes offline; back in the list, it is found again.
    void emptyListGoesOffline()
    {
        DeviceFixture f(10);
        f.connect();
        QSignalSpy spy(&f.device, &Device::connectChanged);
        f.sim.setPlugged(false);
        f.device.scanDevice();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), false);
        QVERIFY(!f.device.isOnline());
        f.sim.setPlugged(true);
        f.device.scanDevice();
        QCOMPARE(spy.count(), 2);
        QVERIFY(f.device.isOnline());
    }

    void nonMatchingDevicesGoOffline_data()
    {
        QTest::addColumn<quint16>("vendorId");
        QTest::addColumn<quint16>("productId");
        QTest::newRow("other vendor, a model's product id") << quint16(0x046D) << quint16(0x6115);
        // A product id that is in no row of the model table is never taken
        // for a model, nor is the 0 that marks models without an id.
        QTest::newRow("our vendor, unknown product id") << DeviceId::Vendor << quint16(0x6116);
        QTest::newRow("our vendor, product id 0") << DeviceId::Vendor << quint16(0);
    }

    void nonMatchingDevicesGoOffline()
    {
        QFETCH(quint16, vendorId);
        QFETCH(quint16, productId);
        DeviceFixture f(10);
        f.connect();
        QSignalSpy spy(&f.device, &Device::connectChanged);
        f.sim.setPlugged(false);
        HidDeviceInfo other;
        other.vendorId = vendorId;
        other.productId = productId;
        f.transport.setExtraEntries({ other });
        f.device.scanDevice();
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toBool(), false);
        QVERIFY(!f.device.isOnline());
        QCOMPARE(f.device.model(), QStringLiteral("K8")); // the last code found stays
    }

    void firstOfTwoMatchingDevicesIsTaken_data()
    {
        QTest::addColumn<bool>("knFirst");
        QTest::newRow("K8 listed first") << false;
        QTest::newRow("Kn listed first") << true;
    }

    void firstOfTwoMatchingDevicesIsTaken()
    {
        QFETCH(bool, knFirst);
        SimulatedDevice k8(SimulatedDevice::ProductK8);
        SimulatedDevice kn(SimulatedDevice::ProductKn);
        SimulatedTransport transport(knFirst ? QList<SimulatedDevice *> { &kn, &k8 }
                                             : QList<SimulatedDevice *> { &k8, &kn });
        HidDeviceInfo keyboard;
        keyboard.vendorId = 0x1234;
        keyboard.productId = 0x6001;
        transport.setExtraEntries({ keyboard });
        Device device(&transport);
        device.setSyncStartDelay(1000000);
        device.scanDevice();
        QCOMPARE(device.model(), knFirst ? QStringLiteral("Kn") : QStringLiteral("K8"));
        QCOMPARE(device.info().productId,
            knFirst ? SimulatedDevice::ProductKn : SimulatedDevice::ProductK8);
        QCOMPARE(device.info().vendorId, DeviceId::Vendor);
        QCOMPARE(transport.openDevice(), knFirst ? &kn : &k8);
    }

    void knIsShownButNeverSynchronised()
    {
        DeviceFixture f(10);
        f.sim.setProductId(SimulatedDevice::ProductKn);
        QSignalSpy connected(&f.device, &Device::connectChanged);
        ReportLog changed(&f.device);
        f.device.watchSetting(SettingKind::MicVolume, 0);
        f.device.scanDevice();
        QCOMPARE(connected.count(), 1);
        QCOMPARE(connected.at(0).at(0).toBool(), true);
        QCOMPARE(f.device.model(), QStringLiteral("Kn"));
        // Give a timer that should not exist ample time to fire.
        QTest::qWait(200);
        QVERIFY(!f.device.isSynchronising());
        QVERIFY(!f.device.syncThread()->isRunning());
        QCOMPARE(changed.count(), 0);
        QVERIFY(f.sim.requests().isEmpty());
    }

    void syncStartsAfterDelayAndReportsWatched()
    {
        DeviceFixture f(30);
        f.sim.setRegisterValue(87, 0x42);
        ReportLog changed(&f.device);
        QCOMPARE(f.device.watchSetting(SettingKind::EchoLevel, 0), 87u);
        f.device.scanDevice();
        QVERIFY(!f.device.isSynchronising());
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0), 87u);
        QCOMPARE(f.device.echoLevel(), 0x42);
        QVERIFY(f.device.isSynchronising());
    }

    void settingChangedArrivesOnReceiverThread()
    {
        DeviceFixture f(10);
        f.sim.setRegisterValue(87, 5);
        QThread *receiverThread = nullptr;
        QObject receiver;
        connect(&f.device, &Device::settingChanged, &receiver,
            [&](uint) { receiverThread = QThread::currentThread(); });
        f.device.watchSetting(SettingKind::EchoLevel, 0);
        f.device.scanDevice();
        QTRY_VERIFY(receiverThread != nullptr);
        QCOMPARE(receiverThread, QThread::currentThread());
    }

    void scanTwiceEmitsOnceButRestartsSync()
    {
        DeviceFixture f(20);
        QSignalSpy connected(&f.device, &Device::connectChanged);
        f.device.scanDevice();
        QTRY_VERIFY(f.device.syncThread()->isRunning());
        const int opens = f.transport.openCount();
        f.device.scanDevice();
        QVERIFY(!f.device.isSynchronising()); // stopped, waiting for its timer again
        QVERIFY(f.transport.openCount() > opens); // re-opened
        QTRY_VERIFY(f.device.isSynchronising());
        QCOMPARE(connected.count(), 1);
        // It really polls again.
        f.device.watchSetting(SettingKind::Sidetone, 0);
        f.sim.clearRequests();
        QTRY_VERIFY(countRequests(f.sim, 0x21) > 2);
    }

    void closeDeviceGoesOffline()
    {
        DeviceFixture f(10);
        f.device.scanDevice();
        QTRY_VERIFY(f.device.isSynchronising());
        QSignalSpy connected(&f.device, &Device::connectChanged);
        f.device.closeDevice();
        QCOMPARE(connected.count(), 1);
        QCOMPARE(connected.at(0).at(0).toBool(), false);
        QVERIFY(!f.device.isOnline());
        QVERIFY(!f.transport.isOpen());
        QTRY_VERIFY(!f.device.syncThread()->isRunning());
        f.device.closeDevice(); // offline: nothing more
        QCOMPARE(connected.count(), 1);
    }

    void timerAfterCloseStartsNothing()
    {
        DeviceFixture f(30);
        f.device.scanDevice();
        f.device.closeDevice();
        QTest::qWait(150);
        QVERIFY(!f.device.isSynchronising());
        QVERIFY(!f.device.syncThread()->isRunning());
        QVERIFY(!f.transport.isOpen());
    }

    void connectChangedReceiverMayWatchAndRead()
    {
        DeviceFixture f(10);
        uint item = 0;
        int level = -1;
        connect(&f.device, &Device::connectChanged, &f.device, [&](bool on) {
            if (on) {
                item = f.device.watchSetting(SettingKind::EchoLevel, 0);
                level = f.device.echoLevel();
            }
        });
        f.device.scanDevice();
        QCOMPARE(item, 87u);
        QCOMPARE(level, 1); // negated from 0
    }

    void watchNegationReportsOnceWhenDeviceEqualsCache()
    {
        DeviceFixture f(10);
        f.sim.setRegisterValue(29, 0); // equals the cache
        ReportLog changed(&f.device);
        f.device.watchSetting(SettingKind::Sidetone, 0);
        f.device.scanDevice();
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(changed.at(0), 29u);
        // Several further complete polls report nothing.
        f.sim.clearRequests();
        QTRY_VERIFY(countRequests(f.sim, 0x21) >= 5);
        QCoreApplication::processEvents();
        QCOMPARE(changed.count(), 1);
    }

    void deviceSideChangeIsReported()
    {
        DeviceFixture f(10);
        ReportLog changed(&f.device);
        f.device.watchSetting(SettingKind::StereoValue, 0);
        f.device.watchSetting(SettingKind::EchoLevel, 0);
        f.device.scanDevice();
        QTRY_COMPARE(changed.count(), 2);
        f.sim.setRegisterValue(92, 0xE8);
        QTRY_COMPARE(changed.count(), 3);
        QCOMPARE(changed.at(2), 92u);
        QCOMPARE(f.device.stereoValue(), -12);
    }

    void writeGoesOutBeforeReads()
    {
        DeviceFixture f;
        f.connect();
        f.device.watchSetting(SettingKind::EchoLevel, 0);
        f.device.watchSetting(SettingKind::Sidetone, 0);
        f.device.setStereoValue(3);
        f.device.syncOnce();
        const auto log = f.sim.requests();
        // Register 92 was never read on this connection: the write reads it
        // first, so the enable bit goes back as the device holds it.
        QCOMPARE(log.size(), 4);
        QCOMPARE(log[0].command, 0x21u);
        QCOMPARE(log[0].item, 92u);
        QCOMPARE(log[1].command, 0x31u);
        QCOMPARE(log[1].item, 92u);
        QCOMPARE(log[2].item, 87u);
        QCOMPARE(log[3].item, 29u);
    }

    void writeQueuedDuringPollInterruptsIt()
    {
        DeviceFixture f(10);
        f.sim.setLatency(30000); // 30 ms per transaction: a poll of 10 takes 300 ms
        ReportLog changed(&f.device);
        QVector<uint> watched;
        for (uint band = 0; band < 10; ++band)
            watched.append(f.device.watchSetting(SettingKind::Eq10Gain, band));
        // Runs on the sync thread, which is also where the spy records.
        int reportsBeforeWrite = -1;
        f.sim.setWriteObserver([&](uint, quint32) {
            if (reportsBeforeWrite < 0)
                reportsBeforeWrite = changed.count();
        });
        f.device.scanDevice();
        QTRY_VERIFY(countRequests(f.sim, 0x21) >= 1); // first poll under way
        f.device.setEchoLevel(9);
        QTRY_COMPARE(f.sim.registerValue(87) & 0xFF, 9u);
        const auto log = f.sim.requests();
        int k = 0;
        while (log[k].command == 0x21)
            ++k;
        QVERIFY2(k < 10, "the write waited for the whole poll");
        QCOMPARE(log[k].command, 0x31u);
        QCOMPARE(reportsBeforeWrite, 0); // the interrupted poll reported nothing
        // The first complete poll still gives every watched register its
        // first report, also those the interrupted poll had already read.
        QTRY_COMPARE(changed.count(), 10);
        QCOMPARE(changed.items, watched);
        QTest::qWait(100);
        QCOMPARE(changed.count(), 10);
    }

    // Negating the cache can cancel out; a newly watched register is
    // reported by the next complete poll all the same, and only once.
    void watchedRegisterIsReportedOnce_data()
    {
        QTest::addColumn<QVector<uint>>("kinds");
        QTest::addColumn<uint>("cached");
        QTest::addColumn<uint>("onDevice");
        QTest::newRow("two kinds, zero")
            << QVector<uint> { SettingKind::VoiceEnable, SettingKind::VoiceRatio } << 0u << 0u;
        QTest::newRow("three kinds, negated back") << QVector<uint> { SettingKind::EchoEnable,
            SettingKind::EchoLoopRatio, SettingKind::EchoDelay }
                                                   << 0x80000000u << 0u;
        QTest::newRow("device holds the negation")
            << QVector<uint> { SettingKind::Sidetone } << 0u << 1u;
        QTest::newRow("device equals cache")
            << QVector<uint> { SettingKind::Sidetone } << 0x80000000u << 0x80000000u;
    }

    void watchedRegisterIsReportedOnce()
    {
        QFETCH(QVector<uint>, kinds);
        QFETCH(uint, cached);
        QFETCH(uint, onDevice);
        DeviceFixture f;
        f.connect();
        const uint item = f.device.watchSetting(kinds.first(), 0);
        f.preset(item, cached);
        f.device.syncOnce(); // reports the first watch
        f.sim.setRegisterValue(item, onDevice);
        ReportLog changed(&f.device);
        for (uint kind : kinds)
            f.device.watchSetting(kind, 0);
        f.device.syncOnce();
        QCOMPARE(changed.items, QVector<uint> { item });
        f.device.syncOnce();
        QCOMPARE(changed.count(), 1);
    }

    // A queued write ends the pause between two steps: with a pause far
    // longer than the test, the write still goes out.
    void writeEndsTheIdlePause()
    {
        DeviceFixture f(0);
        f.device.setIdlePause(24 * 3600 * 1000);
        f.device.watchSetting(SettingKind::Sidetone, 0);
        ReportLog changed(&f.device);
        f.device.scanDevice();
        QTRY_COMPARE(changed.count(), 1); // first poll done, now pausing
        for (int level = 1; level <= 3; ++level) {
            f.device.setEchoLevel(level);
            QTRY_COMPARE(f.sim.registerValue(87) & 0xFF, uint(level));
        }
    }

    // Under OnlyChanges a setter queues nothing when its word equals the
    // newest queued one or, with none queued, the word the device is known
    // to hold. Going back to the device's value while another is queued is
    // a change: the queued one would win otherwise.
    void onlyChangesSkipsRepeatedWords()
    {
        DeviceFixture f;
        f.connect();
        f.preset(Register::EchoLevel, 0x1200u | 5u);
        {
            const Device::OnlyChanges onlyChanges(&f.device);
            f.device.setEchoLevel(5);
            QCOMPARE(f.device.pendingWriteCount(), 0);
            f.device.setEchoLevel(6);
            f.device.setEchoLevel(6);
            QCOMPARE(f.device.pendingWriteCount(), 1);
            f.device.setEchoLevel(5);
            QCOMPARE(f.device.pendingWriteCount(), 2);
            QCOMPARE(f.lastQueued(Register::EchoLevel), 0x1200u | 5u);
            // Never read since the connection: not known, so sent.
            f.device.setSidetoneEnabled(false);
            QCOMPARE(f.device.pendingWriteCount(), 3);
        }
        f.device.setEchoLevel(5); // without the guard every setter queues
        QCOMPARE(f.device.pendingWriteCount(), 4);
    }

    // At the quiet pace the loop polls only when its pause ends: a write, a
    // reader's request and the return to the live pace each end it at once.
    // Both pauses are far longer than the test, so every poll seen here was
    // asked for.
    void quietPacePollsOnlyWhenAsked()
    {
        DeviceFixture f(0);
        f.device.setIdlePause(24 * 3600 * 1000);
        f.device.setQuietPause(24 * 3600 * 1000);
        f.device.setPollPace(Device::PollPace::Quiet);
        QCOMPARE(f.device.pollPace(), Device::PollPace::Quiet);
        const uint watched = f.device.watchSetting(SettingKind::Sidetone, 0);
        auto polls = [&f, watched] {
            int n = 0;
            for (const auto &r : f.sim.requests())
                n += r.command == 0x21 && r.item == watched;
            return n;
        };
        f.device.scanDevice();
        QTRY_COMPARE(polls(), 1);
        QTest::qWait(50);
        QCOMPARE(polls(), 1);

        f.device.setEchoLevel(3);
        QTRY_COMPARE(f.sim.registerValue(Register::EchoLevel) & 0xFF, 3u);
        QTRY_COMPARE(polls(), 2); // the step that wrote polls too
        f.device.pollNow();
        QTRY_COMPARE(polls(), 3);
        f.device.setPollPace(Device::PollPace::Quiet); // no change: no poll
        f.device.setPollPace(Device::PollPace::Live);
        QTRY_COMPARE(polls(), 4);
        QTest::qWait(50);
        QCOMPARE(polls(), 4);
    }

    // With the link down a pending write does not make the loop spin: it
    // retries once per pause (here: never again within the test).
    void downLinkWithPendingWriteStillPauses()
    {
        DeviceFixture f(0);
        f.device.setIdlePause(24 * 3600 * 1000);
        f.device.scanDevice();
        QTRY_VERIFY(f.device.isSynchronising());
        f.sim.setPlugged(false);
        const int opens = f.transport.openCount();
        f.device.setEchoLevel(4);
        QTRY_COMPARE(f.transport.openCount(), opens + 1); // the failed step re-opens once
        QTest::qWait(100);
        QCOMPARE(f.transport.openCount(), opens + 1);
        QCOMPARE(f.device.pendingWriteCount(), 1);
    }

    void refusedWriteStaysQueuedAndIsRetried()
    {
        DeviceFixture f(10);
        f.device.watchSetting(SettingKind::Sidetone, 0);
        f.device.scanDevice();
        QTRY_VERIFY(f.device.isSynchronising());
        f.sim.refuseNextWrites(3);
        f.sim.clearRequests();
        f.device.setEchoLevel(77);
        QTRY_COMPARE(f.sim.registerValue(87) & 0xFF, 77u);
        QTRY_COMPARE(f.device.pendingWriteCount(), 0);
        QCOMPARE(f.device.echoLevel(), 77);
        int writes = 0;
        for (const auto &r : f.sim.requests()) {
            if (r.command == 0x31) {
                QCOMPARE(r.item, 87u);
                ++writes;
            }
        }
        QCOMPARE(writes, 4);
    }

    // A write the adapter takes is reported once, with the serial the setter
    // got; a refused one is reported as refused and stays queued.
    void writeOutcomeIsReportedWithItsSerial()
    {
        DeviceFixture f;
        f.connect();
        QVector<QPair<uint, quint64>> accepted, refused;
        QObject context;
        QObject::connect(
            &f.device, &Device::writeAccepted, &context, [&](uint item, quint64 serial) {
                accepted.append({ item, serial });
            });
        QObject::connect(
            &f.device, &Device::writeRefused, &context, [&](uint item, quint64 serial) {
                refused.append({ item, serial });
            });
        QCOMPARE(f.device.lastWriteSerial(), quint64(0));
        f.device.setEchoLevel(5);
        f.device.setSidetoneEnabled(true);
        QCOMPARE(f.device.lastWriteSerial(), quint64(2));
        QVERIFY(f.device.isWriteQueued(Register::EchoLevel));
        QVERIFY(!f.device.isWriteQueued(Register::Voice));
        // A refusal that a later try overcomes is no refusal.
        f.sim.refuseNextWrites(1);
        f.device.syncOnce();
        QVERIFY(refused.isEmpty());
        QVERIFY(accepted.isEmpty());
        f.device.syncOnce();
        QCOMPARE(accepted, (QVector<QPair<uint, quint64>> { { 87u, 1 }, { 29u, 2 } }));
        QVERIFY(refused.isEmpty());
        QVERIFY(!f.device.isWriteQueued(Register::EchoLevel));
        // Refused for good: reported once, when the last try drops it.
        f.sim.setWriteStatus(2);
        f.device.setEchoLevel(6);
        for (int i = 1; i < Device::RefusedWriteTries; ++i)
            f.device.syncOnce();
        QVERIFY(refused.isEmpty());
        f.device.syncOnce();
        QCOMPARE(refused, (QVector<QPair<uint, quint64>> { { 87u, 3 } }));
        QVERIFY(!f.device.isWriteQueued(Register::EchoLevel));
        QCOMPARE(accepted.size(), 2);
    }

    void refusedWriteKeepsLaterOnesInOrder()
    {
        DeviceFixture f;
        f.connect();
        f.sim.refuseNextWrites(1);
        f.device.setEchoLevel(1);
        f.device.setSidetoneEnabled(true);
        f.device.syncOnce();
        QCOMPARE(f.device.pendingWriteCount(), 2);
        f.device.syncOnce();
        QCOMPARE(f.device.pendingWriteCount(), 0);
        QCOMPARE(f.sim.registerValue(87) & 0xFF, 1u);
        QCOMPARE(f.sim.registerValue(29) >> 31, 1u);
    }

    // Right after connecting, the cache holds negated watch marks: an edit
    // must still send the other fields of its register as the device holds them.
    void editBeforeFirstPollKeepsOtherFields_data()
    {
        QTest::addColumn<uint>("item");
        QTest::addColumn<quint32>("onDevice");
        QTest::addColumn<int>("edit");
        QTest::addColumn<quint32>("expected");
        QTest::newRow("3D off keeps strength 8") << 92u << (0x80000000u | 16u) << 0 << 16u;
        QTest::newRow("echo on keeps 100 ms and the limit")
            << 86u << ((125u << 8) | 50u) << 1 << (0x80000000u | (125u << 8) | 50u);
        QTest::newRow("3D off, then strength 3") << 92u << (0x80000000u | 0x10u) << 2 << 6u;
    }

    void editBeforeFirstPollKeepsOtherFields()
    {
        QFETCH(uint, item);
        QFETCH(quint32, onDevice);
        QFETCH(int, edit);
        QFETCH(quint32, expected);
        DeviceFixture f;
        f.connect();
        f.preset(item, onDevice ^ 0x5A5A5A5Au); // what an earlier connection read
        f.sim.setRegisterValue(item, onDevice);
        f.connect();
        f.device.watchSetting(SettingKind::StereoEnable, 0);
        f.device.watchSetting(SettingKind::EchoEnable, 0);
        switch (edit) {
        case 0:
            f.device.setStereoEnabled(false);
            break;
        case 1:
            f.device.setEchoEnabled(true);
            break;
        default:
            f.device.setStereoEnabled(false);
            f.device.setStereoValue(3);
        }
        f.device.syncOnce();
        QCOMPARE(f.device.pendingWriteCount(), 0);
        QCOMPARE(f.sim.registerValue(item), expected);
        QCOMPARE(f.device.registerValue(item), expected);
    }

    // A write the adapter refuses for good is tried a few times with a pause,
    // then dropped, while the poll goes on; the loop never spins.
    void refusedForGoodIsDroppedAndPollingGoesOn()
    {
        DeviceFixture f(0);
        f.device.watchSetting(SettingKind::EchoLevel, 0);
        ReportLog changed(&f.device);
        f.device.scanDevice();
        QTRY_COMPARE(changed.count(), 1);
        f.sim.setWriteStatus(2);
        f.sim.clearRequests();
        QElapsedTimer clock;
        clock.start();
        f.device.setStereoValue(5);
        QTest::qWait(1000);
        const qint64 ms = qMax<qint64>(clock.elapsed(), 1);
        const auto log = f.sim.requests();
        // Before, a refusal re-opened and re-sent at once: about a million
        // transactions a second. Now: a poll per idle pause, a try per retry pause.
        QVERIFY2(log.size() * 1000 / ms < 1000,
            qPrintable(QStringLiteral("%1 transactions in %2 ms").arg(log.size()).arg(ms)));

        QTRY_COMPARE(f.device.pendingWriteCount(), 0);
        int writes = 0;
        for (const auto &r : f.sim.requests())
            writes += r.command == 0x31;
        QCOMPARE(writes, Device::RefusedWriteTries);
        QVERIFY(countRequests(f.sim, 0x21) > writes); // polls went on between the tries

        const int reports = changed.count();
        f.sim.setRegisterValue(87, 0x33);
        QTRY_COMPARE(changed.count(), reports + 1);
        QCOMPARE(f.device.echoLevel(), 0x33);
        QCOMPARE(f.sim.registerValue(92), 0u);
    }

    void queueSurvivesDisconnection()
    {
        DeviceFixture f(10);
        QSignalSpy connected(&f.device, &Device::connectChanged);
        f.device.scanDevice();
        QTRY_VERIFY(f.device.isSynchronising());
        f.sim.setPlugged(false);
        f.device.setEchoLevel(12);
        f.device.setVoiceRatio(300);
        HidDeviceInfo other;
        other.vendorId = 0x1111;
        f.transport.setExtraEntries({ other });
        f.device.scanDevice();
        QCOMPARE(connected.count(), 2);
        QVERIFY(!f.device.isOnline());
        QCOMPARE(f.device.pendingWriteCount(), 2);
        f.sim.setPlugged(true);
        f.device.scanDevice();
        QCOMPARE(connected.count(), 3);
        QTRY_COMPARE(f.sim.registerValue(87) & 0xFF, 12u);
        QTRY_COMPARE(f.sim.registerValue(91) & 0x7FFF, 300u);
        QCOMPARE(f.device.pendingWriteCount(), 0);
    }

    void unplugWhileSyncingRecoversAfterReplug()
    {
        DeviceFixture f(10);
        f.sim.setLatency(200, 2000);
        f.device.watchSetting(SettingKind::EchoLevel, 0);
        f.device.scanDevice();
        QTRY_VERIFY(f.device.isSynchronising());
        QTRY_VERIFY(countRequests(f.sim, 0x21) > 3);
        f.sim.setPlugged(false);
        f.device.setEchoLevel(33);
        QTest::qWait(50);
        QCOMPARE(f.device.pendingWriteCount(), 1);
        f.sim.setPlugged(true); // the loop re-opens by itself
        QTRY_COMPARE(f.sim.registerValue(87) & 0xFF, 33u);
    }

    void noReplyAndShortReplyAreLinkFaults()
    {
        DeviceFixture f;
        f.connect();
        f.device.watchSetting(SettingKind::EchoLevel, 0);
        f.sim.setNoReply(true);
        f.device.setEchoLevel(5);
        f.device.syncOnce();
        QCOMPARE(f.device.pendingWriteCount(), 1);
        f.sim.clearFaults();
        f.sim.setShortReply(7);
        f.device.syncOnce();
        QCOMPARE(f.device.pendingWriteCount(), 1);
        f.sim.clearFaults();
        f.device.syncOnce();
        QCOMPARE(f.device.pendingWriteCount(), 0);
        QCOMPARE(f.device.echoLevel(), 5);
    }

    void bootHandOffClosesHandle()
    {
        DeviceFixture f(10);
        QSignalSpy boot(&f.sim, &SimulatedDevice::bootRequested);
        f.device.scanDevice();
        QTRY_VERIFY(f.device.isSynchronising());
        QVERIFY(f.device.enterBootMode());
        QCOMPARE(boot.count(), 1);
        QVERIFY(f.sim.bootRequestSeen());
        QVERIFY(!f.sim.isPlugged());
        QVERIFY(f.device.isOnline()); // until the next discovery
        QSignalSpy connected(&f.device, &Device::connectChanged);
        HidDeviceInfo other;
        other.vendorId = 0x1111;
        f.transport.setExtraEntries({ other });
        f.device.scanDevice();
        QCOMPARE(connected.count(), 1);
        QVERIFY(!f.device.isOnline());
    }

    void saveDefaultsStoresSnapshot()
    {
        DeviceFixture f;
        f.connect();
        f.device.setEchoLevel(99);
        f.device.syncOnce();
        QVERIFY(f.device.saveDefaults());
        QCOMPARE(f.sim.storeCount(), 1);
        QCOMPARE(f.sim.storedSnapshot()[87] & 0xFF, 99u);
        f.sim.setWriteStatus(1);
        QVERIFY(!f.device.saveDefaults());
        QCOMPARE(f.sim.storeCount(), 1);
    }

    void echoDelayLimitIsReadOnly()
    {
        DeviceFixture f;
        f.connect();
        f.sim.setEchoDelayLimit(500);
        f.device.queueWrite(86, 0xFFFFFFFFu);
        f.device.syncOnce();
        QCOMPARE((f.sim.registerValue(86) >> 8) & 0xFF, 250u);
        f.device.transact(0x21, 86, 0);
        QCOMPARE(f.device.echoDelayLimit(), 500);
    }

    void openFailureIsOnlineWithoutSync()
    {
        // Listed but the open fails: the second device of the same IDs
        // is not the one listed (another transport opens nothing).
        SimulatedDevice sim;
        class NoOpen : public SimulatedTransport {
        public:
            using SimulatedTransport::SimulatedTransport;
            bool open(quint16, quint16) override { return false; }
        } transport(&sim);
        Device device(&transport);
        device.setSyncStartDelay(10);
        QSignalSpy connected(&device, &Device::connectChanged);
        device.scanDevice();
        QCOMPARE(connected.count(), 1);
        QVERIFY(device.isOnline());
        QTest::qWait(100);
        QVERIFY(!device.isSynchronising());
    }

    void wanderingDeviceReportsChanges()
    {
        DeviceFixture f(0);
        ReportLog changed(&f.device);
        for (uint kind : { SettingKind::MicVolume, SettingKind::HeadphoneVolume,
                 SettingKind::EchoLevel, SettingKind::StereoValue, SettingKind::VoiceRatio })
            f.device.watchSetting(kind, 0);
        f.device.scanDevice();
        QTRY_COMPARE(changed.count(), 5); // the first complete poll
        f.sim.setWander(true, 30);
        QTRY_VERIFY(changed.count() >= 8);
    }

    // The demo runs the simulator for hours; its request log must not grow
    // without end.
    void simulatorKeepsOnlyRecentRequests()
    {
        DeviceFixture f;
        f.connect();
        for (int i = 0; i < 150000; ++i)
            f.device.transact(0x21, uint(i % 256), 0);
        const auto log = f.sim.requests();
        QVERIFY(log.size() <= 100000);
        QVERIFY(log.size() >= 50000);
        QCOMPARE(log.last().item, uint(149999 % 256));
    }

    void destructionWhileSyncingIsClean()
    {
        for (int i = 0; i < 5; ++i) {
            DeviceFixture f(0);
            f.sim.setLatency(0, 3000);
            f.device.watchSetting(SettingKind::EchoLevel, 0);
            f.device.scanDevice();
            QTRY_VERIFY(f.device.isSynchronising());
            f.device.setEchoLevel(i);
        }
    }
};

QTEST_GUILESS_MAIN(TestDeviceSession)
#include "tst_devicesession.moc"
