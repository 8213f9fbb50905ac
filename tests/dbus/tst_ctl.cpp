/*
 * Tests veltrix-ctl by running it as its own process through runCtl. Most tests first call
 * startRig to get a window on a private bus and then check the tool's exit code, its output and
 * JSON, and what reached the simulated adapter or the Device. The others pass onBus false, so the
 * tool finds no bus and works with --simulate on a simulated adapter and the settings file.
 * Further tests start the program a second time and read the shell completion script. m_rig exists
 * only after startRig and is destroyed in cleanup.
 */
#include "ctlrun.h"

#include "equalizer/eqfit.h"
#include "equalizer/eqprofile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

// veltrix-ctl as its own process: against the window on a private bus, and
// on its own with a simulated adapter when no program runs.
class tst_Ctl : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initVeltrixResources(); }
    void cleanup() { m_rig.reset(); }

    void helpAndVersion();
    void statusJsonMatchesTheProgram();
    void setReachesTheAdapter();
    void badInputExitCodes_data();
    void badInputExitCodes();
    void eqAndPresets();
    void eqImportThenExport();
    void monitorPrintsOneLinePerChange();
    void directOnTheAdapter_data();
    void directOnTheAdapter();
    void directPresetsUseTheSettingsFile();
    void secondStartActivatesTheFirst();
    void completionKnowsEverySetting();

private:
    void startRig();
    // Runs veltrix-ctl with the rig's bus as session bus (or none) while this
    // thread keeps answering the bus.
    CtlRun ctl(const QStringList &args, bool onBus = true);

    std::unique_ptr<BusRig> m_rig;
};

void tst_Ctl::startRig()
{
    m_rig = std::make_unique<BusRig>();
    QVERIFY2(!m_rig->bus.address().isEmpty(), "dbus-daemon did not start");
    QVERIFY(m_rig->published);
    QTRY_VERIFY_WITH_TIMEOUT(m_rig->ready(), 20000);
}

// With onBus false, runCtl points the tool at a bus that does not exist, even when a rig is
// running.
CtlRun tst_Ctl::ctl(const QStringList &args, bool onBus)
{
    return runCtl(args, onBus ? m_rig.get() : nullptr);
}

void tst_Ctl::helpAndVersion()
{
    const CtlRun help = ctl({ QStringLiteral("--help") }, false);
    QCOMPARE(help.code, 0);
    QVERIFY(help.out.contains(QStringLiteral("set NAME VALUE")));
    const CtlRun version = ctl({ QStringLiteral("--version") }, false);
    QCOMPARE(version.code, 0);
    QVERIFY(version.out.startsWith(QStringLiteral("veltrix-ctl ")));
    // Running with no command at all, or with an unknown one, exits with 1.
    QCOMPARE(ctl({}, false).code, 1);
    QCOMPARE(ctl({ QStringLiteral("frobnicate") }, false).code, 1);
}

