/*
 * Tests the QAESEncryption class against known AES vectors, its padding rules, its handling of
 * partial blocks and of wrong key or vector sizes, and, when openssl is installed, against that
 * tool. Vectors and expected cipher texts are written as hex text and turned into bytes by hex().
 * Results are compared as hex, so a failure prints readable values. Data rows carry enum values as
 * plain ints, and two tests compute from those ints, so Aes128, Aes192 and Aes256 must be 0, 1 and
 * 2, and Ecb, Cbc, Cfb and Ofb must be 0 to 3.
 */
#include "update/qaesencryption.h"

#include <QProcess>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>

using Aes = QAESEncryption;

namespace {

// The constants below are hex text; this turns them into the raw bytes used as keys, vectors and
// plain text.
QByteArray hex(const char *text)
{
    return QByteArray::fromHex(QByteArray(text));
}

// SP 800-38A appendix F keys and plain text.
const char Key128[] = "2b7e151628aed2a6abf7158809cf4f3c";
const char Key192[] = "8e73b0f7da0e6452c810f32b809079e562f8ead2522c6b7b";
const char Key256[] = "603deb1015ca71be2b73aef0857d77811f352c073b6108d72d9810a30914dff4";
// 64 bytes, four whole blocks of plain text shared by every row of the mode vectors.
const char Plain[] = "6bc1bee22e409f96e93d7e117393172a"
                     "ae2d8a571e03ac9c9eb76fac45af8e51"
                     "30c81c46a35ce411e5fbc1191a0a52ef"
                     "f69f2445df4f9b17ad2b417be66c3710";
// The 16-byte vector used by every mode other than ECB.
const char Iv[] = "000102030405060708090a0b0c0d0e0f";

// bounded(256) yields 0 to 255, so any byte value can appear.
QByteArray randomBytes(int size)
{
    QByteArray out(size, '\0');
    for (char &c : out)
        c = static_cast<char>(QRandomGenerator::global()->bounded(256));
    return out;
}

} // namespace

class TestQAESEncryption : public QObject {
    Q_OBJECT

private slots:
    void fipsAppendixC_data();
    void fipsAppendixC();
    void modeVectors_data();
    void modeVectors();
    void keyExpansionLastWord_data();
    void keyExpansionLastWord();
    void padding_data();
    void padding();
    void stripPadding_data();
    void stripPadding();
    void wholeBlocksOnly();
    void rejectsBadKeyOrVector();
    void matchesOpenSsl_data();
    void matchesOpenSsl();
};

void TestQAESEncryption::fipsAppendixC_data()
{
    QTest::addColumn<int>("keySize");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("cipher");
    // Key bytes 00 to 1f; the smaller key sizes take its first 16 or 24 bytes.
    const QByteArray key = hex("000102030405060708090a0b0c0d0e0f101112131415161718191a1b1c1d1e1f");
    QTest::newRow("C.1 AES-128") << int(Aes::Aes128) << key.left(16)
                                 << hex("69c4e0d86a7b0430d8cdb78070b4c55a");
    QTest::newRow("C.2 AES-192") << int(Aes::Aes192) << key.left(24)
                                 << hex("dda97ca4864cdfe06eaf70a0ec0d7191");
    QTest::newRow("C.3 AES-256") << int(Aes::Aes256) << key
                                 << hex("8ea2b7ca516745bfeafc49904b496089");
}

void TestQAESEncryption::fipsAppendixC()
{
    QFETCH(int, keySize);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, cipher);
    // A single block, so each key size runs exactly one block through the cipher and its inverse.
    const QByteArray plain = hex("00112233445566778899aabbccddeeff");
    Aes aes(Aes::KeySize(keySize), Aes::Ecb, Aes::Zero);
    // Checked in both directions, so the inverse cipher is tested as well as the forward one.
    QCOMPARE(aes.encrypt(plain, key).toHex(), cipher.toHex());
    QCOMPARE(aes.decrypt(cipher, key).toHex(), plain.toHex());
}

