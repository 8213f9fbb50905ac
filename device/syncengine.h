#pragma once

#include "device/device.h"
#include "device/hidtransport.h"
#include "device/registermap.h"

#include <QList>
#include <QMutex>
#include <QPair>
#include <QString>
#include <QVector>
#include <QWaitCondition>

#include <array>
#include <atomic>

struct DeviceModel;
class SyncThread;

// What stands behind the Device facade: the connection state, the queue of
// register writes, the watch list, the register cache and the sync loop that
// keeps the cache in step with the adapter. Only Device uses it; everything
// the program calls goes through Device, which forwards here.
//
// Threads: the GUI thread discovers, closes, queues, watches and reads the
// cache; the sync thread runs syncOnce() and idlePause() in a loop. Signals
// of the Device are emitted from here: settingChanged, writeAccepted and
// writeRefused on the sync thread, connectChanged on the GUI thread while
// the connection lock is held.
//
// Locks, always taken in this order (a thread may skip any of them, never
// take an earlier one while holding a later one):
//   1. connection lock  - transport open/closed state, online, info, linkFault,
//                         discovery and every sync step
//   2. write-queue lock - pendingWrites, the serials (and the wake-up
//                         condition of the idle pause)
//   3. watch lock       - watchList and its report marks, held for a whole poll
//   4. register lock    - every transport call (so each transaction is
//                         atomic) and every change of the register cache
// Each member below names the lock that guards it; each function that takes
// a lock says why where it takes it.
class SyncEngine {
public:
    // transport is not owned. Signals are emitted as device's.
    SyncEngine(Device *device, HidTransport *transport);
    // Ends the sync thread (between two steps) and closes the handle.
    ~SyncEngine();

    SyncEngine(const SyncEngine &) = delete;
    SyncEngine &operator=(const SyncEngine &) = delete;

    // One request/reply transaction; see Device::exchange. Register lock.
    Device::Outcome exchange(uint command, uint item, uint value);
    // Cache entry; 0 for item > 255. Lock-free.
    quint32 registerValue(uint item) const;

    // Write queue (GUI thread). With onlyChanges, a word equal to the one the
    // register will hold anyway is not queued.
    void modifyRegister(uint item, quint32 keepMask, quint32 bits, bool onlyChanges);
    void queueWrite(uint item, uint value);
    int pendingWriteCount() const;
    QVector<QPair<uint, quint32>> queuedWrites() const;
    bool isWriteQueued(uint item) const;
    quint64 lastWriteSerial() const;

    // Negates the cache entry, marks the register for the next complete
    // poll's report and appends it to the watch list (item < 256).
    void watch(uint item);

    // The sync thread's loop: one step, then the pause before the next.
    void syncOnce();
    void idlePause();
    bool syncStopRequested() const { return m_syncStop.load(std::memory_order_acquire); }

    // Discovery's locked part: takes over model and info when model is not
    // null, stops synchronisation, closes and (for a model) re-opens the
    // handle, and goes online or offline, emitting connectChanged when that
    // changes, or openFailedChanged when only whether the handle opened
    // changed. True when the handle opened for a model that synchronises:
    // the caller then starts its start-delay timer.
    bool reconnect(const DeviceModel *model, const HidDeviceInfo &match);
    // Stops synchronisation, closes the handle and goes offline.
    void close();
    // Starts the sync thread unless offline or already running.
    void startSync();

    bool isOnline() const { return online.load(); }
    // GUI thread only (written there by reconnect()).
    QString model() const { return m_model; }
    HidDeviceInfo info() const { return m_info; }
    // The adapter found by the last reconnect() could not be opened.
    bool isOpenFailed() const { return m_openFailed; }

    void setIdlePause(int milliseconds);
    // The slow pace: the pause between two steps is the quiet pause instead
    // of the idle pause. Leaving it polls at once.
    void setQuiet(bool quiet);
    bool isQuiet() const { return m_quiet.load(); }
    void setQuietPause(int milliseconds);
    // Ends the pause the loop is in (or skips the next one), so a poll runs
    // at once.
    void pollNow();
    QThread *thread() const;
    bool isSynchronising() const { return m_syncActive.load(); }

private:
    // The word sent is (device word & keepMask) | bits; keepMask 0 is a
    // whole word.
    struct WriteRequest {
        uint item;
        quint32 keepMask;
        quint32 bits;
        int refusals;
        quint64 serial; // given by appendWriteLocked()
    };