void tst_Ctl::statusJsonMatchesTheProgram()
{
    startRig();
    const CtlRun run = ctl({ QStringLiteral("status"), QStringLiteral("--json") });
    QCOMPARE(run.code, 0);
    QJsonParseError error;
    const QJsonObject status = QJsonDocument::fromJson(run.out.toUtf8(), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    // schema is the version of the JSON layout, and it is 1.
    QCOMPARE(status.value(QStringLiteral("schema")).toInt(), 1);
    QCOMPARE(status.value(QStringLiteral("model")).toString(), QStringLiteral("K8"));
    QVERIFY(status.value(QStringLiteral("online")).toBool());
    const QJsonObject settings = status.value(QStringLiteral("settings")).toObject();
    const QVariantMap props = m_rig->control()->properties();
    for (const SettingSpec *spec : m_rig->control()->settings()) {
        const QJsonObject entry = settings.value(QLatin1String(spec->name)).toObject();
        QCOMPARE(entry.value(QStringLiteral("value")).toVariant(),
            props.value(QLatin1String(spec->property)));
        QCOMPARE(entry.value(QStringLiteral("unit")).toString(), QLatin1String(spec->unit));
    }
    // Every setting was compared above, and equal counts add that the JSON holds no extra entries.
    QCOMPARE(settings.size(), m_rig->control()->settings().size());
    const QJsonArray bands = status.value(QStringLiteral("equalizer")).toArray();
    QCOMPARE(bands.size(), 5);
    // Band 3 of the K8 bank has 500 Hz as its starting frequency.
    QCOMPARE(bands.at(3).toObject().value(QStringLiteral("freq")).toDouble(), 500.0);
    QCOMPARE(bands.at(3).toObject().value(QStringLiteral("band")).toInt(), 3);
    const QJsonObject presets = status.value(QStringLiteral("presets")).toObject();
    QCOMPARE(presets.value(QStringLiteral("current")).toString(), QStringLiteral("Custom1"));
    QCOMPARE(presets.value(QStringLiteral("names")).toArray().size(), 3);
}

void tst_Ctl::setReachesTheAdapter()
{
    startRig();
    // A negative value after the name is a value, not an option.
    const CtlRun set
        = ctl({ QStringLiteral("set"), QStringLiteral("mic-volume"), QStringLiteral("-12.5") });
    QCOMPARE(set.code, 0);
    // -12.5 dB lands as 78 in the 7-bit field at bit 24, as in the adapter service test.
    QCOMPARE((m_rig->sim.registerValue(Register::MicVolume) >> 24) & 0x7F, 78u);
    const CtlRun get = ctl({ QStringLiteral("get"), QStringLiteral("mic-volume") });
    QCOMPARE(get.code, 0);
    // get prints the value followed by its unit and a newline.
    QCOMPARE(get.out, QStringLiteral("-12.5 dB\n"));
    QCOMPARE(ctl({ QStringLiteral("set"), QStringLiteral("echo"), QStringLiteral("off") }).code, 0);
    QCOMPARE(m_rig->sim.registerValue(Register::Echo) >> 31, 0u);
}

void tst_Ctl::badInputExitCodes_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("says");
    QTest::newRow("out of range") << QStringList { "set", "mic-volume", "99" } << 1
                                  << "-50.5 to 12 dB";
    QTest::newRow("unknown setting")
        << QStringList { "set", "bass", "1" } << 1 << "no setting \"bass\"";
    QTest::newRow("value missing") << QStringList { "set", "echo" } << 1 << "NAME and VALUE";
    QTest::newRow("get unknown") << QStringList { "get", "bass" } << 1 << "no \"bass\"";
    QTest::newRow("import without a file") << QStringList { "eq", "import" } << 1 << "import FILE";
    QTest::newRow("import of a missing file")
        << QStringList { "eq", "import", "/nonexistent/eq.txt" } << 1 << "/nonexistent/eq.txt";
    // /dev/null exists but is a device node, not a regular file, so the import is refused and the
    // message names the path.
    QTest::newRow("import of a device node")
        << QStringList { "eq", "import", "/dev/null" } << 1 << "/dev/null";
    QTest::newRow("band not a number")
        << QStringList { "eq", "set", "x", "gain=1" } << 1 << "band number";
    QTest::newRow("field without value")
        << QStringList { "eq", "set", "1", "gain" } << 1 << "FIELD=VALUE";
    QTest::newRow("unknown preset") << QStringList { "preset", "use", "Gone" } << 1 << "no preset";
}

void tst_Ctl::badInputExitCodes()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, says);
    startRig();
    // Requests are cleared so that writesSent counts only the tool's run.
    m_rig->sim.clearRequests();
    const CtlRun run = ctl(args);
    QCOMPARE(run.code, code);
    QVERIFY2(run.err.contains(says), qPrintable(run.err));
    // A refused command must send nothing to the adapter.
    QCOMPARE(m_rig->writesSent(), 0);
}

void tst_Ctl::eqAndPresets()
{
    startRig();
    // In the tool, band 1 is the Device's band index 1, and enabled takes off as a value.
    QCOMPARE(ctl({ "eq", "set", "1", "gain=-2.5", "enabled=off" }).code, 0);
    QCOMPARE(m_rig->device()->eqGain(0, 1), -2.5);
    QVERIFY(!m_rig->device()->eqEnable(0, 1));
    const CtlRun eq = ctl({ "eq", "--json" });
    QCOMPARE(eq.code, 0);
    const QJsonArray bands
        = QJsonDocument::fromJson(eq.out.toUtf8()).object().value("bands").toArray();
    QCOMPARE(bands.size(), 5);
    QCOMPARE(bands.at(1).toObject().value("gain").toDouble(), -2.5);
    QCOMPARE(bands.at(1).toObject().value("enabled").toBool(), false);

    QCOMPARE(ctl({ "preset", "save", "Custom3" }).code, 0);
    QCOMPARE(ctl({ "set", "voice-ratio", "60" }).code, 0);
    QCOMPARE(ctl({ "preset", "use", "Custom3" }).code, 0);
    // The preset was saved while voice-ratio was still the 70 that BusRig set, so using it turns
    // the 60 back into 70.
    QCOMPARE(m_rig->device()->voiceRatio(), 70);
    const CtlRun list = ctl({ "preset", "list" });
    // The current preset is marked in the list.
    QCOMPARE(list.out, QStringLiteral("Custom1\nCustom2\nCustom3 (current)\n"));
}

