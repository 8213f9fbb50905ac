#include "device/device.h"

#include "device/protocol.h"
#include "device/syncthread.h"

#include <QMutexLocker>
#include <QTimer>

#include <cmath>
#include <cstring>

namespace {

// trunc(v) as an integer without undefined behaviour: NaN becomes 0 and the
// result is limited to +-2^53 (every double beyond that is already integral,
// and the register fields keep only the low bits anyway).
qint64 truncToInt(double v)
{
    if (!std::isfinite(v))
        return std::isnan(v) ? 0 : (v > 0 ? (qint64(1) << 53) : -(qint64(1) << 53));
    const double limit = 9007199254740992.0; // 2^53
    if (v >= limit)
        return qint64(1) << 53;
    if (v <= -limit)
        return -(qint64(1) << 53);
    return qint64(std::trunc(v));
}

// Half-step quantisation onto the 0.5 dB grid; returns tenths of a dB.
qint64 quantiseTenths(double dB)
{
    const qint64 t = truncToInt(dB * 10.0);
    const qint64 d = t % 10; // sign of t, as C++ defines %
    const qint64 m = t % 5;
    if (d == 3 || d == 4 || d == 8 || d == 9)
        return t - m + 5;
    return t - m;
}

quint32 volumeCodeFromTenths(qint64 tenths)
{
    return (quint32(quint64(tenths / 5)) + 103u) & 0x7Fu;
}

// 2*dB + 103 modulo 128, computed unsigned so no argument overflows.
quint32 volumeCodeFromDb(int dB)
{
    return (quint32(dB) * 2u + 103u) & 0x7Fu;
}

int dbFromCode(quint32 code)
{
    return (int(code & 0x7F) - 103) / 2;
}

quint32 lowBits(qint64 v, quint32 mask)
{
    return quint32(quint64(v)) & mask;
}

} // namespace

Device::Device(HidTransport *transport, QObject *parent)
    : QObject(parent)
    , m_transport(transport)
{
    syncTimer = new QTimer(this);
    syncTimer->setSingleShot(true);
    connect(syncTimer, &QTimer::timeout, this, &Device::onSyncTimeout);
    m_syncThread = new SyncThread(this);
}

Device::~Device()
{
    delete syncTimer;
    syncTimer = nullptr;
    // The thread ends between two steps; no lock of ours is held while waiting.
    requestSyncStop();
    m_syncThread->wait();
    delete m_syncThread;
    {
        QMutexLocker queue(&m_writeQueueLock);
        pendingWrites.clear();
        m_pendingCount.store(0);
    }
    closeHandle();
}

// --- Register protocol -------------------------------------------------------

bool Device::transact(uint command, uint item, uint value)
{
    QMutexLocker reg(&m_registerLock);
    if (!m_transport || !m_transport->isOpen() || item >= Register::Count || command > 0xFF)
        return false;

    if (command == Command::EnterBoot) {
        const int written = m_transport->write(
            reinterpret_cast<const uchar *>(Protocol::BootString), Protocol::BootStringSize);
        if (written == 0)
            return false;
        // The device re-enumerates as its boot loader; this handle is finished
        // whether the write reported success or an error.
        m_transport->close();
        return true;
    }

    const Protocol::Report request = Protocol::buildRequest(command, item, value);
    if (m_transport->write(request.data(), request.size()) == -1)
        return false;
    Protocol::Report reply {};
    if (m_transport->readTimeout(reply.data(), reply.size(), Protocol::ReplyTimeoutMs)
        != Protocol::ReportSize)
        return false;

    switch (command) {
    case Command::Write:
        if (reply[Protocol::StatusOffset] != Protocol::StatusAccepted)
            return false;
        m_cache[item].store(value);
        return true;
    case Command::Read:
        m_cache[item].store(Protocol::readLe32(reply.data() + Protocol::StatusOffset));
        return true;
    case Command::StoreDefaults:
    case Command::Store2:
        return reply[Protocol::StatusOffset] == Protocol::StatusAccepted;
    default:
        return true;
    }
}

quint32 Device::registerValue(uint item) const
{
    if (item >= Register::Count)
        return 0;
    return m_cache[item].load();
}

bool Device::enterBootMode()
{
    return transact(Command::EnterBoot, 0, 0);
}

