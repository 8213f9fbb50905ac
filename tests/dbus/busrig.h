#pragma once

#include "app/mainwindow.h"
#include "control/adaptercontrol.h"
#include "control/settingtable.h"
#include "dbus/busnames.h"
#include "device/device.h"
#include "platform/devicenotifier.h"
#include "resources/resources.h"
#include "settings/settingsstore.h"
#include "simulator/hiddevice/simulateddevice.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QtTest>

#include <memory>

// A session bus of the test's own: dbus-daemon started for the test and
// ended with it, so nothing reaches the user's bus or a running program.
class PrivateBus {
public:
    PrivateBus()
    {
        m_daemon.setProgram(QStringLiteral("dbus-daemon"));
        m_daemon.setArguments({ QStringLiteral("--session"), QStringLiteral("--nofork"),
            QStringLiteral("--print-address=1") });
        m_daemon.start();
        if (!m_daemon.waitForStarted(10000))
            return;
        // The address is the daemon's first line.
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) { }
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("veltrix-test-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("veltrix-test-service"));
        m_daemon.terminate();
        m_daemon.waitForFinished(10000);
    }

    QString address() const { return m_address; }
    // The window answers on the service connection and the test calls on the
    // client one, as two programs would.
    QDBusConnection service() const
    {
        return QDBusConnection::connectToBus(m_address, QStringLiteral("veltrix-test-service"));
    }
    QDBusConnection client() const
    {
        return QDBusConnection::connectToBus(m_address, QStringLiteral("veltrix-test-client"));
    }
    // For programs the test starts: this bus is their session bus.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
        return env;
    }

private:
    QProcess m_daemon;
    QString m_address;
};

// The window on a simulated adapter (a K8 unless told; model shows the frame
// of another model on it), its adapter object published on a private bus,
// with a fresh settings file.
struct BusRig {
    explicit BusRig(const QString &model = QString(), quint16 product = SimulatedDevice::ProductK8)
        : sim(product)
        , transport(&sim)
    {
        QFile::remove(QDir(SettingsStore::settingsDir()).filePath(QStringLiteral("Settings.xml")));
        sim.setRegisterValue(Register::Voice, 0x8000u | 70u);
        sim.setRegisterValue(Register::EchoLevel, 100);
        MainWindowEnvironment env;
        env.transport = &transport;
        env.notifier = new ManualDeviceNotifier;
        env.modelOverride = model;
        env.checkDriver = false;
        env.exitProcess = [](int) {};
        window = std::make_unique<MainWindow>(env);
        published = window->publishOn(bus.service());
    }
    ~BusRig() { window.reset(); }

    AdapterControl *control() const { return window->adapterControl(); }
    Device *device() const { return window->deviceLink(); }
    // Online and every setting read once.
    bool ready() const
    {
        return published && device()->isOnline() && device()->isSynchronising()
            && control()->isFresh();
    }
    int writesSent() const
    {
        int n = 0;
        for (const SimulatedDevice::Request &r : sim.requests())
            n += r.command == Command::Write;
        return n;
    }

    QDBusMessage call(const QString &method, const QVariantList &args = {}) const
    {
        QDBusMessage m = QDBusMessage::createMethodCall(
            BusNames::service(), BusNames::adapterPath(), BusNames::adapterInterface(), method);
        m.setArguments(args);
        return callAndWait(m);
    }
    QVariant property(const QString &name) const
    {
        QDBusMessage m
            = QDBusMessage::createMethodCall(BusNames::service(), BusNames::adapterPath(),
                QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
        m << BusNames::adapterInterface() << name;
        const QDBusMessage reply = callAndWait(m);
        if (reply.type() != QDBusMessage::ReplyMessage)
            return {};
        return reply.arguments().value(0).value<QDBusVariant>().variant();
    }
    // The window answers on this thread, so the call must not block it.
    QDBusMessage callAndWait(const QDBusMessage &m) const
    {
        QDBusPendingCall pending = bus.client().asyncCall(m, 30000);
        QDBusPendingCallWatcher watcher(pending);
        QSignalSpy finished(&watcher, &QDBusPendingCallWatcher::finished);
        if (!pending.isFinished())
            finished.wait(30000);
        return pending.reply();
    }

    PrivateBus bus;
    SimulatedDevice sim;
    SimulatedTransport transport;
    std::unique_ptr<MainWindow> window;
    bool published = false;
};
