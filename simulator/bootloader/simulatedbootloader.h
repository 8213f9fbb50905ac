#pragma once

#include <QByteArray>
#include <QMutex>
#include <QObject>
#include <QString>

class QThread;

// A stand-in for the device's boot loader on a pseudo-terminal pair: it
// answers the console dialogue and receives one YMODEM-1K file, checking every
// block's number and CRC. The host opens the slave side (portName()) as its
// serial port; the loader serves the master side on a thread of its own.
// Faults can be injected to exercise the host's error paths.
class SimulatedBootLoader : public QObject {
    Q_OBJECT

public:
    enum Fault {
        NoFault,
        // Answers the first data block with NAK (and every block after).
        NakData,
        // Reads everything and never answers.
        Silent,
        // Sends every reply in USB-packet-sized pieces with pauses between them.
        SplitReplies,
        // The menu after the carriage return is exactly 219 bytes long.
        ShortBanner,
        // Puts line noise in front of every reply.
        NoisyReplies,
        // Closes the pseudo-terminal after the first data block, as a boot
        // loader that resets or is unplugged would.
        Vanish,
        // The menu's last piece comes 30 ms after the rest, as on a loaded
        // machine: after the host has answered the menu.
        SlowMenuTail,
    };
    Q_ENUM(Fault)

    explicit SimulatedBootLoader(QObject *parent = nullptr);
    ~SimulatedBootLoader() override;

    void setFault(Fault fault) { m_fault = fault; }
    // Starts serving; returns the slave's device path, empty on failure.
    QString start();
    void stop();
    QString portName() const { return m_portName; }
    bool isRunning() const;

    // What arrived so far (thread-safe).
    QByteArray receivedImage() const;
    QString receivedFileName() const;
    qint64 receivedFileSize() const;
    int blocksReceived() const;
    int crcErrors() const;
    bool transferComplete() const;

signals:
    // Emitted from the loader's thread once the EOT has been acknowledged.
    void transferFinished();

private:
    enum class Phase { WaitK, WaitT, WaitMenu, WaitZero, WaitStart, Header, Data, Done };

    void serve();
    // False when the loader has gone (the Vanish fault) and serving ends.
    bool processInput(QByteArray &input);
    void handleConsoleChar(char c);
    void acceptHeader(const QByteArray &payload, quint8 number, bool crcOk);
    // False when the loader vanished after this block.
    bool acceptDataBlock(const QByteArray &payload, quint8 number, bool crcOk);
    void finishTransfer();
    void reply(const QByteArray &bytes);
    bool takeBlock(QByteArray &input, QByteArray &payload, quint8 &number, bool &crcOk);
    void closeFds();

    Fault m_fault = NoFault;
    QString m_portName;
    int m_masterFd = -1;
    // Kept open so the master never sees a hang-up while the host's port is closed.
    int m_slaveFd = -1;
    int m_stopPipe[2] = { -1, -1 };
    QThread *m_thread = nullptr;

    // Loader thread only.
    Phase m_phase = Phase::WaitK;
    quint8 m_expectedBlock = 1;
    QByteArray m_data;

    mutable QMutex m_mutex; // guards the results below
    QByteArray m_image;
    QString m_fileName;
    qint64 m_fileSize = -1;
    int m_blocks = 0;
    int m_crcErrors = 0;
    bool m_complete = false;
};
