/*
 * Emulates the adapter on the HID bus for tests and demos. SimulatedDevice holds a 256-word
 * register bank and runs each 11-byte report as soon as it is written, whether read, write or
 * store. It keeps the reply with a due time that reply() sleeps until, so round-trip latency and
 * faults apply on the read side. SimulatedTransport maps the HidTransport calls onto these
 * devices. A plug-in generation number ties each open handle to one session, so a handle from
 * before an unplug or boot request keeps failing with -1 after the device returns. All state sits
 * behind the device's mutex, and the slow parts (sleeping, the write observer, bootRequested) run
 * with that mutex released.
 */
#include "simulator/hiddevice/simulateddevice.h"

#include "device/protocol.h"

#include <QElapsedTimer>
#include <QMutexLocker>
#include <QThread>

#include <chrono>
#include <cstring>
#include <thread>

namespace {
// Bits 8..15 of the echo register hold the delay limit halved; writes from the host keep them,
// while setEchoDelayLimit() and setRegisterValue() change them.
constexpr uint EchoLimitMask = 0x0000FF00u; // register 86, read only
// The demo polls for hours (some 500 requests a second); the log keeps the
// newest ones only.
constexpr int MaxLoggedRequests = 100000;

// Monotonic time in nanoseconds; request timestamps, reply due times and the wander interval all
// use this one clock.
qint64 nowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

// Returns at once when the due time has already passed, so a zero latency costs no sleep.
void sleepUntil(qint64 dueNs)
{
    const qint64 now = nowNs();
    if (dueNs > now)
        std::this_thread::sleep_for(std::chrono::nanoseconds(dueNs - now));
}
} // namespace

// The fixed seed makes the latency draws and wander changes repeat identically from run to run.
SimulatedDevice::SimulatedDevice(quint16 productId, QObject *parent)
    : QObject(parent)
    , m_rng(0x5EED)
{
    m_info.vendorId = DeviceId::Vendor;
    m_info.productId = productId;
    m_info.interfaceNumber = 0;
    m_info.product = QStringLiteral("Veltrix Gaming Audio (simulated)");
    m_info.manufacturer = QStringLiteral("Veltrix");
    m_info.serial = QStringLiteral("SIM0001");
    // Power-on values of a plausible adapter: 0 dB volumes, headphone on,
    // echo delay limit 500 ms.
    m_regs[Register::MicVolume] = (103u << 24) | 103u;
    // Two 7-bit volume codes, one in byte 0 and one in byte 1; 103 is the 0 dB code on the scale
    // where 63..123 spans -20..+10 dB, half a dB per code.
    m_regs[Register::HeadphoneVolume] = 103u | (103u << 8);
    m_regs[Register::Headphone] = 13u | (13u << 15);
    // The limit field 250 in bits 8..15 gives 500 ms, since the field holds milliseconds halved.
    m_regs[Register::Echo] = (250u << 8) | 50u;
    m_regs[Register::EchoLevel] = 64;
    m_regs[Register::Voice] = 100;
    // Flat bands (gain 0, Q 0.707, enabled) on the usual octave centres, in
    // tenths of a hertz as the frequency field holds them.
    static constexpr quint32 tenBandCentres[10]
        = { 310, 620, 1250, 2500, 5000, 10000, 20000, 40000, 80000, 160000 };
    static constexpr quint32 fiveBandCentres[5] = { 310, 620, 1250, 5000, 10000 };
    // The ten-band bank's outer bands are shelving/pass filters: high-pass
    // (type 2) below, low-pass (type 1) on top, the rest bells (type 0).
    for (int b = 0; b < 10; ++b) {
        // Band 0 gets type 2 and band 9 gets type 1; bands 1..8 get type 0.
        const quint32 type = b == 0 ? 2u : b == 9 ? 1u : 0u;
        // Each band takes two registers: the even one holds Q times 1000 (707 for 0.707), the odd
        // one holds bit 31 enabled, the type from bit 28 and the centre, e.g. 310 for 31.0 Hz.
        m_regs[Register::Eq10Base + 2 * b] = 707;
        m_regs[Register::Eq10Base + 2 * b + 1] = 0x80000000u | (type << 28) | tenBandCentres[b];
    }
    for (int b = 0; b < 5; ++b) {
        m_regs[Register::Eq5Base + 2 * b] = 707;
        m_regs[Register::Eq5Base + 2 * b + 1] = 0x80000000u | fiveBandCentres[b];
    }
    // Seeding the snapshot with the power-on bank means storedSnapshot() shows these values until
    // the first accepted store.
    m_stored = m_regs;
}

