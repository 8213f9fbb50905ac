#pragma once

#include "update/firmwarekey.h"

#include <QByteArray>
#include <QString>

// The firmware file format. A file is either the raw image, or a "shelled"
// one: the image encrypted with AES-256-ECB, an 8-byte marker and the image
// length as a big-endian 32-bit number.
namespace FirmwareImage {

constexpr int PacketSize = 1024;
constexpr int TrailerSize = 12;
constexpr int CipherBlockSize = 16;
// Largest file loaded. The adapter's images are a few hundred KB; a file many
// times that size is no image for it, and the whole file is held in memory
// (and its length sent in the YMODEM header) before anything is sent.
constexpr qint64 MaxFileBytes = 16 << 20;

QByteArray shellMarker();

// True when the data ends in a shell trailer (marker and length field).
bool hasShellTrailer(const QByteArray &data);

// Why a shelled file cannot be opened whole, in words; empty when it can (or
// the data is not shelled). A file cut short shows as cipher text that is not
// whole blocks, or as a length field beyond the decrypted data; sending what
// is there would flash a truncated image.
QString shellDefect(const QByteArray &data);

// The opened image of a shelled file; empty when the data is not shelled,
// the trailer announces nothing, or the shell has a defect.
QByteArray unshellImage(const QByteArray &data, const QByteArray &key = firmwareKey());

// The inverse, as the firmware build makes them: zero-padded cipher text,
// marker, length. Used by tests and tools.
QByteArray shellImage(const QByteArray &image, const QByteArray &key = firmwareKey());

// Number of 1024-byte packets, the last one possibly short.
int packetCount(qint64 size);

// The chip name at offset 16: up to 7 bytes, cut at the first zero byte.
QString chipType(const QByteArray &image);

} // namespace FirmwareImage
