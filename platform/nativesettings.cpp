/*
 * Gives each caller its own QSettings on the user's native settings store.
 */
#include "platform/nativesettings.h"

namespace NativeSettings {

QSettings open()
{
    return QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("ZEMK27"),
        QStringLiteral("APP"));
}

} // namespace NativeSettings
