/*
 * Tests for FirmwareDownloader, run against a SimulatedBootLoader serving a serial port. The
 * static block builders are checked byte by byte. Full runs go through Bench, which writes an
 * image to a temporary directory and loads it, swaps port discovery and the boot request for
 * lambdas, and records signals with QSignalSpy. Each run waits for `finished`, then checks the
 * last state, the log lines and what the simulator received. An image must be loaded before
 * startBurning or onSerialPortFound, or the attempt is refused.
 */
#include "simulator/bootloader/simulatedbootloader.h"
#include "update/firmwaredownloader.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTimer>
#include <QTest>

namespace {

// Fills the buffer with repeatable pseudo-random bytes from a linear congruential generator, so
// images built with the same seed compare equal byte for byte and different seeds give different
// images; a size of 0 gives an empty array.
QByteArray pattern(int size, int seed = 1)
{
    QByteArray out(size, '\0');
    quint32 x = quint32(seed) * 2654435761u + 1;
    for (char &c : out) {
        x = x * 1103515245u + 12345u;
        // Each byte is bits 16 to 23 of the generator state.
        c = char(x >> 16);
    }
    return out;
}

// A download engine wired to a temporary image file, with short timeouts.
struct Bench {
    QTemporaryDir dir;
    FirmwareDownloader downloader;
    // The spies are connected in the member initialisers, so they record every signal from the
    // first call on; `states` holds the UpdateState value as an int argument.
    QSignalSpy states { &downloader, &FirmwareDownloader::stateRequested };
    QSignalSpy lines { &downloader, &FirmwareDownloader::logLine };
    QSignalSpy finished { &downloader, &FirmwareDownloader::finished };
    // Counts calls to the boot-request hook; successful runs that find their port up front expect
    // 0.
    int bootRequests = 0;

    Bench(int watchdogMs, int portWaitMs)
    {
        downloader.setWatchdogMs(watchdogMs);
        downloader.setPortWaitMs(portWaitMs);
        // With no ports reported by default, startBurning has to take the boot-request hand-off
        // unless a test installs its own finder.
        downloader.setPortFinder([] { return QStringList(); });
        downloader.setBootRequest([this] {
            ++bootRequests;
            return true;
        });
    }

    // Returns false if the file cannot be fully written or loadImageFile does not answer Loaded.
    // The "no image" failure row passes an empty array and still verifies this, so the refusal it
    // expects comes later, at start. The default name is the one `transfer` expects the simulator
    // to receive.
    bool load(const QByteArray &image, const QString &name = QStringLiteral("VT7201_v2.bin"))
    {
        QFile file(dir.filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(image) != image.size())
            return false;
        // Closing flushes the data before the downloader reopens the file by name.
        file.close();
        return downloader.loadImageFile(file.fileName()) == FirmwareDownloader::Loaded;
    }

    QStringList logged() const
    {
        QStringList out;
        for (const auto &args : lines)
            out << args.at(0).toString();
        return out;
    }

    // Gives -1 when no state was emitted, so comparisons fail instead of indexing an empty spy.
    int lastState() const { return states.isEmpty() ? -1 : states.last().at(0).toInt(); }
};

} // namespace

class TestFirmwareDownloader : public QObject {
    Q_OBJECT

private slots:
    void crc16();
    void headerBlock();
    void dataBlocks();
    void transfer_data();
    void transfer();
    void failures_data();
    void failures();
    void portAnnouncedLater();
    void portAlreadyPresentSkipsHandOff();
    void portThatCannotBeOpened();
    void repeatedAnnouncementIgnored();
    void waitMsLetsEventsRun();
};

void TestFirmwareDownloader::crc16()
{
    // CRC-16/XMODEM check value.
    QCOMPARE(FirmwareDownloader::crc16("123456789"), quint16(0x31C3));
    // Empty input returns the initial value 0.
    QCOMPARE(FirmwareDownloader::crc16(QByteArray()), quint16(0));
}

