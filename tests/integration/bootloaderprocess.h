#pragma once

#include <QFile>
#include <QProcess>
#include <QString>
#include <QStringList>

// The simulated boot loader as a process of its own (veltrix-bootloader-sim),
// serving a pseudo-terminal reached through a link that looks like a device
// node. It stops when the object goes.
class BootLoaderProcess {
public:
    ~BootLoaderProcess() { stop(); }

    // Starts it with the link at `link` and the received image going to
    // `out`; false when it did not come up.
    bool start(const QString &link, const QString &out, const QString &fault = QString())
    {
        m_out = out;
        QStringList arguments { QStringLiteral("--link"), link, QStringLiteral("--out"), out };
        if (!fault.isEmpty())
            arguments << QStringLiteral("--fault") << fault;
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start(QStringLiteral(VELTRIX_BOOTLOADER_SIM_PATH), arguments);
        if (!m_process.waitForStarted(5000))
            return false;
        while (!m_process.canReadLine()) {
            if (!m_process.waitForReadyRead(10000))
                return false;
        }
        m_port = QString::fromLocal8Bit(m_process.readLine().trimmed());
        return !m_port.isEmpty();
    }

    void stop()
    {
        if (m_process.state() == QProcess::NotRunning)
            return;
        m_process.closeWriteChannel();
        if (!m_process.waitForFinished(5000)) {
            m_process.kill();
            m_process.waitForFinished();
        }
    }

    QString port() const { return m_port; }
    // The image once the transfer completed; empty before.
    QByteArray received() const
    {
        QFile file(m_out);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    bool hasReceived() const { return QFile::exists(m_out); }

private:
    QProcess m_process;
    QString m_port;
    QString m_out;
};