SimulatedDevice::~SimulatedDevice() = default;

HidDeviceInfo SimulatedDevice::info() const
{
    QMutexLocker lock(&m_lock);
    return m_info;
}

void SimulatedDevice::setProductId(quint16 productId)
{
    QMutexLocker lock(&m_lock);
    m_info.productId = productId;
}

void SimulatedDevice::setVendorId(quint16 vendorId)
{
    QMutexLocker lock(&m_lock);
    m_info.vendorId = vendorId;
}

void SimulatedDevice::setPlugged(bool plugged)
{
    QMutexLocker lock(&m_lock);
    if (plugged == m_plugged)
        return;
    m_plugged = plugged;
    ++m_generation; // handles of the previous session are dead
    // A reply still pending from the old session must not be read on the new one.
    m_replyReady = false;
    if (plugged)
        m_bootSeen = false;
}

void SimulatedDevice::setOpenRefused(bool refused)
{
    QMutexLocker lock(&m_lock);
    m_openRefused = refused;
}

bool SimulatedDevice::isPlugged() const
{
    QMutexLocker lock(&m_lock);
    return m_plugged;
}

quint32 SimulatedDevice::registerValue(uint item) const
{
    QMutexLocker lock(&m_lock);
    // Items outside the bank read as 0 instead of indexing past the array.
    return item < 256 ? m_regs[item] : 0;
}

void SimulatedDevice::setRegisterValue(uint item, quint32 value)
{
    QMutexLocker lock(&m_lock);
    if (item < 256)
        m_regs[item] = value;
}

std::array<quint32, 256> SimulatedDevice::registers() const
{
    QMutexLocker lock(&m_lock);
    return m_regs;
}

void SimulatedDevice::setEchoDelayLimit(int milliseconds)
{
    QMutexLocker lock(&m_lock);
    // Halved and clamped to the 8-bit field: 500 ms gives 250, 101 ms gives 50 (read back as 100
    // ms), and 600 ms clamps to 255 (510 ms).
    const quint32 field = quint32(qBound(0, milliseconds / 2, 255));
    m_regs[Register::Echo] = (m_regs[Register::Echo] & ~EchoLimitMask) | (field << 8);
}

std::array<quint32, 256> SimulatedDevice::storedSnapshot() const
{
    QMutexLocker lock(&m_lock);
    return m_stored;
}

int SimulatedDevice::storeCount() const
{
    QMutexLocker lock(&m_lock);
    return m_storeCount;
}

bool SimulatedDevice::bootRequestSeen() const
{
    QMutexLocker lock(&m_lock);
    return m_bootSeen;
}

void SimulatedDevice::setLatency(int minUs, int maxUs)
{
    QMutexLocker lock(&m_lock);
    m_latencyMinUs = qMax(0, minUs);
    // A maximum below the minimum is raised to it, so the draw range is never empty and equal
    // bounds give a fixed latency.
    m_latencyMaxUs = qMax(m_latencyMinUs, maxUs);
}

void SimulatedDevice::setWriteStatus(uchar status)
{
    QMutexLocker lock(&m_lock);
    m_writeStatus = status;
}

void SimulatedDevice::refuseNextWrites(int n)
{
    QMutexLocker lock(&m_lock);
    m_refuseNext = qMax(0, n);
}

void SimulatedDevice::setNoReply(bool on)
{
    QMutexLocker lock(&m_lock);
    m_noReply = on;
}

void SimulatedDevice::setNoReplyWait(int milliseconds)
{
    QMutexLocker lock(&m_lock);
    m_noReplyWaitMs = qMax(0, milliseconds);
}

void SimulatedDevice::setShortReply(int bytes)
{
    QMutexLocker lock(&m_lock);
    // Any count from 0 to one below the report size shortens replies; a negative count or a full
    // report size restores complete replies.
    m_replyLength = (bytes >= 0 && bytes < Protocol::ReportSize) ? bytes : Protocol::ReportSize;
}

