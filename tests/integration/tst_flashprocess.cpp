// veltrix-flash against the simulated boot loader running as a process of
// its own, on a pseudo-terminal reached through a device-node-like link, with
// replies arriving in USB-packet-sized pieces.

#include "tests/integration/bootloaderprocess.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

namespace {

QByteArray testImage(int size)
{
    QByteArray image(size, '\0');
    quint32 x = 12345;
    for (char &c : image) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 16);
    }
    return image;
}

struct FlashRun {
    int exitCode = -1;
    QByteArray out;
};

FlashRun flash(const QStringList &arguments)
{
    QProcess tool;
    tool.setProcessChannelMode(QProcess::SeparateChannels);
    tool.start(QStringLiteral(VELTRIX_FLASH_PATH), arguments);
    FlashRun run;
    if (!tool.waitForStarted() || !tool.waitForFinished(60000)) {
        tool.kill();
        tool.waitForFinished();
        return run;
    }
    if (tool.exitStatus() == QProcess::NormalExit)
        run.exitCode = tool.exitCode();
    run.out = tool.readAllStandardOutput();
    return run;
}

} // namespace

class TestFlashProcess : public QObject {
    Q_OBJECT

private slots:
    void splitRepliesManyTimes();
    void faults_data();
    void faults();
};

// The menu after the carriage return arrives in 64-byte pieces a frame apart:
// every run must get the whole image across, byte for byte.
void TestFlashProcess::splitRepliesManyTimes()
{
    const int runs = qEnvironmentVariableIsSet("VELTRIX_FLASH_RUNS")
        ? qEnvironmentVariableIntValue("VELTRIX_FLASH_RUNS")
        : 5;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fw.bin"));
    const QByteArray image = testImage(20000);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(image);
    file.close();

    for (int run = 0; run < runs; ++run) {
        BootLoaderProcess loader;
        const QString out = dir.filePath(QStringLiteral("received%1.bin").arg(run));
        QVERIFY(loader.start(
            dir.filePath(QStringLiteral("ttyACM7")), out, QStringLiteral("SplitReplies")));
        const FlashRun result = flash({ QStringLiteral("--port"), loader.port(), path });
        QVERIFY2(result.exitCode == 0,
            qPrintable(QStringLiteral("run %1: exit %2, %3")
                           .arg(run)
                           .arg(result.exitCode)
                           .arg(QString::fromUtf8(result.out))));
        QTRY_VERIFY(loader.hasReceived());
        QVERIFY2(loader.received() == image, qPrintable(QStringLiteral("run %1").arg(run)));
    }
}

// A boot loader that goes away ends the transfer at once, not at the watchdog.
void TestFlashProcess::faults_data()
{
    QTest::addColumn<QString>("fault");
    QTest::addColumn<int>("watchdogMs");
    QTest::addColumn<QByteArray>("line");
    QTest::newRow("vanishes after the first block")
        << "Vanish" << 60000 << QByteArray("[错误信息]  升级失败,串口数据中断\n");
    QTest::newRow("answers blocks with NAK")
        << "NakData" << 1500 << QByteArray("[错误信息]  升级失败,串口数据中断\n");
}

void TestFlashProcess::faults()
{
    QFETCH(QString, fault);
    QFETCH(int, watchdogMs);
    QFETCH(QByteArray, line);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fw.bin"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(testImage(5000));
    file.close();

    BootLoaderProcess loader;
    QVERIFY(loader.start(dir.filePath(QStringLiteral("ttyACM7")),
        dir.filePath(QStringLiteral("received.bin")), fault));
    QElapsedTimer clock;
    clock.start();
    const FlashRun result = flash({ QStringLiteral("--port"), loader.port(),
        QStringLiteral("--watchdog"), QString::number(watchdogMs), path });
    QCOMPARE(result.exitCode, 1);
    QVERIFY(result.out.endsWith(line));
    // Far inside the watchdog: the vanished port is noticed, not waited out.
    if (watchdogMs == 60000)
        QVERIFY2(clock.elapsed() < 30000, qPrintable(QString::number(clock.elapsed())));
    QVERIFY(!loader.hasReceived());
}

QTEST_GUILESS_MAIN(TestFlashProcess)
#include "tst_flashprocess.moc"
