#include "simulator/bootloader/simulatedbootloader.h"
#include "update/firmwareimage.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

class TestFlashTool : public QObject {
    Q_OBJECT

private slots:
    void flash_data();
    void flash();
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
    file.write(shelled ? FirmwareImage::shellImage(image) : image);
    file.close();

    SimulatedBootLoader loader;
    loader.setFault(SimulatedBootLoader::Fault(fault));
    const QString port = loader.start();
    QVERIFY(!port.isEmpty());

    QProcess tool;
    tool.start(QStringLiteral(VELTRIX_FLASH_PATH),
        { QStringLiteral("--port"), port, QStringLiteral("--watchdog"),
            QStringLiteral("%1").arg(exitCode == 0 ? 10000 : 300), path });
    QVERIFY(tool.waitForStarted());
    QVERIFY(tool.waitForFinished(20000));
    QCOMPARE(tool.exitStatus(), QProcess::NormalExit);
    QCOMPARE(tool.exitCode(), exitCode);
    QCOMPARE(QString::fromUtf8(tool.readAllStandardOutput()), output);
    if (exitCode == 0) {
        QVERIFY(loader.receivedImage() == image);
        QVERIFY(tool.readAllStandardError().contains("[信息]  升级成功!!!!!!! "));
    }
}

QTEST_GUILESS_MAIN(TestFlashTool)
#include "tst_flashtool.moc"
