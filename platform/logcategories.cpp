/*
 * Defines one logging category per program area; useBareMessages sets a process-wide pattern that
 * prints only the message text.
 */
#include "platform/logcategories.h"

Q_LOGGING_CATEGORY(lcDevice, "veltrix.device")
Q_LOGGING_CATEGORY(lcSettings, "veltrix.settings")
Q_LOGGING_CATEGORY(lcEqualizer, "veltrix.equalizer")
Q_LOGGING_CATEGORY(lcUpdate, "veltrix.update")
Q_LOGGING_CATEGORY(lcPlatform, "veltrix.platform")
Q_LOGGING_CATEGORY(lcStyle, "veltrix.style")

namespace Logging {

void useBareMessages()
{
    qSetMessagePattern(QStringLiteral("%{message}"));
}

} // namespace Logging