void TestFirmwareDownloader::headerBlock()
{
    // Expected layout of 1029 bytes: 3 header bytes, 1024 data bytes and a 2-byte CRC. The header
    // is 02, block 00 and its complement ff. The data keeps only the base name, not the directory,
    // then NUL, the size in decimal, NUL and zero padding: 13 + 1 + 6 + 1 = 21 bytes. The CRC
    // covers the data only and is stored high byte first.
    const QByteArray block = FirmwareDownloader::makeHeaderBlock(
        QStringLiteral("/home/u/fw dir/VT7201_v2.bin"), 300000);
    QCOMPARE(block.size(), 1029);
    QCOMPARE(block.left(3), QByteArray::fromHex("0200ff"));
    const QByteArray data = block.mid(3, 1024);
    const QByteArray fields = QByteArray("VT7201_v2.bin\0"
                                         "300000\0",
        21);
    QCOMPARE(data.left(fields.size()), fields);
    QCOMPARE(data.mid(fields.size()), QByteArray(1024 - fields.size(), '\0'));
    const quint16 crc = FirmwareDownloader::crc16(data);
    QCOMPARE(quint8(block.at(1027)), quint8(crc >> 8));
    QCOMPARE(quint8(block.at(1028)), quint8(crc));

    // A name that would crowd out the size is cut, not the size.
    const QByteArray longName
        = FirmwareDownloader::makeHeaderBlock(QString(2000, QLatin1Char('n')), 1025).mid(3, 1024);
    // The data ends with NUL "1025" NUL and has no padding, so the name was cut to 1024 - 6 = 1018
    // bytes.
    QVERIFY(longName.endsWith(QByteArray("\0"
                                         "1025\0",
        6)));
}

void TestFirmwareDownloader::dataBlocks()
{
    // 262244 bytes make 257 blocks, indices 0 to 256. Index i carries bytes from i*1024 and is
    // numbered (i + 1) mod 256: index 0 is 01/fe, 255 wraps to 00/ff, and 256 is 01/fe again.
    const QByteArray image = pattern(256 * 1024 + 100);
    const QByteArray first = FirmwareDownloader::makeDataBlock(image, 0);
    QCOMPARE(first.left(3), QByteArray::fromHex("0201fe"));
    QCOMPARE(first.mid(3, 1024), image.left(1024));

    const QByteArray wrap = FirmwareDownloader::makeDataBlock(image, 255);
    QCOMPARE(first.size(), 1029);
    QCOMPARE(wrap.left(3), QByteArray::fromHex("0200ff"));
    QCOMPARE(FirmwareDownloader::makeDataBlock(image, 256).left(3), QByteArray::fromHex("0201fe"));

    const QByteArray last = FirmwareDownloader::makeDataBlock(image, 256);
    QCOMPARE(last.mid(3, 100), image.right(100));
    // The last block holds the remaining 100 bytes, and the other 924 are padded with 0x1A.
    QCOMPARE(last.mid(103, 924), QByteArray(924, 0x1A));
    const quint16 crc = FirmwareDownloader::crc16(last.mid(3, 1024));
    QCOMPARE(quint8(last.at(1027)), quint8(crc >> 8));
    QCOMPARE(quint8(last.at(1028)), quint8(crc));

    const QByteArray exact = pattern(2048);
    // With an exact multiple of 1024 there is no padding: index 1 is the second half, unchanged.
    QCOMPARE(FirmwareDownloader::makeDataBlock(exact, 1).mid(3, 1024), exact.mid(1024));
    QCOMPARE(FirmwareDownloader::makeEndOfTransfer(), QByteArray(1, 0x04));
}

void TestFirmwareDownloader::transfer_data()
{
    // Sizes sit on block boundaries: 1 and 1024 bytes give one block, 1025 and 2048 give two, and
    // 300000 gives 293, enough for block numbers to wrap past 255. The last two rows keep 5000
    // bytes (five blocks) and vary only the simulator fault.
    QTest::addColumn<int>("size");
    QTest::addColumn<int>("fault");
    QTest::newRow("1 byte") << 1 << int(SimulatedBootLoader::NoFault);
    QTest::newRow("1024 bytes") << 1024 << int(SimulatedBootLoader::NoFault);
    QTest::newRow("1025 bytes") << 1025 << int(SimulatedBootLoader::NoFault);
    QTest::newRow("2048 bytes") << 2048 << int(SimulatedBootLoader::NoFault);
    QTest::newRow("300000 bytes, block numbers wrap")
        << 300000 << int(SimulatedBootLoader::NoFault);
    QTest::newRow("replies in pieces") << 5000 << int(SimulatedBootLoader::SplitReplies);
    QTest::newRow("menu's end after the answer") << 5000 << int(SimulatedBootLoader::SlowMenuTail);
}

