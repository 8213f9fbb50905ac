#include "../dbus/busrig.h"
#include "autofixture.h"

#include "automation/autopresets.h"
#include "frames/autopresetsdialog.h"

#include <QCheckBox>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QMutex>
#include <QSystemTrayIcon>
#include <QThread>
#include <QtTest>

// The desktop's side of the notification area on the session bus: a
// notification server that keeps what it is asked to show.
class NotificationServer : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")

public:
    QStringList shown() const
    {
        QMutexLocker lock(&m_lock);
        return m_shown;
    }

public slots:
    uint Notify(const QString &, uint, const QString &, const QString &summary, const QString &body,
        const QStringList &, const QVariantMap &, int)
    {
        QMutexLocker lock(&m_lock);
        m_shown.append(summary + QStringLiteral(": ") + body);
        return uint(m_shown.size());
    }
    // Advertises support for body text only.
    QStringList GetCapabilities() { return { QStringLiteral("body") }; }
    void CloseNotification(uint) { }

private:
    mutable QMutex m_lock;
    QStringList m_shown;
};

// A StatusNotifierWatcher with a host: what makes Qt put its tray icon on
// the bus.
class TrayWatcher : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ items)

public:
    // Always reports a host, which is what lets Qt treat the tray as available.
    bool isHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList items() const
    {
        QMutexLocker lock(&m_lock);
        return m_items;
    }

public slots:
    // Each tray icon that registers is appended, so the test can watch the count grow.
    void RegisterStatusNotifierItem(const QString &service)
    {
        QMutexLocker lock(&m_lock);
        m_items.append(service);
    }
    void RegisterStatusNotifierHost(const QString &) { }

private:
    mutable QMutex m_lock;
    QStringList m_items;
};

// Both on the session bus, answering on a thread of their own as another
// process would: Qt asks the watcher while the test's thread waits.
class DesktopStandIn {
public:
    DesktopStandIn()
    {
        // The thread starts and both objects move to it before they are exported, so bus calls to
        // them are served there even while the test thread waits on a call.
        m_thread.start();
        m_server.moveToThread(&m_thread);
        m_watcher.moveToThread(&m_thread);
        // Properties are exported as well, since the watcher's host flag and item list are read as
        // properties.
        m_bus.registerObject(QStringLiteral("/StatusNotifierWatcher"), &m_watcher,
            QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties);
        m_bus.registerService(QStringLiteral("org.kde.StatusNotifierWatcher"));
        m_bus.registerObject(QStringLiteral("/org/freedesktop/Notifications"), &m_server,
            QDBusConnection::ExportAllSlots);
    }
    ~DesktopStandIn()
    {
        m_bus.unregisterObject(QStringLiteral("/StatusNotifierWatcher"));
        m_bus.unregisterObject(QStringLiteral("/org/freedesktop/Notifications"));
        // The named connection closes after the objects are unregistered, and the thread is
        // stopped before the objects it served are destroyed.
        QDBusConnection::disconnectFromBus(QStringLiteral("desktop-stand-in"));
        m_thread.quit();
        m_thread.wait();
    }

    bool isUp() const { return m_bus.isConnected(); }
    // Owning or releasing this well-known name is what makes the notification service appear or
    // vanish for the app.
    void setNotificationsOffered(bool on)
    {
        if (on)
            m_bus.registerService(QStringLiteral("org.freedesktop.Notifications"));
        else
            m_bus.unregisterService(QStringLiteral("org.freedesktop.Notifications"));
    }
    QStringList shown() const { return m_server.shown(); }
    QStringList trayItems() const { return m_watcher.items(); }

private:
    QThread m_thread;
    NotificationServer m_server;
    TrayWatcher m_watcher;
    QDBusConnection m_bus = QDBusConnection::connectToBus(
        QDBusConnection::SessionBus, QStringLiteral("desktop-stand-in"));
};

// The tray message each time a rule switches, as the desktop receives it:
// the window minimised into a tray on a private session bus and X server
// (run-on-desktop.sh), a process under the rule's name started and ended.
class tst_AutoNotify : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup() { m_rig.reset(); }
    void cleanupTestCase() { m_desktop.reset(); }

    void switchesAreAnnouncedInTheTray_data();
    void switchesAreAnnouncedInTheTray();

private:
    void call(const QString &method, const QVariantList &args)
    {
        const QDBusMessage reply = m_rig->call(method, args);
        QVERIFY2(reply.type() == QDBusMessage::ReplyMessage, qPrintable(reply.errorMessage()));
    }

    std::unique_ptr<DesktopStandIn> m_desktop;
    std::unique_ptr<BusRig> m_rig;
};