void SimulatedDevice::clearFaults()
{
    QMutexLocker lock(&m_lock);
    // Only the fault settings are reset; latency, the no-reply wait and wandering keep their
    // values.
    m_writeStatus = Protocol::StatusAccepted;
    m_refuseNext = 0;
    m_noReply = false;
    m_replyLength = Protocol::ReportSize;
}

void SimulatedDevice::setWander(bool on, int intervalMs)
{
    QMutexLocker lock(&m_lock);
    m_wander = on;
    m_wanderIntervalMs = qMax(1, intervalMs);
    // The interval starts counting now, so the first change comes one interval after switching on,
    // not on the next request.
    m_lastWanderNs = nowNs();
}

void SimulatedDevice::wanderOnce()
{
    QMutexLocker lock(&m_lock);
    wanderLocked();
}

void SimulatedDevice::maybeWanderLocked(qint64 now)
{
    // The interval is converted from ms to ns for the comparison; the check only runs when a
    // request arrives, so an idle device never wanders.
    if (m_wander && now - m_lastWanderNs >= qint64(m_wanderIntervalMs) * 1000000) {
        m_lastWanderNs = now;
        wanderLocked();
    }
}

void SimulatedDevice::wanderLocked()
{
    // Picks one of five targets per call; codes 63..123 stay inside the 7-bit volume fields.
    std::uniform_int_distribution<int> pick(0, 4);
    std::uniform_int_distribution<int> code(63, 123); // -20 dB .. +10 dB
    std::uniform_int_distribution<int> byte(0, 255);
    quint32 &mic = m_regs[Register::MicVolume];
    quint32 &hp = m_regs[Register::HeadphoneVolume];
    switch (pick(m_rng)) {
    case 0: {
        const quint32 c = quint32(code(m_rng));
        // Keeps bit 31, bit 7 and bits 8..23, and writes the same code into the low 7 bits and
        // into bits 24..30.
        mic = (mic & 0x80FFFF80u) | c | (c << 24);
        break;
    }
    case 1: {
        const quint32 c = quint32(code(m_rng));
        // Clears the low 7 bits of both byte 0 and byte 1, then writes the same code into each.
        hp = (hp & ~0x7F7Fu) | c | (c << 8);
        break;
    }
    case 2:
        m_regs[Register::EchoLevel] = (m_regs[Register::EchoLevel] & ~0xFFu) | quint32(byte(m_rng));
        break;
    case 3: {
        const int v = std::uniform_int_distribution<int>(-20, 20)(m_rng);
        // The doubled value is stored as a two's-complement byte: -20 becomes -40, i.e. 0xD8; 20
        // becomes 0x28.
        m_regs[Register::Stereo] = (m_regs[Register::Stereo] & ~0xFFu) | (quint32(v * 2) & 0xFFu);
        break;
    }
    default:
        // byte*4 ranges over 0..1020 in steps of 4, written into the low 15 bits.
        m_regs[Register::Voice] = (m_regs[Register::Voice] & ~0x7FFFu) | quint32(byte(m_rng) * 4);
        break;
    }
}

QVector<SimulatedDevice::Request> SimulatedDevice::requests() const
{
    QMutexLocker lock(&m_lock);
    return m_requests;
}

void SimulatedDevice::clearRequests()
{
    QMutexLocker lock(&m_lock);
    m_requests.clear();
}

int SimulatedDevice::writeCount() const
{
    QMutexLocker lock(&m_lock);
    return m_writeCount;
}

void SimulatedDevice::setWriteObserver(std::function<void(uint, quint32)> observer)
{
    QMutexLocker lock(&m_lock);
    m_writeObserver = std::move(observer);
}

bool SimulatedDevice::acceptsOpen(quint16 vendorId, quint16 productId, quint64 *generation) const
{
    QMutexLocker lock(&m_lock);
    // Refusal, unplugging and an ID mismatch all look alike to the caller; the current generation
    // is only handed out on success.
    if (!m_plugged || m_openRefused || m_info.vendorId != vendorId || m_info.productId != productId)
        return false;
    *generation = m_generation;
    return true;
}