void tst_Ctl::eqImportThenExport()
{
    startRig();
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("ParametricEQ.txt"));
    const QByteArray profile("Preamp: -4 dB\n"
                             "Filter 1: ON PK Fc 30 Hz Gain 3 dB Q 0.8\n"
                             "Filter 2: ON PK Fc 80 Hz Gain -2 dB Q 1.5\n"
                             "Filter 3: ON PK Fc 200 Hz Gain 1.5 dB Q 1\n"
                             "Filter 4: ON PK Fc 600 Hz Gain -2.5 dB Q 2\n"
                             "Filter 5: ON PK Fc 3000 Hz Gain 4 dB Q 1.2\n"
                             "Filter 6: ON BP Fc 500 Hz Q 1\n");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(profile);
    file.close();

    const CtlRun run = ctl({ "eq", "import", path });
    QVERIFY2(run.code == 0, qPrintable(run.err));
    // The output starts with the fit's RMS error, so "rms 0.0" means an error below 0.1.
    QVERIFY2(run.out.startsWith("fit: rms 0.0") && run.out.contains("skipped: line 7"),
        qPrintable(run.out));
    // The five bands the adapter now holds draw the profile's curve.
    QVector<EqBandState> bands;
    // The five bands are read back from the Device, not from the tool's output, so the check
    // covers what the adapter actually holds.
    for (int b = 0; b < 5; ++b) {
        Device *d = m_rig->device();
        bands.append({ d->eqEnable(0, b), int(d->eqType(0, b)), d->eqGain(0, b), d->eqFreq(0, b),
            d->eqQ(0, b) });
    }
    const QVector<double> curve = eqBandsCurve(bands);
    double rms = 0, max = 0;
    // The curve those bands draw must match the profile's target within 0.1 RMS.
    eqCurveErrors(curve, eqProfileTarget(parseApoProfile(profile).profile), &rms, &max);
    QVERIFY2(rms < 0.1, qPrintable(QString::number(rms)));

    const CtlRun exported = ctl({ "eq", "export" });
    QVERIFY2(exported.code == 0, qPrintable(exported.err));
    const EqProfileResult back = parseApoProfile(exported.out.toUtf8());
    QVERIFY2(back.ok, qPrintable(exported.out));
    // The export must parse as a profile again, with one filter per band.
    QCOMPARE(back.profile.filters.size(), 5);
    eqCurveErrors(curve, eqProfileTarget(back.profile), &rms, &max);
    // The exported filters must draw the same curve that the adapter's bands draw, with a tighter
    // limit than the fit.
    QVERIFY2(rms < 0.05, qPrintable(exported.out));
}

void tst_Ctl::monitorPrintsOneLinePerChange()
{
    startRig();
    QProcess monitor;
    monitor.setProcessEnvironment(m_rig->bus.environment());
    monitor.start(
        QStringLiteral(VELTRIX_CTL), { QStringLiteral("monitor"), QStringLiteral("--json") });
    QVERIFY(monitor.waitForStarted(30000));
    // The monitor is listening once the bus knows its match rule; a change
    // made before that is lost, so changes repeat until a line arrives.
    int level = 10;
    // Each try raises the level by one and then waits. The first line may come from any of these
    // raises, so the test only asks that its value be above 10.
    QTRY_VERIFY_WITH_TIMEOUT(
        [&] {
            m_rig->sim.setRegisterValue(Register::EchoLevel, quint32(++level));
            QTest::qWait(100);
            return monitor.canReadLine();
        }(),
        30000);
    const QJsonObject line = QJsonDocument::fromJson(monitor.readLine()).object();
    QCOMPARE(line.value("schema").toInt(), 1);
    QCOMPARE(line.value("name").toString(), QStringLiteral("echo-level"));
    QVERIFY(line.value("value").toDouble() > 10);
    // The monitor runs until it is stopped, so it is terminated and the test waits for it to end.
    monitor.terminate();
    QVERIFY(monitor.waitForFinished(10000));
}

