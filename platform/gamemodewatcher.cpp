/*
 * Keeps m_active in step with GameMode's ClientCount. start() creates a service watcher and a
 * PropertiesChanged match, then asks once; stop() removes both and falls back to inactive. Values
 * come either from the signal's changed map or from an asynchronous Properties.Get. Every path
 * ends in setActive(), which emits only on a change.
 */
#include "platform/gamemodewatcher.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

namespace {
QString propertiesInterface()
{
    return QStringLiteral("org.freedesktop.DBus.Properties");
}
} // namespace

GameModeWatcher::GameModeWatcher(const QDBusConnection &bus, QObject *parent)
    : QObject(parent)
    , m_bus(bus)
{
}

GameModeWatcher::~GameModeWatcher()
{
    stop();
}

void GameModeWatcher::start()
{
    // Calling start twice adds nothing; without a connected bus nothing is watched.
    if (m_watcher || !m_bus.isConnected())
        return;
    m_watcher
        = new QDBusServiceWatcher(service(), m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
        [this](const QString &, const QString &, const QString &newOwner) {
            // An empty new owner means the service left; a new owner's count is not known yet, so
            // it is asked.
            if (newOwner.isEmpty())
                setActive(false);
            else
                ask();
        });
    // The match rule names the service, so the signal is only routed while
    // GameMode runs; no polling either way.
    m_bus.connect(service(), path(), propertiesInterface(), QStringLiteral("PropertiesChanged"),
        this, SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    ask();
}

void GameModeWatcher::stop()
{
    if (!m_watcher)
        return;
    m_bus.disconnect(service(), path(), propertiesInterface(), QStringLiteral("PropertiesChanged"),
        this, SLOT(onPropertiesChanged(QString, QVariantMap, QStringList)));
    delete m_watcher;
    m_watcher = nullptr;
    setActive(false);
}

void GameModeWatcher::ask()
{
    // Asking a name nobody owns would only produce an error reply.
    QDBusConnectionInterface *busInterface = m_bus.interface();
    if (!busInterface || !busInterface->isServiceRegistered(service())) {
        setActive(false);
        return;
    }
    QDBusMessage get = QDBusMessage::createMethodCall(
        service(), path(), propertiesInterface(), QStringLiteral("Get"));
    // Get takes an interface name and a property name; here the interface has the same name as the
    // service.
    get << service() << QStringLiteral("ClientCount");
    auto *call = new QDBusPendingCallWatcher(m_bus.asyncCall(get), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        w->deleteLater();
        // A reply that lands after stop() is dropped, so it cannot set the state again.
        if (!m_watcher)
            return;
        const QDBusPendingReply<QDBusVariant> reply = *w;
        // An error or a count of 0 means inactive; a count of 2 means active.
        setActive(!reply.isError() && reply.value().variant().toInt() > 0);
    });
}

void GameModeWatcher::onPropertiesChanged(
    const QString &interface, const QVariantMap &changed, const QStringList &invalidated)
{
    if (interface != service() || !m_watcher)
        return;
    if (changed.contains(QStringLiteral("ClientCount")))
        setActive(changed.value(QStringLiteral("ClientCount")).toInt() > 0);
    else if (invalidated.contains(QStringLiteral("ClientCount")))
        ask();
}

void GameModeWatcher::setActive(bool active)
{
    if (active == m_active)
        return;
    m_active = active;
    emit activeChanged(active);
}
