/*
 * Checks firmware file handling against fixed byte layouts: a shelled file is AES-256 ECB cipher
 * text followed by an 8-byte marker and a 4-byte big-endian length, and unshellImage must return
 * the first length bytes of the decrypted data, or nothing. The data slots build such files from a
 * repeatable byte pattern. loadFile and the refusal tests write the files to a temporary directory
 * and drive FirmwareDownloader::loadImageFile. They read back its result, kept image, packet count
 * and logged lines through signal spies. Packet counts are always compared with
 * FirmwareImage::packetCount, so both sides must agree on 1024-byte packets.
 */
#include "update/firmwaredownloader.h"
#include "update/firmwareimage.h"
#include "update/qaesencryption.h"
#include "update/updatesettings.h"

#include <QDir>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>

#include <sys/stat.h>

namespace {

// Builds a repeatable filler that is not constant: byte i is (i * 7 + 3) mod 256, so byte 0 is 3,
// byte 1 is 10 and byte 37 is 262 mod 256 = 6.
QByteArray pattern(int size)
{
    QByteArray out(size, '\0');
    for (int i = 0; i < size; ++i)
        out[i] = char((i * 7 + 3) & 0xFF);
    return out;
}

// Stores a length with the most significant byte first, as the trailer holds it; 4096 gives 00 00
// 10 00 and 0x80000000 gives 80 00 00 00.
QByteArray lengthField(quint32 length)
{
    QByteArray out;
    out += char(length >> 24);
    out += char(length >> 16);
    out += char(length >> 8);
    out += char(length);
    return out;
}

// Makes shelled cipher text with the same key and mode the unshelling side must use; the empty
// vector does for ECB, and zero padding adds nothing to the 4096-byte inputs here, which are 256
// whole blocks.
QByteArray encrypt(const QByteArray &plain)
{
    return QAESEncryption::encryptWith(QAESEncryption::Aes256, QAESEncryption::Ecb, plain,
        firmwareKey(), QByteArray(), QAESEncryption::Zero);
}

} // namespace

// QtTest feeds each row that a name_data slot adds to the slot of the same name without the
// suffix, one row at a time.
class TestFirmwareImage : public QObject {
    Q_OBJECT

private slots:
    void keyIsThirtyTwoBytes();
    void unshell_data();
    void unshell();
    void packetCount_data();
    void packetCount();
    void chipType_data();
    void chipType();
    void loadFile_data();
    void loadFile();
    void unreadableFileKeepsImage();
    void specialAndHugeFilesAreRefusedAtOnce_data();
    void specialAndHugeFilesAreRefusedAtOnce();
    void lastPathIsKept();
};

void TestFirmwareImage::keyIsThirtyTwoBytes()
{
    // AES-256 needs a 32-byte key; with any other size the encrypt helper above would yield no
    // cipher text.
    QCOMPARE(firmwareKey().size(), 32);
}

void TestFirmwareImage::unshell_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QByteArray>("image");
    // Compared byte for byte so that a changed marker fails here rather than as mismatching images
    // below.
    const QByteArray marker = FirmwareImage::shellMarker();
    QCOMPARE(marker,
        QByteArray("TvX\x85"
                   "f4WH"));
    const QByteArray plain = pattern(4096);
    // The trailer is 12 bytes, 8 of marker and 4 of length; a length equal to the decrypted size
    // returns all of it.
    QTest::newRow("4096 bytes") << encrypt(plain) + marker + lengthField(4096) << plain;
    // A shorter length keeps only the first 4000 of the 4096 decrypted bytes, so whatever follows
    // the image inside the last blocks is dropped.
    QTest::newRow("length cuts") << encrypt(plain) + marker + lengthField(4000) << plain.left(4000);
    // A file cut short: what is left would be flashed as a whole image.
    QTest::newRow("length beyond data opens to nothing")
        << encrypt(plain) + marker + lengthField(4097) << QByteArray();
    // 0x80000000 would be negative if read as a signed 32-bit value; it must be refused, not taken
    // as a cut or as a huge size.
    QTest::newRow("top bit of length set opens to nothing")
        << encrypt(plain) + marker + lengthField(0x80000000u) << QByteArray();
    // 4091 = 255 * 16 + 11, so 11 bytes past the last whole block cannot be decrypted as a block.
    QTest::newRow("cipher text not whole blocks opens to nothing")
        << encrypt(plain).left(4091) + marker + lengthField(4091) << QByteArray();
    // shellImage of 1000 bytes must open back to exactly those 1000 bytes, whatever it adds to
    // reach whole blocks.
    QTest::newRow("shellImage round trip")
        << FirmwareImage::shellImage(pattern(1000)) << pattern(1000);
    // Seven marker bytes plus the length make 11 bytes, one short of a full trailer, so the file
    // is not taken as shelled and nothing comes back.
    QTest::newRow("11 bytes is raw") << marker.left(7) + lengthField(1) << QByteArray();
    // Without the marker in front of the last four bytes the file is raw, even though those bytes
    // read as a plausible length of 16.
    QTest::newRow("no marker is raw") << plain + lengthField(16) << QByteArray();
    QTest::newRow("zero length opens to nothing")
        << encrypt(plain) + marker + lengthField(0) << QByteArray();
}

