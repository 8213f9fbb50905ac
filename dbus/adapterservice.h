#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>

#include <functional>

class AdapterControl;

// The adapter object on the session bus (BusNames): read-only properties
// with PropertiesChanged, the methods of com.veltrix.GamingAudio.Adapter
// (see com.veltrix.GamingAudio.Adapter.xml beside this file) and
// introspection of the properties the connected model has. Each method that
// changes the adapter answers once AdapterControl reports the outcome.
class AdapterService : public QDBusVirtualObject {
    Q_OBJECT

public:
    // activate shows and raises the window (the Activate method).
    AdapterService(
        AdapterControl *control, std::function<void()> activate, QObject *parent = nullptr);
    ~AdapterService() override;

    // Puts the object on the bus and claims the service name. False (with
    // nothing left registered) when either is taken.
    bool registerOn(QDBusConnection bus);

    // The interface description from the repository, limited to the
    // properties the adapter has now.
    QString interfaceXml() const;

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

private:
    void onPropertiesChanged(const QStringList &names);
    bool handleProperties(const QDBusMessage &message, const QDBusConnection &connection);
    bool handleAdapter(const QDBusMessage &message, const QDBusConnection &connection);

    AdapterControl *m_control;
    std::function<void()> m_activate;
    QDBusConnection m_bus;
    bool m_registered = false;
};
