#pragma once

#include "device/eqbandvalues.h"
#include "device/hidtransport.h"
#include "device/registermap.h"

#include <QList>
#include <QMutex>
#include <QObject>
#include <QPair>
#include <QString>
#include <QVector>
#include <QWaitCondition>

#include <array>
#include <atomic>
#include <memory>

class QThread;
class QTimer;
class SyncThread;

// The one object through which the program talks to the audio adapter:
// discovery and connection, the host copy of the 256 device registers (the
// register cache), typed accessors for every setting, and a background
// SyncThread that sends queued writes and polls the watched registers.
//
// Threads: everything is called on the GUI thread except syncOnce(), which
// the sync thread runs. settingChanged is emitted on the sync thread (connect
// it queued or auto); connectChanged is emitted on the GUI thread while the
// connection lock is held, so its receivers must not call scanDevice() or
// closeDevice() (they may call getters and watchSetting()).
//
// Locks, always taken in this order (a thread may skip any of them):
//   1. connection lock  - transport open/closed state, online, info, linkFault,
//                         discovery and every sync step
//   2. write-queue lock - pendingWrites (and the idle wake-up condition)
//   3. watch lock       - watchList and its report marks, held for a whole poll
//   4. register lock    - every transport call (so each transaction is
//                         atomic) and every change of the register cache
//
// The register cache belongs to the Device rather than to the process: only
// one Device exists in the program, and tests that create several in sequence
// must not see each other's values.
class Device : public QObject {
    Q_OBJECT

public:
    // Uses hidapi. Defined beside the hidapi transport (device_hidapi.cpp), so
    // the rest of the device link never sees hidapi and a test can build the
    // transport against a stand-in.
    explicit Device(QObject *parent = nullptr);
    // Uses the given transport, which is NOT owned: it must outlive the
    // Device. Tests and the demo pass a simulated transport here.
    explicit Device(HidTransport *transport, QObject *parent = nullptr);
    ~Device() override;

    static constexpr uint InvalidItem = 0xFFFFFFFFu;
    // How often a write the adapter refuses is sent before it is dropped, and
    // the pause of the sync loop before each new try. A refusal is the
    // adapter's answer, not a lost link: re-sending at once would only repeat
    // it as fast as the bus allows, while the poll starves.
    static constexpr int RefusedWriteTries = 5;
    static constexpr int RefusedRetryPauseMs = 100;

    // Why a transaction ended as it did.
    enum class Outcome {
        Done, // sent and answered (accepted, for writes and stores)
        Refused, // answered with a status other than accepted
        LinkFault, // nothing open, a write error, a missing or short reply
    };

    // One request/reply transaction (0x21 read, 0x31 write, 0x32/0x33 store,
    // 0xA9 boot hand-off, anything else: sent, reply awaited, no status check).
    // Nothing is sent for item > 255 or command > 0xFF (a link fault).
    // Any thread; serialised by the register lock.
    Outcome exchange(uint command, uint item, uint value);
    // exchange() == Outcome::Done.
    bool transact(uint command, uint item, uint value);
    // Cache entry; 0 for item > 255. No device I/O.
    quint32 registerValue(uint item) const;
    // Sends the 9-byte boot string and closes the handle (0xA9).
    bool enterBootMode();
    // Makes the device keep its current settings as power-on defaults (0x32).
    bool saveDefaults();

    // Getters read the cache. Setters queue the fields they change; the sync
    // thread puts them into the register word as the device holds it when the
    // write goes out (read first when the cache is not known to match the
    // device), so an edit never changes a field the user did not touch.
    // Setters never touch the device.
    int micVolume() const;
    void setMicVolume(int dB);
    double micVolumeFine() const;
    // Quantises dB onto the 0.5 dB grid and stores the result in *applied
    // (which may be null).
    void setMicVolumeFine(double dB, double *applied);
    bool isHeadphoneMuted() const;
    void setHeadphoneOn(bool on);
    int headphoneVolume() const;
    void setHeadphoneVolume(int dB);
    bool isVoiceEnabled() const;
    void setVoiceEnabled(bool on);
    int voiceRatio() const;
    void setVoiceRatio(int ratio);
    bool isStereoEnabled() const;
    void setStereoEnabled(bool on);
    int stereoValue() const;
    void setStereoValue(int value);
    bool isSidetoneEnabled() const;
    void setSidetoneEnabled(bool on);
    bool isEchoEnabled() const;
    void setEchoEnabled(bool on);
    int echoLoopRatio() const;
    void setEchoLoopRatio(int ratio);
    int echoDelay() const;
    void setEchoDelay(int delay);
    int echoDelayLimit() const;
    int echoLevel() const;
    void setEchoLevel(int level);

