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

QByteArray shellMarker();

// True when the data ends in a shell trailer (marker and length field).
bool hasShellTrailer(const QByteArray &data);

// The opened image of a shelled file; empty when the data is not shelled (or
// the trailer announces nothing).
QByteArray unshellImage(const QByteArray &data, const QByteArray &key = firmwareKey());

// The inverse, as the firmware build makes them: zero-padded cipher text,
// marker, length. Used by tests and tools.
QByteArray shellImage(const QByteArray &image, const QByteArray &key = firmwareKey());

// Number of 1024-byte packets, the last one possibly short.
int packetCount(qint64 size);

// The chip name at offset 16: up to 7 bytes, cut at the first zero byte.
QString chipType(const QByteArray &image);

} // namespace FirmwareImage