    bool transact(uint command, uint item, uint value)
    {
        return exchange(command, item, value) == Device::Outcome::Done;
    }
    // Appends one request with the next serial and wakes the sync thread
    // (write-queue lock held).
    void appendWriteLocked(WriteRequest request);
    // Ends the idle pause (write-queue lock held).
    void wakeLocked();
    // Sync thread: sends the oldest queued write. False when the flush must
    // stop (a link fault, or a refusal still to be retried after a pause).
    bool sendHeadWrite();
    // Reads the watched registers unless a new write interrupts; reports the
    // changes of a complete poll. Connection lock held.
    void poll(bool onSyncThread, int heldBack);
    // Stop marking (no waiting) and the wait used by startSync().
    void requestSyncStop();
    void waitForSyncThreadEnd();
    // The device handle. Callers hold the connection lock (or are the
    // destructor, with the sync thread ended); both take the register lock.
    // openHandle() closes an open handle first.
    bool openHandle(quint16 vendorId, quint16 productId);
    void closeHandle();

    Device *m_device;
    HidTransport *m_transport;

    // Lock 1. m_model and m_info are written by reconnect() on the GUI thread
    // only, so the GUI thread reads them without the lock; the sync thread
    // reads m_info under it to re-open.
    mutable QMutex m_connectionLock;
    QString m_model;
    HidDeviceInfo m_info;
    bool m_openFailed = false; // GUI thread only, like m_model
    std::atomic<bool> linkFault { false }; // also read by idlePause()
    std::atomic<bool> online { false }; // also read by isOnline() from any thread

    // Lock 2. m_pendingCount mirrors the queue length so the poll can ask it
    // without the lock while it holds the watch lock, which comes after this
    // lock in the order.
    mutable QMutex m_writeQueueLock;
    QWaitCondition m_wake;
    QList<WriteRequest> pendingWrites;
    std::atomic<int> m_pendingCount { 0 };
    quint64 m_lastSerial = 0;
    // Counts the reasons to end a pause (a write, a poll request), so the
    // pause tells them from a spurious wake-up of the condition.
    quint64 m_wakeCount = 0;
    // Set by pollNow(), cleared by the pause it ends or skips.
    bool m_pollRequested = false;

    // Lock 3. m_reportNextPoll marks the registers watched since the last
    // complete poll.
    mutable QMutex m_watchLock;
    QVector<uint> watchList;
    std::array<bool, Register::Count> m_reportNextPoll {};

    // Lock 4 serialises every transaction (all calls into m_transport) and
    // every change of the cache. Cache entries are atomic words, so a getter
    // or setter reads its word without waiting behind a transaction in flight
    // (up to the 2 s reply time-out); a reader sees the value before or after
    // a transaction, never a mix. The cache belongs to the Device rather than
    // to the process: tests that create several in sequence must not see each
    // other's values.
    mutable QMutex m_registerLock;
    std::array<std::atomic<quint32>, Register::Count> m_cache {};
    // Whether a cache entry holds what the device held when last asked: set
    // by a read or an accepted write, cleared by a new connection and by
    // watch()'s negation.
    std::array<std::atomic<bool>, Register::Count> m_known {};

    // The thread runs while m_syncActive; m_syncStop tells it to end before
    // its next step. Both change only under the connection lock (the
    // destructor's stop excepted).
    SyncThread *m_syncThread = nullptr;
    std::atomic<bool> m_syncStop { false };
    std::atomic<bool> m_syncActive { false };
    // A poll costs one round trip per watched register; polling back to back
    // would keep the adapter's HID endpoint (and a core) busy for nothing,
    // while a much longer pause shows changes made on the device itself late.
    // A queued write ends the pause, so it adds nothing to a user change.
    std::atomic<int> m_idlePauseMs { 20 };
    // Hidden in the tray with nobody listening, a poll a second is enough:
    // nobody sees a value until a window shows or a reader asks, and both
    // poll at once. Writes still end the pause, so a change made then (from
    // the tray menu, a script) goes out without delay.
    std::atomic<bool> m_quiet { false };
    std::atomic<int> m_quietPauseMs { Device::QuietPollPauseMs };
    // Set by a step whose flush stopped: the loop pauses before the next try
    // (the retry pause after a refusal, the idle pause after a link fault
    // even when the re-open worked), so a lasting fault never spins. Written
    // and read on the sync thread only (or by a test's own step).
    std::atomic<bool> m_writeRefused { false };
    std::atomic<bool> m_stepFaulted { false };
};
