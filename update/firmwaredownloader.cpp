#include "update/firmwaredownloader.h"

#include "platform/boundedfile.h"
#include "platform/logcategories.h"
#include "update/firmwareimage.h"
#include "update/precisewait.h"

#include <QFile>
#include <QFileInfo>
#include <QSerialPort>
#include <QSerialPortInfo>
#include <QTimer>
#include <QTimerEvent>

#include <algorithm>

namespace {

constexpr char STX = 0x02;
constexpr char EOT = 0x04;
constexpr char ACK = 0x06;
constexpr char CRC_REQUEST = 'C';
constexpr char CR = 0x0D;
constexpr char FILLER = 0x1A;
constexpr int BlockSize = FirmwareImage::PacketSize;
// The boot loader's menu after the carriage return is longer than this.
constexpr int BannerThreshold = 219;
// The menu comes in USB packets a little apart; it is answered once a pause
// has passed without more of it, but never waited for longer than this many
// pauses.
constexpr int MaxSettlePauses = 40;

const QString NoImage = QStringLiteral("[错误信息]  请先打开正确程序文件");

// Text of the boot loader's menu: printable characters and line breaks.
bool isMenuText(const QByteArray &bytes)
{
    return std::all_of(bytes.cbegin(), bytes.cend(),
        [](char c) { return (c >= 0x20 && c < 0x7F) || c == '\r' || c == '\n' || c == '\t'; });
}

// The boot loader's echo of "0": the first byte received after the answer.
// The menu's last USB packets may still have been on their way when the
// answer went out (a loaded machine stretches the pauses between them); the
// boot loader sends them before the echo, so the echo then comes last,
// after nothing but menu text. Line noise in front is no menu text.
bool isZeroEcho(const QByteArray &buffer)
{
    if (buffer.isEmpty())
        return false;
    return buffer.at(0) == '0' || (buffer.endsWith('0') && isMenuText(buffer.chopped(1)));
}

QByteArray frame(quint8 number, const QByteArray &payload)
{
    QByteArray block;
    block.reserve(3 + BlockSize + 2);
    block += STX;
    block += char(number);
    block += char(255 - number);
    block += payload;
    const quint16 crc = FirmwareDownloader::crc16(payload);
    block += char(crc >> 8);
    block += char(crc & 0xFF);
    return block;
}

} // namespace

FirmwareDownloader::FirmwareDownloader(QObject *parent)
    : QObject(parent)
    , m_portFinder(&FirmwareDownloader::bootLoaderPorts)
    , m_port(new QSerialPort(this))
    , m_watchdog(new QTimer(this))
    , m_openRetry(new QTimer(this))
{
    m_watchdog->setSingleShot(true);
    m_watchdog->setInterval(DefaultWatchdogMs);
    connect(m_watchdog, &QTimer::timeout, this, &FirmwareDownloader::onBootTimeout);
    connect(m_port, &QSerialPort::readyRead, this, &FirmwareDownloader::onSerialReadyRead);
    connect(m_port, &QSerialPort::errorOccurred, this,
        [this](QSerialPort::SerialPortError error) { onSerialError(int(error)); });
    m_openRetry->setInterval(OpenRetryIntervalMs);
    connect(m_openRetry, &QTimer::timeout, this, [this] {
        if (openPort()) {
            m_openRetry->stop();
            beginSession();
        } else if (m_openRetryClock.elapsed() >= m_openRetryMs) {
            m_openRetry->stop();
            fail(QStringLiteral("[错误信息]  升级失败,串口无法打开"));
        }
    });
}

FirmwareDownloader::~FirmwareDownloader()
{
    ++m_session;
    if (m_port->isOpen())
        m_port->close();
}

void FirmwareDownloader::setWatchdogMs(int ms)
{
    m_watchdog->setInterval(ms);
}

bool FirmwareDownloader::isBootLoaderPort(const QSerialPortInfo &info)
{
    return info.hasVendorIdentifier() && info.hasProductIdentifier()
        && info.vendorIdentifier() == BootVendorId && info.productIdentifier() == BootProductId;
}

QSerialPortInfo FirmwareDownloader::portInfo(const QString &portNameOrLocation)
{
    // QSerialPortInfo(name) compares the short name only, so a device node
    // as udev announces it would never be found that way.
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos) {
        if (info.systemLocation() == portNameOrLocation || info.portName() == portNameOrLocation)
            return info;
    }
    return QSerialPortInfo();
}

bool FirmwareDownloader::isUsableBootLoaderPort(const QString &portName)
{
    // udev announces the device node ("/dev/ttyACM0").
    const QSerialPortInfo info = portInfo(portName);
    if (info.isNull() || !isBootLoaderPort(info))
        return false;
    // Only a port this user can open is worth handing on.
    QSerialPort port(info);
    if (!port.open(QIODevice::ReadWrite))
        return false;
    port.close();
    return true;
}

