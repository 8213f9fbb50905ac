#include "device/device.h"

#include "device/devicemodels.h"
#include "device/protocol.h"
#include "device/syncthread.h"

#include <QDebug>
#include <QDeadlineTimer>
#include <QMutexLocker>
#include <QTimer>

#include <algorithm>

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
    // The thread ends between two steps; no lock of ours is held while waiting.
    requestSyncStop();
    m_syncThread->wait();
    delete m_syncThread;
    closeHandle();
}

Device::Outcome Device::exchange(uint command, uint item, uint value)
{
    QMutexLocker reg(&m_registerLock);
    if (!m_transport || !m_transport->isOpen() || item >= Register::Count || command > 0xFF)
        return Outcome::LinkFault;

    if (command == Command::EnterBoot) {
        const int written = m_transport->write(
            reinterpret_cast<const uchar *>(Protocol::BootString), Protocol::BootStringSize);
        if (written == 0)
            return Outcome::LinkFault;
        // The device re-enumerates as its boot loader; this handle is finished
        // whether the write reported success or an error.
        m_transport->close();
        return Outcome::Done;
    }

    const Protocol::Report request = Protocol::buildRequest(command, item, value);
    if (m_transport->write(request.data(), request.size()) == -1)
        return Outcome::LinkFault;
    Protocol::Report reply {};
    if (m_transport->readTimeout(reply.data(), reply.size(), Protocol::ReplyTimeoutMs)
        != Protocol::ReportSize)
        return Outcome::LinkFault;

    const bool accepted = reply[Protocol::StatusOffset] == Protocol::StatusAccepted;
    switch (command) {
    case Command::Write:
        if (!accepted)
            return Outcome::Refused;
        m_cache[item].store(value);
        m_known[item].store(true);
        return Outcome::Done;
    case Command::Read:
        m_cache[item].store(Protocol::readLe32(reply.data() + Protocol::StatusOffset));
        m_known[item].store(true);
        return Outcome::Done;
    case Command::StoreDefaults:
    case Command::Store2:
        return accepted ? Outcome::Done : Outcome::Refused;
    default:
        return Outcome::Done;
    }
}