void TestFirmwareImage::unshell()
{
    QFETCH(QByteArray, file);
    QFETCH(QByteArray, image);
    QCOMPARE(FirmwareImage::unshellImage(file), image);
}

void TestFirmwareImage::packetCount_data()
{
    QTest::addColumn<qint64>("size");
    QTest::addColumn<int>("count");
    // No bytes need no packet; any other size rounds up to whole 1024-byte packets: 1025 needs 2,
    // and 300000 / 1024 = 292.97 needs 293.
    QTest::newRow("0") << qint64(0) << 0;
    QTest::newRow("1") << qint64(1) << 1;
    QTest::newRow("1024") << qint64(1024) << 1;
    QTest::newRow("1025") << qint64(1025) << 2;
    QTest::newRow("300000") << qint64(300000) << 293;
}

void TestFirmwareImage::packetCount()
{
    QFETCH(qint64, size);
    QFETCH(int, count);
    QCOMPARE(FirmwareImage::packetCount(size), count);
}

void TestFirmwareImage::chipType_data()
{
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QString>("chip");
    // The chip name is read from offset 16, just after these filler bytes, and is at most seven
    // bytes long.
    const QByteArray head(16, 'x');
    QTest::newRow("all seven") << head + "VT7201ABC" << QStringLiteral("VT7201A");
    // The explicit length 6 keeps the embedded zero byte; reading stops there, so the bytes after
    // it are not part of the name.
    QTest::newRow("cut at zero") << head
            + QByteArray("VT7\0"
                         "99",
                6)
            + "zz" << QStringLiteral("VT7");
    // Only two bytes lie past offset 16, so the name is just those two.
    QTest::newRow("short image") << head + "VT" << QStringLiteral("VT");
    // An image that ends before offset 16 has no name at all.
    QTest::newRow("shorter than offset") << QByteArray(10, 'x') << QString();
}

void TestFirmwareImage::chipType()
{
    QFETCH(QByteArray, image);
    QFETCH(QString, chip);
    QCOMPARE(FirmwareImage::chipType(image), chip);
}

