#pragma once

#include <QByteArray>
#include <QObject>

#include <array>
#include <cstdint>

// AES block cipher (FIPS-197) over QByteArray values, with the ECB, CBC, CFB
// (128-bit segments) and OFB modes of SP 800-38A. Only whole 16-byte blocks
// are processed; a shorter remainder adds nothing to the result. An object is
// used by one thread at a time.
class QAESEncryption : public QObject {
    Q_OBJECT

public:
    enum KeySize { Aes128 = 0, Aes192 = 1, Aes256 = 2 };
    enum Mode { Ecb = 0, Cbc = 1, Cfb = 2, Ofb = 3 };
    enum Padding { Zero = 0, Pkcs7 = 1, Iso = 2 };

    QAESEncryption(KeySize keySize, Mode mode, Padding padding = Iso);

    // Pads the text with the object's padding, then encrypts it. Empty when the
    // key has the wrong length, or (outside ECB) the vector is not 16 bytes.
    QByteArray encrypt(
        const QByteArray &rawText, const QByteArray &key, const QByteArray &iv = QByteArray());
    // Decrypts; the padding stays (see stripPadding). Same failures as encrypt.
    QByteArray decrypt(
        const QByteArray &rawText, const QByteArray &key, const QByteArray &iv = QByteArray());
    QByteArray stripPadding(const QByteArray &rawText) const;
    // The key schedule, 16 * (Nr + 1) bytes; empty for a key of the wrong length.
    QByteArray expandKey(const QByteArray &key) const;

    static QByteArray encryptWith(KeySize keySize, Mode mode, const QByteArray &rawText,
        const QByteArray &key, const QByteArray &iv = QByteArray(), Padding padding = Iso);
    static QByteArray decryptWith(KeySize keySize, Mode mode, const QByteArray &rawText,
        const QByteArray &key, const QByteArray &iv = QByteArray(), Padding padding = Iso);
    static QByteArray expandKeyFor(KeySize keySize, Mode mode, const QByteArray &key);
    static QByteArray stripPaddingOf(const QByteArray &rawText, Padding padding);

private:
    using Block = std::array<std::uint8_t, 16>;

    bool usable(const QByteArray &key, const QByteArray &iv) const;
    void cipherBlock(const QByteArray &schedule, Block &block) const;
    void invCipherBlock(const QByteArray &schedule, Block &block) const;
    QByteArray padded(const QByteArray &rawText) const;

    // Words per block (Nb) and bytes per block; fixed for AES.
    static constexpr int Nb = 4;
    static constexpr int BlockLen = 16;
    int m_nk; // key words
    int m_keyLen; // key bytes
    int m_nr; // rounds
    Mode m_mode;
    Padding m_padding;
};