void TestFirmwareDownloader::transfer()
{
    QFETCH(int, size);
    QFETCH(int, fault);
    SimulatedBootLoader loader;
    loader.setFault(SimulatedBootLoader::Fault(fault));
    const QString port = loader.start();
    QVERIFY(!port.isEmpty());

    // The default watchdog keeps normal reply timing; the port finder below reports the
    // simulator's port at once, so no hand-off is made.
    Bench bench(FirmwareDownloader::DefaultWatchdogMs, 2000);
    bench.downloader.setPortFinder([port] { return QStringList { port }; });
    // Seeding with the size gives each row a different image.
    const QByteArray image = pattern(size, size);
    QVERIFY(bench.load(image));
    QSignalSpy progress(&bench.downloader, &FirmwareDownloader::progressChanged);

    bench.downloader.startBurning();
    QTRY_COMPARE_WITH_TIMEOUT(bench.finished.size(), 1, 15000);
    QCOMPARE(bench.finished.at(0).at(0).toBool(), true);
    QCOMPARE(bench.lastState(), int(UpdateState::Success));
    QCOMPARE(bench.bootRequests, 0);

    // Polled rather than checked once, because the simulator's state is read after the downloader
    // has reported the end.
    QTRY_VERIFY(loader.transferComplete());
    QCOMPARE(loader.receivedImage().size(), image.size());
    QVERIFY(loader.receivedImage() == image);
    QCOMPARE(loader.receivedFileName(), QStringLiteral("VT7201_v2.bin"));
    QCOMPARE(loader.receivedFileSize(), qint64(size));
    QCOMPARE(loader.crcErrors(), 0);
    // Ceiling division: 1025 bytes give 2 packets and 300000 give 293; the last progress value
    // must equal this.
    const int packets = (size + 1023) / 1024;
    QCOMPARE(loader.blocksReceived(), packets);
    QCOMPARE(progress.last().at(0).toInt(), packets);
    QCOMPARE(bench.downloader.step(), FirmwareDownloader::IdleStep);
    QVERIFY(!bench.downloader.isTransferring());

    const QStringList log = bench.logged();
    QVERIFY(log.contains(QStringLiteral("[信息]  开始烧录")));
    QVERIFY(log.contains(QStringLiteral("[信息]  当前发送： 第 %1 包......").arg(packets)));
    // The elapsed-time line must be second to last, right before the success line.
    QVERIFY(log.at(log.size() - 2).startsWith(QStringLiteral("[信息]  升级总共用时 ：   ")));
    QVERIFY(log.at(log.size() - 2).endsWith(QStringLiteral(" s")));
    QCOMPARE(log.last(), QStringLiteral("[信息]  升级成功!!!!!!! "));
}

void TestFirmwareDownloader::failures_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<bool>("loaderPresent");
    QTest::addColumn<int>("fault");
    QTest::addColumn<bool>("bootSent");
    QTest::addColumn<QString>("message");

    // 3000 bytes make three blocks. Without the loader the finder reports nothing, so the hand-off
    // runs: a false boot request fails at once, while a true one leads to the port wait running
    // out. With the loader present the port is found directly, and each fault has to end in the
    // interrupted-data message.
    const QByteArray image = pattern(3000);
    const QString interrupted = QStringLiteral("[错误信息]  升级失败,串口数据中断");
    QTest::newRow("no image") << QByteArray() << true << int(SimulatedBootLoader::NoFault) << true
                              << QStringLiteral("[错误信息]  请先打开正确程序文件");
    QTest::newRow("boot request not sent")
        << image << false << int(SimulatedBootLoader::NoFault) << false
        << QStringLiteral("[错误信息]  切换串口失败,HID通信可能未打开");
    QTest::newRow("no port appears") << image << false << int(SimulatedBootLoader::NoFault) << true
                                     << QStringLiteral("[错误信息]  升级失败,未找到可用串口");
    QTest::newRow("block answered with NAK")
        << image << true << int(SimulatedBootLoader::NakData) << true << interrupted;
    QTest::newRow("silent boot loader")
        << image << true << int(SimulatedBootLoader::Silent) << true << interrupted;
    QTest::newRow("menu of 219 bytes")
        << image << true << int(SimulatedBootLoader::ShortBanner) << true << interrupted;
    QTest::newRow("noise before the replies")
        << image << true << int(SimulatedBootLoader::NoisyReplies) << true << interrupted;
    QTest::newRow("port vanishes")
        << image << true << int(SimulatedBootLoader::Vanish) << true << interrupted;
}