bool Device::transact(uint command, uint item, uint value)
{
    return exchange(command, item, value) == Outcome::Done;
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

void Device::appendWriteLocked(WriteRequest request)
{
    request.serial = ++m_lastSerial;
    pendingWrites.append(request);
    m_pendingCount.store(pendingWrites.size(), std::memory_order_release);
    m_wake.wakeAll();
}

void Device::modifyRegister(uint item, quint32 keepMask, quint32 bits)
{
    if (item >= Register::Count)
        return;
    WriteRequest request { item, keepMask, bits & ~keepMask, 0, 0 };
    // Built on the newest request for the register under one hold of the
    // write-queue lock, so a second setter keeps the first one's fields.
    QMutexLocker queue(&m_writeQueueLock);
    for (auto it = pendingWrites.crbegin(); it != pendingWrites.crend(); ++it) {
        if (it->item == item) {
            request.bits |= it->bits & keepMask;
            request.keepMask &= it->keepMask;
            break;
        }
    }
    appendWriteLocked(request);
}

void Device::queueWrite(uint item, uint value)
{
    if (item >= Register::Count)
        return;
    QMutexLocker queue(&m_writeQueueLock);
    appendWriteLocked({ item, 0u, value, 0, 0 });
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
        result.append({ r.item, (registerValue(r.item) & r.keepMask) | r.bits });
    return result;
}

bool Device::isWriteQueued(uint item) const
{
    QMutexLocker queue(&m_writeQueueLock);
    return std::any_of(pendingWrites.cbegin(), pendingWrites.cend(),
        [item](const WriteRequest &r) { return r.item == item; });
}

quint64 Device::lastWriteSerial() const
{
    QMutexLocker queue(&m_writeQueueLock);
    return m_lastSerial;
}

uint Device::watchSetting(uint kind, uint band)
{
    const uint item = registerOfKind(kind, band);
    if (item >= Register::Count)
        return InvalidItem;
    QMutexLocker watch(&m_watchLock);
    {
        QMutexLocker reg(&m_registerLock);
        m_cache[item].store(m_cache[item].load() ? 0u : 1u);
        m_known[item].store(false);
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

    // Writes first. A refused head stays queued for its next try; the poll
    // still runs, and only writes queued after this flush interrupt it.
    m_writeRefused = false;
    bool flushed = true;
    while (flushed && hasPendingWrites())
        flushed = sendHeadWrite();
    const int heldBack = flushed || linkFault ? 0 : pendingWriteCount();

    {
        QMutexLocker watch(&m_watchLock);
        QVector<quint32> before(watchList.size());
        for (int i = 0; i < watchList.size(); ++i)
            before[i] = registerValue(watchList[i]);
        bool complete = true;
        for (uint item : qAsConst(watchList)) {
            // A queued write goes out before the rest of the poll; what this
            // poll already read is in the cache and becomes the next snapshot.
            if (pendingWriteCount() > heldBack || (onSyncThread && syncStopRequested())) {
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

    m_stepFaulted = linkFault.load();
    if (linkFault && openHandle(m_info.vendorId, m_info.productId))
        linkFault = false;
}

bool Device::sendHeadWrite()
{
    // Only this thread removes requests, so the head stays the one read here;
    // the write-queue lock is not held across a transaction, so a setter on
    // the GUI thread never waits for a device round trip.
    WriteRequest request;
    {
        QMutexLocker queue(&m_writeQueueLock);
        request = pendingWrites.first();
    }
    if (request.keepMask != 0 && !m_known[request.item].load()) {
        // The fields the user did not touch must go back as the device holds
        // them, not as a stale or negated cache entry has them.
        const quint32 cached = registerValue(request.item);
        if (!transact(Command::Read, request.item, 0)) {
            linkFault = true;
            emit writeRefused(request.item, request.serial);
            return false;
        }
        if (registerValue(request.item) != cached) {
            QMutexLocker watch(&m_watchLock);
            m_reportNextPoll[request.item] = true;
        }
    }
    const quint32 value = (registerValue(request.item) & request.keepMask) | request.bits;
    const Outcome outcome = exchange(Command::Write, request.item, value);
    if (outcome == Outcome::LinkFault) {
        linkFault = true;
        emit writeRefused(request.item, request.serial);
        return false;
    }

    bool dropped = false;
    {
        QMutexLocker queue(&m_writeQueueLock);
        WriteRequest &head = pendingWrites.first();
        if (outcome == Outcome::Refused && ++head.refusals < RefusedWriteTries) {
            m_writeRefused = true;
        } else {
            dropped = outcome == Outcome::Refused;
            if (dropped) {
                qDebug().nospace()
                    << "register write refused " << head.refusals << " times, dropped: item "
                    << request.item << " value 0x" << Qt::hex << value;
            }
            pendingWrites.removeFirst();
            m_pendingCount.store(pendingWrites.size(), std::memory_order_release);
        }
    }
    // Signals go out without the lock: a direct receiver may queue a write.
    // A refusal is final only once the write is dropped; a try that may
    // still succeed reports nothing, or a script would hear "refused" for a
    // change the adapter then takes.
    if (outcome == Outcome::Refused) {
        if (dropped)
            emit writeRefused(request.item, request.serial);
        return dropped;
    }
    emit writeAccepted(request.item, request.serial);
    return true;
}

void Device::idlePause()
{
    QMutexLocker queue(&m_writeQueueLock);
    if (syncStopRequested())
        return;
    if (m_writeRefused.load()) {
        // Writes queued meanwhile wait behind the refused one; only a stop
        // ends this pause early.
        QDeadlineTimer retry(RefusedRetryPauseMs);
        while (!syncStopRequested() && !retry.hasExpired())
            m_wake.wait(&m_writeQueueLock, retry);
        return;
    }
    // Pending writes go out at once, unless the link failed: then retrying
    // without a pause would only spin until the next discovery.
    if (!pendingWrites.isEmpty() && !linkFault.load() && !m_stepFaulted.load())
        return;
    m_wake.wait(&m_writeQueueLock, ulong(m_idlePauseMs.load()));
}

void Device::scanDevice()
{
    const QVector<HidDeviceInfo> list = m_transport->enumerate();
    if (list.isEmpty())
        return;
    const auto adapter = std::find_if(list.cbegin(), list.cend(), [](const HidDeviceInfo &entry) {
        return entry.vendorId == DeviceId::Vendor && DeviceModels::byProductId(entry.productId);
    });
    const bool found = adapter != list.cend();
    const HidDeviceInfo match = found ? *adapter : HidDeviceInfo {};
    const DeviceModel *model = found ? DeviceModels::byProductId(match.productId) : nullptr;

    QMutexLocker connection(&m_connectionLock);
    if (model) {
        m_model = model->codeText();
        m_info = match;
    }
    requestSyncStop();
    closeHandle();
    linkFault = false;
    // Whatever the cache held, the device may have changed since.
    for (auto &known : m_known)
        known.store(false);
    if (model && openHandle(match.vendorId, match.productId) && model->synchronises)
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

// No lock: see m_model and m_info.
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
