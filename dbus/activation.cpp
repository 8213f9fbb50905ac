/*
 * Lets a second start of the program hand over to the first. isRunning checks that the bus is
 * connected and that the service name has an owner, and activateRunning then calls Activate there,
 * waiting up to ten seconds for a reply.
 */
#include "dbus/activation.h"

#include "dbus/busnames.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>

namespace Activation {

bool isRunning(QDBusConnection bus)
{
    return bus.isConnected() && bus.interface()
        && bus.interface()->isServiceRegistered(BusNames::service()).value();
}

bool activateRunning(QDBusConnection bus, QString *error)
{
    const QDBusMessage call = QDBusMessage::createMethodCall(BusNames::service(),
        BusNames::adapterPath(), BusNames::adapterInterface(), QStringLiteral("Activate"));
    const QDBusMessage reply = bus.call(call, QDBus::Block, 10000);
    if (reply.type() == QDBusMessage::ReplyMessage)
        return true;
    if (error)
        *error = reply.errorMessage();
    return false;
}

} // namespace Activation
