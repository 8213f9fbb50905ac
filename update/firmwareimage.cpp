/*
 * Reads and writes the shelled firmware format: the image encrypted with AES-256 in ECB mode and
 * zero padding, then an eight-byte marker and a four-byte big-endian image length. shellImage
 * builds such a file and hasShellTrailer recognises it by the marker. shellDefect rejects
 * ciphertext that is not whole blocks or a length larger than the ciphertext. unshellImage
 * decrypts only files that pass both checks. Packet counting and the chip-type field work on the
 * plain image.
 */
#include "update/firmwareimage.h"

#include "update/qaesencryption.h"

#include <QtEndian>

namespace FirmwareImage {

namespace {
constexpr int MarkerSize = 8;
constexpr int ChipTypeOffset = 16;
constexpr int ChipTypeSize = 7;
} // namespace

QByteArray shellMarker()
{
    return QByteArray::fromHex("5476588566345748");
}

bool hasShellTrailer(const QByteArray &data)
{
    if (data.size() < TrailerSize)
        return false;
    return data.mid(data.size() - TrailerSize, MarkerSize) == shellMarker();
}

namespace {
quint32 lengthField(const QByteArray &data)
{
    // Callers reach this only after hasShellTrailer, so the trailer's four length bytes are
    // present.
    return qFromBigEndian<quint32>(data.constData() + data.size() - 4);
}
} // namespace

QString shellDefect(const QByteArray &data)
{
    if (!hasShellTrailer(data))
        return QString();
    const qint64 cipher = data.size() - TrailerSize;
    if (cipher % CipherBlockSize != 0) {
        return QStringLiteral("密文长度 %1 字节不是 %2 的整数倍,文件不完整")
            .arg(cipher)
            .arg(CipherBlockSize);
    }
    // Compared unsigned: a length with its top bit set is beyond any file.
    if (lengthField(data) > quint64(cipher)) {
        return QStringLiteral("长度字段 %1 超过解密数据 %2 字节,文件不完整")
            .arg(lengthField(data))
            .arg(cipher);
    }
    return QString();
}

QByteArray unshellImage(const QByteArray &data, const QByteArray &key)
{
    if (!hasShellTrailer(data) || !shellDefect(data).isEmpty())
        return QByteArray();
    const int size = data.size();
    // The marker falls inside the decrypted range, but as a short remainder it
    // adds nothing: only whole blocks come back.
    const QByteArray plain = QAESEncryption::decryptWith(QAESEncryption::Aes256,
        QAESEncryption::Ecb, data.left(size - 4), key, QByteArray(), QAESEncryption::Zero);
    // Cutting to the stored length drops the zero padding, for example a 1000-byte image padded to
    // 1008.
    return plain.left(int(lengthField(data)));
}

QByteArray shellImage(const QByteArray &image, const QByteArray &key)
{
    QByteArray out = QAESEncryption::encryptWith(QAESEncryption::Aes256, QAESEncryption::Ecb, image,
        key, QByteArray(), QAESEncryption::Zero);
    out += shellMarker();
    char length[4];
    qToBigEndian(static_cast<quint32>(image.size()), length);
    out.append(length, sizeof length);
    return out;
}

int packetCount(qint64 size)
{
    if (size <= 0)
        return 0;
    // Rounds up, so a size one byte past a whole number of packets needs one more packet.
    return static_cast<int>((size + PacketSize - 1) / PacketSize);
}

QString chipType(const QByteArray &image)
{
    QByteArray field = image.mid(ChipTypeOffset, ChipTypeSize);
    // The field ends at its first NUL; with none, all seven bytes are kept, and an image shorter
    // than the offset gives an empty string.
    const int zero = field.indexOf('\0');
    if (zero >= 0)
        field.truncate(zero);
    return QString::fromUtf8(field);
}

} // namespace FirmwareImage