void TestQAESEncryption::modeVectors_data()
{
    QTest::addColumn<int>("keySize");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("cipher");

    QTest::newRow("F.1.1 ECB-AES128") << int(Aes::Aes128) << int(Aes::Ecb) << hex(Key128)
                                      << hex("3ad77bb40d7a3660a89ecaf32466ef97"
                                             "f5d3d58503b9699de785895a96fdbaaf"
                                             "43b1cd7f598ece23881b00e3ed030688"
                                             "7b0c785e27e8ad3f8223207104725dd4");
    QTest::newRow("F.1.3 ECB-AES192") << int(Aes::Aes192) << int(Aes::Ecb) << hex(Key192)
                                      << hex("bd334f1d6e45f25ff712a214571fa5cc"
                                             "974104846d0ad3ad7734ecb3ecee4eef"
                                             "ef7afd2270e2e60adce0ba2face6444e"
                                             "9a4b41ba738d6c72fb16691603c18e0e");
    QTest::newRow("F.1.5 ECB-AES256") << int(Aes::Aes256) << int(Aes::Ecb) << hex(Key256)
                                      << hex("f3eed1bdb5d2a03c064b5a7e3db181f8"
                                             "591ccb10d410ed26dc5ba74a31362870"
                                             "b6ed21b99ca6f4f9f153e7b1beafed1d"
                                             "23304b7a39f9f3ff067d8d8f9e24ecc7");
    QTest::newRow("F.2.1 CBC-AES128") << int(Aes::Aes128) << int(Aes::Cbc) << hex(Key128)
                                      << hex("7649abac8119b246cee98e9b12e9197d"
                                             "5086cb9b507219ee95db113a917678b2"
                                             "73bed6b8e3c1743b7116e69e22229516"
                                             "3ff1caa1681fac09120eca307586e1a7");
    QTest::newRow("F.2.3 CBC-AES192") << int(Aes::Aes192) << int(Aes::Cbc) << hex(Key192)
                                      << hex("4f021db243bc633d7178183a9fa071e8"
                                             "b4d9ada9ad7dedf4e5e738763f69145a"
                                             "571b242012fb7ae07fa9baac3df102e0"
                                             "08b0e27988598881d920a9e64f5615cd");
    QTest::newRow("F.2.5 CBC-AES256") << int(Aes::Aes256) << int(Aes::Cbc) << hex(Key256)
                                      << hex("f58c4c04d6e5f1ba779eabfb5f7bfbd6"
                                             "9cfc4e967edb808d679f777bc6702c7d"
                                             "39f23369a9d9bacfa530e26304231461"
                                             "b2eb05e2c39be9fcda6c19078c6a9d1b");
    QTest::newRow("F.3.13 CFB128-AES128") << int(Aes::Aes128) << int(Aes::Cfb) << hex(Key128)
                                          << hex("3b3fd92eb72dad20333449f8e83cfb4a"
                                                 "c8a64537a0b3a93fcde3cdad9f1ce58b"
                                                 "26751f67a3cbb140b1808cf187a4f4df"
                                                 "c04b05357c5d1c0eeac4c66f9ff7f2e6");
    QTest::newRow("F.3.15 CFB128-AES192") << int(Aes::Aes192) << int(Aes::Cfb) << hex(Key192)
                                          << hex("cdc80d6fddf18cab34c25909c99a4174"
                                                 "67ce7f7f81173621961a2b70171d3d7a"
                                                 "2e1e8a1dd59b88b1c8e60fed1efac4c9"
                                                 "c05f9f9ca9834fa042ae8fba584b09ff");
    QTest::newRow("F.3.17 CFB128-AES256") << int(Aes::Aes256) << int(Aes::Cfb) << hex(Key256)
                                          << hex("dc7e84bfda79164b7ecd8486985d3860"
                                                 "39ffed143b28b1c832113c6331e5407b"
                                                 "df10132415e54b92a13ed0a8267ae2f9"
                                                 "75a385741ab9cef82031623d55b1e471");
    QTest::newRow("F.4.1 OFB-AES128") << int(Aes::Aes128) << int(Aes::Ofb) << hex(Key128)
                                      << hex("3b3fd92eb72dad20333449f8e83cfb4a"
                                             "7789508d16918f03f53c52dac54ed825"
                                             "9740051e9c5fecf64344f7a82260edcc"
                                             "304c6528f659c77866a510d9c1d6ae5e");
    QTest::newRow("F.4.3 OFB-AES192") << int(Aes::Aes192) << int(Aes::Ofb) << hex(Key192)
                                      << hex("cdc80d6fddf18cab34c25909c99a4174"
                                             "fcc28b8d4c63837c09e81700c1100401"
                                             "8d9a9aeac0f6596f559c6d4daf59a5f2"
                                             "6d9f200857ca6c3e9cac524bd9acc92a");
    QTest::newRow("F.4.5 OFB-AES256") << int(Aes::Aes256) << int(Aes::Ofb) << hex(Key256)
                                      << hex("dc7e84bfda79164b7ecd8486985d3860"
                                             "4febdc6740d20b3ac88f6ad82a4fb08d"
                                             "71ab47a086e86eedf39d1c5bba97c408"
                                             "0126141d67f37be8538f5a8be740e484");
}

