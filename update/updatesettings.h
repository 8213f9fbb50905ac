#pragma once

#include <QString>

// The last firmware file path, kept in the application's native settings
// (organisation "ZEMK27", application "APP"), value "soft/update".
namespace UpdateSettings {

QString lastFirmwarePath();
void setLastFirmwarePath(const QString &path);

} // namespace UpdateSettings
