/*
 * Runs the built flash tool as a separate process against a simulated boot loader that provides a
 * port path, and checks the tool's exit code, its output and what the loader received. flash
 * covers good transfers of raw and shelled files and a loader that goes silent. refused covers
 * files and ports that must be rejected before any block is sent. helpShowsTheExitCodes checks
 * that the help text lists codes 0 to 6 and that a call without arguments ends with code 2.
 */
#include "simulator/bootloader/simulatedbootloader.h"
#include "update/firmwareimage.h"

#include <QDir>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// 5000 bytes, a multiple of neither 16 nor 1024, with byte i being the low eight bits of i * 17 +
// 1.
QByteArray testImage()
{
    QByteArray image(5000, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 17 + 1);
    return image;
}

// Holds the outcome of one tool run; exitCode stays -1 when the tool did not start, ran past 60
// seconds or crashed, so any expected code fails the comparison.
struct Run {
    int exitCode = -1;
    QString out;
    QString err;
};

// Reads both outputs only after the process has finished; a hung tool is killed and waited for, so
// no process outlives the test.
Run runTool(const QStringList &arguments)
{
    QProcess tool;
    tool.start(QStringLiteral(VELTRIX_FLASH_PATH), arguments);
    Run run;
    if (!tool.waitForStarted() || !tool.waitForFinished(60000)
        || tool.exitStatus() != QProcess::NormalExit) {
        tool.kill();
        tool.waitForFinished();
        return run;
    }
    run.exitCode = tool.exitCode();
    run.out = QString::fromUtf8(tool.readAllStandardOutput());
    run.err = QString::fromUtf8(tool.readAllStandardError());
    return run;
}

} // namespace

class TestFlashTool : public QObject {
    Q_OBJECT

private slots:
    void flash_data();
    void flash();
    void refused_data();
    void refused();
    void helpShowsTheExitCodes();
};

void TestFlashTool::flash_data()
{
    QTest::addColumn<bool>("shelled");
    QTest::addColumn<int>("fault");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("output");
    QTest::newRow("raw") << false << int(SimulatedBootLoader::NoFault) << 0 << QString();
    QTest::newRow("shelled") << true << int(SimulatedBootLoader::NoFault) << 0 << QString();
    QTest::newRow("silent boot loader") << false << int(SimulatedBootLoader::Silent) << 1
                                        << QStringLiteral("[错误信息]  升级失败,串口数据中断\n");
}

void TestFlashTool::flash()
{
    QFETCH(bool, shelled);
    QFETCH(int, fault);
    QFETCH(int, exitCode);
    QFETCH(QString, output);

    QByteArray image(5000, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char(i * 17 + 1);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fw.bin"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // A shelled file must still deliver the plain image to the loader, which is checked below.
    file.write(shelled ? FirmwareImage::shellImage(image) : image);
    file.close();

    SimulatedBootLoader loader;
    loader.setFault(SimulatedBootLoader::Fault(fault));
    // start gives the port path handed to the tool, or an empty string when the loader could not
    // be set up.
    const QString port = loader.start();
    QVERIFY(!port.isEmpty());

    QProcess tool;
    // The watchdog is 10000 ms for runs that should succeed and 300 ms for the silent loader, so
    // the failing row ends well inside the 20-second wait.
    tool.start(QStringLiteral(VELTRIX_FLASH_PATH),
        { QStringLiteral("--port"), port, QStringLiteral("--watchdog"),
            QStringLiteral("%1").arg(exitCode == 0 ? 10000 : 300), path });
    QVERIFY(tool.waitForStarted());
    QVERIFY(tool.waitForFinished(20000));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), exitCode);
    // On success standard output stays empty and the success line goes to standard error; on
    // failure the error line is the only output.
    QCOMPARE(QString::fromUtf8(tool.readAllStandardOutput()), output);
    if (exitCode == 0) {
        // Both rows compare against the plain image, so for the shelled file this shows the tool
        // unshelled it before sending.
        QVERIFY(loader.receivedImage() == image);
        QVERIFY(tool.readAllStandardError().contains("[信息]  升级成功!!!!!!! "));
    }
}