bool Device::saveDefaults()
{
    return transact(Command::StoreDefaults, 0, 0);
}

// --- Composition of register writes ------------------------------------------

quint32 Device::composeBaseLocked(uint item) const
{
    for (auto it = pendingWrites.crbegin(); it != pendingWrites.crend(); ++it) {
        if (it->item == item)
            return it->value;
    }
    return registerValue(item);
}

void Device::appendWriteLocked(uint item, quint32 value)
{
    pendingWrites.append({ item, value });
    m_pendingCount.store(pendingWrites.size(), std::memory_order_release);
    m_wake.wakeAll();
}

void Device::modifyRegister(uint item, quint32 keepMask, quint32 bits)
{
    if (item >= Register::Count)
        return;
    // Base and append happen under one hold of the write-queue lock, so a
    // second setter on the same register always builds on the first one's
    // word, and the sync thread (which updates the cache before it removes a
    // sent request) can never make a base value stale.
    QMutexLocker queue(&m_writeQueueLock);
    appendWriteLocked(item, (composeBaseLocked(item) & keepMask) | (bits & ~keepMask));
}

void Device::queueWrite(uint item, uint value)
{
    if (item >= Register::Count)
        return;
    QMutexLocker queue(&m_writeQueueLock);
    appendWriteLocked(item, value);
}

bool Device::hasPendingWrites() const
{
    return m_pendingCount.load(std::memory_order_acquire) > 0;
}

int Device::pendingWriteCount() const
{
    return m_pendingCount.load(std::memory_order_acquire);
}

QVector<QPair<uint, quint32>> Device::queuedWrites() const
{
    QMutexLocker queue(&m_writeQueueLock);
    QVector<QPair<uint, quint32>> result;
    result.reserve(pendingWrites.size());
    for (const WriteRequest &r : pendingWrites)
        result.append({ r.item, r.value });
    return result;
}

// --- Settings ------------------------------------------------------------------

int Device::micVolume() const
{
    return dbFromCode(registerValue(Register::MicVolume));
}

void Device::setMicVolume(int dB)
{
    modifyRegister(Register::MicVolume, ~0x7Fu, volumeCodeFromDb(dB));
}

double Device::micVolumeFine() const
{
    const quint32 code = (registerValue(Register::MicVolume) >> 24) & 0x7F;
    return (int(code) - 103) * 0.5;
}

void Device::setMicVolumeFine(double dB, double *applied)
{
    const qint64 r = quantiseTenths(dB);
    if (applied)
        *applied = double(r) / 10.0;
    modifyRegister(Register::MicVolume, 0x80FFFFFFu, volumeCodeFromTenths(r) << 24);
}

bool Device::isHeadphoneMuted() const
{
    return (registerValue(Register::Headphone) & 0x7FFF) == 0;
}

void Device::setHeadphoneOn(bool on)
{
    const quint32 f = on ? 13u : 0u;
    modifyRegister(Register::Headphone, 0xC0000000u, f | (f << 15));
}

int Device::headphoneVolume() const
{
    return dbFromCode(registerValue(Register::HeadphoneVolume));
}

void Device::setHeadphoneVolume(int dB)
{
    const quint32 code = volumeCodeFromDb(dB);
    modifyRegister(Register::HeadphoneVolume, ~0x7F7Fu, code | (code << 8));
}

bool Device::isVoiceEnabled() const
{
    return registerValue(Register::Voice) & (1u << 15);
}

void Device::setVoiceEnabled(bool on)
{
    modifyRegister(Register::Voice, ~(1u << 15), on ? (1u << 15) : 0u);
}

int Device::voiceRatio() const
{
    return int(registerValue(Register::Voice) & 0x7FFF);
}

void Device::setVoiceRatio(int ratio)
{
    modifyRegister(Register::Voice, ~0x7FFFu, quint32(ratio) & 0x7FFFu);
}

bool Device::isStereoEnabled() const
{
    return registerValue(Register::Stereo) & 0x80000000u;
}

void Device::setStereoEnabled(bool on)
{
    modifyRegister(Register::Stereo, 0x7FFFFFFFu, on ? 0x80000000u : 0u);
}

int Device::stereoValue() const
{
    const int byte = int(registerValue(Register::Stereo) & 0xFF);
    return (byte >= 0x80 ? byte - 0x100 : byte) / 2;
}