    // Equalizer: bank 1 is the ten-band equalizer (bands 0..9), bank 0 the
    // five-band one (bands 0..4). An unknown bank or band reads as 0/false
    // and writes nothing.
    bool eqEnable(int bank, int band) const;
    void setEqEnable(int bank, int band, bool on);
    uint eqType(int bank, int band) const;
    void setEqType(int bank, int band, int type);
    double eqGain(int bank, int band) const;
    void setEqGain(int bank, int band, double dB);
    double eqFreq(int bank, int band) const;
    void setEqFreq(int bank, int band, double hz);
    double eqQ(int bank, int band) const;
    void setEqQ(int bank, int band, double q);
    // Two writes: the gain/Q register, then the frequency register.
    void setEqBand(int bank, int band, const EqBandValues &values);

    // Maps the kind to its register, negates the cache entry, adds it to the
    // watch list and returns it; the next complete poll reports it once
    // (its first refresh), even when several kinds share the register. An
    // equalizer kind with a band outside its bank watches nothing and returns
    // InvalidItem.
    uint watchSetting(uint kind, uint band);
    // Calls (receiver->*refresh)(item) on the receiver's thread for every
    // accepted write that is still the newest for its register. A write
    // superseded by a queued one is skipped: refreshing a control from it
    // while the user drags would pull the control back for a moment.
    template <class Receiver>
    void followAcceptedWrites(Receiver *receiver, void (Receiver::*refresh)(uint))
    {
        connect(this, &Device::writeAccepted, receiver, [this, receiver, refresh](uint item) {
            if (!isWriteQueued(item))
                (receiver->*refresh)(item);
        });
    }
    // Appends a register write for the sync thread; wakes it at once.
    // Ignored for item > 255 (it could never be sent and would block the queue).
    void queueWrite(uint item, uint value);
    bool hasPendingWrites() const;
    int pendingWriteCount() const;
    // The queued writes {item, value} in sending order, each value as it would
    // go out on the cache as it is now; for tests and diagnostics.
    QVector<QPair<uint, quint32>> queuedWrites() const;
    // Whether a write to item is still waiting to be sent.
    bool isWriteQueued(uint item) const;
    // Every queued write gets the next serial number (starting at 1); the
    // serial of the newest one, 0 before the first. A caller that notes it
    // before and after a setter knows which writeAccepted/writeRefused
    // reports answer that setter. GUI thread, like the setters.
    quint64 lastWriteSerial() const;
    // One synchronisation step: flush the queued writes, then poll the
    // watched registers. Run by the sync thread only.
    void syncOnce();
    // Discovery: finds the first adapter in the HID list, (re)opens it and
    // starts synchronisation after the start delay. Emits connectChanged when
    // the online state changes. GUI thread.
    void scanDevice();
    // Stops synchronisation, closes the device and goes offline. GUI thread.
    void closeDevice();
    bool isOnline() const;
    // The model code (device/devicemodels.h) of the device found last; empty
    // before the first find.
    // model() and info() are for the GUI thread, and safe inside a
    // connectChanged receiver.
    QString model() const;
    QString name() const;
    HidDeviceInfo info() const;

    // Delay between discovery and the start of the sync thread, 1200 ms.
    // Tests shorten it; the program never changes it.
    void setSyncStartDelay(int milliseconds);
    int syncStartDelay() const;
    // Pause of the sync loop between two steps while no write is pending,
    // 20 ms. Tests lengthen it; the program never changes it.
    void setIdlePause(int milliseconds);
    // For diagnostics and the benchmark (e.g. to measure its CPU time).
    QThread *syncThread() const;
    bool isSynchronising() const;

signals:
    void settingChanged(uint item);
    void connectChanged(bool onlined);
    // The adapter took a queued write: its value is in the cache. The poll
    // after it sees no change for that register (its snapshot is taken after
    // the writes), so this is the only report of a change the program made.
    // Emitted on the sync thread, like settingChanged.
    void writeAccepted(uint item, quint64 serial);
    // The adapter did not answer a queued write (it stays queued and is sent
    // again first in the next step), or refused it for good: a refused write
    // is tried again after a pause, RefusedWriteTries times in all, and
    // reported only when it is dropped. Sync thread.
    void writeRefused(uint item, quint64 serial);

public slots:
    void onSyncTimeout();

private:
    friend class SyncThread;