int SimulatedDevice::receive(quint64 generation, const uchar *data, size_t length)
{
    std::function<void(uint, quint32)> observer;
    uint writtenItem = 0;
    quint32 writtenValue = 0;
    {
        QMutexLocker lock(&m_lock);
        // A handle opened in an earlier session fails here even if the device has been plugged
        // back in.
        if (!m_plugged || generation != m_generation)
            return -1;
        const qint64 now = nowNs();
        // Any new request throws away an unread reply, so a read after it never sees a stale
        // answer.
        m_replyReady = false;

        // The boot string is matched by its exact length as well as its bytes, so a full report
        // that happens to start with it is handled as a report.
        if (length == size_t(Protocol::BootStringSize)
            && std::memcmp(data, Protocol::BootString, Protocol::BootStringSize) == 0) {
            m_bootSeen = true;
            m_plugged = false; // leaves the HID list to come back as the boot loader
            ++m_generation;
            // The mutex is released before emitting, so a directly connected slot can call back
            // into the device (e.g. setPlugged(true)) without locking the non-recursive mutex a
            // second time.
            lock.unlock();
            emit bootRequested();
            return Protocol::BootStringSize;
        }
        // Wrong-sized writes and foreign report IDs count as written but are neither logged nor
        // answered; a following read times out.
        if (length != size_t(Protocol::ReportSize) || data[0] != Protocol::ReportId)
            return int(length); // accepted by the bus, ignored by the device

        maybeWanderLocked(now);
        // Report layout: byte 0 report ID, bytes 1..4 item little-endian, byte 5 command, bytes
        // 7..10 value.
        const uint item = Protocol::readLe32(data + 1);
        const uint command = data[5];
        const quint32 value = Protocol::readLe32(data + 7);
        // On reaching 100 000 entries the oldest 50 000 are dropped, so the log holds between 50
        // 000 and 100 000 requests.
        if (m_requests.size() >= MaxLoggedRequests)
            m_requests.remove(0, MaxLoggedRequests / 2);
        m_requests.append({ command, item, value, now });

        Protocol::Report reply {};
        // The reply echoes the first seven bytes (ID, item, command, byte 6); bytes 7 onwards
        // carry the read value or the status.
        std::memcpy(reply.data(), data, 7);
        switch (command) {
        case Command::Read:
            Protocol::writeLe32(reply.data() + 7, item < 256 ? m_regs[item] : 0);
            break;
        case Command::Write: {
            uchar status = m_writeStatus;
            // A pending forced refusal wins over the configured status and is used up even when
            // that status already refuses.
            if (m_refuseNext > 0) {
                --m_refuseNext;
                status = 2;
            }
            if (status == Protocol::StatusAccepted && item < 256) {
                quint32 v = value;
                // The host's value replaces everything except the limit bits, which keep the
                // device's own value.
                if (item == Register::Echo)
                    v = (v & ~EchoLimitMask) | (m_regs[item] & EchoLimitMask);
                m_regs[item] = v;
                ++m_writeCount;
                // The observer is copied under the lock and called after it is released, so it may
                // call back into the device.
                observer = m_writeObserver;
                writtenItem = item;
                writtenValue = v;
            }
            reply[7] = status;
            break;
        }
        case Command::StoreDefaults:
        // Both store commands answer with the configured status; only StoreDefaults takes a
        // snapshot and counts.
        case Command::Store2:
            reply[7] = m_writeStatus;
            if (m_writeStatus == Protocol::StatusAccepted && command == Command::StoreDefaults) {
                m_stored = m_regs;
                ++m_storeCount;
            }
            break;
        default:
            // Unknown commands get status 0 and change nothing.
            reply[7] = 0;
            break;
        }
        m_reply = reply;
        m_replyReady = true;
        // The latency is drawn per request, e.g. min 200 and max 800 µs give a due time 200
        // 000..800 000 ns after arrival.
        qint64 latencyUs = m_latencyMinUs;
        if (m_latencyMaxUs > m_latencyMinUs)
            latencyUs = std::uniform_int_distribution<int>(m_latencyMinUs, m_latencyMaxUs)(m_rng);
        m_replyDueNs = now + latencyUs * 1000;
    }
    // Runs without the lock, after the register already holds the new value.
    if (observer)
        observer(writtenItem, writtenValue);
    return int(length);
}

