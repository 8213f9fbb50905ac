#include "device/syncengine.h"

#include "device/devicemodels.h"
#include "device/protocol.h"
#include "device/syncthread.h"
#include "platform/logcategories.h"

#include <QDeadlineTimer>
#include <QMutexLocker>

#include <algorithm>
#include <utility>

SyncEngine::SyncEngine(Device *device, HidTransport *transport)
    : m_device(device)
    , m_transport(transport)
    , m_syncThread(new SyncThread(this))
{
}

SyncEngine::~SyncEngine()
{
    // The thread ends between two steps; no lock of ours is held while waiting.
    requestSyncStop();
    m_syncThread->wait();
    delete m_syncThread;
    closeHandle();
}

Device::Outcome SyncEngine::exchange(uint command, uint item, uint value)
{
    using Outcome = Device::Outcome;
    // Lock 4 for the whole round trip: a transaction is one request and its
    // reply, never interleaved with another thread's.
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

quint32 SyncEngine::registerValue(uint item) const
{
    if (item >= Register::Count)
        return 0;
    return m_cache[item].load();
}

void SyncEngine::appendWriteLocked(WriteRequest request)
{
    request.serial = ++m_lastSerial;
    pendingWrites.append(request);
    m_pendingCount.store(pendingWrites.size(), std::memory_order_release);
    wakeLocked();
}

void SyncEngine::wakeLocked()
{
    ++m_wakeCount;
    m_wake.wakeAll();
}

void SyncEngine::modifyRegister(uint item, quint32 keepMask, quint32 bits, bool onlyChanges)
{
    if (item >= Register::Count)
        return;
    WriteRequest request { item, keepMask, bits & ~keepMask, 0, 0 };
    // Lock 2: built on the newest request for the register under one hold,
    // so a second setter keeps the first one's fields.
    QMutexLocker queue(&m_writeQueueLock);
    const auto newest = std::find_if(pendingWrites.crbegin(), pendingWrites.crend(),
        [item](const WriteRequest &r) { return r.item == item; });
    if (newest != pendingWrites.crend()) {
        request.bits |= newest->bits & keepMask;
        request.keepMask &= newest->keepMask;
    }
    // "Unchanged" is judged against the newest queued word for the register,
    // else against the device's word when the cache is known to hold it (a
    // change made on the adapter meanwhile is reported by the next poll, and
    // the control follows it).
    if (onlyChanges) {
        const quint32 held = m_cache[item].load();
        const bool unchanged = newest != pendingWrites.crend()
            ? request.keepMask == newest->keepMask && request.bits == newest->bits
            : m_known[item].load() && ((held & request.keepMask) | request.bits) == held;
        if (unchanged)
            return;
    }
    appendWriteLocked(request);
}

void SyncEngine::queueWrite(uint item, uint value)
{
    if (item >= Register::Count)
        return;
    QMutexLocker queue(&m_writeQueueLock); // lock 2
    appendWriteLocked({ item, 0u, value, 0, 0 });
}

int SyncEngine::pendingWriteCount() const
{
    return m_pendingCount.load(std::memory_order_acquire);
}

QVector<QPair<uint, quint32>> SyncEngine::queuedWrites() const
{
    QMutexLocker queue(&m_writeQueueLock); // lock 2; the cache reads take none
    QVector<QPair<uint, quint32>> result;
    result.reserve(pendingWrites.size());
    for (const WriteRequest &r : pendingWrites)
        result.append({ r.item, (registerValue(r.item) & r.keepMask) | r.bits });
    return result;
}

bool SyncEngine::isWriteQueued(uint item) const
{
    QMutexLocker queue(&m_writeQueueLock); // lock 2
    return std::any_of(pendingWrites.cbegin(), pendingWrites.cend(),
        [item](const WriteRequest &r) { return r.item == item; });
}

quint64 SyncEngine::lastWriteSerial() const
{
    QMutexLocker queue(&m_writeQueueLock); // lock 2
    return m_lastSerial;
}

void SyncEngine::watch(uint item)
{
    // Lock 3, then lock 4 inside it: a poll in progress finishes with the
    // list and snapshot it started with before the entry is negated.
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
}

void SyncEngine::closeHandle()
{
    QMutexLocker reg(&m_registerLock); // lock 4: no transaction is in flight
    if (m_transport->isOpen())
        m_transport->close();
}

bool SyncEngine::openHandle(quint16 vendorId, quint16 productId)
{
    QMutexLocker reg(&m_registerLock); // lock 4: no transaction is in flight
    if (m_transport->isOpen())
        m_transport->close();
    return m_transport->open(vendorId, productId);
}

void SyncEngine::requestSyncStop()
{
    m_syncActive.store(false, std::memory_order_release);
    m_syncStop.store(true, std::memory_order_release);
    // Lock 2 guards the wait condition: the idle pause sees the mark either
    // before it waits or through this wake-up, never in between.
    QMutexLocker queue(&m_writeQueueLock);
    m_wake.wakeAll();
}

void SyncEngine::waitForSyncThreadEnd()
{
    // Only called without any lock held: the thread may need the connection
    // lock once more before it sees the stop mark.
    if (m_syncStop.load(std::memory_order_acquire))
        m_syncThread->wait();
}

void SyncEngine::syncOnce()
{
    // Lock 1 for the whole step: discovery and closing wait for it, so they
    // never close the handle under a transaction of this step.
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
    while (flushed && pendingWriteCount() > 0)
        flushed = sendHeadWrite();
    poll(onSyncThread, flushed || linkFault ? 0 : pendingWriteCount());

    m_stepFaulted = linkFault.load();
    if (linkFault && openHandle(m_info.vendorId, m_info.productId))
        linkFault = false;
}

void SyncEngine::poll(bool onSyncThread, int heldBack)
{
    // Lock 3 for the whole poll, so the snapshot, the reads and the report
    // cover one watch list; watch() waits for it.
    QMutexLocker watch(&m_watchLock);
    QVector<quint32> before(watchList.size());
    for (int i = 0; i < watchList.size(); ++i)
        before[i] = registerValue(watchList[i]);
    for (uint item : qAsConst(watchList)) {
        // A queued write goes out before the rest of the poll; what this
        // poll already read is in the cache and becomes the next snapshot.
        if (pendingWriteCount() > heldBack || (onSyncThread && syncStopRequested()))
            return;
        if (!transact(Command::Read, item, 0)) {
            linkFault = true;
            return;
        }
    }
    for (int i = 0; i < watchList.size(); ++i) {
        const uint item = watchList[i];
        if (before[i] != registerValue(item) || m_reportNextPoll[item])
            emit m_device->settingChanged(item);
        m_reportNextPoll[item] = false;
    }
}

bool SyncEngine::sendHeadWrite()
{
    // Only this thread removes requests, so the head stays the one read here;
    // lock 2 is not held across a transaction, so a setter on the GUI thread
    // never waits for a device round trip.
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
            emit m_device->writeRefused(request.item, request.serial);
            return false;
        }
        if (registerValue(request.item) != cached) {
            QMutexLocker watch(&m_watchLock); // lock 3, after lock 1 only
            m_reportNextPoll[request.item] = true;
        }
    }
    const quint32 value = (registerValue(request.item) & request.keepMask) | request.bits;
    const Device::Outcome outcome = exchange(Command::Write, request.item, value);
    if (outcome == Device::Outcome::LinkFault) {
        linkFault = true;
        emit m_device->writeRefused(request.item, request.serial);
        return false;
    }

    bool dropped = false;
    {
        QMutexLocker queue(&m_writeQueueLock); // lock 2, after lock 1 only
        WriteRequest &head = pendingWrites.first();
        if (outcome == Device::Outcome::Refused && ++head.refusals < Device::RefusedWriteTries) {
            m_writeRefused = true;
        } else {
            dropped = outcome == Device::Outcome::Refused;
            if (dropped) {
                qCDebug(lcDevice).nospace()
                    << "register write refused " << head.refusals << " times, dropped: item "
                    << request.item << " value 0x" << Qt::hex << value;
            }
            pendingWrites.removeFirst();
            m_pendingCount.store(pendingWrites.size(), std::memory_order_release);
        }
    }
    // Signals go out without lock 2: a direct receiver may queue a write.
    // A refusal is final only once the write is dropped; a try that may
    // still succeed reports nothing, or a script would hear "refused" for a
    // change the adapter then takes.
    if (outcome == Device::Outcome::Refused) {
        if (dropped)
            emit m_device->writeRefused(request.item, request.serial);
        return dropped;
    }
    emit m_device->writeAccepted(request.item, request.serial);
    return true;
}