void TestQAESEncryption::modeVectors()
{
    QFETCH(int, keySize);
    QFETCH(int, mode);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, cipher);
    const QByteArray plain = hex(Plain);
    const QByteArray iv = hex(Iv);
    // Zero padding adds nothing to whole blocks, so the vectors apply as they are.
    Aes aes(Aes::KeySize(keySize), Aes::Mode(mode), Aes::Zero);
    QCOMPARE(aes.encrypt(plain, key, iv).toHex(), cipher.toHex());
    QCOMPARE(aes.decrypt(cipher, key, iv).toHex(), plain.toHex());
    // The static helpers must give the same bytes as an instance set up the same way.
    QCOMPARE(
        Aes::encryptWith(Aes::KeySize(keySize), Aes::Mode(mode), plain, key, iv, Aes::Zero).toHex(),
        cipher.toHex());
    QCOMPARE(Aes::decryptWith(Aes::KeySize(keySize), Aes::Mode(mode), cipher, key, iv).toHex(),
        plain.toHex());
}

void TestQAESEncryption::keyExpansionLastWord_data()
{
    QTest::addColumn<int>("keySize");
    QTest::addColumn<QByteArray>("key");
    QTest::addColumn<QByteArray>("lastWord");
    // FIPS-197 appendix A: the final word of each schedule.
    QTest::newRow("A.1") << int(Aes::Aes128) << hex(Key128) << hex("b6630ca6");
    QTest::newRow("A.2") << int(Aes::Aes192) << hex(Key192) << hex("01002202");
    QTest::newRow("A.3") << int(Aes::Aes256) << hex(Key256) << hex("706c631e");
}

void TestQAESEncryption::keyExpansionLastWord()
{
    QFETCH(int, keySize);
    QFETCH(QByteArray, key);
    QFETCH(QByteArray, lastWord);
    // expandKeyFor returns the whole key schedule as one byte array.
    const QByteArray schedule = Aes::expandKeyFor(Aes::KeySize(keySize), Aes::Ecb, key);
    // With Aes128, Aes192 and Aes256 as 0, 1 and 2, this gives 10, 12 and 14 rounds, so the
    // schedule holds 176, 208 or 240 bytes: one 16-byte round key per round, plus one.
    const int rounds = 10 + 2 * keySize;
    QCOMPARE(schedule.size(), 16 * (rounds + 1));
    // The schedule begins with the key itself.
    QCOMPARE(schedule.left(key.size()), key);
    // Its last four bytes must be the final word given in the data row.
    QCOMPARE(schedule.right(4).toHex(), lastWord.toHex());
}

