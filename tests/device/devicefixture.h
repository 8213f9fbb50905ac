#pragma once

#include "device/device.h"
#include "simulator/hiddevice/simulateddevice.h"

#include <QObject>
#include <QVector>

// A Device connected to one simulated K8 adapter. start() runs discovery and
// waits until the sync thread runs; without it the Device is online (after
// connect()) but nothing synchronises, so a test can look at the queue.
struct DeviceFixture {
    SimulatedDevice sim;
    SimulatedTransport transport { &sim };
    Device device { &transport };

    explicit DeviceFixture(int syncStartDelayMs = 1000000)
    {
        device.setSyncStartDelay(syncStartDelayMs);
    }

    // Online, handle open, no sync thread (its start is far away).
    void connect() { device.scanDevice(); }

    // Puts value into the adapter and reads it into the cache.
    void preset(uint item, quint32 value)
    {
        sim.setRegisterValue(item, value);
        device.transact(0x21, item, 0);
    }

    quint32 lastQueued(uint item) const
    {
        const auto writes = device.queuedWrites();
        for (int i = writes.size() - 1; i >= 0; --i) {
            if (writes[i].first == item)
                return writes[i].second;
        }
        return 0xDEADBEEFu;
    }
};

// Collects settingChanged on the test's own thread, the way the frames receive
// it (queued from the sync thread, direct when a test runs syncOnce itself).
// A QSignalSpy would be called directly on the sync thread: its list would
// race with the test's reads, and a spy that goes out of scope before the
// Device would be written after it is gone.
struct ReportLog {
    QObject context;
    QVector<uint> items;

    explicit ReportLog(Device *device)
    {
        QObject::connect(
            device, &Device::settingChanged, &context, [this](uint item) { items.append(item); });
    }
    int count() const { return items.size(); }
    uint at(int i) const { return items.at(i); }
};
