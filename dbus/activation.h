#pragma once

#include <QDBusConnection>
#include <QString>

// The second start of the program: when the session bus is there and the
// service name is held, the running program is asked to show its window.
namespace Activation {

// Whether the running program's name is held on the bus.
bool isRunning(QDBusConnection bus);
// Calls Activate on the running program; false with *error when no
// program answered.
bool activateRunning(QDBusConnection bus, QString *error);

} // namespace Activation
