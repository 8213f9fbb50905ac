#pragma once

#include <QString>

// What the update dialog's status line says for a line of the firmware log.
// The log itself keeps the download's own texts word for word (they go to the
// debug output as they are); the status line says the same thing in the
// user's language, and for a failure what went wrong and what to do.
namespace FirmwareStatus {

// The line in words, translated with the translators installed at the time
// of the call. A line it does not know is shown as it is, minus its
// bracketed prefix; an empty line gives an empty text.
QString describe(const QString &logLine);

} // namespace FirmwareStatus
