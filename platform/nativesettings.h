#pragma once

#include <QSettings>

// The program's small preferences (language, last firmware file) live in the
// native settings under organisation "ZEMK27", application "APP"; the
// presets have their own file.
namespace NativeSettings {

QSettings open();

} // namespace NativeSettings
