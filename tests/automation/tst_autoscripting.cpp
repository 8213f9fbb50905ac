/*
 * Each test gets a fresh BusRig from init, after the rules file at its default path is deleted, so
 * every test begins with no rules and reaches the window's AutoPresets through autos(). cleanup
 * destroys the rig. A change made by a bus call or a ctl run is checked both in the reply, exit
 * code or output and in autos() itself. ctl() decides whether the tool is given the rig's bus or,
 * with onBus false, no rig at all.
 */
#include "../dbus/ctlrun.h"
#include "autofixture.h"

#include "automation/autopresets.h"

#include <QDBusArgument>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QtTest>

// The automatic presets over the bus and through veltrix-ctl as a process
// of its own, against the window on a private bus, and on the rules file
// alone when no program runs.
class tst_AutoScripting : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initVeltrixResources(); }
    void init();
    void cleanup() { m_rig.reset(); }

    void busPropertiesAndMethods();
    void busRefusesBadInput_data();
    void busRefusesBadInput();
    void ctlAddListRemoveOnOff();
    void ctlRuleTurnsThePresetOn();
    void ctlBadInput_data();
    void ctlBadInput();
    void ctlWithoutTheProgramEditsTheRulesFile();

private:
    CtlRun ctl(const QStringList &args, bool onBus = true);
    QVariantList rulesOnTheBus() const;
    QString errorOf(const QDBusMessage &reply) const
    {
        // Returns the D-Bus error name for an error reply and an empty string otherwise, so
        // comparing the result with QString() asserts that a call succeeded.
        return reply.type() == QDBusMessage::ErrorMessage ? reply.errorName() : QString();
    }
    AutoPresets *autos() const { return m_rig->window->automaticPresets(); }

    std::unique_ptr<BusRig> m_rig;
};

void tst_AutoScripting::init()
{
    // The file is deleted before the rig starts, so the window cannot begin from rules that an
    // earlier test saved.
    QFile::remove(AutoPresets::defaultPath());
    m_rig = std::make_unique<BusRig>();
    QVERIFY2(!m_rig->bus.address().isEmpty(), "dbus-daemon did not start");
    // The bus and the window get up to 20 s to come up.
    QTRY_VERIFY_WITH_TIMEOUT(m_rig->ready(), 20000);
    // A short scan interval lets rules that wait for a process react well inside the 5 s timeouts
    // used below.
    autos()->setScanInterval(100);
}

CtlRun tst_AutoScripting::ctl(const QStringList &args, bool onBus)
{
    return runCtl(args, onBus ? m_rig.get() : nullptr);
}

QVariantList tst_AutoScripting::rulesOnTheBus() const
{
    // The property arrives as a D-Bus array of (sssb) structures, as the introspection check below
    // confirms. Each structure is flattened into a list of trigger, program, preset and enabled,
    // so whole lists can be compared with QCOMPARE. Any other value gives an empty list, which
    // makes the comparison fail instead of misreading the value.
    const QVariant value = m_rig->property(QStringLiteral("AutomaticRules"));
    QVariantList rules;
    if (!value.canConvert<QDBusArgument>())
        return rules;
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QString trigger, program, preset;
        bool enabled = false;
        argument.beginStructure();
        argument >> trigger >> program >> preset >> enabled;
        argument.endStructure();
        rules.append(QVariant(QVariantList { trigger, program, preset, enabled }));
    }
    argument.endArray();
    return rules;
}