void tst_Ctl::directOnTheAdapter_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("out");
    // The simulated adapter's power-on values.
    QTest::newRow("get") << QStringList { "--simulate", "K8", "get", "echo-level" } << 0 << "64\n";
    QTest::newRow("set") << QStringList { "--simulate", "K8", "set", "mic-volume", "-12.5" } << 0
                         << "";
    // 511 is odd, and the delay moves in steps of 2.
    QTest::newRow("bad value") << QStringList { "--simulate", "K8", "set", "echo-delay", "511" }
                               << 1 << "";
    // Kn has no settings to set, and the tool exits with 2, not 1.
    QTest::newRow("Kn has no settings")
        << QStringList { "--simulate", "Kn", "set", "echo", "on" } << 2 << "";
    QTest::newRow("Kn status") << QStringList { "--simulate", "Kn", "get", "model" } << 0 << "Kn\n";
    QTest::newRow("eq") << QStringList { "--simulate", "K8", "eq", "set", "4", "freq=900" } << 0
                        << "";
}

void tst_Ctl::directOnTheAdapter()
{
    QFETCH(QStringList, args);
    QFETCH(int, code);
    QFETCH(QString, out);
    const CtlRun run = ctl(args, false);
    QCOMPARE(run.code, code);
    // An empty out means the output is not checked.
    if (!out.isEmpty())
        QCOMPARE(run.out, out);
}

void tst_Ctl::directPresetsUseTheSettingsFile()
{
    // The settings file is removed so the run starts with no stored presets.
    QFile::remove(QDir(SettingsStore::settingsDir()).filePath(QStringLiteral("Settings.xml")));
    const QStringList sim { QStringLiteral("--simulate"), QStringLiteral("K8") };
    // Custom1 was never saved, so it cannot be used.
    QCOMPARE(ctl(sim + QStringList { "preset", "use", "Custom1" }, false).code, 1);
    QCOMPARE(ctl(sim + QStringList { "preset", "save", "Custom2" }, false).code, 0);
    QCOMPARE(ctl(sim + QStringList { "preset", "use", "Custom2" }, false).code, 0);
    // The window reads what the tool stored: the K8 frame's units.
    SettingsStore store(QStringLiteral("Settings.xml"), QStringLiteral("device"));
    // The store opens the same Settings.xml that the tool wrote, so the ids show that only Custom2
    // was stored.
    QStringList ids;
    store.listIds(&ids);
    QCOMPARE(ids, QStringList { QStringLiteral("Custom2") });
    store.id = QStringLiteral("Custom2");
    // The stored values are the simulated adapter's start values.
    QVERIFY(store.storedMicMute());
    QCOMPARE(store.storedMicVolume(), 0.0);
    QCOMPARE(store.storedEchoLevel(), 64);
    QCOMPARE(store.storedEchoDelay(), 100);
    // The list is read back as JSON to check the order of the names.
    const CtlRun list = ctl(sim + QStringList { "preset", "list", "--json" }, false);
    const QJsonObject presets = QJsonDocument::fromJson(list.out.toUtf8()).object();
    // A stored name that is already a row keeps its place, as in the bar.
    QCOMPARE(presets.value("names").toVariant().toStringList(),
        (QStringList {
            QStringLiteral("Custom1"), QStringLiteral("Custom2"), QStringLiteral("Custom3") }));
}

void tst_Ctl::secondStartActivatesTheFirst()
{
    startRig();
    m_rig->window->hide();
    QProcess second;
    QProcessEnvironment env = m_rig->bus.environment();
    // offscreen lets the second program start without a display. Its session bus is the rig's, so
    // it finds the first window there.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    second.setProcessEnvironment(env);
    second.start(QStringLiteral(VELTRIX_PROGRAM), QStringList());
    QVERIFY(second.waitForStarted(30000));
    QSignalSpy finished(&second, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    // The second start is expected to ask the running window to show itself and then exit with 0.
    QVERIFY(finished.wait(60000));
    QCOMPARE(second.exitStatus(), QProcess::NormalExit);
    QVERIFY2(second.exitCode() == 0, second.readAllStandardError().constData());
    // The hidden first window is shown again.
    QVERIFY(m_rig->window->isVisible());
}

void tst_Ctl::completionKnowsEverySetting()
{
    QFile file(QStringLiteral(VELTRIX_CTL_COMPLETION));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString script = QString::fromUtf8(file.readAll());
    for (const SettingSpec &spec : SettingTable::all()) {
        // The name must be bounded by a space or a quote on both sides, so a name that is only the
        // start of a longer word does not count as present.
        QVERIFY2(script.contains(QLatin1Char(' ') + QLatin1String(spec.name) + QLatin1Char(' '))
                || script.contains(QLatin1Char('"') + QLatin1String(spec.name) + QLatin1Char(' '))
                || script.contains(QLatin1Char(' ') + QLatin1String(spec.name) + QLatin1Char('"')),
            spec.name);
    }
}

QTEST_MAIN(tst_Ctl)
#include "tst_ctl.moc"
