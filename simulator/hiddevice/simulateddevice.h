#pragma once

#include "device/hidtransport.h"
#include "device/protocol.h"
#include "device/registermap.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QVector>

#include <array>
#include <functional>
#include <random>

// A simulated Veltrix adapter on the HID bus: a bank of 256 registers that
// answers the register protocol like the real device, with a configurable
// round-trip latency and injectable faults. Every public member is
// thread-safe: the sync thread talks to it through SimulatedTransport while
// the GUI or test thread changes faults and inspects the registers.
//
// Protocol behaviour:
//   0x21 read:   reply bytes 7..10 = register value
//   0x31 write:  register := value (bits 8..15 of register 86, the echo delay
//                limit, are read only and keep their value); reply status 3
//   0x32 store:  remembers a snapshot of the bank; status 3 (0x33 likewise,
//                without the snapshot)
//   other:       reply with status 0, no effect
//   "S16263049": the 9-byte boot request: the device leaves the HID list
//                (as if unplugged) and bootRequested() is emitted on the
//                calling thread; setPlugged(true) brings it back.
// A request is executed when it is written; its reply becomes readable after
// the latency.
class SimulatedDevice : public QObject {
    Q_OBJECT

public:
    struct Request {
        uint command;
        uint item;
        quint32 value;
        qint64 nsecs; // arrival, std::chrono::steady_clock in ns
    };

    // The product ids the real adapters carry, written down here rather than
    // taken from the model table, so a wrong row shows in the tests.
    static constexpr quint16 ProductKn = 0x6001;
    static constexpr quint16 ProductK8 = 0x6115;

    explicit SimulatedDevice(quint16 productId = ProductK8, QObject *parent = nullptr);
    ~SimulatedDevice() override;

    HidDeviceInfo info() const;
    void setProductId(quint16 productId); // 0x6115 "K8", 0x6001 "Kn", or anything
    void setVendorId(quint16 vendorId);
    // Unplugged: not listed, cannot be opened, an open handle fails (-1) and
    // stays dead after a replug (like a hidraw node).
    void setPlugged(bool plugged);
    bool isPlugged() const;
    // Listed but not to be opened, as a node this user may not open (no
    // udev rule) or one another program holds.
    void setOpenRefused(bool refused);

    quint32 registerValue(uint item) const;
    // Device-side change (a knob, a test preset): sets the whole word, the
    // read-only bits included.
    void setRegisterValue(uint item, quint32 value);
    std::array<quint32, 256> registers() const;
    // Largest echo delay in ms (bits 8..15 of register 86 hold limit / 2).
    void setEchoDelayLimit(int milliseconds);
    // Bank as it was at the last accepted store command; storeCount() counts them.
    std::array<quint32, 256> storedSnapshot() const;
    int storeCount() const;
    bool bootRequestSeen() const;

    // Round trip of one transaction in microseconds, drawn uniformly from
    // [minUs, maxUs] for each request (fixed when equal). Default 0.
    void setLatency(int minUs, int maxUs);
    void setLatency(int us) { setLatency(us, us); }

    // Status byte answered to writes and stores; 3 accepts, anything else
    // refuses (a refused write changes nothing).
    void setWriteStatus(uchar status);
    // Refuse only the next n writes (status 2), then accept again.
    void refuseNextWrites(int n);
    // No reply at all: reads time out. The simulation waits
    // min(requested time-out, noReplyWaitMs) before reporting the time-out
    // (default 0, so tests stay fast; the real device costs the full 2000 ms).
    void setNoReply(bool on);
    void setNoReplyWait(int milliseconds);
    // Replies of this many bytes (0..10) instead of 11; 11 or more turns it off.
    void setShortReply(int bytes);
    // Clears every fault (status 3, replies complete and present).
    void clearFaults();