void TestFirmwareDownloader::failures()
{
    QFETCH(QByteArray, image);
    QFETCH(bool, loaderPresent);
    QFETCH(int, fault);
    QFETCH(bool, bootSent);
    QFETCH(QString, message);

    SimulatedBootLoader loader;
    loader.setFault(SimulatedBootLoader::Fault(fault));
    QString port;
    if (loaderPresent) {
        port = loader.start();
        QVERIFY(!port.isEmpty());
    }
    // A 250 ms watchdog and a 150 ms port wait keep every row well inside the 5000 ms wait below.
    Bench bench(250, 150);
    bench.downloader.setPortFinder(
        [port] { return port.isEmpty() ? QStringList() : QStringList { port }; });
    // Replaces Bench's hook but keeps counting into the same field, and returns the row's result.
    bench.downloader.setBootRequest([&bench, bootSent] {
        ++bench.bootRequests;
        return bootSent;
    });
    QVERIFY(bench.load(image));

    bench.downloader.startBurning();
    QTRY_COMPARE_WITH_TIMEOUT(bench.finished.size(), 1, 5000);
    QCOMPARE(bench.finished.at(0).at(0).toBool(), false);
    QCOMPARE(bench.lastState(), int(UpdateState::Failed));
    QCOMPARE(bench.logged().last(), message);
    QVERIFY(!bench.downloader.isTransferring());
    QVERIFY(!bench.downloader.isPortWaiting());
    QVERIFY(!loader.transferComplete());
    // Nothing else ends the attempt a second time later.
    QTest::qWait(300);
    QCOMPARE(bench.finished.size(), 1);
}

// The simulator only starts inside the boot-request hook, and the finder still reports nothing, so
// startBurning returns while waiting. The port is then announced by hand, as a device notice
// would.
void TestFirmwareDownloader::portAnnouncedLater()
{
    SimulatedBootLoader loader;
    Bench bench(FirmwareDownloader::DefaultWatchdogMs, 5000);
    QVERIFY(bench.load(pattern(4096)));
    QString port;
    bench.downloader.setBootRequest([&] {
        ++bench.bootRequests;
        port = loader.start();
        return true;
    });
    bench.downloader.startBurning();
    QCOMPARE(bench.bootRequests, 1);
    QVERIFY(bench.downloader.isPortWaiting());
    QCOMPARE(bench.logged().last(), QStringLiteral("[信息]  切换串口中......"));
    QVERIFY(!port.isEmpty());

    bench.downloader.onSerialPortFound(port);
    QVERIFY(!bench.downloader.isPortWaiting());
    // The first state emitted in the whole run is Downloading, so waiting for the port emitted
    // none.
    QCOMPARE(bench.states.first().at(0).toInt(), int(UpdateState::Downloading));
    QVERIFY(bench.logged().last().startsWith(QStringLiteral("[信息]  识别到串口,时间为  ")));
    QVERIFY(bench.logged().last().endsWith(QStringLiteral("  s")));
    QTRY_COMPARE_WITH_TIMEOUT(bench.finished.size(), 1, 15000);
    QCOMPARE(bench.lastState(), int(UpdateState::Success));
    QVERIFY(loader.receivedImage() == pattern(4096));
}

void TestFirmwareDownloader::portAlreadyPresentSkipsHandOff()
{
    SimulatedBootLoader loader;
    const QString port = loader.start();
    Bench bench(FirmwareDownloader::DefaultWatchdogMs, 200);
    bench.downloader.setPortFinder([port] { return QStringList { port }; });
    QVERIFY(bench.load(pattern(10)));
    bench.downloader.startBurning();
    // These checks run right after startBurning returns: a port that is already listed starts the
    // transfer at once, with no boot request.
    QCOMPARE(bench.bootRequests, 0);
    QVERIFY(!bench.downloader.isPortWaiting());
    QVERIFY(bench.downloader.isTransferring());
    QTRY_COMPARE_WITH_TIMEOUT(bench.finished.size(), 1, 15000);
    QCOMPARE(bench.lastState(), int(UpdateState::Success));
}