    // The word sent is (device word & keepMask) | bits; keepMask 0 is a
    // whole word.
    struct WriteRequest {
        uint item;
        quint32 keepMask;
        quint32 bits;
        int refusals;
        quint64 serial; // given by appendWriteLocked()
    };

    // Register of a setting kind (see SettingKind); InvalidItem for an
    // equalizer kind with a band outside its bank.
    static uint registerOfKind(uint kind, uint band);

    // Appends one request with the next serial and wakes the sync thread
    // (write-queue lock held).
    void appendWriteLocked(WriteRequest request);
    // Queues (word & keepMask) | bits for item, on top of the newest request
    // already queued for it.
    void modifyRegister(uint item, quint32 keepMask, quint32 bits);
    // Sync thread: sends the oldest queued write. False when the flush must
    // stop (a link fault, or a refusal still to be retried after a pause).
    bool sendHeadWrite();
    // Stop marking (no waiting) and the wait used by onSyncTimeout().
    void requestSyncStop();
    void waitForSyncThreadEnd();
    // Sync-thread side: pauses between two steps unless writes are pending or
    // a stop is requested; a queued write or a stop ends the pause at once.
    void idlePause();
    bool syncStopRequested() const { return m_syncStop.load(std::memory_order_acquire); }
    // The device handle. Callers hold the connection lock (or are the
    // destructor, with the sync thread ended); both take the register lock.
    // openHandle() closes an open handle first.
    bool openHandle(quint16 vendorId, quint16 productId);
    void closeHandle();

    HidTransport *m_transport;
    std::unique_ptr<HidTransport> m_ownedTransport;

    // Written under m_connectionLock (lock 1). m_model and m_info are written
    // by scanDevice() on the GUI thread only, so the GUI thread reads them
    // without the lock; the sync thread reads m_info under it to re-open.
    mutable QMutex m_connectionLock;
    QString m_model;
    HidDeviceInfo m_info;
    std::atomic<bool> linkFault { false }; // also read by idlePause()
    std::atomic<bool> online { false }; // also read by isOnline() from any thread

    // Guarded by m_writeQueueLock (lock 2). m_pendingCount mirrors the queue
    // length so hasPendingWrites() needs no lock: the poll asks it while it
    // holds the watch lock, which comes after this lock in the order.
    mutable QMutex m_writeQueueLock;
    QWaitCondition m_wake;
    QList<WriteRequest> pendingWrites;
    std::atomic<int> m_pendingCount { 0 };
    quint64 m_lastSerial = 0;

    // Guarded by m_watchLock (lock 3). m_reportNextPoll marks the registers
    // watched since the last complete poll.
    mutable QMutex m_watchLock;
    QVector<uint> watchList;
    std::array<bool, Register::Count> m_reportNextPoll {};

    // Lock 4 serialises every transaction (all calls into m_transport) and
    // every change of the cache. Cache entries are atomic words, so a getter
    // or setter reads its word without waiting behind a transaction in flight
    // (up to the 2 s reply time-out); a reader sees the value before or after
    // a transaction, never a mix.
    mutable QMutex m_registerLock;
    std::array<std::atomic<quint32>, Register::Count> m_cache {};
    // Whether a cache entry holds what the device held when last asked: set
    // by a read or an accepted write, cleared by a new connection and by
    // watchSetting()'s negation.
    std::array<std::atomic<bool>, Register::Count> m_known {};

    // The thread runs while m_syncActive; m_syncStop tells it to end before its
    // next step. Both change only under the connection lock.
    SyncThread *m_syncThread = nullptr;
    QTimer *syncTimer = nullptr;
    std::atomic<bool> m_syncStop { false };
    std::atomic<bool> m_syncActive { false };
    int m_syncStartDelay = 1200;
    // A poll costs one round trip per watched register; polling back to back
    // would keep the adapter's HID endpoint (and a core) busy for nothing,
    // while a much longer pause shows changes made on the device itself late.
    // A queued write ends the pause, so it adds nothing to a user change.
    std::atomic<int> m_idlePauseMs { 20 };
    // Set by a step whose flush stopped: the loop pauses before the next try
    // (the retry pause after a refusal, the idle pause after a link fault
    // even when the re-open worked), so a lasting fault never spins.
    std::atomic<bool> m_writeRefused { false };
    std::atomic<bool> m_stepFaulted { false };
};