void TestFirmwareImage::loadFile_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<int>("result");
    QTest::addColumn<QByteArray>("image");
    QTest::addColumn<QStringList>("lines");

    // 16 + 7 + 4073 = 4096 bytes: four packets, a name that ends at the zero byte after its six
    // letters, and whole cipher blocks, so the sizes in the shelled rows below are fixed.
    const QByteArray plain = QByteArray(16, 'h') + QByteArray("VT7201\0", 7) + pattern(4073);
    // The lines expected after the path line come in order: file kind, then size with packet
    // count, then chip name; a shelled file reports its decrypted size, not its size on disk.
    QTest::newRow("shelled") << FirmwareImage::shellImage(plain) << int(FirmwareDownloader::Loaded)
                             << plain
                             << QStringList { QStringLiteral("[程序文件]  bin文件为加壳文件"),
                                    QStringLiteral(
                                        "[程序文件]  bin文件大小为 :4096    总包数为 ： 4"),
                                    QStringLiteral("[程序文件]  芯片类型 :VT7201") };
    // 16 + 8 + 1001 = 1025 bytes gives two packets, and the eight-letter name is cut to its first
    // seven.
    const QByteArray raw = QByteArray(16, 'r') + "CHIPXYZW" + pattern(1001);
    QTest::newRow("raw") << raw << int(FirmwareDownloader::Loaded) << raw
                         << QStringList { QStringLiteral("[程序文件]  bin文件为原始文件"),
                                QStringLiteral("[程序文件]  bin文件大小为 :1025    总包数为 ： 2"),
                                QStringLiteral("[程序文件]  芯片类型 :CHIPXYZ") };
    // An empty file still loads as raw, with size 0, no packets and an empty chip name.
    QTest::newRow("empty raw") << QByteArray() << int(FirmwareDownloader::Loaded) << QByteArray()
                               << QStringList { QStringLiteral("[程序文件]  bin文件为原始文件"),
                                      QStringLiteral(
                                          "[程序文件]  bin文件大小为 :0    总包数为 ： 0"),
                                      QStringLiteral("[程序文件]  芯片类型 :") };
    // Sent as it is, this file would flash its own cipher text.
    QByteArray zeroLength = FirmwareImage::shellImage(plain);
    // Zeroes only the 4-byte length at the end of the trailer, leaving the marker and cipher text
    // intact.
    zeroLength.replace(zeroLength.size() - 4, 4, QByteArray(4, '\0'));
    QTest::newRow("shelled, length 0")
        << zeroLength << int(FirmwareDownloader::Refused) << QByteArray()
        << QStringList { QStringLiteral("[错误信息]  加壳文件中没有程序数据,未加载") };
    // A trailer with no whole cipher block in front of it opens to nothing
    // whatever length it announces.
    QTest::newRow("shelled, trailer only")
        << FirmwareImage::shellMarker() + QByteArray::fromHex("00001000")
        << int(FirmwareDownloader::Refused) << QByteArray()
        << QStringList { QStringLiteral(
               "[错误信息]  加壳文件长度字段 4096 超过解密数据 0 字节,文件不完整,未加载") };
    // Files cut short: sent as they are, they flash garbage after the data.
    const QByteArray whole = FirmwareImage::shellImage(plain);
    // The whole file is 4096 cipher bytes plus the 12-byte trailer; dropping the last 17 bytes and
    // adding back the last 12 removes 5 cipher bytes, leaving the 4091 the message names.
    QTest::newRow("shelled, cut by 5 bytes")
        << whole.left(whole.size() - 17) + whole.right(12) << int(FirmwareDownloader::Refused)
        << QByteArray()
        << QStringList { QStringLiteral(
               "[错误信息]  加壳文件密文长度 4091 字节不是 16 的整数倍,文件不完整,未加载") };
    // Keeps 2048 cipher bytes, 128 whole blocks, and the trailer, so decryption works but falls
    // short of the 4096 bytes announced.
    QTest::newRow("shelled, cut in half")
        << whole.left(2048) + whole.right(12) << int(FirmwareDownloader::Refused) << QByteArray()
        << QStringList { QStringLiteral(
               "[错误信息]  加壳文件长度字段 4096 超过解密数据 2048 字节,文件不完整,未加载") };
}

void TestFirmwareImage::loadFile()
{
    QFETCH(QByteArray, file);
    QFETCH(int, result);
    QFETCH(QByteArray, image);
    QFETCH(QStringList, lines);

    // The directory and the file written into it are removed when dir goes out of scope at the end
    // of each row.
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fw.bin"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(file);
    out.close();

    FirmwareDownloader downloader;
    // The spies are attached before loading, so every line and range change from this one load is
    // captured.
    QSignalSpy log(&downloader, &FirmwareDownloader::logLine);
    QSignalSpy range(&downloader, &FirmwareDownloader::progressRangeChanged);
    QCOMPARE(int(downloader.loadImageFile(path)), result);
    QCOMPARE(downloader.image(), image);
    // Even a refused load must leave a packet count that matches its empty image, which is 0.
    QCOMPARE(downloader.packetCount(), FirmwareImage::packetCount(image.size()));
    QStringList logged;
    for (const auto &args : log)
        logged << args.at(0).toString();
    // The line naming the path always comes first, before the lines that depend on the result.
    QCOMPARE(logged, QStringList { QStringLiteral("[程序文件]  ") + path } + lines);
    // Each load, refused ones included, announces the progress range exactly once, with the packet
    // count as its first argument.
    QCOMPARE(range.size(), 1);
    QCOMPARE(range.at(0).at(0).toInt(), downloader.packetCount());
}