void tst_AutoScripting::busPropertiesAndMethods()
{
    QSignalSpy announced(autos(), &AutoPresets::rulesChanged);
    QCOMPARE(errorOf(m_rig->call(QStringLiteral("AddAutomaticRule"),
                 { QStringLiteral("running"), QStringLiteral("ScriptShooter"),
                     QStringLiteral("Custom2") })),
        QString());
    QCOMPARE(errorOf(m_rig->call(QStringLiteral("AddAutomaticRule"),
                 { QStringLiteral("gamemode"), QString(), QStringLiteral("Custom3") })),
        QString());
    // Added rules start enabled, and a GameMode rule carries an empty program.
    QCOMPARE(rulesOnTheBus(),
        (QVariantList { QVariantList { "running", "ScriptShooter", "Custom2", true },
            QVariantList { "gamemode", "", "Custom3", true } }));
    QCOMPARE(m_rig->property(QStringLiteral("AutomaticEnabled")).toBool(), true);
    // The value -1 means no rule is in use, since nothing that matches is running.
    QCOMPARE(m_rig->property(QStringLiteral("AutomaticRuleInUse")).toInt(), -1);

    // Moving index 1 to 0 puts the GameMode rule first, so index 0 in the next two calls refers to
    // it.
    QCOMPARE(errorOf(m_rig->call(QStringLiteral("MoveAutomaticRule"), { 1, 0 })), QString());
    QCOMPARE(autos()->rules().at(0).trigger, AutoRule::Trigger::GameMode);
    QCOMPARE(
        errorOf(m_rig->call(QStringLiteral("SetAutomaticRuleEnabled"), { 0, false })), QString());
    QVERIFY(!autos()->rules().at(0).enabled);
    QCOMPARE(errorOf(m_rig->call(QStringLiteral("SetAutomaticEnabled"), { false })), QString());
    QCOMPARE(m_rig->property(QStringLiteral("AutomaticEnabled")).toBool(), false);
    // Removing index 0 takes out the GameMode rule and leaves only the running rule.
    QCOMPARE(errorOf(m_rig->call(QStringLiteral("RemoveAutomaticRule"), { 0 })), QString());
    QCOMPARE(autos()->rules().size(), 1);

    // Introspection shows them.
    QDBusMessage m = QDBusMessage::createMethodCall(BusNames::service(), BusNames::adapterPath(),
        QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    const QString xml = m_rig->callAndWait(m).arguments().value(0).toString();
    // The property's signature must be a(sssb), the layout that rulesOnTheBus reads.
    QVERIFY(xml.contains(QStringLiteral("<property name=\"AutomaticRules\" type=\"a(sssb)\"")));
    QVERIFY(xml.contains(QStringLiteral("<method name=\"AddAutomaticRule\">")));
}

void tst_AutoScripting::busRefusesBadInput_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("args");
    // With the one rule that busRefusesBadInput adds, only index 0 exists, so 1, -1, 4 and 3 are
    // all out of range. The move row has a valid source and a destination beyond the end.
    QTest::newRow("unknown trigger")
        << "AddAutomaticRule" << QVariantList { "moon", "x", "Custom1" };
    QTest::newRow("path") << "AddAutomaticRule" << QVariantList { "running", "/bin/x", "Custom1" };
    QTest::newRow("blank program")
        << "AddAutomaticRule" << QVariantList { "running", " ", "Custom1" };
    QTest::newRow("no such preset")
        << "AddAutomaticRule" << QVariantList { "running", "x", "Gone" };
    QTest::newRow("remove beyond") << "RemoveAutomaticRule" << QVariantList { 1 };
    QTest::newRow("remove negative") << "RemoveAutomaticRule" << QVariantList { -1 };
    QTest::newRow("move beyond") << "MoveAutomaticRule" << QVariantList { 0, 4 };
    QTest::newRow("enable beyond") << "SetAutomaticRuleEnabled" << QVariantList { 3, true };
}

void tst_AutoScripting::busRefusesBadInput()
{
    QFETCH(QString, method);
    QFETCH(QVariantList, args);
    // One rule is added first, so the index rows test the bounds rather than an empty list.
    autos()->add(
        { AutoRule::Trigger::Running, QStringLiteral("VxKeep"), QStringLiteral("Custom1"), true });
    const QVector<AutoRule> before = autos()->rules();
    const QDBusMessage reply = m_rig->call(method, args);
    QCOMPARE(errorOf(reply), BusNames::error("BadInput"));
    QVERIFY(!reply.errorMessage().isEmpty());
    // A refused call must leave the rules exactly as they were.
    QCOMPARE(autos()->rules(), before);
}

void tst_AutoScripting::ctlAddListRemoveOnOff()
{
    // No --trigger is given here, and the rule lists as running, so running is the default.
    QCOMPARE(ctl({ "auto", "add", "--program", "ScriptShooter", "--preset", "Custom2" }).code, 0);
    QCOMPARE(ctl({ "auto", "add", "--trigger", "gamemode", "--preset", "Custom3" }).code, 0);
    const CtlRun text = ctl({ "auto", "list" });
    QCOMPARE(text.code, 0);
    // Rules are numbered from 1. The GameMode line has two spaces because its program is empty.
    QCOMPARE(text.out,
        QStringLiteral("automatic presets: on (first match wins)\n"
                       "1. running ScriptShooter -> Custom2\n"
                       "2. gamemode  -> Custom3\n"));
    QCOMPARE(ctl({ "auto", "off" }).code, 0);
    QVERIFY(!autos()->isEnabled());
    // 'remove 1' takes out the first rule, the running one, and leaves GameMode, which then has
    // number 1 in the JSON.
    QCOMPARE(ctl({ "auto", "remove", "1" }).code, 0);
    const CtlRun json = ctl({ "auto", "list", "--json" });
    QCOMPARE(json.code, 0);
    const QJsonObject object = QJsonDocument::fromJson(json.out.toUtf8()).object();
    QCOMPARE(object.value(QStringLiteral("schema")).toInt(), 1);
    QCOMPARE(object.value(QStringLiteral("enabled")).toBool(), false);
    const QJsonArray rules = object.value(QStringLiteral("rules")).toArray();
    QCOMPARE(rules.size(), 1);
    QCOMPARE(rules.at(0).toObject().value(QStringLiteral("trigger")).toString(),
        QStringLiteral("gamemode"));
    QCOMPARE(rules.at(0).toObject().value(QStringLiteral("number")).toInt(), 1);
    QCOMPARE(ctl({ "auto", "on" }).code, 0);
    QVERIFY(autos()->isEnabled());
}