void TestQAESEncryption::padding_data()
{
    QTest::addColumn<int>("padding");
    QTest::addColumn<int>("length");
    QTest::addColumn<QByteArray>("tail");
    // Each tail is what decryption leaves after the text, because decrypt does not remove padding.
    QTest::newRow("zero, 13 bytes") << int(Aes::Zero) << 13 << hex("000000");
    QTest::newRow("zero, whole block") << int(Aes::Zero) << 16 << QByteArray();
    // PKCS #7 fills 3 missing bytes with the value 3, and adds a whole block of 0x10 when the text
    // already fills one.
    QTest::newRow("pkcs7, 13 bytes") << int(Aes::Pkcs7) << 13 << hex("030303");
    QTest::newRow("pkcs7, whole block") << int(Aes::Pkcs7) << 16 << QByteArray(16, 0x10);
    // ISO padding is 0x80 followed by zeros; a text that already fills a block gets no extra
    // block.
    QTest::newRow("iso, 13 bytes") << int(Aes::Iso) << 13 << hex("800000");
    QTest::newRow("iso, 15 bytes") << int(Aes::Iso) << 15 << hex("80");
    QTest::newRow("iso, whole block") << int(Aes::Iso) << 16 << QByteArray();
}

void TestQAESEncryption::padding()
{
    QFETCH(int, padding);
    QFETCH(int, length);
    QFETCH(QByteArray, tail);
    const QByteArray key = hex(Key128);
    const QByteArray text = QByteArray(length, 'a');
    Aes aes(Aes::Aes128, Aes::Ecb, Aes::Padding(padding));
    // Decrypting gives back the padded text; stripPadding must then recover the original 13 or 16
    // bytes.
    const QByteArray plain = aes.decrypt(aes.encrypt(text, key), key);
    QCOMPARE(plain.toHex(), (text + tail).toHex());
    QCOMPARE(aes.stripPadding(plain), text);
}

void TestQAESEncryption::stripPadding_data()
{
    QTest::addColumn<int>("padding");
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<QByteArray>("stripped");
    // Every trailing zero byte is removed, whichever part of the text it belongs to.
    QTest::newRow("zero, all trailing zeros go") << int(Aes::Zero) << hex("41000000") << hex("41");
    // Trailing zeros without a 0x80 in front of them are not ISO padding, so nothing is removed.
    QTest::newRow("iso, no marker stays") << int(Aes::Iso) << hex("41420000") << hex("41420000");
    QTest::newRow("iso, marker cut") << int(Aes::Iso) << hex("418000") << hex("41");
    // The last byte, 02, says two bytes go, which leaves 41 02.
    QTest::newRow("pkcs7, count") << int(Aes::Pkcs7) << hex("41020202") << hex("4102");
    // A count of 5 on a 2-byte text cannot be padding, so the text is kept.
    QTest::newRow("pkcs7, count beyond text stays")
        << int(Aes::Pkcs7) << hex("4105") << hex("4105");
    // A count of zero is never taken as padding, so the text is kept.
    QTest::newRow("pkcs7, zero count stays") << int(Aes::Pkcs7) << hex("4100") << hex("4100");
    // Empty input gives empty output.
    QTest::newRow("pkcs7, empty") << int(Aes::Pkcs7) << QByteArray() << QByteArray();
}

void TestQAESEncryption::stripPadding()
{
    QFETCH(int, padding);
    QFETCH(QByteArray, text);
    QFETCH(QByteArray, stripped);
    QCOMPARE(Aes::stripPaddingOf(text, Aes::Padding(padding)).toHex(), stripped.toHex());
}

void TestQAESEncryption::wholeBlocksOnly()
{
    const QByteArray key = hex(Key256);
    Aes aes(Aes::Aes256, Aes::Ecb, Aes::Zero);
    // Decryption covers whole blocks only: 24 bytes yield one 16-byte block and the other 8 are
    // dropped, while 15 bytes yield nothing.
    QCOMPARE(aes.decrypt(QByteArray(24, 'x'), key).size(), 16);
    QCOMPARE(aes.decrypt(QByteArray(15, 'x'), key).size(), 0);
    Aes cbc(Aes::Aes256, Aes::Cbc, Aes::Zero);
    // CBC drops a partial tail the same way: 40 bytes give 32.
    QCOMPARE(cbc.decrypt(QByteArray(40, 'x'), key, hex(Iv)).size(), 32);
}

