#pragma once

#include "device/eqbandvalues.h"
#include "device/hidtransport.h"
#include "device/registermap.h"

#include <QObject>
#include <QPair>
#include <QString>
#include <QVector>

#include <memory>

class QThread;
class QTimer;
class SyncEngine;

// The one object through which the program talks to the audio adapter:
// discovery and connection, the host copy of the 256 device registers (the
// register cache), typed accessors for every setting, and a background
// SyncThread that sends queued writes and polls the watched registers.
//
// Threads: everything is called on the GUI thread except syncOnce(), which
// the sync thread runs. settingChanged is emitted on the sync thread (connect
// it queued or auto); connectChanged is emitted on the GUI thread while the
// connection is being changed, so its receivers must not call scanDevice() or
// closeDevice() (they may call getters and watchSetting()).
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
    // Any thread; transactions never overlap.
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
    // The microphone switch, one for the frames, scripts and the command
    // line. Off turns the level down to MicOffDb and keeps levelDb (the level
    // the user had) to come back to; on sends the kept level and returns it.
    // fine picks the half-dB field of model K8 over the whole-dB field of the
    // classic models. GUI thread, like the setters.
    static constexpr double MicOffDb = -51.0;
    // What the microphone comes back to when no level was kept since start.
    static constexpr double MicDefaultOnDb = 0.0;
    bool isMicOff(bool fine) const;
    void switchMicOff(double levelDb, bool fine);
    double switchMicOn(bool fine);
    // The level switching on brings back. A level chosen while the
    // microphone is off (a preset, a control moved meanwhile) replaces it;
    // levels at or below MicOffDb are not levels to come back to.
    double micLevelToRestore() const { return m_micLevelKept; }
    void keepMicLevel(double dB);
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
    // While one lives, the setters queue only words that differ from what the
    // register will hold anyway: the newest word queued for it or, with none
    // queued, the device's own when the cache is known to hold it. For
    // controls that send unchanged values again (a drag step, a spin box's
    // re-emit), so only a change reaches the adapter. GUI thread.
    class OnlyChanges {
    public:
        explicit OnlyChanges(Device *device)
            : m_device(device)
        {
            if (m_device)
                ++m_device->m_onlyChanges;
        }
        ~OnlyChanges()
        {
            if (m_device)
                --m_device->m_onlyChanges;
        }
        OnlyChanges(const OnlyChanges &) = delete;
        OnlyChanges &operator=(const OnlyChanges &) = delete;

    private:
        Device *m_device;
    };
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
    // The adapter found last is there but could not be opened: nobody gave
    // this user its HID node (the program's udev rule is not installed), or
    // another program holds it. It counts as online (it is plugged in), but
    // nothing reaches it. GUI thread.
    bool isOpenFailed() const;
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
    // How fast the link polls while no write is queued. Live: a poll after
    // each idle pause. Quiet: a poll a second, for while every window is
    // hidden and nobody listens on the bus; writes still go out at once.
    // Going back to Live polls at once.
    enum class PollPace { Live, Quiet };
    static constexpr int QuietPollPauseMs = 1000;
    void setPollPace(PollPace pace);
    PollPace pollPace() const;
    // Tests shorten or lengthen the quiet pause; the program never does.
    void setQuietPause(int milliseconds);
    // A poll as soon as the current step (or none) ends, whatever the pace:
    // someone is about to look at the values.
    void pollNow();
    // For diagnostics and the benchmark (e.g. to measure its CPU time).
    QThread *syncThread() const;
    bool isSynchronising() const;

signals:
    void settingChanged(uint item);
    void connectChanged(bool onlined);
    // isOpenFailed() changed while the adapter stayed connected (a new
    // connection reports it through connectChanged). Emitted by scanDevice()
    // under the same rules as connectChanged.
    void openFailedChanged(bool failed);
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
    // Register of a setting kind (see SettingKind); InvalidItem for an
    // equalizer kind with a band outside its bank.
    static uint registerOfKind(uint kind, uint band);
    // Queues (word & keepMask) | bits for item, on top of the newest request
    // already queued for it.
    void modifyRegister(uint item, quint32 keepMask, quint32 bits);

    // Enumerated here by discovery; every other call into it is the engine's.
    // The owned one is declared before the engine, which closes its handle
    // when it is destroyed.
    HidTransport *m_transport;
    std::unique_ptr<HidTransport> m_ownedTransport;
    // The queue, watch list, cache, connection state and sync loop; the
    // lock contract is written there (device/syncengine.h).
    std::unique_ptr<SyncEngine> m_engine;
    QTimer *syncTimer = nullptr;
    int m_syncStartDelay = 1200;
    int m_onlyChanges = 0; // OnlyChanges guards alive

    // GUI thread only.
    double m_micLevelKept = MicDefaultOnDb;
};
