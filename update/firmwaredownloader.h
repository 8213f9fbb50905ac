#pragma once

#include "update/updatestate.h"

#include <QByteArray>
#include <QElapsedTimer>
#include <QObject>
#include <QString>
#include <QStringList>

#include <functional>

class QSerialPort;
class QSerialPortInfo;
class QTimer;

// Loads a firmware image and sends it to the device's boot loader: the boot
// hand-off over HID, the console dialogue on the boot loader's serial port,
// then YMODEM-1K with CRC-16. Runs on the thread that owns it (the GUI thread),
// driven by readyRead and two timers; no thread of its own.
class FirmwareDownloader : public QObject {
    Q_OBJECT

public:
    enum LoadResult { NotOpened, Loaded, Refused };

    // Sends the boot request to the device; true when it was sent.
    using BootRequest = std::function<bool()>;
    // Lists the candidate boot-loader ports (names or device paths) in the
    // order the system gives them.
    using PortFinder = std::function<QStringList()>;

    static constexpr int DefaultPortWaitMs = 90000;
    static constexpr int DefaultWatchdogMs = 10000;
    // A port that has just appeared may not open yet (udev is still giving
    // the user access to it, or a modem manager is probing it): the open is
    // tried again every OpenRetryIntervalMs for this long.
    static constexpr int DefaultOpenRetryMs = 5000;
    static constexpr int OpenRetryIntervalMs = 200;
    static constexpr int WritePauseMs = 5;
    static constexpr quint16 BootVendorId = 0x8888;
    static constexpr quint16 BootProductId = 0xCDC0;
    static constexpr int IdleStep = 7;

    explicit FirmwareDownloader(QObject *parent = nullptr);
    ~FirmwareDownloader() override;

    void setBootRequest(BootRequest request) { m_bootRequest = std::move(request); }
    void setPortFinder(PortFinder finder) { m_portFinder = std::move(finder); }
    void setPortWaitMs(int ms) { m_portWaitMs = ms; }
    void setWatchdogMs(int ms);
    void setOpenRetryMs(int ms) { m_openRetryMs = ms; }
    // The default finder: serial ports with the boot loader's USB ids.
    static QStringList bootLoaderPorts();
    static bool isBootLoaderPort(const QSerialPortInfo &info);
    // The system's description of a port named by its device node
    // ("/dev/ttyACM0", as udev announces it) or by its short name
    // ("ttyACM0"); null when no such port is listed.
    static QSerialPortInfo portInfo(const QString &portNameOrLocation);
    // A newly announced port worth handing to the update: the boot loader's
    // ids, and this user can open it.
    static bool isUsableBootLoaderPort(const QString &portName);

    // Reads a raw or shelled image file and logs what it found. A file that
    // cannot be opened leaves the previous image; a refused one (not a regular
    // file, larger than FirmwareImage::MaxFileBytes, a shelled file cut short
    // or opening to nothing) clears it, with a log line saying why.
    LoadResult loadImageFile(const QString &path);

    const QByteArray &image() const { return m_image; }
    QString filePath() const { return m_filePath; }
    int packetCount() const { return m_packetCount; }
    int step() const { return m_step; }
    int blocksSent() const { return m_blocksSent; }
    bool isPortWaiting() const { return m_portWaitTimerId != 0; }
    bool isTransferring() const;
    // Whether a download is under way: the port is being opened or the
    // boot loader is receiving.
    bool isDownloading() const;
    // Inside a step, possibly in its pause: the object must not be deleted
    // now (the serial port's readyRead emission is further up the stack).
    bool isInStep() const { return m_inStep; }
    // Ends whatever runs (port wait, open retries, transfer) without a word:
    // the program is quitting. Safe to call from inside a step's pause.
    void stop();

    void startBurning();
    // The first candidate port if it can be opened; empty otherwise.
    QString findBootPort() const;
    void onSerialPortFound(const QString &portName);
    void onSerialPortFound(const QSerialPortInfo &info);
    // Lets events run for at least ms milliseconds; returns the time waited.
    qint64 waitMs(int ms);

    static quint16 crc16(const QByteArray &data);
    static QByteArray makeHeaderBlock(const QString &filePath, qint64 size);
    static QByteArray makeDataBlock(const QByteArray &image, int blocksSent);
    static QByteArray makeEndOfTransfer();

signals:
    // An UpdateState for the dialog.
    void stateRequested(int state);
    // One line for the log view; the engine writes those meant for the
    // debug stream there itself.
    void logLine(const QString &line);
    void progressRangeChanged(int maximum);
    void progressChanged(int value);
    void finished(bool success);

public slots:
    void onBootTimeout();

protected:
    void timerEvent(QTimerEvent *event) override;

private slots:
    void onSerialReadyRead();
    void onSerialError(int error);

private:
    bool runStep();
    bool openPort();
    void beginSession();
    // Takes what the port holds into the receive buffer; false when nothing new came.
    bool takeInput();
    // One step of the console dialogue: once the boot loader's expected reply
    // is in, the answer is sent and the next step begins.
    bool answerConsole(bool expectedReplySeen, const QByteArray &answer, bool settle = false);
    // The 5 ms pause, then a cleared receive buffer, then the write. With
    // `settle`, the pause is repeated while bytes are still arriving.
    bool send(const QByteArray &bytes, bool settle = false);
    LoadResult refuseImage(const QString &line);
    void succeed();
    void fail(const QString &line);
    // A log line for both the debug stream and the log view.
    void report(const QString &line);
    void stopPortWait();
    QString elapsedSeconds() const;

    BootRequest m_bootRequest;
    PortFinder m_portFinder;
    int m_portWaitMs = DefaultPortWaitMs;
    int m_openRetryMs = DefaultOpenRetryMs;

    QString m_filePath;
    QByteArray m_image;
    int m_packetCount = 0;

    QSerialPort *m_port = nullptr;
    QTimer *m_watchdog = nullptr;
    QByteArray m_rxBuffer;
    QElapsedTimer m_elapsedClock;
    int m_portWaitTimerId = 0;
    QTimer *m_openRetry = nullptr;
    QElapsedTimer m_openRetryClock;
    int m_step = IdleStep;
    int m_blocksSent = 0;
    // Bumped whenever a session ends or begins, so a step resuming after
    // waitMs notices that the port it meant to write to is gone.
    quint64 m_session = 0;
    bool m_inStep = false;
};
