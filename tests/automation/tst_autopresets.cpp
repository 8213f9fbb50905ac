/*
 * Tests automatic preset switching on a simulated adapter reached over a private D-Bus rig, where
 * rules tie a running program or GameMode clients to a saved preset. While a rule holds, its
 * preset's values reach the simulated device, and when it stops the earlier values come back. Each
 * test gets a fresh rig with no rules file and a 100 ms scan. Custom2 (mic -20, echo 40) and
 * Custom3 (mic 6, echo 200) are stored, and Custom1 with -3 and 100 stays selected as the
 * baseline. Results are read through the echo register, the mic-volume setting, winner() and the
 * switched and returned signals.
 */
#include "../dbus/busrig.h"
#include "autofixture.h"

#include "automation/autopresets.h"
#include "control/presetbook.h"
#include "frames/autopresetsdialog.h"
#include "frames/customlistview.h"
#include "frames/systemframe.h"
#include "platform/gamemodewatcher.h"
#include "platform/processwatcher.h"

#include <QDBusConnectionInterface>
#include <QMessageBox>
#include <QtTest>

// GameMode as the rules see it: the service's ClientCount and the property
// change signal, on the test's private bus.
class GameModeStandIn : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "com.feralinteractive.GameMode")
    Q_PROPERTY(int ClientCount READ clientCount)

public:
    // The object is registered before the service name is claimed, so a watcher that reacts to the
    // name appearing can already read ClientCount.
    explicit GameModeStandIn(const QString &address)
        : m_bus(QDBusConnection::connectToBus(address, QStringLiteral("gamemode-stand-in")))
    {
        m_bus.registerObject(GameModeWatcher::path(), this, QDBusConnection::ExportAllProperties);
        m_bus.registerService(GameModeWatcher::service());
    }
    ~GameModeStandIn() override
    {
        // Giving up the name lets a watcher see the service vanish; the connection is then closed
        // by the same fixed name the constructor used.
        m_bus.unregisterService(GameModeWatcher::service());
        QDBusConnection::disconnectFromBus(QStringLiteral("gamemode-stand-in"));
    }
    int clientCount() const { return m_count; }
    // Stores the count for later property reads and broadcasts a standard PropertiesChanged with
    // the watcher's service name, a map holding only ClientCount and an empty list of invalidated
    // properties.
    void setClientCount(int count)
    {
        m_count = count;
        QDBusMessage signal = QDBusMessage::createSignal(GameModeWatcher::path(),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"));
        signal << GameModeWatcher::service()
               << QVariantMap { { QStringLiteral("ClientCount"), count } } << QStringList();
        m_bus.send(signal);
    }

private:
    QDBusConnection m_bus;
    // Zero clients until setClientCount is called, so a GameMode rule does not hold at first.
    int m_count = 0;
};

class tst_AutoPresets : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initVeltrixResources(); }
    void init();
    void cleanup();

    void runningProgramUsesItsPresetAndEndRestores();
    void wineStyleProgramMatches();
    void userChangeDuringARuleIsKept();
    void firstMatchWinsAndOrderCanChange();
    void brokenPresetRuleDoesNothing();
    void adapterArrivingLaterGetsThePreset_data();
    void adapterArrivingLaterGetsThePreset();
    void programComingAndGoingBetweenScans();
    void modelWithoutSettingsAppliesNothing();
    void gameModeClientsTurnTheRuleOnAndOff();
    void noGameModeServiceIsInactive();
    void badInputChangesNothing();
    void damagedRulesFileIsKeptAsideAndAutomationOff();

