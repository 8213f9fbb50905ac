#pragma once

#include <QString>

// Starting the program at login through an XDG autostart entry,
// $XDG_CONFIG_HOME/autostart/com.veltrix.GamingAudio.desktop. The file is the
// one record of the choice: whether it is on is read back from it each time,
// so an entry removed by hand, or hidden by a desktop's own settings page, is
// what the program shows.
namespace Autostart {

// The entry's path (XDG_CONFIG_HOME, or ~/.config without it).
QString entryPath();

// Whether the entry is there and the desktop will start it: a regular file
// whose [Desktop Entry] neither says Hidden=true nor
// X-GNOME-Autostart-enabled=false.
bool isEnabled();

// Writes the entry that starts program with --hidden, or removes it. False
// with the reason in words in *error when that could not be done; the entry
// is then as it was.
bool setEnabled(bool enabled, const QString &program, QString *error);

// The entry's Exec value: program quoted and escaped as a desktop entry's
// Exec key needs it, then " --hidden". Empty for a path that no entry can
// hold (line breaks or other control characters).
QString execValue(const QString &program);

} // namespace Autostart