void tst_AutoNotify::initTestCase()
{
    initVeltrixResources();
    QVERIFY2(QDBusConnection::sessionBus().isConnected(), "no private session bus");
    m_desktop = std::make_unique<DesktopStandIn>();
    QVERIFY(m_desktop->isUp());
    QVERIFY(QSystemTrayIcon::isSystemTrayAvailable());
}

void tst_AutoNotify::switchesAreAnnouncedInTheTray_data()
{
    QTest::addColumn<bool>("serviceAtStart");
    QTest::addColumn<bool>("switchedOff");
    QTest::addColumn<QStringList>("shown");
    QTest::newRow("on by default") << true << false
                                   << QStringList {
                                          "Automatic presets: Preset \"Custom2\" for VxNotified",
                                          "Automatic presets: Back to preset \"Custom1\"",
                                      };
    QTest::newRow("switched off in the editor") << true << true << QStringList();
    // The service appears after the start: notifications stay off until the
    // user turns them on.
    QTest::newRow("no service at start") << false << false << QStringList();
}

void tst_AutoNotify::switchesAreAnnouncedInTheTray()
{
    QFETCH(bool, serviceAtStart);
    QFETCH(bool, switchedOff);
    QFETCH(QStringList, shown);
    // Removing the saved rules file makes each row begin with no automatic rules.
    QFile::remove(AutoPresets::defaultPath());
    // Set before the rig starts, so the app sees the service, or its absence, at start-up. After
    // that it is always offered, so the third row shows that a late service does not turn
    // notifications on.
    m_desktop->setNotificationsOffered(serviceAtStart);
    m_rig = std::make_unique<BusRig>();
    QTRY_VERIFY_WITH_TIMEOUT(m_rig->ready(), 20000);
    m_desktop->setNotificationsOffered(true);
    const QStringList before = m_desktop->shown();
    AutoPresets *autos = m_rig->window->automaticPresets();
    // A short scan interval lets the process's start and stop be noticed well within the timeouts.
    autos->setScanInterval(100);

    // Custom2 stores echo level 40 and Custom1 stores 100. Custom1 is saved last, and it is the
    // preset the rule returns to.
    call(QStringLiteral("SetSetting"), { "echo-level", QVariant::fromValue(QDBusVariant(40)) });
    call(QStringLiteral("SavePreset"), { "Custom2" });
    call(QStringLiteral("SetSetting"), { "echo-level", QVariant::fromValue(QDBusVariant(100)) });
    call(QStringLiteral("SavePreset"), { "Custom1" });
    // add returns an empty string when the rule is accepted.
    QCOMPARE(autos->add({ AutoRule::Trigger::Running, QStringLiteral("VxNotified"),
                 QStringLiteral("Custom2"), true }),
        QString());
    if (switchedOff) {
        m_rig->window->showAutoPresets();
        auto *notify = m_rig->window->autoPresetsDialog()->findChild<QCheckBox *>(
            QStringLiteral("notifySwitch"));
        // Notifications must start switched on, so that one click turns them off.
        QVERIFY(notify && notify->isChecked());
        notify->click();
        QVERIFY(!autos->notificationsOn());
        m_rig->window->autoPresetsDialog()->close();
    }

    // Minimised into the tray, which the desktop now shows.
    const int items = m_desktop->trayItems().size();
    m_rig->window->show();
    m_rig->window->on_minBtn_clicked();
    QVERIFY(!m_rig->window->isVisible());
    // A newly registered tray item shows the icon reached the desktop before any switch happens.
    QTRY_COMPARE_WITH_TIMEOUT(m_desktop->trayItems().size(), items + 1, 10000);

    NamedProcesses processes;
    QSignalSpy switched(autos, &AutoPresets::switched);
    QSignalSpy returned(autos, &AutoPresets::returned);
    // A copy of sleep under this name matches the rule's process name.
    QProcess *game = processes.startCopy(QStringLiteral("VxNotified"));
    QTRY_COMPARE_WITH_TIMEOUT(switched.count(), 1, 10000);
    // The register is masked to its low byte before it is compared with the preset's level.
    QCOMPARE(m_rig->sim.registerValue(Register::EchoLevel) & 0xff, 40u);
    NamedProcesses::stop(game);
    QTRY_COMPARE_WITH_TIMEOUT(returned.count(), 1, 10000);
    QCOMPARE(m_rig->sim.registerValue(Register::EchoLevel) & 0xff, 100u);

    // When nothing is expected, a fixed wait gives any stray notification time to arrive before
    // the comparison.
    if (!shown.isEmpty())
        QTRY_COMPARE_WITH_TIMEOUT(m_desktop->shown().size(), before.size() + shown.size(), 10000);
    else
        QTest::qWait(500);
    // Only the notifications added during this row are compared.
    QCOMPARE(m_desktop->shown().mid(before.size()), shown);
}

QTEST_MAIN(tst_AutoNotify)
#include "tst_autonotify.moc"