private:
    // Owned by the rig's window, so the pointer is valid only while m_rig exists.
    AutoPresets *autos() const { return m_rig->window->automaticPresets(); }
    void waitDone(const std::function<void(const AdapterControl::Done &)> &call);
    // Stores values under preset, then puts the adapter back to now.
    void storePreset(const QString &preset, const QVariantMap &values);
    void setValues(const QVariantMap &values);
    double micVolume() const
    {
        return m_rig->control()->settingValues().value("mic-volume").toDouble();
    }
    // Only the low byte is compared; every echo level used here (40, 77, 100, 200) fits in it.
    quint32 echoRegister() const { return m_rig->sim.registerValue(Register::EchoLevel) & 0xff; }

    // Built in init and destroyed in cleanup, so every test starts with a new window, device and
    // bus.
    std::unique_ptr<BusRig> m_rig;
};

// The order matters: storing a preset leaves its values on the adapter, so Custom1 is selected and
// the baseline -3/100 is written only after both stores, and it is that baseline a rule's end
// should restore.
void tst_AutoPresets::init()
{
    // Removing the rules file keeps rules from an earlier test out of this one.
    QFile::remove(AutoPresets::defaultPath());
    m_rig = std::make_unique<BusRig>();
    QTRY_VERIFY_WITH_TIMEOUT(m_rig->ready(), 20000);
    // A 100 ms scan lets a started program be noticed well inside the 5 s waits below.
    autos()->setScanInterval(100);
    storePreset(QStringLiteral("Custom2"), { { "mic-volume", -20.0 }, { "echo-level", 40 } });
    storePreset(QStringLiteral("Custom3"), { { "mic-volume", 6.0 }, { "echo-level", 200 } });
    QVERIFY(m_rig->window->currentPresetFrame()->selectPreset(QStringLiteral("Custom1")));
    setValues({ { "mic-volume", -3.0 }, { "echo-level", 100 } });
}

void tst_AutoPresets::cleanup()
{
    m_rig.reset();
}

// Hands call a completion callback, then spins the event loop for up to 10 s until it fires. The
// test fails if it never fires or if its outcome carries a message, and an empty message means
// success.
void tst_AutoPresets::waitDone(const std::function<void(const AdapterControl::Done &)> &call)
{
    bool finished = false;
    QString error;
    call([&](const AdapterControl::Outcome &o) {
        finished = true;
        error = o.message;
    });
    QTRY_VERIFY_WITH_TIMEOUT(finished, 10000);
    QCOMPARE(error, QString());
}

void tst_AutoPresets::setValues(const QVariantMap &values)
{
    // Each setting is written and waited for before the next; a QVariantMap iterates by key, so
    // echo-level is written before mic-volume.
    for (auto it = values.begin(); it != values.end(); ++it)
        waitDone([&](const AdapterControl::Done &d) {
            m_rig->control()->setSetting(it.key(), it.value(), d);
        });
}

// Writes values to the adapter, then saves the adapter's current settings under preset; the values
// stay on the adapter afterwards.
void tst_AutoPresets::storePreset(const QString &preset, const QVariantMap &values)
{
    setValues(values);
    waitDone([&](const AdapterControl::Done &d) { m_rig->control()->savePreset(preset, d); });
}

