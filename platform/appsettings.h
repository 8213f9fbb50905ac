#pragma once

#include <QString>

// The one value kept outside the settings document: the folder of the last
// firmware file, under organisation "ZEMK27", application "APP", key
// "soft/update", in the platform's native settings format (an INI file under
// the user's configuration folder on Linux).
namespace AppSettings {

QString lastFirmwarePath();
void setLastFirmwarePath(const QString &path);

} // namespace AppSettings