int SimulatedDevice::reply(quint64 generation, uchar *data, size_t length, int timeoutMs)
{
    qint64 due;
    {
        QMutexLocker lock(&m_lock);
        if (!m_plugged || generation != m_generation)
            return -1;
        // With nothing pending, or with the no-reply fault on, any pending reply is discarded and
        // the read reports a time-out (0).
        if (!m_replyReady || m_noReply) {
            m_replyReady = false;
            // A negative (blocking) time-out waits the configured no-reply wait; otherwise the
            // shorter of the two is used, e.g. 2000 ms requested with a 50 ms wait sleeps 50 ms.
            const int waitMs = qMin(timeoutMs < 0 ? m_noReplyWaitMs : timeoutMs, m_noReplyWaitMs);
            lock.unlock();
            if (waitMs > 0)
                QThread::msleep(ulong(waitMs));
            return 0;
        }
        due = m_replyDueNs;
    }
    // Sleeping without the lock lets other threads unplug the device or change faults meanwhile.
    sleepUntil(due);
    QMutexLocker lock(&m_lock);
    // Unplugged while the reply was on its way.
    if (!m_plugged || generation != m_generation || !m_replyReady)
        return -1;
    m_replyReady = false;
    // The short-reply fault shortens the copy as well as the caller's buffer: a 64-byte buffer
    // with a 5-byte fault gets 5 bytes.
    const size_t n = qMin(length, size_t(m_replyLength));
    std::memcpy(data, m_reply.data(), n);
    return int(n);
}

SimulatedTransport::SimulatedTransport(SimulatedDevice *device)
    : SimulatedTransport(QList<SimulatedDevice *> { device })
{
}

SimulatedTransport::SimulatedTransport(const QList<SimulatedDevice *> &devices)
    : m_devices(devices)
{
}

SimulatedTransport::~SimulatedTransport() = default;

void SimulatedTransport::setExtraEntries(const QVector<HidDeviceInfo> &entries)
{
    QMutexLocker lock(&m_lock);
    m_extra = entries;
}

int SimulatedTransport::enumerateCount() const
{
    QMutexLocker lock(&m_lock);
    return m_enumerateCount;
}

int SimulatedTransport::openCount() const
{
    QMutexLocker lock(&m_lock);
    return m_openCount;
}

SimulatedDevice *SimulatedTransport::openDevice() const
{
    QMutexLocker lock(&m_lock);
    return m_open;
}

QVector<HidDeviceInfo> SimulatedTransport::enumerate()
{
    QMutexLocker lock(&m_lock);
    ++m_enumerateCount;
    QVector<HidDeviceInfo> list = m_extra;
    // The transport's mutex is held while each device's mutex is taken, so locks are always taken
    // transport first, then device.
    for (SimulatedDevice *d : qAsConst(m_devices)) {
        if (d->isPlugged())
            list.append(d->info());
    }
    return list;
}

bool SimulatedTransport::open(quint16 vendorId, quint16 productId)
{
    QMutexLocker lock(&m_lock);
    ++m_openCount;
    // The first plugged, accepting device wins, in the order given to the constructor; the extra
    // entries are listed only and can never be opened.
    for (SimulatedDevice *d : qAsConst(m_devices)) {
        quint64 generation;
        if (d->acceptsOpen(vendorId, productId, &generation)) {
            m_open = d;
            m_generation = generation;
            return true;
        }
    }
    return false;
}

SimulatedDevice *SimulatedTransport::openSession(quint64 *generation) const
{
    QMutexLocker lock(&m_lock);
    *generation = m_generation;
    return m_open;
}

int SimulatedTransport::write(const uchar *data, size_t length)
{
    quint64 generation = 0;
    // The session is snapshotted and the transport lock released before the device call, so a slow
    // reply does not block close() or enumerate().
    SimulatedDevice *d = openSession(&generation);
    return d ? d->receive(generation, data, length) : -1;
}

int SimulatedTransport::readTimeout(uchar *data, size_t length, int milliseconds)
{
    quint64 generation = 0;
    SimulatedDevice *d = openSession(&generation);
    return d ? d->reply(generation, data, length, milliseconds) : -1;
}

void SimulatedTransport::close()
{
    QMutexLocker lock(&m_lock);
    // Only the handle is dropped; the device itself keeps its state and any pending reply.
    m_open = nullptr;
}

bool SimulatedTransport::isOpen() const
{
    QMutexLocker lock(&m_lock);
    return m_open != nullptr;
}