QStringList FirmwareDownloader::bootLoaderPorts()
{
    QStringList ports;
    const auto infos = QSerialPortInfo::availablePorts();
    for (const QSerialPortInfo &info : infos)
        if (isBootLoaderPort(info))
            ports << info.systemLocation();
    return ports;
}

bool FirmwareDownloader::isTransferring() const
{
    return m_port->isOpen();
}

bool FirmwareDownloader::isDownloading() const
{
    return m_port->isOpen() || m_openRetry->isActive();
}

void FirmwareDownloader::stop()
{
    m_openRetry->stop();
    stopPortWait();
    m_watchdog->stop();
    if (m_port->isOpen()) {
        m_port->clear();
        m_port->close();
    }
    // A step in its pause sees the new session and writes nothing more.
    ++m_session;
}

void FirmwareDownloader::report(const QString &line)
{
    qCDebug(lcUpdate).noquote() << line;
    emit logLine(line);
}

FirmwareDownloader::LoadResult FirmwareDownloader::loadImageFile(const QString &path)
{
    // Never a plain open and readAll: a FIFO would block the window in the
    // open call, /dev/zero would never end, a huge file would be half-sent.
    const BoundedFile::Result file = BoundedFile::read(path, FirmwareImage::MaxFileBytes);
    if (file.status == BoundedFile::Status::Missing
        || file.status == BoundedFile::Status::Unreadable)
        return NotOpened;
    qCDebug(lcUpdate).noquote() << "[程序文件]  " << path;
    emit logLine(QStringLiteral("[程序文件]  ") + path);
    m_filePath = path;
    if (file.status != BoundedFile::Status::Read)
        return refuseImage(QStringLiteral("[错误信息]  程序文件未加载: ") + file.reason);
    const QByteArray &data = file.data;

    const QString defect = FirmwareImage::shellDefect(data);
    if (!defect.isEmpty())
        return refuseImage(
            QStringLiteral("[错误信息]  加壳文件") + defect + QStringLiteral(",未加载"));
    const QByteArray opened = FirmwareImage::unshellImage(data);
    if (!opened.isEmpty()) {
        emit logLine(QStringLiteral("[程序文件]  bin文件为加壳文件"));
        m_image = opened;
    } else if (FirmwareImage::hasShellTrailer(data)) {
        // A shelled file that opens to nothing: sending the file itself would
        // flash cipher text, so nothing is loaded.
        return refuseImage(QStringLiteral("[错误信息]  加壳文件中没有程序数据,未加载"));
    } else {
        emit logLine(QStringLiteral("[程序文件]  bin文件为原始文件"));
        m_image = data;
    }

    m_packetCount = FirmwareImage::packetCount(m_image.size());
    qCDebug(lcUpdate).noquote() << "[程序文件]  bin文件大小为 :" << m_image.size()
                                << "    总包数为 ： " << m_packetCount;
    emit logLine(QStringLiteral("[程序文件]  bin文件大小为 :%1    总包数为 ： %2")
                     .arg(m_image.size())
                     .arg(m_packetCount));
    emit progressRangeChanged(m_packetCount);

    const QString chip = FirmwareImage::chipType(m_image);
    qCDebug(lcUpdate).noquote() << "[程序文件]  芯片类型 :" << chip;
    emit logLine(QStringLiteral("[程序文件]  芯片类型 :") + chip);
    return Loaded;
}

FirmwareDownloader::LoadResult FirmwareDownloader::refuseImage(const QString &line)
{
    report(line);
    m_image.clear();
    m_packetCount = 0;
    emit progressRangeChanged(0);
    return Refused;
}

void FirmwareDownloader::fail(const QString &line)
{
    report(line);
    emit stateRequested(UpdateState::Failed);
    emit finished(false);
}

void FirmwareDownloader::stopPortWait()
{
    if (m_portWaitTimerId != 0) {
        killTimer(m_portWaitTimerId);
        m_portWaitTimerId = 0;
    }
}

QString FirmwareDownloader::elapsedSeconds() const
{
    return QString::number(m_elapsedClock.elapsed() / 1000.0, 'g', 6);
}

