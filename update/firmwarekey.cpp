/*
 * Decodes the build-time hex key macro into raw key bytes.
 */
#include "update/firmwarekey.h"

QByteArray firmwareKey()
{
    return QByteArray::fromHex(QByteArrayLiteral(VELTRIX_FIRMWARE_KEY));
}