void TestFirmwareDownloader::portThatCannotBeOpened()
{
    // The 60 s port wait is far beyond the test timeouts, so only the 600 ms open-retry window can
    // end these attempts.
    Bench bench(400, 60000);
    bench.downloader.setOpenRetryMs(600);
    QVERIFY(bench.load(pattern(10)));
    // This path is never created in the temporary directory, so opening it always fails.
    const QString missing = bench.dir.filePath(QStringLiteral("ttyMISSING"));

    // Announced out of the blue, or during the hand-off: the open is tried
    // again for a while, then the attempt ends with its own line instead of
    // leaving the caller locked until the port wait runs out.
    bench.downloader.onSerialPortFound(missing);
    // An announcement with no startBurning still begins an attempt, and Downloading is emitted at
    // once.
    QCOMPARE(bench.lastState(), int(UpdateState::Downloading));
    QVERIFY(bench.downloader.isDownloading());
    QTRY_COMPARE_WITH_TIMEOUT(bench.finished.size(), 1, 5000);
    QCOMPARE(bench.lastState(), int(UpdateState::Failed));
    QCOMPARE(bench.logged().last(), QStringLiteral("[错误信息]  升级失败,串口无法打开"));
    QVERIFY(!bench.downloader.isDownloading());

    // The default finder reports nothing, so this start waits for an announcement; that attempt
    // ends as the second `finished`.
    bench.downloader.startBurning();
    QVERIFY(bench.downloader.isPortWaiting());
    bench.downloader.onSerialPortFound(missing);
    QVERIFY(!bench.downloader.isPortWaiting());
    QTRY_COMPARE_WITH_TIMEOUT(bench.finished.size(), 2, 5000);
    QCOMPARE(bench.logged().last(), QStringLiteral("[错误信息]  升级失败,串口无法打开"));

    // A port that becomes usable a moment after it was announced (udev
    // gives the user access a little later) is taken on a retry.
    SimulatedBootLoader loader;
    const QString port = loader.start();
    QVERIFY(!port.isEmpty());
    const QString late = bench.dir.filePath(QStringLiteral("ttyACM0"));
    bench.downloader.setOpenRetryMs(5000);
    bench.downloader.onSerialPortFound(late);
    QTest::qWait(300);
    // After 300 ms, well within the 5000 ms retry window, the announced path becomes a symbolic
    // link to the simulator's port, so a later retry opens it.
    QVERIFY(QFile::link(port, late));
    QTRY_COMPARE_WITH_TIMEOUT(bench.finished.size(), 3, 15000);
    QCOMPARE(bench.lastState(), int(UpdateState::Success));
    QVERIFY(loader.receivedImage() == pattern(10));

    // A port announced while no image is loaded is refused like a start.
    FirmwareDownloader empty;
    QSignalSpy lines(&empty, &FirmwareDownloader::logLine);
    QSignalSpy states(&empty, &FirmwareDownloader::stateRequested);
    empty.onSerialPortFound(missing);
    QCOMPARE(lines.last().at(0).toString(), QStringLiteral("[错误信息]  请先打开正确程序文件"));
    QCOMPARE(states.last().at(0).toInt(), int(UpdateState::Failed));
}

void TestFirmwareDownloader::repeatedAnnouncementIgnored()
{
    SimulatedBootLoader loader;
    const QString port = loader.start();
    Bench bench(FirmwareDownloader::DefaultWatchdogMs, 200);
    // 20000 bytes make 20 blocks, so waiting for more than two sent ensures the later calls land
    // mid-transfer.
    QVERIFY(bench.load(pattern(20000)));
    bench.downloader.onSerialPortFound(port);
    QTRY_VERIFY(bench.downloader.blocksSent() > 2);
    // A repeat announcement and a startBurning during the transfer must not disturb it; the image
    // must still arrive intact and end in Success.
    bench.downloader.onSerialPortFound(port);
    bench.downloader.startBurning();
    QTRY_COMPARE_WITH_TIMEOUT(bench.finished.size(), 1, 15000);
    QCOMPARE(bench.lastState(), int(UpdateState::Success));
    QVERIFY(loader.receivedImage() == pattern(20000));
}

void TestFirmwareDownloader::waitMsLetsEventsRun()
{
    FirmwareDownloader downloader;
    bool ran = false;
    QTimer::singleShot(1, [&ran] { ran = true; });
    // The 1 ms timer can only fire if waitMs runs the event loop; the return value is the time
    // waited and is at least the requested 5 ms.
    QVERIFY(downloader.waitMs(5) >= 5);
    QVERIFY(ran);
}

// Runs the tests under a QCoreApplication without a GUI; the moc include is needed because the
// Q_OBJECT class is declared in this .cpp file.
QTEST_GUILESS_MAIN(TestFirmwareDownloader)
#include "tst_firmwaredownloader.moc"
