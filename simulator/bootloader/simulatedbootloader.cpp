/*
 * Runs a YMODEM-1K receiver behind a short console dialogue on the master side of a
 * pseudo-terminal. start() opens the pair and a stop pipe, then runs serve() on its own thread.
 * serve() polls the master and the pipe and collects bytes for processInput(), which drives the
 * Phase machine: the console characters k, t, CR, 0, CR lead to Header, STX frames cut out by
 * takeBlock() go to acceptHeader() or acceptDataBlock(), and EOT ends in finishTransfer(). Phase,
 * expected block and m_data belong to the loader thread. The results sit under m_mutex for readers
 * on other threads. stop() wakes the thread through the pipe, waits for it, then closes every
 * descriptor.
 */
#include "simulator/bootloader/simulatedbootloader.h"

#include <QMutexLocker>
#include <QThread>

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <termios.h>
#include <unistd.h>

namespace {

constexpr char STX = 0x02;
constexpr char EOT = 0x04;
constexpr char ACK = 0x06;
constexpr char NAK = 0x15;
constexpr char CR = 0x0D;
constexpr int BlockSize = 1024;
// STX, block number, its complement, 1024 payload bytes and two CRC bytes: 1029 in all.
constexpr int FrameSize = 3 + BlockSize + 2;

// The receiver's own CRC-16/XMODEM (polynomial 0x1021, initial value 0, no
// reflection), table-driven, so a fault in the program's bit-by-bit sender
// CRC cannot hide behind the same code checking it.
constexpr std::array<quint16, 256> crcTable()
{
    std::array<quint16, 256> table {};
    for (int i = 0; i < 256; ++i) {
        // Each entry is the CRC of the byte i alone; for i = 1 the value 0x0100 reaches 0x8000
        // after seven shifts, so the eighth yields 0x1021.
        quint16 value = quint16(i << 8);
        for (int bit = 0; bit < 8; ++bit)
            value = quint16((value & 0x8000) ? (value << 1) ^ 0x1021 : value << 1);
        table[size_t(i)] = value;
    }
    return table;
}
constexpr std::array<quint16, 256> CrcTable = crcTable();

constexpr quint16 receiverCrc(const char *data, size_t size)
{
    quint16 crc = 0;
    for (size_t i = 0; i < size; ++i)
        crc = quint16((crc << 8) ^ CrcTable[((crc >> 8) ^ quint8(data[i])) & 0xFF]);
    return crc;
}
// The published check value of CRC-16/XMODEM.
static_assert(receiverCrc("123456789", 9) == 0x31C3);

QByteArray banner(int length)
{
    QByteArray text = "\r\n Boot loader V2.1\r\n"
                      " [0] Download image to internal flash\r\n"
                      " [1] Upload image from internal flash\r\n"
                      " [2] Execute the new program\r\n"
                      " [3] Erase application area\r\n"
                      " [4] Show chip information\r\n"
                      "=================================================\r\n";
    // The reply is padded with '=' or cut so it is exactly length bytes, whatever the text's own
    // length.
    while (text.size() < length)
        text += '=';
    text.truncate(length);
    return text;
}

void setRaw(int fd)
{
    termios tio {};
    // When the attributes cannot be read, the terminal is left as it is.
    if (tcgetattr(fd, &tio) != 0)
        return;
    cfmakeraw(&tio);
    cfsetispeed(&tio, B115200);
    cfsetospeed(&tio, B115200);
    tcsetattr(fd, TCSANOW, &tio);
}

} // namespace

SimulatedBootLoader::SimulatedBootLoader(QObject *parent)
    : QObject(parent)
{
}

SimulatedBootLoader::~SimulatedBootLoader()
{
    stop();
}

QString SimulatedBootLoader::start()
{
    // A second start() returns the port already served.
    if (m_thread)
        return m_portName;
    m_masterFd = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_masterFd < 0)
        return QString();
    // Every failure path closes whatever was opened so far and leaves all descriptors at -1.
    if (grantpt(m_masterFd) != 0 || unlockpt(m_masterFd) != 0) {
        closeFds();
        return QString();
    }
    char name[128];
    if (ptsname_r(m_masterFd, name, sizeof name) != 0) {
        closeFds();
        return QString();
    }
    m_slaveFd = ::open(name, O_RDWR | O_NOCTTY | O_CLOEXEC);
    if (m_slaveFd < 0 || pipe2(m_stopPipe, O_CLOEXEC) != 0) {
        closeFds();
        return QString();
    }
    // No echo and no line editing: the host's carriage returns and binary
    // blocks must pass through untouched.
    setRaw(m_slaveFd);
    // Non-blocking, so a read after poll() never stalls the thread.
    fcntl(m_masterFd, F_SETFL, fcntl(m_masterFd, F_GETFL) | O_NONBLOCK);

    m_portName = QString::fromLocal8Bit(name);
    m_phase = Phase::WaitK;
    m_thread = QThread::create([this] { serve(); });
    m_thread->start();
    return m_portName;
}