void SyncEngine::idlePause()
{
    // Lock 2 guards the wait condition; a queued write or a stop wakes it.
    QMutexLocker queue(&m_writeQueueLock);
    if (syncStopRequested())
        return;
    if (m_writeRefused.load()) {
        // Writes queued meanwhile wait behind the refused one; only a stop
        // ends this pause early.
        QDeadlineTimer retry(Device::RefusedRetryPauseMs);
        while (!syncStopRequested() && !retry.hasExpired())
            m_wake.wait(&m_writeQueueLock, retry);
        return;
    }
    // Pending writes go out at once, unless the link failed: then retrying
    // without a pause would only spin until the next discovery.
    if (!pendingWrites.isEmpty() && !linkFault.load() && !m_stepFaulted.load())
        return;
    const quint64 wakes = m_wakeCount;
    if (!std::exchange(m_pollRequested, false)) {
        QDeadlineTimer pause(m_quiet.load() ? m_quietPauseMs.load() : m_idlePauseMs.load());
        while (m_wakeCount == wakes && !syncStopRequested() && !pause.hasExpired())
            m_wake.wait(&m_writeQueueLock, pause);
    }
    m_pollRequested = false;
}

bool SyncEngine::reconnect(const DeviceModel *model, const HidDeviceInfo &match)
{
    // Lock 1: no sync step runs while the handle is closed and re-opened,
    // and connectChanged's receivers see a settled connection (they may take
    // locks 3 and 4, never 1 or 2's waits).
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
    const bool opened = model && openHandle(match.vendorId, match.productId);
    const bool found = model != nullptr;
    // Set before the connection report, so its receivers see it.
    const bool openFailedBefore = m_openFailed;
    m_openFailed = found && !opened;
    if (online.load() != found) {
        online.store(found);
        emit m_device->connectChanged(found);
    } else if (found && m_openFailed != openFailedBefore) {
        emit m_device->openFailedChanged(m_openFailed);
    }
    return opened && model->synchronises;
}

