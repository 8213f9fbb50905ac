#pragma once

#include <QString>

// The last firmware file path, kept in the native settings as "soft/update".
namespace UpdateSettings {

QString lastFirmwarePath();
void setLastFirmwarePath(const QString &path);

} // namespace UpdateSettings
