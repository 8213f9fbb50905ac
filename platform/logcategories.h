#pragma once

#include <QLoggingCategory>

// The program's debug output by area, so that QT_LOGGING_RULES turns each on
// or off, for example "veltrix.style.debug=false" for the style loader's
// lines at every start. The lines keep their own texts: useBareMessages()
// stops Qt from putting the category's name in front of them.
Q_DECLARE_LOGGING_CATEGORY(lcDevice) // veltrix.device: the HID link and its sync loop
Q_DECLARE_LOGGING_CATEGORY(lcSettings) // veltrix.settings: the settings file
Q_DECLARE_LOGGING_CATEGORY(lcEqualizer) // veltrix.equalizer
Q_DECLARE_LOGGING_CATEGORY(lcUpdate) // veltrix.update: firmware file and download
Q_DECLARE_LOGGING_CATEGORY(lcPlatform) // veltrix.platform: udev, logind, driver installer
Q_DECLARE_LOGGING_CATEGORY(lcStyle) // veltrix.style: style sheets and font

namespace Logging {

// Each message printed as written, with no category or level in front; a
// QT_MESSAGE_PATTERN in the environment still takes precedence.
void useBareMessages();

} // namespace Logging