void SyncEngine::close()
{
    QMutexLocker connection(&m_connectionLock); // lock 1, as in reconnect()
    if (!online.load())
        return;
    requestSyncStop();
    closeHandle();
    emit m_device->connectChanged(false);
    online.store(false);
}

void SyncEngine::startSync()
{
    // A thread marked to end may still be finishing its last step; it ends
    // without another step, so waiting here (no lock held) is short.
    waitForSyncThreadEnd();
    QMutexLocker connection(&m_connectionLock); // lock 1: starts from a settled state
    if (!online.load() || m_syncActive.load())
        return;
    openHandle(m_info.vendorId, m_info.productId); // a failure shows as a link fault
    m_syncStop.store(false, std::memory_order_release);
    m_syncActive.store(true, std::memory_order_release);
    m_syncThread->start();
}

void SyncEngine::setIdlePause(int milliseconds)
{
    m_idlePauseMs.store(qMax(0, milliseconds));
}

void SyncEngine::setQuiet(bool quiet)
{
    if (m_quiet.exchange(quiet) && !quiet)
        pollNow();
}

void SyncEngine::setQuietPause(int milliseconds)
{
    m_quietPauseMs.store(qMax(0, milliseconds));
}

void SyncEngine::pollNow()
{
    QMutexLocker queue(&m_writeQueueLock); // lock 2 guards the wait condition
    m_pollRequested = true;
    wakeLocked();
}

QThread *SyncEngine::thread() const
{
    return m_syncThread;
}