void Device::setStereoValue(int value)
{
    modifyRegister(Register::Stereo, ~0xFFu, (quint32(value) * 2u) & 0xFFu);
}

bool Device::isSidetoneEnabled() const
{
    return registerValue(Register::Sidetone) & 0x80000000u;
}

void Device::setSidetoneEnabled(bool on)
{
    modifyRegister(Register::Sidetone, 0x7FFFFFFFu, on ? 0x80000000u : 0u);
}

bool Device::isEchoEnabled() const
{
    return registerValue(Register::Echo) & 0x80000000u;
}

void Device::setEchoEnabled(bool on)
{
    modifyRegister(Register::Echo, 0x7FFFFFFFu, on ? 0x80000000u : 0u);
}

int Device::echoLoopRatio() const
{
    const int field = int((registerValue(Register::Echo) >> 17) & 0x7F);
    return field >= 0x40 ? field - 0x80 : field;
}

void Device::setEchoLoopRatio(int ratio)
{
    // Bit 16 is written as 0 together with the field.
    modifyRegister(Register::Echo, ~0x00FF0000u, (quint32(ratio) << 17) & 0x00FE0000u);
}

int Device::echoDelay() const
{
    return 2 * int(registerValue(Register::Echo) & 0xFF);
}

void Device::setEchoDelay(int delay)
{
    // >> on a negative int shifts arithmetically with every compiler we build
    // with (and by definition since C++20), as the field wants.
    modifyRegister(Register::Echo, ~0xFFu, quint32(delay >> 1) & 0xFFu);
}

int Device::echoDelayLimit() const
{
    return 2 * int((registerValue(Register::Echo) >> 8) & 0xFF);
}

int Device::echoLevel() const
{
    return int(registerValue(Register::EchoLevel) & 0xFF);
}

void Device::setEchoLevel(int level)
{
    modifyRegister(Register::EchoLevel, ~0xFFu, quint32(level) & 0xFFu);
}

// --- Equalizer -------------------------------------------------------------------

namespace {
// Gain/Q register of a band, or InvalidItem.
uint gainQRegister(int bank, int band)
{
    if (band < 0 || band >= EqBank::bandCount(bank))
        return Device::InvalidItem;
    const uint base = bank == EqBank::TenBand ? Register::Eq10Base : Register::Eq5Base;
    return base + 2u * uint(band);
}

uint freqRegister(int bank, int band)
{
    const uint r = gainQRegister(bank, band);
    return r == Device::InvalidItem ? r : r + 1;
}
} // namespace

bool Device::eqEnable(int bank, int band) const
{
    return registerValue(freqRegister(bank, band)) & 0x80000000u;
}

void Device::setEqEnable(int bank, int band, bool on)
{
    modifyRegister(freqRegister(bank, band), 0x7FFFFFFFu, on ? 0x80000000u : 0u);
}

uint Device::eqType(int bank, int band) const
{
    return (registerValue(freqRegister(bank, band)) >> 28) & 0x7;
}

void Device::setEqType(int bank, int band, int type)
{
    modifyRegister(freqRegister(bank, band), ~0x70000000u, (quint32(type) & 7u) << 28);
}

double Device::eqGain(int bank, int band) const
{
    const int field = int(registerValue(gainQRegister(bank, band)) >> 16);
    return (field >= 0x8000 ? field - 0x10000 : field) / 10.0;
}

void Device::setEqGain(int bank, int band, double dB)
{
    modifyRegister(
        gainQRegister(bank, band), 0xFFFFu, lowBits(truncToInt(dB * 10.0), 0xFFFFu) << 16);
}

double Device::eqFreq(int bank, int band) const
{
    return (registerValue(freqRegister(bank, band)) & 0xFFFFF) / 10.0;
}

void Device::setEqFreq(int bank, int band, double hz)
{
    modifyRegister(freqRegister(bank, band), ~0xFFFFFu, lowBits(truncToInt(hz * 10.0), 0xFFFFFu));
}

double Device::eqQ(int bank, int band) const
{
    return (registerValue(gainQRegister(bank, band)) & 0xFFFF) / 1000.0;
}

void Device::setEqQ(int bank, int band, double q)
{
    modifyRegister(gainQRegister(bank, band), ~0xFFFFu, lowBits(truncToInt(q * 1000.0), 0xFFFFu));
}