void SimulatedBootLoader::stop()
{
    if (m_thread) {
        // A byte in the pipe makes poll() in serve() return, and serve() then ends; if the thread
        // has already ended (Vanish), wait() returns at once.
        if (m_stopPipe[1] >= 0) {
            const char wake = 'q';
            [[maybe_unused]] const ssize_t n = ::write(m_stopPipe[1], &wake, 1);
        }
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
    closeFds();
}

bool SimulatedBootLoader::isRunning() const
{
    return m_thread && m_thread->isRunning();
}

void SimulatedBootLoader::closeFds()
{
    // Each descriptor is reset to -1, so a second call closes nothing twice.
    for (int *fd : { &m_masterFd, &m_slaveFd, &m_stopPipe[0], &m_stopPipe[1] }) {
        if (*fd >= 0)
            ::close(*fd);
        *fd = -1;
    }
}

void SimulatedBootLoader::serve()
{
    QByteArray input;
    char buffer[4096];
    for (;;) {
        pollfd fds[2] = { { m_masterFd, POLLIN, 0 }, { m_stopPipe[0], POLLIN, 0 } };
        // No timeout: the thread sleeps until the host writes or stop() is called.
        const int ready = ::poll(fds, 2, -1);
        if (ready < 0) {
            if (errno == EINTR)
                continue;
            return;
        }
        // The stop pipe is checked first, so stopping wins over pending input.
        if (fds[1].revents)
            return;
        if (!(fds[0].revents & POLLIN))
            continue;
        const ssize_t n = ::read(m_masterFd, buffer, sizeof buffer);
        // With the master non-blocking, an empty read (EAGAIN) just goes back to polling.
        if (n <= 0)
            continue;
        // input keeps unprocessed bytes between reads, so a frame split across reads is completed
        // by a later one.
        input.append(buffer, int(n));
        if (!processInput(input))
            return;
    }
}

void SimulatedBootLoader::reply(const QByteArray &bytes)
{
    if (m_fault == Silent)
        return;
    QByteArray out = bytes;
    if (m_fault == NoisyReplies)
        out.prepend("\xff\xfe\x11");
    if (m_fault != SplitReplies) {
        [[maybe_unused]] const ssize_t n = ::write(m_masterFd, out.constData(), size_t(out.size()));
        return;
    }
    // USB full-speed CDC delivers at most 64 bytes a packet, and a boot
    // loader's firmware queues about one packet a 1 ms frame: a long reply
    // reaches the host as several reads, a frame apart.
    for (int at = 0; at < out.size(); at += 64) {
        if (at > 0)
            QThread::usleep(1000);
        const QByteArray piece = out.mid(at, 64);
        [[maybe_unused]] const ssize_t n
            = ::write(m_masterFd, piece.constData(), size_t(piece.size()));
    }
}

bool SimulatedBootLoader::takeBlock(
    QByteArray &input, QByteArray &payload, quint8 &number, bool &crcOk)
{
    // An incomplete frame is left in input untouched, to be parsed again once more bytes arrive.
    if (input.size() < FrameSize)
        return false;
    number = quint8(input.at(1));
    // Block 1 must carry 0xFE as its complement.
    const bool numberOk = quint8(input.at(2)) == quint8(255 - number);
    payload = input.mid(3, BlockSize);
    const quint16 crc
        = quint16((quint8(input.at(3 + BlockSize)) << 8) | quint8(input.at(4 + BlockSize)));
    // A bad complement counts as a CRC error too.
    crcOk = numberOk && crc == receiverCrc(payload.constData(), size_t(payload.size()));
    // The frame is dropped even when bad, so the sender's retransmission is parsed from its own
    // STX.
    input.remove(0, FrameSize);
    return true;
}

bool SimulatedBootLoader::processInput(QByteArray &input)
{
    while (!input.isEmpty()) {
        if (m_phase != Phase::Header && m_phase != Phase::Data) {
            // The console takes one character at a time and ignores strays.
            const char c = input.at(0);
            input.remove(0, 1);
            handleConsoleChar(c);
            continue;
        }
        // EOT ends the transfer only in Data; in Header it is skipped like any other byte before
        // an STX.
        if (m_phase == Phase::Data && input.at(0) == EOT) {
            input.remove(0, 1);
            finishTransfer();
            continue;
        }
        // Skipping bytes until an STX resynchronises after noise.
        if (input.at(0) != STX) {
            input.remove(0, 1);
            continue;
        }
        QByteArray payload;
        quint8 number = 0;
        bool crcOk = false;
        if (!takeBlock(input, payload, number, crcOk))
            return true; // the rest of the block is still on its way
        if (!crcOk) {
            // Counted under the mutex because crcErrors() reads it from other threads; it is never
            // reset, so it adds up over transfers.
            QMutexLocker lock(&m_mutex);
            ++m_crcErrors;
        }
        if (m_phase == Phase::Header)
            acceptHeader(payload, number, crcOk);
        else if (!acceptDataBlock(payload, number, crcOk))
            return false;
    }
    return true;
}

void SimulatedBootLoader::handleConsoleChar(char c)
{
    // 'k' restarts from every console phase, Done included.
    if (c == 'k') {
        // A new attempt always starts over.
        m_phase = Phase::WaitT;
        reply("k");
    } else if (m_phase == Phase::WaitT && c == 't') {
        m_phase = Phase::WaitMenu;
        reply("t");
    } else if (m_phase == Phase::WaitMenu && c == CR) {
        m_phase = Phase::WaitZero;
        const QByteArray menu = banner(m_fault == ShortBanner ? 219 : 300);
        if (m_fault == SlowMenuTail) {
            // The host sees all but the last 20 bytes, and the last 20 only 30 ms later.
            reply(menu.left(menu.size() - 20));
            QThread::msleep(30);
            reply(menu.right(20));
        } else {
            reply(menu);
        }
    } else if (m_phase == Phase::WaitZero && c == '0') {
        m_phase = Phase::WaitStart;
        reply("0");
    } else if (m_phase == Phase::WaitStart && c == CR) {
        // Per-transfer state is reset here, before the 'C' that asks for the header block in CRC
        // mode.
        m_phase = Phase::Header;
        m_expectedBlock = 1;
        m_data.clear();
        {
            QMutexLocker lock(&m_mutex);
            m_image.clear();
            m_fileName.clear();
            m_fileSize = -1;
            m_blocks = 0;
            m_complete = false;
        }
        reply("C");
    }
}

void SimulatedBootLoader::acceptHeader(const QByteArray &payload, quint8 number, bool crcOk)
{
    // The header must be block 0 with a good CRC.
    if (!crcOk || number != 0) {
        reply(QByteArray(1, NAK));
        return;
    }
    // For the payload "app.bin\0" "2048\0": nameEnd 7, sizeEnd 12, and the size field is mid(8, 4)
    // = "2048"; a field holding anything but the number fails to parse and leaves -1.
    const int nameEnd = payload.indexOf('\0');
    const int sizeEnd = payload.indexOf('\0', nameEnd + 1);
    {
        QMutexLocker lock(&m_mutex);
        m_fileName = QString::fromLocal8Bit(payload.left(nameEnd));
        bool ok = false;
        const qint64 size = payload.mid(nameEnd + 1, sizeEnd - nameEnd - 1).toLongLong(&ok);
        m_fileSize = ok ? size : -1;
    }
    m_phase = Phase::Data;
    // ACK accepts the header, and 'C' asks for the first data block.
    reply(QByteArray(1, ACK) + 'C');
}

bool SimulatedBootLoader::acceptDataBlock(const QByteArray &payload, quint8 number, bool crcOk)
{
    // NakData refuses every block, so no data is ever stored.
    if (m_fault == NakData || !crcOk) {
        reply(QByteArray(1, NAK));
        return true;
    }
    // m_expectedBlock is a quint8 and wraps like the block numbers do: after 255 it expects 0.
    if (number == m_expectedBlock) {
        m_data += payload;
        ++m_expectedBlock;
        QMutexLocker lock(&m_mutex);
        ++m_blocks;
    } else if (number != quint8(m_expectedBlock - 1)) {
        // Neither the next block nor a repeat of the last one.
        reply(QByteArray(1, NAK));
        return true;
    }
    // The first accepted block closes the terminal before its ACK, and serve() ends.
    if (m_fault == Vanish) {
        // Only the terminal goes; the stop pipe stays for stop().
        ::close(m_masterFd);
        ::close(m_slaveFd);
        m_masterFd = m_slaveFd = -1;
        return false;
    }
    reply(QByteArray(1, ACK));
    return true;
}

void SimulatedBootLoader::finishTransfer()
{
    {
        QMutexLocker lock(&m_mutex);
        // Data arrives in whole blocks and is cut to the declared size: a 1500-byte file comes as
        // 2048 bytes and is trimmed to 1500.
        m_image = m_fileSize >= 0 ? m_data.left(int(m_fileSize)) : m_data;
        m_complete = true;
    }
    m_phase = Phase::Done;
    reply(QByteArray(1, ACK));
    // Emitted on the loader thread, so receivers in other threads need a queued connection.
    emit transferFinished();
}

QByteArray SimulatedBootLoader::receivedImage() const
{
    QMutexLocker lock(&m_mutex);
    return m_image;
}

QString SimulatedBootLoader::receivedFileName() const
{
    QMutexLocker lock(&m_mutex);
    return m_fileName;
}

qint64 SimulatedBootLoader::receivedFileSize() const
{
    QMutexLocker lock(&m_mutex);
    return m_fileSize;
}

int SimulatedBootLoader::blocksReceived() const
{
    QMutexLocker lock(&m_mutex);
    return m_blocks;
}

int SimulatedBootLoader::crcErrors() const
{
    QMutexLocker lock(&m_mutex);
    return m_crcErrors;
}

bool SimulatedBootLoader::transferComplete() const
{
    QMutexLocker lock(&m_mutex);
    return m_complete;
}
