/*
 * Reads and writes the last firmware path through a QSettings object opened afresh on each call,
 * with the same organisation, application and key both times.
 */
#include "platform/appsettings.h"

#include <QSettings>

namespace {
const char Organisation[] = "ZEMK27";
const char Application[] = "APP";
const char UpdateKey[] = "soft/update";
} // namespace

namespace AppSettings {

QString lastFirmwarePath()
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
        QString::fromLatin1(Organisation), QString::fromLatin1(Application));
    // An absent key yields an invalid QVariant, whose toString() is an empty string.
    return settings.value(QString::fromLatin1(UpdateKey)).toString();
}

void setLastFirmwarePath(const QString &path)
{
    QSettings settings(QSettings::NativeFormat, QSettings::UserScope,
        QString::fromLatin1(Organisation), QString::fromLatin1(Application));
    settings.setValue(QString::fromLatin1(UpdateKey), path);
}

} // namespace AppSettings
