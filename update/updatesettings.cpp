/*
 * Reads and writes the last firmware file path under one fixed key, opening the native settings
 * store again on each call.
 */
#include "update/updatesettings.h"

#include "platform/nativesettings.h"

namespace UpdateSettings {

namespace {
const char Key[] = "soft/update";
} // namespace

QString lastFirmwarePath()
{
    return NativeSettings::open().value(QLatin1String(Key)).toString();
}

void setLastFirmwarePath(const QString &path)
{
    NativeSettings::open().setValue(QLatin1String(Key), path);
}

} // namespace UpdateSettings