void Device::setEqBand(int bank, int band, const EqBandValues &values)
{
    const uint gq = gainQRegister(bank, band);
    if (gq == InvalidItem)
        return;
    modifyRegister(gq, 0u,
        (lowBits(truncToInt(values.gain * 10.0), 0xFFFFu) << 16)
            | lowBits(truncToInt(values.q * 1000.0), 0xFFFFu));
    // Bits 20..27 are no setting; they keep their value.
    modifyRegister(gq + 1, 0x0FF00000u,
        (values.enabled ? 0x80000000u : 0u) | ((quint32(values.type) & 7u) << 28)
            | lowBits(truncToInt(values.freq * 10.0), 0xFFFFFu));
}

uint Device::registerOfKind(uint kind, uint band)
{
    using namespace SettingKind;
    if (kind >= Eq10Enable && kind <= Eq5Q) {
        const int bank = kind <= Eq10Q ? EqBank::TenBand : EqBank::FiveBand;
        if (band >= uint(EqBank::bandCount(bank)))
            return InvalidItem;
        const uint gq = gainQRegister(bank, int(band));
        const uint first = kind <= Eq10Q ? Eq10Enable : Eq5Enable;
        const uint param = kind - first; // enable, type, gain, freq, Q
        return (param == 2 || param == 4) ? gq : gq + 1;
    }
    switch (kind) {
    case HeadphoneMute:
        return Register::Headphone;
    case HeadphoneVolume:
        return Register::HeadphoneVolume;
    case VoiceEnable:
    case VoiceRatio:
        return Register::Voice;
    case StereoEnable:
    case StereoValue:
        return Register::Stereo;
    case Sidetone:
        return Register::Sidetone;
    case EchoEnable:
    case EchoLoopRatio:
    case EchoDelay:
        return Register::Echo;
    case EchoLevel:
        return Register::EchoLevel;
    default:
        return Register::MicVolume;
    }
}

// --- Session -----------------------------------------------------------------------

uint Device::watchSetting(uint kind, uint band)
{
    const uint item = registerOfKind(kind, band);
    if (item >= Register::Count)
        return InvalidItem;
    QMutexLocker watch(&m_watchLock);
    {
        QMutexLocker reg(&m_registerLock);
        m_cache[item].store(m_cache[item].load() ? 0u : 1u);
    }
    // The negation alone is no promise of a report: two kinds on one register
    // negate it back, and the device may hold the negated value. The mark
    // makes the next complete poll report the register whatever it reads.
    m_reportNextPoll[item] = true;
    if (!watchList.contains(item))
        watchList.append(item);
    return item;
}

void Device::closeHandle()
{
    QMutexLocker reg(&m_registerLock);
    if (m_transport->isOpen())
        m_transport->close();
}

bool Device::openHandle(quint16 vendorId, quint16 productId)
{
    QMutexLocker reg(&m_registerLock);
    if (m_transport->isOpen())
        m_transport->close();
    return m_transport->open(vendorId, productId);
}

void Device::requestSyncStop()
{
    m_syncActive.store(false, std::memory_order_release);
    m_syncStop.store(true, std::memory_order_release);
    QMutexLocker queue(&m_writeQueueLock);
    m_wake.wakeAll();
}

void Device::waitForSyncThreadEnd()
{
    // Only called without any lock held: the thread may need the connection
    // lock once more before it sees the stop mark.
    if (m_syncStop.load(std::memory_order_acquire))
        m_syncThread->wait();
}