void tst_AutoPresets::runningProgramUsesItsPresetAndEndRestores()
{
    NamedProcesses processes;
    QSignalSpy switched(autos(), &AutoPresets::switched);
    QCOMPARE(autos()->add({ AutoRule::Trigger::Running, QStringLiteral("VxShooter"),
                 QStringLiteral("Custom2"), true }),
        QString());
    // -1 means no rule holds; adding a rule for a program that is not running changes nothing.
    QCOMPARE(autos()->winner(), -1);

    // Once a scan sees the copy, Custom2 is applied: echo 40 and mic -20.
    QProcess *game = processes.startCopy(QStringLiteral("VxShooter"));
    QTRY_COMPARE_WITH_TIMEOUT(echoRegister(), 40u, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(micVolume(), -20.0, 5000);
    QCOMPARE(autos()->winner(), 0);
    QCOMPARE(m_rig->control()->presets()->current(), QStringLiteral("Custom2"));
    // switched carries the preset first and the matching program second.
    QTRY_COMPARE(switched.count(), 1);
    QCOMPARE(switched.at(0).at(0).toString(), QStringLiteral("Custom2"));
    QCOMPARE(switched.at(0).at(1).toString(), QStringLiteral("VxShooter"));

    QSignalSpy returned(autos(), &AutoPresets::returned);
    NamedProcesses::stop(game);
    // Ending the program brings back Custom1's 100 and -3 and reselects Custom1.
    QTRY_COMPARE_WITH_TIMEOUT(echoRegister(), 100u, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(micVolume(), -3.0, 5000);
    QCOMPARE(m_rig->control()->presets()->current(), QStringLiteral("Custom1"));
    QTRY_COMPARE(returned.count(), 1);
    // The second argument of returned is false here, because nothing was changed while the rule
    // held; userChangeDuringARuleIsKept shows it true.
    QCOMPARE(returned.at(0).at(1).toBool(), false);
    QCOMPARE(autos()->winner(), -1);
}

void tst_AutoPresets::wineStyleProgramMatches()
{
    NamedProcesses processes;
    // The rule names the program in another case and without the Windows path the process runs
    // under, and the test expects it to match and apply Custom3 (200, 6).
    QCOMPARE(autos()->add({ AutoRule::Trigger::Running, QStringLiteral("vxracer.EXE"),
                 QStringLiteral("Custom3"), true }),
        QString());
    processes.startAs(QStringLiteral("C:\\Games\\Racer\\VxRacer.exe"));
    QTRY_COMPARE_WITH_TIMEOUT(echoRegister(), 200u, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(micVolume(), 6.0, 5000);
}

void tst_AutoPresets::userChangeDuringARuleIsKept()
{
    NamedProcesses processes;
    autos()->add({ AutoRule::Trigger::Running, QStringLiteral("VxShooter"),
        QStringLiteral("Custom2"), true });
    QSignalSpy switched(autos(), &AutoPresets::switched);
    QProcess *game = processes.startCopy(QStringLiteral("VxShooter"));
    // A change before the preset is in use would count as part of it.
    QTRY_COMPARE_WITH_TIMEOUT(switched.count(), 1, 5000);
    QCOMPARE(echoRegister(), 40u);
    // A user write while Custom2 is in use changes echo from 40 to 77.
    setValues({ { "echo-level", 77 } });

    QSignalSpy returned(autos(), &AutoPresets::returned);
    NamedProcesses::stop(game);
    QTRY_COMPARE_WITH_TIMEOUT(returned.count(), 1, 5000);
    // With a user change flagged, nothing is restored: echo keeps the user's 77 and mic keeps
    // Custom2's -20 instead of the baseline -3/100.
    QCOMPARE(returned.at(0).at(1).toBool(), true);
    // Three scans' worth of waiting shows that no later restore overwrites the kept values.
    QTest::qWait(300);
    QCOMPARE(echoRegister(), 77u);
    QCOMPARE(micVolume(), -20.0);
}

void tst_AutoPresets::firstMatchWinsAndOrderCanChange()
{
    NamedProcesses processes;
    autos()->add(
        { AutoRule::Trigger::Running, QStringLiteral("VxChat"), QStringLiteral("Custom3"), true });
    autos()->add({ AutoRule::Trigger::Running, QStringLiteral("VxShooter"),
        QStringLiteral("Custom2"), true });
    // Two rules for the same program: the earlier one decides.
    autos()->add({ AutoRule::Trigger::Running, QStringLiteral("VxShooter"),
        QStringLiteral("Custom3"), true });
    // Rules 1 and 2 both match VxShooter; the earlier one, index 1, wins with Custom2 (echo 40).
    processes.startCopy(QStringLiteral("VxShooter"));
    QTRY_COMPARE_WITH_TIMEOUT(autos()->winner(), 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(echoRegister(), 40u, 5000);

    // The chat rule sits at index 0, ahead of both shooter rules, so it takes over with Custom3
    // (200).
    QProcess *chat = processes.startCopy(QStringLiteral("VxChat"));
    QTRY_COMPARE_WITH_TIMEOUT(autos()->winner(), 0, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(echoRegister(), 200u, 5000);

    // The order is now Shooter/Custom2, Chat/Custom3, Shooter/Custom3; winner() is 0 at once,
    // though it is a different rule, and Custom2 (40) follows.
    QCOMPARE(autos()->move(1, 0), QString());
    QCOMPARE(autos()->winner(), 0);
    QTRY_COMPARE_WITH_TIMEOUT(echoRegister(), 40u, 5000);

    // Switching between rules keeps what was there before the first one.
    QCOMPARE(autos()->setRuleEnabled(0, false), QString());
    // With both shooter rules off, only Chat at index 1 holds, giving 200.
    QCOMPARE(autos()->setRuleEnabled(2, false), QString());
    QTRY_COMPARE_WITH_TIMEOUT(echoRegister(), 200u, 5000);
    NamedProcesses::stop(chat);
    // Chat ending brings back the baseline 100/-3, not Custom2's values from the earlier switch.
    QTRY_COMPARE_WITH_TIMEOUT(echoRegister(), 100u, 5000);
    QCOMPARE(micVolume(), -3.0);

    // The master switch turns every rule off.
    QCOMPARE(autos()->setRuleEnabled(0, true), QString());
    QTRY_COMPARE_WITH_TIMEOUT(echoRegister(), 40u, 5000);
    // setEnabled(false) clears the winner at once, and the baseline 100 follows.
    QCOMPARE(autos()->setEnabled(false), QString());
    QCOMPARE(autos()->winner(), -1);
    QTRY_COMPARE_WITH_TIMEOUT(echoRegister(), 100u, 5000);
}

void tst_AutoPresets::brokenPresetRuleDoesNothing()
{
    NamedProcesses processes;
    autos()->add({ AutoRule::Trigger::Running, QStringLiteral("VxShooter"),
        QStringLiteral("Custom2"), true });
    autos()->add({ AutoRule::Trigger::Running, QStringLiteral("VxShooter"),
        QStringLiteral("Custom3"), true });
    // The preset is renamed after the rule was made.
    QVERIFY(m_rig->window->currentPresetFrame()->selectPreset(QStringLiteral("Custom2")));
    // Renaming Custom2 to Quiet leaves rule 0 naming a preset that no longer exists, so it is
    // broken while rule 1 is not.
    QVERIFY(m_rig->window->currentPresetFrame()->renameCurrent(QStringLiteral("Quiet")));
    QVERIFY(m_rig->window->currentPresetFrame()->selectPreset(QStringLiteral("Custom1")));
    QVERIFY(autos()->isBroken(0));
    QVERIFY(!autos()->isBroken(1));

    processes.startCopy(QStringLiteral("VxShooter"));
    // The broken rule is skipped, so rule 1 wins with Custom3 (200).
    QTRY_COMPARE_WITH_TIMEOUT(autos()->winner(), 1, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(echoRegister(), 200u, 5000);

    // Renamed back, the first rule works again.
    QVERIFY(m_rig->window->currentPresetFrame()->selectPreset(QStringLiteral("Quiet")));
    QVERIFY(m_rig->window->currentPresetFrame()->renameCurrent(QStringLiteral("Custom2")));
    // The rename alone makes rule 0 win again, without the program restarting.
    QTRY_COMPARE_WITH_TIMEOUT(autos()->winner(), 0, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(echoRegister(), 40u, 5000);
}

void tst_AutoPresets::adapterArrivingLaterGetsThePreset_data()
{
    // Whether the program ends while the adapter is away, and the echo level expected once it
    // returns.
    QTest::addColumn<bool>("endsMeanwhile");
    QTest::addColumn<quint32>("echoOnArrival");
    QTest::newRow("rule still holds") << false << 40u;
    QTest::newRow("program ended meanwhile") << true << 100u;
}

void tst_AutoPresets::adapterArrivingLaterGetsThePreset()
{
    QFETCH(bool, endsMeanwhile);
    QFETCH(quint32, echoOnArrival);
    NamedProcesses processes;
    autos()->add({ AutoRule::Trigger::Running, QStringLiteral("VxShooter"),
        QStringLiteral("Custom2"), true });
    // Calling notifyDeviceNodesChanged makes the window look at the device list again after the
    // plug state changes.
    auto *notifier = m_rig->window->findChild<ManualDeviceNotifier *>();
    QVERIFY(notifier);
    // Some other HID device is always there: an empty list means nothing.
    HidDeviceInfo keyboard;
    keyboard.vendorId = 0x046D;
    keyboard.productId = 0xC31C;
    m_rig->transport.setExtraEntries({ keyboard });
    // Unplugging and notifying takes the adapter offline before the program starts.
    m_rig->sim.setPlugged(false);
    notifier->notifyDeviceNodesChanged();
    QTRY_VERIFY_WITH_TIMEOUT(!m_rig->device()->isOnline(), 5000);

    QSignalSpy switched(autos(), &AutoPresets::switched);
    QSignalSpy returned(autos(), &AutoPresets::returned);
    QProcess *game = processes.startCopy(QStringLiteral("VxShooter"));
    // The rule holds while the adapter is away, but nothing can be written: echo stays 100.
    QTRY_COMPARE_WITH_TIMEOUT(autos()->winner(), 0, 5000);
    QCOMPARE(echoRegister(), 100u);
    if (endsMeanwhile) {
        NamedProcesses::stop(game);
        // In the second row the rule stops holding before the adapter comes back.
        QTRY_COMPARE_WITH_TIMEOUT(autos()->winner(), -1, 5000);
    }

    m_rig->sim.setPlugged(true);
    notifier->notifyDeviceNodesChanged();
    QTRY_VERIFY_WITH_TIMEOUT(m_rig->ready(), 10000);
    // On arrival Custom2 is applied only if the rule still holds: 40 in the first row and the
    // untouched 100 in the second.
    QTRY_COMPARE_WITH_TIMEOUT(echoRegister(), echoOnArrival, 10000);
    // This wait shows that no later write changes the value on arrival.
    QTest::qWait(300);
    QCOMPARE(echoRegister(), echoOnArrival);
    // switched counts only a preset actually put on the adapter, so there is none when the program
    // ended first.
    QCOMPARE(switched.count(), endsMeanwhile ? 0 : 1);
    // Nothing was put in use, so there is nothing to come back to.
    QCOMPARE(returned.count(), 0);
    QCOMPARE(m_rig->control()->presets()->current(),
        endsMeanwhile ? QStringLiteral("Custom1") : QStringLiteral("Custom2"));
}

// A program seen by no scan changes nothing, and one that restarts between
// two scans (a new process under the same name) keeps its preset without a
// flicker back to the old values.
void tst_AutoPresets::programComingAndGoingBetweenScans()
{
    // A 2 s scan leaves room for a short program to start and end between two scans.
    const int scan = 2000;
    NamedProcesses processes;
    autos()->setScanInterval(scan);
    QSignalSpy switched(autos(), &AutoPresets::switched);
    QSignalSpy returned(autos(), &AutoPresets::returned);
    // Adding the rule scans at once; the next scan is a whole pause later.
    autos()->add(
        { AutoRule::Trigger::Running, QStringLiteral("VxBlink"), QStringLiteral("Custom2"), true });
    // Counted after add's immediate scan, so any later write would show up as a difference.
    const int writes = m_rig->writesSent();
    // This copy must finish within half a scan interval, which waitForFinished checks.
    QProcess *blink = processes.startCopy(
        QStringLiteral("VxBlink"), NamedProcesses::sleepProgram(), { QStringLiteral("0.05") });
    QVERIFY(blink->waitForFinished(scan / 2));
    // The wait covers at least one full scan after the copy ended; no scan saw it, so there is no
    // switch and no write.
    QTest::qWait(scan + scan / 2);
    QCOMPARE(autos()->winner(), -1);
    QCOMPARE(switched.count(), 0);
    QCOMPARE(m_rig->writesSent(), writes);

    QProcess *game = processes.startCopy(QStringLiteral("VxBlink"));
    // The timeout allows for two scan intervals plus a margin.
    QTRY_COMPARE_WITH_TIMEOUT(switched.count(), 1, 2 * scan + 5000);
    QCOMPARE(echoRegister(), 40u);
    // The game goes and another copy of it comes between two scans: the
    // new one is started first, so no scan can fall into a gap between
    // them, however slowly a loaded machine starts it.
    processes.startCopy(QStringLiteral("VxBlink"));
    NamedProcesses::stop(game);
    // The wait spans a scan in which the old copy is gone and the new one runs: the winner stays
    // 0, with no return and no second switch.
    QTest::qWait(scan + scan / 2);
    QCOMPARE(autos()->winner(), 0);
    QCOMPARE(returned.count(), 0);
    QCOMPARE(switched.count(), 1);
    QCOMPARE(echoRegister(), 40u);
}

// "Kn" has no settings: a rule that holds there writes nothing and waits
// broken, and the editor still opens.
void tst_AutoPresets::modelWithoutSettingsAppliesNothing()
{
    // The rig is destroyed first so the new one reads this rules file when it starts.
    m_rig.reset();
    AutoRules::File file;
    file.rules.append({ AutoRule::Trigger::Running, QStringLiteral("VxShooter"),
        QStringLiteral("Custom2"), true });
    QFile rules(AutoPresets::defaultPath());
    QVERIFY(rules.open(QIODevice::WriteOnly));
    rules.write(AutoRules::serialize(file));
    rules.close();

    m_rig = std::make_unique<BusRig>(QString(), SimulatedDevice::ProductKn);
    QTRY_VERIFY_WITH_TIMEOUT(m_rig->device()->isOnline(), 20000);
    autos()->setScanInterval(100);
    // Waiting until the watcher lists the program shows that a scan has seen it before the checks
    // that nothing was applied.
    auto *watcher = autos()->findChild<ProcessWatcher *>();
    QVERIFY(watcher);
    NamedProcesses processes;
    processes.startCopy(QStringLiteral("VxShooter"));
    QTRY_VERIFY_WITH_TIMEOUT(watcher->running().contains(QStringLiteral("VxShooter")), 5000);
    QTest::qWait(300);
    QCOMPARE(autos()->rules().size(), 1);
    QVERIFY(autos()->isBroken(0));
    QCOMPARE(autos()->winner(), -1);
    // No write at all has reached this rig's adapter.
    QCOMPARE(m_rig->writesSent(), 0);
    m_rig->window->showAutoPresets();
    QVERIFY(m_rig->window->autoPresetsDialog());
    QVERIFY(m_rig->window->autoPresetsDialog()->isVisible());
}

void tst_AutoPresets::gameModeClientsTurnTheRuleOnAndOff()
{
    GameModeStandIn gameMode(m_rig->bus.address());
    QCOMPARE(
        autos()->add({ AutoRule::Trigger::GameMode, QString(), QStringLiteral("Custom3"), true }),
        QString());
    // Three scans with zero clients: the rule does not hold.
    QTest::qWait(300);
    QCOMPARE(autos()->winner(), -1);

    // The adapter takes the preset a moment before its use is done: wait for
    // the switch itself, then a second client changes nothing.
    QSignalSpy switched(autos(), &AutoPresets::switched);
    gameMode.setClientCount(1);
    QTRY_COMPARE_WITH_TIMEOUT(switched.count(), 1, 5000);
    QCOMPARE(echoRegister(), 200u);
    QCOMPARE(autos()->winner(), 0);
    gameMode.setClientCount(2);
    // A second client changes nothing; dropping to zero restores the baseline 100 without another
    // switch.
    gameMode.setClientCount(0);
    QTRY_COMPARE_WITH_TIMEOUT(echoRegister(), 100u, 5000);
    QCOMPARE(switched.count(), 1);
}

void tst_AutoPresets::noGameModeServiceIsInactive()
{
    QCOMPARE(
        autos()->add({ AutoRule::Trigger::GameMode, QString(), QStringLiteral("Custom3"), true }),
        QString());
    // With no service on the bus, add still succeeds and the rule simply does not hold.
    QTest::qWait(500);
    QCOMPARE(autos()->winner(), -1);
    QCOMPARE(echoRegister(), 100u);

    // The service appearing later with a client counts at once.
    GameModeStandIn gameMode(m_rig->bus.address());
    gameMode.setClientCount(1);
    QTRY_COMPARE_WITH_TIMEOUT(autos()->winner(), 0, 5000);
    QTRY_COMPARE_WITH_TIMEOUT(echoRegister(), 200u, 5000);
}

void tst_AutoPresets::badInputChangesNothing()
{
    // One valid rule exists so index 0 is real and the rules file has been written; its bytes are
    // kept for comparison.
    autos()->add({ AutoRule::Trigger::Running, QStringLiteral("VxShooter"),
        QStringLiteral("Custom2"), true });
    QFile file(AutoPresets::defaultPath());
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray before = file.readAll();
    file.close();

    // Rules with a blank program, a Unix path, a Front trigger with a Windows path, and a missing
    // preset; add must return an error for each.
    const QVector<AutoRule> bad {
        { AutoRule::Trigger::Running, QStringLiteral("  "), QStringLiteral("Custom2"), true },
        { AutoRule::Trigger::Running, QStringLiteral("/usr/games/x"), QStringLiteral("Custom2"),
            true },
        { AutoRule::Trigger::Front, QStringLiteral("Z:\\x.exe"), QStringLiteral("Custom2"), true },
        { AutoRule::Trigger::Running, QStringLiteral("x"), QStringLiteral("NoSuchPreset"), true },
    };
    for (const AutoRule &rule : bad)
        QVERIFY(!autos()->add(rule).isEmpty());
    // Indexes 5 and -1 are out of range, move(0, 1) has no second rule to move to, and index 1
    // does not exist for setRuleEnabled.
    QVERIFY(!autos()->remove(5).isEmpty());
    QVERIFY(!autos()->remove(-1).isEmpty());
    QVERIFY(!autos()->move(0, 1).isEmpty());
    QVERIFY(!autos()->setRuleEnabled(1, false).isEmpty());
    QCOMPARE(autos()->rules().size(), 1);
    QVERIFY(file.open(QIODevice::ReadOnly));
    // Identical bytes show that refused calls never rewrote the file.
    QCOMPARE(file.readAll(), before);
}

void tst_AutoPresets::damagedRulesFileIsKeptAsideAndAutomationOff()
{
    const QString path = AutoPresets::defaultPath();
    // The rig is destroyed so the next one loads the damaged file at startup; an old .bad file is
    // removed so its existence later proves this run made it.
    m_rig.reset();
    QFile::remove(path + QStringLiteral(".bad"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // JSON cut off inside the first rule cannot be parsed.
    file.write("{\"schema\":1,\"rules\":[{\"trigger\":\"running\"");
    file.close();

    m_rig = std::make_unique<BusRig>();
    // A file that cannot be read leaves automation off with no rules, names the .bad copy in the
    // load problem and in the window's message box, and moves the original aside.
    QVERIFY(!autos()->isEnabled());
    QVERIFY(autos()->rules().isEmpty());
    QVERIFY(autos()->loadProblem().contains(QStringLiteral(".bad")));
    QVERIFY(m_rig->window->settingsProblemBox());
    QVERIFY(m_rig->window->settingsProblemBox()->text().contains(QStringLiteral(".bad")));
    QVERIFY(QFile::exists(path + QStringLiteral(".bad")));
    QVERIFY(!QFile::exists(path));
}

QTEST_MAIN(tst_AutoPresets)
#include "tst_autopresets.moc"