void FirmwareDownloader::startBurning()
{
    // A transfer that is already under way is not disturbed by a second start.
    if (isDownloading())
        return;
    if (m_image.isEmpty()) {
        fail(NoImage);
        return;
    }
    report(QStringLiteral("[信息]  开始烧录"));

    const QString port = findBootPort();
    if (!port.isEmpty()) {
        // With no wait running, onSerialPortFound starts the clock.
        stopPortWait();
        onSerialPortFound(port);
        return;
    }
    if (m_bootRequest && m_bootRequest()) {
        report(QStringLiteral("[信息]  切换串口中......"));
        m_elapsedClock.restart();
        // A repeated start replaces the wait rather than leaving an orphan timer.
        stopPortWait();
        m_portWaitTimerId = startTimer(m_portWaitMs, Qt::CoarseTimer);
    } else {
        fail(QStringLiteral("[错误信息]  切换串口失败,HID通信可能未打开"));
    }
}

QString FirmwareDownloader::findBootPort() const
{
    const QStringList candidates = m_portFinder ? m_portFinder() : QStringList();
    if (candidates.isEmpty())
        return QString();
    // Only the first matching port is tried: a boot loader that is there but
    // busy is not replaced by another.
    QSerialPort trial;
    trial.setPortName(candidates.first());
    if (!trial.open(QIODevice::ReadWrite))
        return QString();
    trial.close();
    return candidates.first();
}

void FirmwareDownloader::onSerialPortFound(const QSerialPortInfo &info)
{
    onSerialPortFound(info.systemLocation());
}

void FirmwareDownloader::onSerialPortFound(const QString &portName)
{
    // The system may announce the same port again while it is in use.
    if (isDownloading())
        return;
    if (m_image.isEmpty()) {
        stopPortWait();
        fail(NoImage);
        return;
    }
    // The time shown counts from the hand-off when there was one.
    if (m_portWaitTimerId == 0)
        m_elapsedClock.restart();
    // From here on the open retries, not the port wait, bound the attempt.
    stopPortWait();

    emit stateRequested(UpdateState::Downloading);
    m_port->setPortName(portName);
    m_port->setBaudRate(QSerialPort::Baud115200, QSerialPort::AllDirections);
    if (openPort()) {
        beginSession();
        return;
    }
    m_openRetryClock.start();
    m_openRetry->start();
}

bool FirmwareDownloader::openPort()
{
    return m_port->open(QIODevice::ReadWrite);
}

void FirmwareDownloader::beginSession()
{
    ++m_session;
    report(
        QStringLiteral("[信息]  识别到串口,时间为  ") + elapsedSeconds() + QStringLiteral("  s"));

    // Whatever a previous attempt left in the port is no reply to this one.
    m_port->clear(QSerialPort::Input);
    m_rxBuffer.clear();
    m_port->write(QByteArray(1, 'k'));
    m_step = 0;
    // One period for the dialogue and the whole transfer; traffic does not
    // extend it.
    m_watchdog->start();
}

void FirmwareDownloader::onSerialError(int error)
{
    // The port went away (unplugged, the boot loader reset): reads would
    // fail at once, over and over, until the watchdog. A hung-up terminal
    // reads as end of file, which Qt reports as a read error.
    const bool lost = error == QSerialPort::ResourceError || error == QSerialPort::ReadError
        || error == QSerialPort::WriteError || error == QSerialPort::DeviceNotFoundError;
    if (!lost || !m_port->isOpen())
        return;
    m_port->close();
    ++m_session;
    m_watchdog->stop();
    fail(QStringLiteral("[错误信息]  升级失败,串口数据中断"));
}

qint64 FirmwareDownloader::waitMs(int ms)
{
    return processEventsFor(qint64(ms) * 1000000) / 1000000;
}

bool FirmwareDownloader::takeInput()
{
    const QByteArray bytes = m_port->readAll();
    m_rxBuffer += bytes;
    return !bytes.isEmpty();
}

bool FirmwareDownloader::send(const QByteArray &bytes, bool settle)
{
    const quint64 session = m_session;
    for (int pause = 0;; ++pause) {
        waitMs(WritePauseMs);
        // The watchdog (or the owner) may have ended the session meanwhile.
        if (session != m_session || !m_port->isOpen())
            return false;
        // Bytes that came during the pause are not announced again while
        // this step runs: they are taken now, as part of the reply being
        // answered. Left in the port they would come in front of the reply
        // to this write and hide it.
        if (!takeInput() || !settle || pause + 1 >= MaxSettlePauses)
            break;
    }
    m_rxBuffer.clear();
    if (m_port->write(bytes) != bytes.size())
        return false;
    // Hand the bytes to the driver now rather than on the next loop pass:
    // the boot loader's answer is what the next step waits for.
    m_port->flush();
    return true;
}

void FirmwareDownloader::onSerialReadyRead()
{
    // The step that is running takes these bytes after its pause.
    if (m_inStep)
        return;
    m_inStep = true;
    takeInput();
    while (m_port->isOpen()) {
        if (runStep())
            continue;
        // Bytes that arrived while a step ran get no readyRead of their own.
        if (!takeInput())
            break;
    }
    m_inStep = false;
}

