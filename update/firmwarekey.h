#pragma once

#include <QByteArray>

// The 32-byte AES-256 key with which shelled firmware files are encrypted,
// fixed at build time (VELTRIX_FIRMWARE_KEY).
QByteArray firmwareKey();
