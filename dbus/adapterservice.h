#pragma once

#include <QDBusConnection>
#include <QDBusVirtualObject>
#include <QSet>
#include <QString>

#include <functional>

class AdapterControl;
class AutoPresets;
class QDBusServiceWatcher;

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

    // Adds the automatic presets (null: none) to the object: the properties
    // AutomaticRules, AutomaticEnabled and AutomaticRuleInUse and the
    // methods that change them. autos must outlive this.
    void setAutomaticPresets(AutoPresets *autos);

    // Puts the object on the bus and claims the service name. False (with
    // nothing left registered) when either is taken.
    bool registerOn(QDBusConnection bus);

    // The interface description from the repository, limited to the
    // properties the adapter has now.
    QString interfaceXml() const;

    QString introspect(const QString &path) const override;
    bool handleMessage(const QDBusMessage &message, const QDBusConnection &connection) override;

    // Whether a client that called this object is still on the bus. The bus
    // does not tell a service who subscribed to its signals, so a client
    // that asked something and stays connected (veltrix-ctl monitor reads
    // every property, then follows PropertiesChanged) is taken as listening.
    bool isListenedTo() const { return !m_callers.isEmpty(); }

signals:
    void listeningChanged(bool listening);
    // A client called a method of this object (a read or a change).
    void clientAsked();

private:
    void noteCaller(const QString &uniqueName);
    void forgetCaller(const QString &uniqueName);
    void onPropertiesChanged(const QStringList &names);
    bool handleProperties(const QDBusMessage &message, const QDBusConnection &connection);
    bool handleAdapter(const QDBusMessage &message, const QDBusConnection &connection);
    bool handleAutomatic(const QDBusMessage &message, const QDBusConnection &connection);
    // The control's properties and the automatic presets'.
    QVariantMap allProperties() const;
    void onAutomaticChanged();

    AdapterControl *m_control;
    AutoPresets *m_autos = nullptr;
    QVariantMap m_autoAnnounced;
    std::function<void()> m_activate;
    QDBusConnection m_bus;
    bool m_registered = false;
    // The unique names of the callers still on the bus, and the watch that
    // sees them leave.
    QSet<QString> m_callers;
    QDBusServiceWatcher *m_callerWatcher = nullptr;
};
