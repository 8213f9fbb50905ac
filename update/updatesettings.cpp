#include "update/updatesettings.h"

#include <QSettings>

namespace UpdateSettings {

namespace {
const char kOrganisation[] = "ZEMK27";
const char kApplication[] = "APP";
const char kKey[] = "soft/update";
} // namespace

QString lastFirmwarePath()
{
    const QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
        QLatin1String(kOrganisation), QLatin1String(kApplication));
    return settings.value(QLatin1String(kKey)).toString();
}

void setLastFirmwarePath(const QString &path)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope, QLatin1String(kOrganisation),
        QLatin1String(kApplication));
    settings.setValue(QLatin1String(kKey), path);
}

} // namespace UpdateSettings