// Bad files and bad ports end at once with their own exit code and a line
// that says why; the boot loader receives nothing.
void TestFlashTool::refused_data()
{
    QTest::addColumn<QString>("file"); // a kind of file, see refused()
    QTest::addColumn<QString>("port"); // "loader", or a kind of non-port
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QString>("line"); // pattern of the last line on standard output

    // Exit codes by row: 3 for a file that cannot be read, 4 for a file that is refused, 5 for a
    // port that is not a serial terminal, 2 for a bad option value.
    const QString loader = QStringLiteral("loader");
    QTest::newRow("missing file") << "missing" << loader << 3 << ": cannot read$";
    QTest::newRow("FIFO") << "fifo" << loader << 4 << "程序文件未加载: .*FIFO";
    QTest::newRow("folder") << "folder" << loader << 4 << "程序文件未加载: .*folder";
    QTest::newRow("/dev/zero") << "/dev/zero" << loader << 4 << "程序文件未加载: .*device";
    QTest::newRow("over 16 MiB") << "huge" << loader << 4 << "larger than 16 MiB";
    // cut5 and half put the trailer back onto shortened cipher text; half keeps 2048 bytes against
    // a length field of 5000.
    QTest::newRow("shelled, cut by 5 bytes")
        << "cut5" << loader << 4 << "不是 16 的整数倍,文件不完整,未加载$";
    QTest::newRow("shelled, cut in half")
        << "half" << loader << 4 << "长度字段 5000 超过解密数据 2048 字节,文件不完整,未加载$";
    QTest::newRow("shelled, length 0") << "zero" << loader << 4 << "加壳文件中没有程序数据,未加载$";
    // In these rows the file is good, so only the port decides the outcome.
    QTest::newRow("port is a regular file")
        << "good"
        << "regular" << 5 << ": not a serial port: not a character device$";
    QTest::newRow("port is missing") << "good"
                                     << "missing" << 5 << ": not a serial port: ";
    QTest::newRow("port is /dev/null") << "good"
                                       << "/dev/null" << 5 << "not a terminal device$";
    QTest::newRow("bad watchdog") << "good"
                                  << "watchdog" << 2 << "^--watchdog takes";
}

void TestFlashTool::refused()
{
    QFETCH(QString, file);
    QFETCH(QString, port);
    QFETCH(int, exitCode);
    QFETCH(QString, line);

    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("fw.bin"));
    // Built for every row, though only the cut5, half and zero rows use it.
    const QByteArray shelled = FirmwareImage::shellImage(testImage());
    QByteArray bytes;
    if (file == QLatin1String("good"))
        bytes = testImage();
    else if (file == QLatin1String("cut5"))
        bytes = shelled.left(shelled.size() - 17) + shelled.right(12);
    else if (file == QLatin1String("half"))
        bytes = shelled.left(2048) + shelled.right(12);
    else if (file == QLatin1String("zero"))
        bytes = shelled.left(shelled.size() - 4) + QByteArray(4, '\0');
    // Special files are made the same way as in the image tests; the missing row creates nothing,
    // so the path cannot be read.
    if (file == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (file == QLatin1String("folder")) {
        QVERIFY(QDir().mkpath(path));
    } else if (file == QLatin1String("huge")) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        QVERIFY(out.resize(FirmwareImage::MaxFileBytes + 1));
    } else if (file.startsWith(QLatin1Char('/'))) {
        // Absolute paths such as /dev/zero are passed to the tool as given.
        path = file;
    } else if (file != QLatin1String("missing")) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        out.write(bytes);
    }

    // The loader runs in every row so that blocksReceived can show the tool sent nothing before
    // giving up.
    SimulatedBootLoader loader;
    QString portPath = loader.start();
    QVERIFY(!portPath.isEmpty());
    QStringList arguments;
    // regular points the port at fw.bin, which those rows fill with the good image, so it is an
    // ordinary file rather than a device.
    if (port == QLatin1String("regular"))
        portPath = dir.filePath(QStringLiteral("fw.bin"));
    else if (port == QLatin1String("missing"))
        portPath = dir.filePath(QStringLiteral("ttyNOTHERE"));
    else if (port.startsWith(QLatin1Char('/')))
        portPath = port;
    else if (port == QLatin1String("watchdog"))
        arguments << QStringLiteral("--watchdog") << QStringLiteral("soon");
    // Options come before the file path.
    arguments << QStringLiteral("--port") << portPath << path;

    const Run run = runTool(arguments);
    QCOMPARE(run.exitCode, exitCode);
    // Only the last nonempty line of standard output is matched; when there is no output at all,
    // standard error is printed to explain the failure.
    const QStringList lines = run.out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    QVERIFY2(!lines.isEmpty(), qPrintable(run.err));
    QVERIFY2(lines.last().contains(QRegularExpression(line)), qPrintable(lines.last()));
    QCOMPARE(loader.blocksReceived(), 0);
    QVERIFY(loader.receivedImage().isEmpty());
}

void TestFlashTool::helpShowsTheExitCodes()
{
    const Run run = runTool({ QStringLiteral("--help") });
    QCOMPARE(run.exitCode, 0);
    QVERIFY(run.out.contains(QStringLiteral("Exit codes:")));
    // Each code from 0 to 6 must open a line indented by two spaces and be followed by two spaces
    // and text.
    for (int code = 0; code <= 6; ++code) {
        QVERIFY2(run.out.contains(QRegularExpression(QStringLiteral("\\n  %1  \\S").arg(code))),
            qPrintable(run.out));
    }
    // Calling the tool with no arguments at all is a usage error.
    const Run wrong = runTool({});
    QCOMPARE(wrong.exitCode, 2);
}

QTEST_GUILESS_MAIN(TestFlashTool)
#include "tst_flashtool.moc"
