/*
 * Implements the AES block cipher over QByteArray. expandKey builds the round-key schedule, and
 * cipherBlock and invCipherBlock run the rounds over a 16-byte state with the step helpers above
 * them. encrypt pads the text, then walks it block by block, carrying a chain block from one block
 * to the next according to the mode. decrypt walks whole blocks the same way but leaves padding in
 * place; stripPaddingOf removes it as a separate step. The constructor fixes the key length and
 * round count that every later call checks against.
 */
#include "update/qaesencryption.h"

#include <cstring>

namespace {

// FIPS-197 figure 7.
// clang-format off
const std::uint8_t Sbox[256] = {
    0x63, 0x7c, 0x77, 0x7b, 0xf2, 0x6b, 0x6f, 0xc5, 0x30, 0x01, 0x67, 0x2b, 0xfe, 0xd7, 0xab, 0x76,
    0xca, 0x82, 0xc9, 0x7d, 0xfa, 0x59, 0x47, 0xf0, 0xad, 0xd4, 0xa2, 0xaf, 0x9c, 0xa4, 0x72, 0xc0,
    0xb7, 0xfd, 0x93, 0x26, 0x36, 0x3f, 0xf7, 0xcc, 0x34, 0xa5, 0xe5, 0xf1, 0x71, 0xd8, 0x31, 0x15,
    0x04, 0xc7, 0x23, 0xc3, 0x18, 0x96, 0x05, 0x9a, 0x07, 0x12, 0x80, 0xe2, 0xeb, 0x27, 0xb2, 0x75,
    0x09, 0x83, 0x2c, 0x1a, 0x1b, 0x6e, 0x5a, 0xa0, 0x52, 0x3b, 0xd6, 0xb3, 0x29, 0xe3, 0x2f, 0x84,
    0x53, 0xd1, 0x00, 0xed, 0x20, 0xfc, 0xb1, 0x5b, 0x6a, 0xcb, 0xbe, 0x39, 0x4a, 0x4c, 0x58, 0xcf,
    0xd0, 0xef, 0xaa, 0xfb, 0x43, 0x4d, 0x33, 0x85, 0x45, 0xf9, 0x02, 0x7f, 0x50, 0x3c, 0x9f, 0xa8,
    0x51, 0xa3, 0x40, 0x8f, 0x92, 0x9d, 0x38, 0xf5, 0xbc, 0xb6, 0xda, 0x21, 0x10, 0xff, 0xf3, 0xd2,
    0xcd, 0x0c, 0x13, 0xec, 0x5f, 0x97, 0x44, 0x17, 0xc4, 0xa7, 0x7e, 0x3d, 0x64, 0x5d, 0x19, 0x73,
    0x60, 0x81, 0x4f, 0xdc, 0x22, 0x2a, 0x90, 0x88, 0x46, 0xee, 0xb8, 0x14, 0xde, 0x5e, 0x0b, 0xdb,
    0xe0, 0x32, 0x3a, 0x0a, 0x49, 0x06, 0x24, 0x5c, 0xc2, 0xd3, 0xac, 0x62, 0x91, 0x95, 0xe4, 0x79,
    0xe7, 0xc8, 0x37, 0x6d, 0x8d, 0xd5, 0x4e, 0xa9, 0x6c, 0x56, 0xf4, 0xea, 0x65, 0x7a, 0xae, 0x08,
    0xba, 0x78, 0x25, 0x2e, 0x1c, 0xa6, 0xb4, 0xc6, 0xe8, 0xdd, 0x74, 0x1f, 0x4b, 0xbd, 0x8b, 0x8a,
    0x70, 0x3e, 0xb5, 0x66, 0x48, 0x03, 0xf6, 0x0e, 0x61, 0x35, 0x57, 0xb9, 0x86, 0xc1, 0x1d, 0x9e,
    0xe1, 0xf8, 0x98, 0x11, 0x69, 0xd9, 0x8e, 0x94, 0x9b, 0x1e, 0x87, 0xe9, 0xce, 0x55, 0x28, 0xdf,
    0x8c, 0xa1, 0x89, 0x0d, 0xbf, 0xe6, 0x42, 0x68, 0x41, 0x99, 0x2d, 0x0f, 0xb0, 0x54, 0xbb, 0x16,
};
// clang-format on

// FIPS-197 figure 14.
// clang-format off
const std::uint8_t InvSbox[256] = {
    0x52, 0x09, 0x6a, 0xd5, 0x30, 0x36, 0xa5, 0x38, 0xbf, 0x40, 0xa3, 0x9e, 0x81, 0xf3, 0xd7, 0xfb,
    0x7c, 0xe3, 0x39, 0x82, 0x9b, 0x2f, 0xff, 0x87, 0x34, 0x8e, 0x43, 0x44, 0xc4, 0xde, 0xe9, 0xcb,
    0x54, 0x7b, 0x94, 0x32, 0xa6, 0xc2, 0x23, 0x3d, 0xee, 0x4c, 0x95, 0x0b, 0x42, 0xfa, 0xc3, 0x4e,
    0x08, 0x2e, 0xa1, 0x66, 0x28, 0xd9, 0x24, 0xb2, 0x76, 0x5b, 0xa2, 0x49, 0x6d, 0x8b, 0xd1, 0x25,
    0x72, 0xf8, 0xf6, 0x64, 0x86, 0x68, 0x98, 0x16, 0xd4, 0xa4, 0x5c, 0xcc, 0x5d, 0x65, 0xb6, 0x92,
    0x6c, 0x70, 0x48, 0x50, 0xfd, 0xed, 0xb9, 0xda, 0x5e, 0x15, 0x46, 0x57, 0xa7, 0x8d, 0x9d, 0x84,
    0x90, 0xd8, 0xab, 0x00, 0x8c, 0xbc, 0xd3, 0x0a, 0xf7, 0xe4, 0x58, 0x05, 0xb8, 0xb3, 0x45, 0x06,
    0xd0, 0x2c, 0x1e, 0x8f, 0xca, 0x3f, 0x0f, 0x02, 0xc1, 0xaf, 0xbd, 0x03, 0x01, 0x13, 0x8a, 0x6b,
    0x3a, 0x91, 0x11, 0x41, 0x4f, 0x67, 0xdc, 0xea, 0x97, 0xf2, 0xcf, 0xce, 0xf0, 0xb4, 0xe6, 0x73,
    0x96, 0xac, 0x74, 0x22, 0xe7, 0xad, 0x35, 0x85, 0xe2, 0xf9, 0x37, 0xe8, 0x1c, 0x75, 0xdf, 0x6e,
    0x47, 0xf1, 0x1a, 0x71, 0x1d, 0x29, 0xc5, 0x89, 0x6f, 0xb7, 0x62, 0x0e, 0xaa, 0x18, 0xbe, 0x1b,
    0xfc, 0x56, 0x3e, 0x4b, 0xc6, 0xd2, 0x79, 0x20, 0x9a, 0xdb, 0xc0, 0xfe, 0x78, 0xcd, 0x5a, 0xf4,
    0x1f, 0xdd, 0xa8, 0x33, 0x88, 0x07, 0xc7, 0x31, 0xb1, 0x12, 0x10, 0x59, 0x27, 0x80, 0xec, 0x5f,
    0x60, 0x51, 0x7f, 0xa9, 0x19, 0xb5, 0x4a, 0x0d, 0x2d, 0xe5, 0x7a, 0x9f, 0x93, 0xc9, 0x9c, 0xef,
    0xa0, 0xe0, 0x3b, 0x4d, 0xae, 0x2a, 0xf5, 0xb0, 0xc8, 0xeb, 0xbb, 0x3c, 0x83, 0x53, 0x99, 0x61,
    0x17, 0x2b, 0x04, 0x7e, 0xba, 0x77, 0xd6, 0x26, 0xe1, 0x69, 0x14, 0x63, 0x55, 0x21, 0x0c, 0x7d,
};
// clang-format on

// Rcon[i] = x^(i-1) in GF(2^8); index 0 is unused.
const std::uint8_t Rcon[11] = { 0x00, 0x01, 0x02, 0x04, 0x08, 0x10, 0x20, 0x40, 0x80, 0x1b, 0x36 };

// Multiplies by x in GF(2^8): shift left, and when the high bit falls out, reduce by xoring 0x1b.
// Example: 0x80 shifts to 0x100, truncates to 0x00 and becomes 0x1b; 0x57 has no high bit, so it
// simply becomes 0xae.
inline std::uint8_t xtime(std::uint8_t b)
{
    return static_cast<std::uint8_t>((b << 1) ^ ((b & 0x80) ? 0x1b : 0x00));
}

// Shift-and-add multiplication: for each set bit of b, from the lowest up, xor in the current a,
// which is doubled by xtime each step. Example: gmul(0x57, 2) skips bit 0, doubles a to 0xae, then
// adds it for bit 1, giving 0xae.
std::uint8_t gmul(std::uint8_t a, std::uint8_t b)
{
    std::uint8_t product = 0;
    while (b) {
        if (b & 1)
            product ^= a;
        a = xtime(a);
        b >>= 1;
    }
    return product;
}

using Block = std::array<std::uint8_t, 16>;

// The state is kept column by column, as the bytes arrive: s[r][c] = block[r + 4c].
void addRoundKey(Block &s, const std::uint8_t *roundKey)
{
    // The round key's 16 bytes are laid out in the same column order as the state, so a plain
    // bytewise xor applies it.
    for (int i = 0; i < 16; ++i)
        s[i] ^= roundKey[i];
}

void subBytes(Block &s)
{
    for (auto &b : s)
        b = Sbox[b];
}

void invSubBytes(Block &s)
{
    for (auto &b : s)
        b = InvSbox[b];
}

// Row r moves r columns to the left.
void shiftRows(Block &s)
{
    // Works from a copy because each target byte is read from a position that this same pass
    // overwrites. Example, row 1: new column 0 takes old column 1, which is a shift left by one.
    Block t = s;
    for (int r = 1; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            s[r + 4 * c] = t[r + 4 * ((c + r) % 4)];
}

void invShiftRows(Block &s)
{
    // Same index pair as shiftRows with source and target swapped, so each row moves r columns to
    // the right instead.
    Block t = s;
    for (int r = 1; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            s[r + 4 * ((c + r) % 4)] = t[r + 4 * c];
}

// Each column is four consecutive bytes because of the column-major layout; the four inputs are
// copied first since every output byte depends on all of them.
void mixColumns(Block &s)
{
    for (int c = 0; c < 4; ++c) {
        std::uint8_t *col = &s[4 * c];
        const std::uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        col[0] = gmul(a0, 2) ^ gmul(a1, 3) ^ a2 ^ a3;
        col[1] = a0 ^ gmul(a1, 2) ^ gmul(a2, 3) ^ a3;
        col[2] = a0 ^ a1 ^ gmul(a2, 2) ^ gmul(a3, 3);
        col[3] = gmul(a0, 3) ^ a1 ^ a2 ^ gmul(a3, 2);
    }
}

// Multiplies each column by the inverse of mixColumns' matrix, so invMixColumns(mixColumns(s))
// gives back s.
void invMixColumns(Block &s)
{
    for (int c = 0; c < 4; ++c) {
        std::uint8_t *col = &s[4 * c];
        const std::uint8_t a0 = col[0], a1 = col[1], a2 = col[2], a3 = col[3];
        col[0] = gmul(a0, 0x0e) ^ gmul(a1, 0x0b) ^ gmul(a2, 0x0d) ^ gmul(a3, 0x09);
        col[1] = gmul(a0, 0x09) ^ gmul(a1, 0x0e) ^ gmul(a2, 0x0b) ^ gmul(a3, 0x0d);
        col[2] = gmul(a0, 0x0d) ^ gmul(a1, 0x09) ^ gmul(a2, 0x0e) ^ gmul(a3, 0x0b);
        col[3] = gmul(a0, 0x0b) ^ gmul(a1, 0x0d) ^ gmul(a2, 0x09) ^ gmul(a3, 0x0e);
    }
}

// Reads 16 bytes unchecked from offset. Callers only pass offsets of whole blocks, and an IV that
// usable has already checked to be 16 bytes.
Block loadBlock(const QByteArray &data, int offset)
{
    Block b;
    std::memcpy(b.data(), data.constData() + offset, b.size());
    return b;
}

void appendBlock(QByteArray &out, const Block &b)
{
    out.append(reinterpret_cast<const char *>(b.data()), static_cast<int>(b.size()));
}

void xorInto(Block &dst, const Block &src)
{
    for (int i = 0; i < 16; ++i)
        dst[i] ^= src[i];
}

} // namespace

// Sets the key words Nk, the key bytes and the rounds Nr for the chosen size; a value outside the
// enum falls back to AES-256.
QAESEncryption::QAESEncryption(KeySize keySize, Mode mode, Padding padding)
    : m_mode(mode)
    , m_padding(padding)
{
    switch (keySize) {
    case Aes128:
        m_nk = 4;
        m_keyLen = 16;
        m_nr = 10;
        break;
    case Aes192:
        m_nk = 6;
        m_keyLen = 24;
        m_nr = 12;
        break;
    case Aes256:
    default:
        m_nk = 8;
        m_keyLen = 32;
        m_nr = 14;
        break;
    }
}

// Produces Nb*(Nr+1) words. The first Nk words are the key itself, and each later word is the word
// Nk places back xored with a transformed copy of the previous word. For AES-256 that is 60 words
// (240 bytes). The largest Rcon index used is 10 for AES-128 (43/4), so the 11-entry table
// suffices.
QByteArray QAESEncryption::expandKey(const QByteArray &key) const
{
    if (key.size() != m_keyLen)
        return QByteArray();
    const int words = Nb * (m_nr + 1);
    QByteArray w(4 * words, '\0');
    auto *out = reinterpret_cast<std::uint8_t *>(w.data());
    std::memcpy(out, key.constData(), static_cast<size_t>(m_keyLen));
    for (int i = m_nk; i < words; ++i) {
        std::uint8_t temp[4];
        std::memcpy(temp, out + 4 * (i - 1), 4);
        if (i % m_nk == 0) {
            // RotWord, SubWord, then Rcon on the first byte.
            const std::uint8_t first = temp[0];
            // The left rotation is folded into the indices: output byte 0 takes the S-box of input
            // byte 1, and so on. Example for AES-256: i = 16 uses Rcon[2].
            temp[0] = Sbox[temp[1]] ^ Rcon[i / m_nk];
            temp[1] = Sbox[temp[2]];
            temp[2] = Sbox[temp[3]];
            temp[3] = Sbox[first];
        } else if (m_nk > 6 && i % m_nk == 4) {
            for (auto &b : temp)
                b = Sbox[b];
        }
        for (int j = 0; j < 4; ++j)
            out[4 * i + j] = out[4 * (i - m_nk) + j] ^ temp[j];
    }
    return w;
}

// Starts with one AddRoundKey, then runs Nr-1 full rounds and a final round without MixColumns.
// Round r's key starts at byte 16*r of the schedule.
void QAESEncryption::cipherBlock(const QByteArray &schedule, Block &block) const
{
    const auto *w = reinterpret_cast<const std::uint8_t *>(schedule.constData());
    addRoundKey(block, w);
    for (int round = 1; round < m_nr; ++round) {
        subBytes(block);
        shiftRows(block);
        mixColumns(block);
        addRoundKey(block, w + 16 * round);
    }
    subBytes(block);
    shiftRows(block);
    addRoundKey(block, w + 16 * m_nr);
}

// Straight inverse order: AddRoundKey comes before InvMixColumns, so it uses the encryption
// schedule unchanged, read from the last round key back to the first.
void QAESEncryption::invCipherBlock(const QByteArray &schedule, Block &block) const
{
    const auto *w = reinterpret_cast<const std::uint8_t *>(schedule.constData());
    addRoundKey(block, w + 16 * m_nr);
    for (int round = m_nr - 1; round > 0; --round) {
        invShiftRows(block);
        invSubBytes(block);
        addRoundKey(block, w + 16 * round);
        invMixColumns(block);
    }
    invShiftRows(block);
    invSubBytes(block);
    addRoundKey(block, w);
}

// ECB ignores the IV. The other modes need a non-null IV of exactly one block, because loadBlock
// reads 16 bytes from it.
bool QAESEncryption::usable(const QByteArray &key, const QByteArray &iv) const
{
    if (key.size() != m_keyLen)
        return false;
    return m_mode == Ecb || (!iv.isNull() && iv.size() == BlockLen);
}

QByteArray QAESEncryption::padded(const QByteArray &rawText) const
{
    // r is the count needed to reach a multiple of 16, and 0 when the text is already aligned.
    // Example: 20 bytes gives (16 - 4) % 16 = 12.
    const int r = (BlockLen - rawText.size() % BlockLen) % BlockLen;
    switch (m_padding) {
    case Zero:
        // On aligned or empty text Zero adds nothing; otherwise, for 20 bytes, 12 zero bytes.
        return rawText + QByteArray(r, '\0');
    case Pkcs7: {
        // Pkcs7 always adds at least one byte, a whole block when aligned, so stripping can find
        // the count. For 20 bytes it adds twelve bytes of 0x0c.
        const int count = r == 0 ? BlockLen : r;
        return rawText + QByteArray(count, static_cast<char>(count));
    }
    case Iso:
        if (r == 0)
            return rawText;
        // For 20 bytes ISO adds 0x80 then 11 zeros; aligned text gets no block, so its end alone
        // cannot show whether padding is there.
        return rawText + char(0x80) + QByteArray(r - 1, '\0');
    }
    return rawText;
}

QByteArray QAESEncryption::encrypt(
    const QByteArray &rawText, const QByteArray &key, const QByteArray &iv)
{
    if (!usable(key, iv))
        return QByteArray();
    const QByteArray schedule = expandKey(key);
    const QByteArray text = padded(rawText);
    // After padding the size is always a multiple of 16, so this division is exact.
    const int blocks = text.size() / BlockLen;
    QByteArray out;
    out.reserve(blocks * BlockLen);
    // Holds the IV, then the running chain; ECB never reads it.
    Block chain {};
    if (m_mode != Ecb)
        chain = loadBlock(iv, 0);
    for (int i = 0; i < blocks; ++i) {
        Block b = loadBlock(text, i * BlockLen);
        switch (m_mode) {
        case Ecb:
            cipherBlock(schedule, b);
            break;
        // CBC xors the previous cipher block (the IV at first) into the plain block before
        // encrypting; the result becomes the next chain.
        case Cbc:
            xorInto(b, chain);
            cipherBlock(schedule, b);
            chain = b;
            break;
        // CFB encrypts the previous cipher block and xors it onto the plain block; the cipher
        // block produced becomes the next chain.
        case Cfb:
            cipherBlock(schedule, chain);
            xorInto(b, chain);
            chain = b;
            break;
        // OFB keeps encrypting the chain on its own, independent of the data, and uses it as a
        // keystream, so the chain is never replaced by cipher text.
        case Ofb:
            cipherBlock(schedule, chain);
            xorInto(b, chain);
            break;
        }
        appendBlock(out, b);
    }
    return out;
}

QByteArray QAESEncryption::decrypt(
    const QByteArray &rawText, const QByteArray &key, const QByteArray &iv)
{
    if (!usable(key, iv))
        return QByteArray();
    const QByteArray schedule = expandKey(key);
    // Integer division drops a trailing partial block. Example: 40 input bytes give 2 blocks and
    // 32 output bytes; empty input gives an empty result.
    const int blocks = rawText.size() / BlockLen;
    QByteArray out;
    out.reserve(blocks * BlockLen);
    Block chain {};
    if (m_mode != Ecb)
        chain = loadBlock(iv, 0);
    for (int i = 0; i < blocks; ++i) {
        // The cipher block is kept unchanged because CBC and CFB chain on it after b has been
        // turned into plain text.
        const Block in = loadBlock(rawText, i * BlockLen);
        Block b = in;
        switch (m_mode) {
        case Ecb:
            invCipherBlock(schedule, b);
            break;
        case Cbc:
            invCipherBlock(schedule, b);
            xorInto(b, chain);
            chain = in;
            break;
        case Cfb:
            // CFB and OFB run the forward cipher in both directions.
            cipherBlock(schedule, chain);
            xorInto(b, chain);
            chain = in;
            break;
        // OFB decryption is the same keystream xor as encryption.
        case Ofb:
            cipherBlock(schedule, chain);
            xorInto(b, chain);
            break;
        }
        appendBlock(out, b);
    }
    return out;
}

QByteArray QAESEncryption::stripPadding(const QByteArray &rawText) const
{
    return stripPaddingOf(rawText, m_padding);
}

// Convenience wrapper that builds a throwaway object for one call; decryptWith and expandKeyFor do
// the same.
QByteArray QAESEncryption::encryptWith(KeySize keySize, Mode mode, const QByteArray &rawText,
    const QByteArray &key, const QByteArray &iv, Padding padding)
{
    return QAESEncryption(keySize, mode, padding).encrypt(rawText, key, iv);
}

QByteArray QAESEncryption::decryptWith(KeySize keySize, Mode mode, const QByteArray &rawText,
    const QByteArray &key, const QByteArray &iv, Padding padding)
{
    return QAESEncryption(keySize, mode, padding).decrypt(rawText, key, iv);
}

// The mode does not affect the schedule; only the key size does.
QByteArray QAESEncryption::expandKeyFor(KeySize keySize, Mode mode, const QByteArray &key)
{
    return QAESEncryption(keySize, mode).expandKey(key);
}

QByteArray QAESEncryption::stripPaddingOf(const QByteArray &rawText, Padding padding)
{
    switch (padding) {
    case Zero: {
        int end = rawText.size();
        // Zero: drops every trailing zero byte, including zeros that belonged to the text.
        // Example: "ab" followed by two zero bytes becomes "ab".
        while (end > 0 && rawText.at(end - 1) == '\0')
            --end;
        return rawText.left(end);
    }
    case Pkcs7: {
        if (rawText.isEmpty())
            return rawText;
        // A count that cannot be padding (0, or longer than the text) means the
        // text carries none; cutting by it would lose data.
        const int count = static_cast<std::uint8_t>(rawText.back());
        if (count == 0 || count > rawText.size())
            return rawText;
        return rawText.left(rawText.size() - count);
    }
    case Iso: {
        int end = rawText.size();
        while (end > 0 && rawText.at(end - 1) == '\0')
            --end;
        // ISO: skips trailing zeros, then drops a 0x80 if one is found. Without that marker the
        // text comes back whole, zeros included.
        if (end > 0 && static_cast<std::uint8_t>(rawText.at(end - 1)) == 0x80)
            return rawText.left(end - 1);
        return rawText;
    }
    }
    return rawText;
}