    // Now and then (at most once per interval, checked on each request) the
    // device changes one of the microphone volume, headphone volume, echo
    // level, stereo value or voice ratio by itself, as a user turning a knob.
    void setWander(bool on, int intervalMs = 1500);
    void wanderOnce();

    // The requests received (reads, writes, stores, others; not the boot
    // string), oldest first; only the newest 50 000 to 100 000 are kept.
    QVector<Request> requests() const;
    void clearRequests();
    int writeCount() const; // accepted 0x31 writes
    // Called on the transport's thread, without the simulator's lock held, for
    // each accepted register write; for benchmarks and tests.
    void setWriteObserver(std::function<void(uint item, quint32 value)> observer);

signals:
    // The boot string arrived; the device has left the HID list. Emitted on the
    // thread that wrote it (the GUI thread for enterBootMode()).
    void bootRequested();

private:
    friend class SimulatedTransport;

    // Transport side. generation identifies the plug-in session an open handle
    // belongs to.
    bool acceptsOpen(quint16 vendorId, quint16 productId, quint64 *generation) const;
    int receive(quint64 generation, const uchar *data, size_t length);
    int reply(quint64 generation, uchar *data, size_t length, int timeoutMs);
    void maybeWanderLocked(qint64 nowNs);
    void wanderLocked();

    mutable QMutex m_lock;
    HidDeviceInfo m_info;
    bool m_plugged = true;
    bool m_openRefused = false;
    quint64 m_generation = 1;
    std::array<quint32, 256> m_regs {};
    std::array<quint32, 256> m_stored {};
    int m_storeCount = 0;
    bool m_bootSeen = false;
    int m_latencyMinUs = 0;
    int m_latencyMaxUs = 0;
    uchar m_writeStatus = 3;
    int m_refuseNext = 0;
    bool m_noReply = false;
    int m_noReplyWaitMs = 0;
    // Bytes a reply delivers; less than a report while the short-reply fault is on.
    int m_replyLength = Protocol::ReportSize;
    bool m_wander = false;
    int m_wanderIntervalMs = 1500;
    qint64 m_lastWanderNs = 0;
    QVector<Request> m_requests;
    int m_writeCount = 0;
    std::function<void(uint, quint32)> m_writeObserver;
    std::mt19937 m_rng;
    // The reply waiting to be read, if any.
    bool m_replyReady = false;
    Protocol::Report m_reply {};
    qint64 m_replyDueNs = 0;
};

// A HidTransport over one or more simulated devices, listed in the given order
// (plugged ones only) after any extra non-matching entries set with
// setExtraEntries(). open() takes the first plugged device with matching IDs,
// like hid_open(). It never reaches real hardware. The devices are not owned
// and must outlive the transport.
class SimulatedTransport : public HidTransport {
public:
    explicit SimulatedTransport(SimulatedDevice *device);
    explicit SimulatedTransport(const QList<SimulatedDevice *> &devices);
    ~SimulatedTransport() override;

    // Entries listed before the simulated devices (other HID devices on the bus).
    void setExtraEntries(const QVector<HidDeviceInfo> &entries);
    // Number of enumerate()/open()/close() calls, for tests.
    int enumerateCount() const;
    int openCount() const;
    // The device currently open, or null.
    SimulatedDevice *openDevice() const;

    QVector<HidDeviceInfo> enumerate() override;
    bool open(quint16 vendorId, quint16 productId) override;
    int write(const uchar *data, size_t length) override;
    int readTimeout(uchar *data, size_t length, int milliseconds) override;
    void close() override;
    bool isOpen() const override;

private:
    // The open device and the plug-in session its handle belongs to.
    SimulatedDevice *openSession(quint64 *generation) const;

    mutable QMutex m_lock;
    QList<SimulatedDevice *> m_devices;
    QVector<HidDeviceInfo> m_extra;
    SimulatedDevice *m_open = nullptr;
    quint64 m_generation = 0;
    int m_enumerateCount = 0;
    int m_openCount = 0;
};