bool FirmwareDownloader::answerConsole(
    bool expectedReplySeen, const QByteArray &answer, bool settle)
{
    if (!expectedReplySeen)
        return false;
    if (!send(answer, settle))
        return false;
    ++m_step;
    return true;
}

bool FirmwareDownloader::runStep()
{
    switch (m_step) {
    case 0:
        return answerConsole(m_rxBuffer.contains('k'), QByteArray(1, 't'));
    case 1:
        return answerConsole(m_rxBuffer.contains('t'), QByteArray(1, CR));
    case 2:
        // The whole menu is taken before the answer, so its tail cannot
        // come in front of the echo that the next step looks for.
        return answerConsole(m_rxBuffer.size() > BannerThreshold, QByteArray(1, '0'), true);
    case 3:
        return answerConsole(isZeroEcho(m_rxBuffer), QByteArray(1, CR));
    case 4:
        if (!m_rxBuffer.contains(CRC_REQUEST))
            return false;
        m_blocksSent = 0;
        if (!send(makeHeaderBlock(m_filePath, m_image.size())))
            return false;
        m_step = 5;
        return true;
    case 5:
        if (!m_rxBuffer.contains(ACK))
            return false;
        if (m_blocksSent < m_packetCount) {
            if (!send(makeDataBlock(m_image, m_blocksSent)))
                return false;
            ++m_blocksSent;
            report(QStringLiteral("[信息]  当前发送： 第 %1 包......").arg(m_blocksSent));
        } else {
            if (!send(makeEndOfTransfer()))
                return false;
            m_step = 6;
        }
        emit progressChanged(m_blocksSent);
        return true;
    case 6:
        if (!m_rxBuffer.contains(ACK))
            return false;
        succeed();
        return true;
    default:
        return false;
    }
}

void FirmwareDownloader::succeed()
{
    const QString seconds = elapsedSeconds();
    qCDebug(lcUpdate).noquote() << "[信息]  升级总共用时 ：   " << seconds << " s";
    qCDebug(lcUpdate).noquote() << "[信息]  升级成功!!!!!!! ";
    emit logLine(QStringLiteral("[信息]  升级总共用时 ：   ") + seconds + QStringLiteral(" s"));
    emit logLine(QStringLiteral("[信息]  升级成功!!!!!!! "));
    m_rxBuffer.clear();
    m_port->clear();
    m_port->close();
    ++m_session;
    m_watchdog->stop();
    m_step = IdleStep;
    emit stateRequested(UpdateState::Success);
    emit finished(true);
}

void FirmwareDownloader::onBootTimeout()
{
    // The one line that goes to the log view only.
    emit logLine(QStringLiteral("[错误信息]  升级失败,串口数据中断"));
    if (m_port->isOpen()) {
        m_port->clear();
        m_port->close();
    }
    ++m_session;
    emit stateRequested(UpdateState::Failed);
    emit finished(false);
}

void FirmwareDownloader::timerEvent(QTimerEvent *event)
{
    if (event->timerId() != m_portWaitTimerId) {
        QObject::timerEvent(event);
        return;
    }
    stopPortWait();
    fail(QStringLiteral("[错误信息]  升级失败,未找到可用串口"));
}

quint16 FirmwareDownloader::crc16(const QByteArray &data)
{
    quint16 crc = 0;
    for (const char byte : data) {
        crc ^= quint16(quint8(byte)) << 8;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc & 0x8000) ? quint16((crc << 1) ^ 0x1021) : quint16(crc << 1);
    }
    return crc;
}

QByteArray FirmwareDownloader::makeHeaderBlock(const QString &filePath, qint64 size)
{
    const QString name = filePath.mid(filePath.lastIndexOf(QLatin1Char('/')) + 1);
    const QByteArray sizeText = QByteArray::number(size);
    // A name too long for the block is cut so the size field still fits.
    const QByteArray nameBytes = name.toLocal8Bit().left(BlockSize - sizeText.size() - 2);
    QByteArray payload = nameBytes + '\0' + sizeText + '\0';
    payload.append(QByteArray(BlockSize - payload.size(), '\0'));
    return frame(0, payload);
}

QByteArray FirmwareDownloader::makeDataBlock(const QByteArray &image, int blocksSent)
{
    QByteArray payload = image.mid(blocksSent * BlockSize, BlockSize);
    if (payload.size() < BlockSize)
        payload.append(QByteArray(BlockSize - payload.size(), FILLER));
    return frame(quint8((blocksSent + 1) % 256), payload);
}

QByteArray FirmwareDownloader::makeEndOfTransfer()
{
    return QByteArray(1, EOT);
}