void TestQAESEncryption::rejectsBadKeyOrVector()
{
    const QByteArray text(32, 'x');
    Aes ecb(Aes::Aes256, Aes::Ecb, Aes::Zero);
    // A 16-byte key with AES-256 gives empty output instead of cipher text, and expanding that key
    // gives an empty schedule.
    QVERIFY(ecb.encrypt(text, hex(Key128)).isEmpty());
    QVERIFY(ecb.expandKey(hex(Key128)).isEmpty());
    // ECB ignores the vector whatever it is.
    QCOMPARE(ecb.encrypt(text, hex(Key256), QByteArray("short")).size(), 32);
    Aes cbc(Aes::Aes256, Aes::Cbc, Aes::Zero);
    // CBC without a vector gives nothing; the next lines show that vectors of 15 and 17 bytes are
    // rejected too, in CBC and OFB.
    QVERIFY(cbc.encrypt(text, hex(Key256)).isEmpty());
    QVERIFY(cbc.decrypt(text, hex(Key256), QByteArray(15, '\0')).isEmpty());
    Aes ofb(Aes::Aes256, Aes::Ofb, Aes::Zero);
    QVERIFY(ofb.decrypt(text, hex(Key256), QByteArray(17, '\0')).isEmpty());
}

void TestQAESEncryption::matchesOpenSsl_data()
{
    QTest::addColumn<int>("keySize");
    QTest::addColumn<int>("mode");
    QTest::addColumn<QString>("cipherName");
    // k and m are passed directly as the KeySize and Mode values, and the names follow openssl's
    // cipher names, for example aes-192-cbc for k = 1 and m = 1.
    const char *sizes[] = { "128", "192", "256" };
    const char *modes[] = { "ecb", "cbc", "cfb", "ofb" };
    for (int k = 0; k < 3; ++k)
        for (int m = 0; m < 4; ++m) {
            const QString name = QStringLiteral("aes-%1-%2").arg(sizes[k], modes[m]);
            QTest::newRow(qPrintable(name)) << k << m << name;
        }
}

void TestQAESEncryption::matchesOpenSsl()
{
    QFETCH(int, keySize);
    QFETCH(int, mode);
    QFETCH(QString, cipherName);
    const QString openssl = QStandardPaths::findExecutable(QStringLiteral("openssl"));
    // Skipped rather than failed when no openssl is found on PATH.
    if (openssl.isEmpty())
        QSKIP("openssl is not installed");

    // 16 + 8 * keySize gives a key of 16, 24 or 32 bytes.
    const QByteArray key = randomBytes(16 + 8 * keySize);
    const QByteArray iv = randomBytes(16);
    // Between 1 and 64 whole blocks (16 to 1024 bytes), since bounded(64) gives 0 to 63; whole
    // blocks let -nopad accept the input and keep zero padding from adding anything.
    const QByteArray plain = randomBytes(16 * (1 + QRandomGenerator::global()->bounded(64)));

    // Key and vector are passed as hex; -nopad stops openssl from adding padding of its own, which
    // the zero padding here would not match.
    QStringList args { QStringLiteral("enc"), QLatin1Char('-') + cipherName,
        QStringLiteral("-nopad"), QStringLiteral("-K"), QString::fromLatin1(key.toHex()) };
    // ECB takes no vector, so none is passed.
    if (mode != Aes::Ecb)
        args << QStringLiteral("-iv") << QString::fromLatin1(iv.toHex());
    QProcess process;
    process.start(openssl, args);
    QVERIFY(process.waitForStarted());
    // The plain text goes in on standard input, and closing the channel lets openssl finish.
    process.write(plain);
    process.closeWriteChannel();
    QVERIFY(process.waitForFinished());
    QCOMPARE(process.exitCode(), 0);
    const QByteArray expected = process.readAllStandardOutput();

    Aes aes(Aes::KeySize(keySize), Aes::Mode(mode), Aes::Zero);
    QCOMPARE(aes.encrypt(plain, key, iv).toHex(), expected.toHex());
    // Decrypting openssl's output must give back exactly the plain text, since no padding was
    // added.
    QCOMPARE(aes.decrypt(expected, key, iv), plain);
}

QTEST_GUILESS_MAIN(TestQAESEncryption)
#include "tst_qaesencryption.moc"