void TestFirmwareImage::unreadableFileKeepsImage()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fw.bin"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(pattern(3000));
    out.close();

    FirmwareDownloader downloader;
    // 3000 bytes load as raw and need three packets.
    QCOMPARE(downloader.loadImageFile(path), FirmwareDownloader::Loaded);
    // Attached only after the first load, so the spy sees just the failed second load.
    QSignalSpy log(&downloader, &FirmwareDownloader::logLine);
    // A path that cannot be opened gives NotOpened, logs nothing and leaves the earlier image,
    // path and packet count as they were.
    QCOMPARE(downloader.loadImageFile(dir.filePath(QStringLiteral("missing.bin"))),
        FirmwareDownloader::NotOpened);
    QCOMPARE(downloader.image(), pattern(3000));
    QCOMPARE(downloader.filePath(), path);
    QCOMPARE(downloader.packetCount(), 3);
    QVERIFY(log.isEmpty());
}

void TestFirmwareImage::specialAndHugeFilesAreRefusedAtOnce_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<QString>("reason");
    QTest::newRow("FIFO") << "fifo"
                          << "FIFO";
    QTest::newRow("folder") << "folder"
                            << "folder";
    QTest::newRow("/dev/zero") << "/dev/zero"
                               << "device";
    QTest::newRow("one byte over the cap") << "huge"
                                           << "larger than 16 MiB";
}

// None of these may block or be read endlessly: each is refused on sight,
// and a previously loaded image does not survive a refused load.
void TestFirmwareImage::specialAndHugeFilesAreRefusedAtOnce()
{
    QFETCH(QString, kind);
    QFETCH(QString, reason);
    QTemporaryDir dir;
    QString path = dir.filePath(QStringLiteral("fw.bin"));
    // With no writer attached, a plain read of this FIFO would block; it is created with
    // owner-only permissions.
    if (kind == QLatin1String("fifo")) {
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
    } else if (kind == QLatin1String("folder")) {
        // mkpath turns the fw.bin path into a directory.
        QVERIFY(QDir().mkpath(path));
    } else if (kind == QLatin1String("huge")) {
        QFile out(path);
        QVERIFY(out.open(QIODevice::WriteOnly));
        // resize sets the size one byte over the cap without writing any data.
        QVERIFY(out.resize(FirmwareImage::MaxFileBytes + 1));
    } else {
        // /dev/zero is tried at its own path; reading it never reaches end of file.
        path = kind;
    }

    FirmwareDownloader downloader;
    const QString good = dir.filePath(QStringLiteral("good.bin"));
    QFile out(good);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(pattern(3000));
    out.close();
    // 3000 bytes, so a nonempty image and three packets exist before the refused load.
    QCOMPARE(downloader.loadImageFile(good), FirmwareDownloader::Loaded);

    QSignalSpy log(&downloader, &FirmwareDownloader::logLine);
    QCOMPARE(downloader.loadImageFile(path), FirmwareDownloader::Refused);
    QVERIFY(downloader.image().isEmpty());
    QCOMPARE(downloader.packetCount(), 0);
    // The spy should hold two lines, the path line and then the refusal; the refusal must start
    // with the error prefix and contain the reason from the data row.
    QCOMPARE(log.size(), 2);
    const QString line = log.at(1).at(0).toString();
    QVERIFY2(line.startsWith(QStringLiteral("[错误信息]  程序文件未加载: ")), qPrintable(line));
    QVERIFY2(line.contains(reason), qPrintable(line));
}

void TestFirmwareImage::lastPathIsKept()
{
    const QString path = QStringLiteral("/tmp/some dir/firmware.bin");
    // A path with a space in it must come back unchanged.
    UpdateSettings::setLastFirmwarePath(path);
    QCOMPARE(UpdateSettings::lastFirmwarePath(), path);
    // Relies on XDG_CONFIG_HOME pointing at the configuration folder used for the test run, where
    // the settings file must appear after the write.
    QVERIFY(QFile::exists(
        qEnvironmentVariable("XDG_CONFIG_HOME") + QStringLiteral("/ZEMK27/APP.conf")));
}

// Runs the slots under a QCoreApplication, with no GUI needed.
QTEST_GUILESS_MAIN(TestFirmwareImage)
#include "tst_firmwareimage.moc"