void tst_AutoScripting::ctlRuleTurnsThePresetOn()
{
    // Custom2 is saved with echo level 30 and the live setting is then moved to 90. The register
    // then shows whether the preset or the earlier setting is in force.
    bool done = false;
    m_rig->control()->setSetting(
        QStringLiteral("echo-level"), 30, [&](const AdapterControl::Outcome &) { done = true; });
    QTRY_VERIFY(done);
    m_rig->control()->savePreset(QStringLiteral("Custom2"), [](const AdapterControl::Outcome &) {});
    done = false;
    m_rig->control()->setSetting(
        QStringLiteral("echo-level"), 90, [&](const AdapterControl::Outcome &) { done = true; });
    QTRY_VERIFY(done);

    QCOMPARE(ctl({ "auto", "add", "--program", "ScriptShooter", "--preset", "Custom2" }).code, 0);
    NamedProcesses processes;
    QProcess *game = processes.startCopy(QStringLiteral("ScriptShooter"));
    // Starting the program must apply Custom2 within 5 s; this is checked by comparing the
    // register's low byte with the saved 30.
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->sim.registerValue(Register::EchoLevel) & 0xff, 30u, 5000);
    const CtlRun json = ctl({ "auto", "list", "--json" });
    const QJsonArray rules = QJsonDocument::fromJson(json.out.toUtf8())
                                 .object()
                                 .value(QStringLiteral("rules"))
                                 .toArray();
    // While the program runs, the JSON marks the matching rule as in use.
    QVERIFY(rules.at(0).toObject().value(QStringLiteral("in_use")).toBool());
    NamedProcesses::stop(game);
    // Once the program ends, the setting from before the rule applied, 90, comes back.
    QTRY_COMPARE_WITH_TIMEOUT(m_rig->sim.registerValue(Register::EchoLevel) & 0xff, 90u, 5000);
}

void tst_AutoScripting::ctlBadInput_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<QString>("says");
    QTest::newRow("no preset") << QStringList { "auto", "add", "--program", "x" } << "auto takes";
    // Without --trigger the rule is a running rule, so leaving out the program is refused.
    QTest::newRow("no program") << QStringList { "auto", "add", "--preset", "Custom1" }
                                << "auto takes";
    QTest::newRow("path") << QStringList { "auto", "add", "--program", "/bin/x", "--preset",
        "Custom1" } << "is a path";
    QTest::newRow("unknown preset")
        << QStringList { "auto", "add", "--program", "x", "--preset", "Gone" } << "no preset";
    QTest::newRow("unknown trigger") << QStringList { "auto", "add", "--program", "x", "--preset",
        "Custom1", "--trigger", "moon" }
                                     << "running";
    QTest::newRow("unknown option")
        << QStringList { "auto", "add", "--colour", "x" } << "unknown option";
    // No rules exist in this test, so any number is out of range. A word in place of a number gets
    // its own message.
    QTest::newRow("remove beyond") << QStringList { "auto", "remove", "3" } << "no rule 3";
    QTest::newRow("remove word") << QStringList { "auto", "remove", "first" } << "rule number";
    QTest::newRow("unknown action") << QStringList { "auto", "sometimes" } << "auto takes";
}

void tst_AutoScripting::ctlBadInput()
{
    QFETCH(QStringList, args);
    QFETCH(QString, says);
    const CtlRun run = ctl(args);
    // Every bad input ends with exit code 1 and no rule added, and the stderr fragment identifies
    // the check that refused it.
    QCOMPARE(run.code, 1);
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
    QVERIFY(autos()->rules().isEmpty());
}

void tst_AutoScripting::ctlWithoutTheProgramEditsTheRulesFile()
{
    // The window is gone: the tool works on the file alone.
    m_rig->window.reset();
    // With onBus false the tool runs without the rig's bus and works on the rules file.
    QCOMPARE(
        ctl({ "auto", "add", "--program", "ScriptShooter", "--preset", "Custom1" }, false).code, 0);
    QCOMPARE(ctl({ "auto", "off" }, false).code, 0);
    const CtlRun text = ctl({ "auto", "list" }, false);
    QCOMPARE(text.code, 0);
    // The off state and the rule come back from the file in the same text format as over the bus.
    QCOMPARE(text.out,
        QStringLiteral(
            "automatic presets: off (first match wins)\n1. running ScriptShooter -> Custom1\n"));
    // init deleted this file, so its existence shows that the tool created it.
    QVERIFY(QFile::exists(AutoPresets::defaultPath()));
}

QTEST_MAIN(tst_AutoScripting)
#include "tst_autoscripting.moc"