void Device::syncOnce()
{
    QMutexLocker connection(&m_connectionLock);
    // The stop mark concerns the sync thread only (a test may run a step
    // itself); a thread marked to end runs no further step.
    const bool onSyncThread = QThread::currentThread() == m_syncThread;
    if ((onSyncThread && syncStopRequested()) || !online.load())
        return;

    // Writes first. The write-queue lock is not held across a transaction, so
    // a setter on the GUI thread never waits for a device round trip; only
    // this thread removes requests, so the head is still the one sent.
    for (;;) {
        WriteRequest request;
        {
            QMutexLocker queue(&m_writeQueueLock);
            if (pendingWrites.isEmpty())
                break;
            request = pendingWrites.first();
        }
        if (!transact(Command::Write, request.item, request.value)) {
            linkFault = true;
            break;
        }
        QMutexLocker queue(&m_writeQueueLock);
        pendingWrites.removeFirst();
        m_pendingCount.store(pendingWrites.size(), std::memory_order_release);
    }

    {
        QMutexLocker watch(&m_watchLock);
        QVector<quint32> before(watchList.size());
        for (int i = 0; i < watchList.size(); ++i)
            before[i] = registerValue(watchList[i]);
        bool complete = true;
        for (uint item : qAsConst(watchList)) {
            // A queued write goes out before the rest of the poll; what this
            // poll already read is in the cache and becomes the next snapshot.
            if (hasPendingWrites() || (onSyncThread && syncStopRequested())) {
                complete = false;
                break;
            }
            if (!transact(Command::Read, item, 0)) {
                linkFault = true;
                complete = false;
                break;
            }
        }
        if (complete) {
            for (int i = 0; i < watchList.size(); ++i) {
                const uint item = watchList[i];
                if (before[i] != registerValue(item) || m_reportNextPoll[item])
                    emit settingChanged(item);
                m_reportNextPoll[item] = false;
            }
        }
    }

    if (linkFault && openHandle(m_info.vendorId, m_info.productId))
        linkFault = false;
}

void Device::idlePause()
{
    QMutexLocker queue(&m_writeQueueLock);
    if (syncStopRequested())
        return;
    // Pending writes go out at once, unless the link is down: then retrying
    // without a pause would only spin until the next discovery.
    if (!pendingWrites.isEmpty() && !linkFault.load())
        return;
    m_wake.wait(&m_writeQueueLock, ulong(m_idlePauseMs.load()));
}

void Device::scanDevice()
{
    const QVector<HidDeviceInfo> list = m_transport->enumerate();
    if (list.isEmpty())
        return;
    bool found = false;
    HidDeviceInfo match;
    for (const HidDeviceInfo &entry : list) {
        if (entry.vendorId == DeviceId::Vendor
            && (entry.productId == DeviceId::ProductKn || entry.productId == DeviceId::ProductK8)) {
            match = entry;
            found = true;
            break;
        }
    }

    QMutexLocker connection(&m_connectionLock);
    if (found) {
        m_model
            = match.productId == DeviceId::ProductKn ? QStringLiteral("Kn") : QStringLiteral("K8");
        m_info = match;
    }
    requestSyncStop();
    closeHandle();
    linkFault = false;
    if (found && openHandle(match.vendorId, match.productId)
        && match.productId != DeviceId::ProductKn)
        syncTimer->start(m_syncStartDelay);
    if (online.load() != found) {
        online.store(found);
        emit connectChanged(found);
    }
}

void Device::closeDevice()
{
    QMutexLocker connection(&m_connectionLock);
    if (!online.load())
        return;
    requestSyncStop();
    closeHandle();
    emit connectChanged(false);
    online.store(false);
}

void Device::onSyncTimeout()
{
    // A thread marked to end may still be finishing its last step; it ends
    // without another step, so waiting here (no lock held) is short.
    waitForSyncThreadEnd();
    QMutexLocker connection(&m_connectionLock);
    if (!online.load() || m_syncActive.load())
        return;
    openHandle(m_info.vendorId, m_info.productId); // a failure shows as a link fault
    m_syncStop.store(false, std::memory_order_release);
    m_syncActive.store(true, std::memory_order_release);
    m_syncThread->start();
}

bool Device::isOnline() const
{
    return online.load();
}

// Only scanDevice() on the GUI thread writes the model and the info (under the
// connection lock, for the sync thread's re-open), so GUI-thread readers need
// no lock; connectChanged receivers call these while the lock is still held.
QString Device::model() const
{
    return m_model;
}

QString Device::name() const
{
    return QStringLiteral("Veltrix Gaming Audio");
}

HidDeviceInfo Device::info() const
{
    return m_info;
}

void Device::setSyncStartDelay(int milliseconds)
{
    m_syncStartDelay = qMax(0, milliseconds);
}

int Device::syncStartDelay() const
{
    return m_syncStartDelay;
}

void Device::setIdlePause(int milliseconds)
{
    m_idlePauseMs.store(qMax(0, milliseconds));
}

QThread *Device::syncThread() const
{
    return m_syncThread;
}

bool Device::isSynchronising() const
{
    return m_syncActive.load();
}
