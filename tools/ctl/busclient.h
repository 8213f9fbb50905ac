/*
 * Declares BusClient, the AdapterClient that talks to an already running program over a given
 * D-Bus connection. isProgramRunning lets a caller check for the program before choosing this
 * client. All change methods share the private call helper, and onPropertiesChanged is a slot so
 * it can be connected by signature to the bus signal.
 */
#pragma once

#include "tools/ctl/adapterclient.h"

#include <QDBusConnection>

// A forward declaration is enough here, which keeps the QDBusMessage header out of this one.
class QDBusMessage;

// The running program, over its adapter object on the session bus.
class BusClient : public AdapterClient {
    Q_OBJECT

public:
    explicit BusClient(const QDBusConnection &bus, QObject *parent = nullptr);

    // Whether the program answers on this bus.
    static bool isProgramRunning(const QDBusConnection &bus);

    bool properties(QVariantMap *values, Answer *answer) override;
    void setSetting(const QString &name, const QString &value, const Reply &reply) override;
    void setBand(int band, const QVariantMap &fields, const Reply &reply) override;
    void usePreset(const QString &name, const Reply &reply) override;
    void savePreset(const QString &name, const Reply &reply) override;
    void automatic(
        const QString &method, const QVariantList &arguments, const Reply &reply) override;
    bool startMonitor(Answer *answer) override;

private slots:
    void onPropertiesChanged(
        const QString &interface, const QVariantMap &changed, const QStringList &invalidated);

private:
    void call(const QString &method, const QVariantList &arguments, const Reply &reply);

    // QDBusConnection is a handle, so this copy refers to the same bus connection the caller
    // passed in.
    QDBusConnection m_bus;
};
