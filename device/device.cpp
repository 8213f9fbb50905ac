#include "device/device.h"

#include "device/devicemodels.h"
#include "device/protocol.h"
#include "device/syncthread.h"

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
    pendingWrites.append({ item, value, ++m_lastSerial });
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
            emit writeRefused(request.item, request.serial);
            break;
        }
        {
            QMutexLocker queue(&m_writeQueueLock);
            pendingWrites.removeFirst();
            m_pendingCount.store(pendingWrites.size(), std::memory_order_release);
        }
        emit writeAccepted(request.item, request.serial);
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
