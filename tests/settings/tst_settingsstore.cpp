#include "settings/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QStandardPaths>
#include <QtTest>

namespace {

QString storePath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Veltrix/Veltrix Gaming Audio/Settings.xml");
}

QString rawValue(SettingsStore &store, const QString &path)
{
    QString text;
    store.document.get(path, store.id, &text);
    return text;
}

} // namespace

Q_DECLARE_METATYPE(SettingsStore::MicUnit)

class TestSettingsStore : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void fileLivesInTheConfigFolder();
    void freshInstallReadsZeroAndLogsEachMiss();
    void realsAreStoredWithOneDecimal_data();
    void realsAreStoredWithOneDecimal();
    void bandValuesUseTheBandIndex();
    void idSelectsThePreset();
    void everyValueSurvivesWriteAndReload();
    void textThatIsNotANumberReadsZero_data();
    void textThatIsNotANumberReadsZero();
    void renameAndListPresets();
    void micLevelReadsInDb_data();
    void micLevelReadsInDb();
    void presetHoldsOnlyItsFields();
    void folderThatCannotBeCreatedIsNotFatal();
};

void TestSettingsStore::initTestCase()
{
    // CTest points the configuration folder into the build tree; refuse to
    // run against a real home.
    QVERIFY2(!qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"), "run through ctest");
}

void TestSettingsStore::init()
{
    QFile::remove(storePath());
}

void TestSettingsStore::fileLivesInTheConfigFolder()
{
    SettingsStore store(QStringLiteral("Settings.xml"), QStringLiteral("device"));
    QCOMPARE(store.document.fileName, storePath());
    QCOMPARE(store.id, QStringLiteral("default"));
    QVERIFY(
        QDir(qEnvironmentVariable("XDG_CONFIG_HOME") + "/Veltrix/Veltrix Gaming Audio").exists());
    QVERIFY(store.write());
    QVERIFY(QFile::exists(storePath()));
}

void TestSettingsStore::freshInstallReadsZeroAndLogsEachMiss()
{
    SettingsStore store(QStringLiteral("Settings.xml"), QStringLiteral("device"));
    const char *miss = R"(Failed to get (tag= "setting" ,id= "default" ) element)";
    QTest::ignoreMessage(QtDebugMsg, miss);
    QCOMPARE(store.storedMicVolume(), 0.0);
    QTest::ignoreMessage(QtDebugMsg, miss);
    QCOMPARE(store.storedMicMute(), false);
    QTest::ignoreMessage(QtDebugMsg, miss);
    QCOMPARE(store.storedEchoDelay(), 0);
    QTest::ignoreMessage(QtDebugMsg, miss);
    QCOMPARE(store.storedBandQ(3), 0.0);
}

void TestSettingsStore::realsAreStoredWithOneDecimal_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("readBack");
    QTest::newRow("-20") << -20.0 << "-20.0" << -20.0;
    QTest::newRow("1.26") << 1.26 << "1.3" << 1.3;
    QTest::newRow("1000") << 1000.0 << "1000.0" << 1000.0;
    QTest::newRow("0") << 0.0 << "0.0" << 0.0;
    QTest::newRow("nan") << qQNaN() << "0.0" << 0.0;
}

void TestSettingsStore::realsAreStoredWithOneDecimal()
{
    QFETCH(double, value);
    QFETCH(QString, text);
    QFETCH(double, readBack);
    SettingsStore store(QStringLiteral("Settings.xml"), QStringLiteral("device"));
    store.storeMicVolume(value);
    QCOMPARE(rawValue(store, QStringLiteral("setting/micphone/volume")), text);
    QCOMPARE(store.storedMicVolume(), readBack);
}

void TestSettingsStore::bandValuesUseTheBandIndex()
{
    SettingsStore store(QStringLiteral("Settings.xml"), QStringLiteral("device"));
    store.storeBandQ(3, 1.26);
    QCOMPARE(rawValue(store, QStringLiteral("setting/headphone/equalizer/band3/q")),
        QStringLiteral("1.3"));
    QCOMPARE(store.storedBandQ(3), 1.3);
    store.storeBandFreq(1, 62);
    QCOMPARE(rawValue(store, QStringLiteral("setting/headphone/equalizer/band1/freq")),
        QStringLiteral("62.0"));
    store.storeBandEnable(0, true);
    QCOMPARE(rawValue(store, QStringLiteral("setting/headphone/equalizer/band0/enable")),
        QStringLiteral("1"));
}

void TestSettingsStore::idSelectsThePreset()
{
    SettingsStore store(QStringLiteral("Settings.xml"), QStringLiteral("device"));
    store.storeEchoLevel(3);
    store.id = QStringLiteral("Custom2");
    QStringList ids;
    store.listIds(&ids);
    QCOMPARE(ids, QStringList({ "default" }));
    QTest::ignoreMessage(QtDebugMsg, R"(Failed to get (tag= "setting" ,id= "Custom2" ) element)");
    QCOMPARE(store.storedEchoLevel(), 0);
    store.storeEchoLevel(8);
    ids.clear();
    store.listIds(&ids);
    QCOMPARE(ids, QStringList({ "default", "Custom2" }));
    QCOMPARE(store.storedEchoLevel(), 8);
    store.id = QStringLiteral("default");
    QCOMPARE(store.storedEchoLevel(), 3);
}

void TestSettingsStore::everyValueSurvivesWriteAndReload()
{
    {
        SettingsStore store(QStringLiteral("Settings.xml"), QStringLiteral("device"));
        store.storeMicMute(true);
        store.storeMicVolume(-3.5);
        store.storeSidetone(true);
        store.storeHeadphoneMute(true);
        store.storeHeadphoneVolume(-12.0);
        store.storeHeadphoneDim(true);
        store.storeVoiceEnable(true);
        store.storeVoiceRatio(4);
        store.storeStereoEnable(true);
        store.storeStereoValue(2.5);
        store.storeEchoEnable(true);
        store.storeEchoLevel(6);
        store.storeEchoLoopRatio(-9);
        store.storeEchoDelay(120);
        for (int band = 0; band < 10; ++band) {
            store.storeBandEnable(band, band % 2 == 0);
            store.storeBandType(band, band % 5);
            store.storeBandGain(band, band - 4.5);
            store.storeBandFreq(band, 31 << band);
            store.storeBandQ(band, 0.2 + band);
        }
        QVERIFY(store.write());
    }
    SettingsStore store(QStringLiteral("Settings.xml"), QStringLiteral("device"));
    QCOMPARE(store.storedMicMute(), true);
    QCOMPARE(store.storedMicVolume(), -3.5);
    QCOMPARE(store.storedSidetone(), true);
    QCOMPARE(store.storedHeadphoneMute(), true);
    QCOMPARE(store.storedHeadphoneVolume(), -12.0);
    QCOMPARE(store.storedHeadphoneDim(), true);
    QCOMPARE(store.storedVoiceEnable(), true);
    QCOMPARE(store.storedVoiceRatio(), 4);
    QCOMPARE(store.storedStereoEnable(), true);
    QCOMPARE(store.storedStereoValue(), 2.5);
    QCOMPARE(store.storedEchoEnable(), true);
    QCOMPARE(store.storedEchoLevel(), 6);
    QCOMPARE(store.storedEchoLoopRatio(), -9);
    QCOMPARE(store.storedEchoDelay(), 120);
    for (int band = 0; band < 10; ++band) {
        QCOMPARE(store.storedBandEnable(band), band % 2 == 0);
        QCOMPARE(store.storedBandType(band), band % 5);
        QCOMPARE(store.storedBandGain(band), band - 4.5);
        QCOMPARE(store.storedBandFreq(band), double(31 << band));
        QCOMPARE(store.storedBandQ(band), 0.2 + band);
    }
}

void TestSettingsStore::textThatIsNotANumberReadsZero_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("asInt");
    QTest::addColumn<double>("asDouble");
    QTest::newRow("word") << "loud" << 0 << 0.0;
    QTest::newRow("nan") << "nan" << 0 << 0.0;
    QTest::newRow("inf") << "inf" << 0 << 0.0;
    QTest::newRow("huge") << "1e999" << 0 << 0.0;
    QTest::newRow("int overflow") << "99999999999" << 0 << 99999999999.0;
    QTest::newRow("real as int") << "2.5" << 0 << 2.5;
    QTest::newRow("spaces") << " 7 " << 7 << 7.0;
}

void TestSettingsStore::textThatIsNotANumberReadsZero()
{
    QFETCH(QString, text);
    QFETCH(int, asInt);
    QFETCH(double, asDouble);
    SettingsStore store(QStringLiteral("Settings.xml"), QStringLiteral("device"));
    store.document.set(QStringLiteral("setting/echo/delay"), store.id, text);
    store.document.set(QStringLiteral("setting/stereo/value"), store.id, text);
    store.document.set(QStringLiteral("setting/stereo/enable"), store.id, text);
    QCOMPARE(store.storedEchoDelay(), asInt);
    QCOMPARE(store.storedStereoEnable(), asInt != 0);
    QCOMPARE(store.storedStereoValue(), asDouble);
}

void TestSettingsStore::renameAndListPresets()
{
    SettingsStore store(QStringLiteral("Settings.xml"), QStringLiteral("device"));
    store.storeEchoDelay(1);
    store.id = QStringLiteral("Custom1");
    store.storeEchoDelay(2);
    store.renamePreset(QStringLiteral("Custom1"), QString::fromUtf8("Bühne <1>"));
    QVERIFY(store.write());

    SettingsStore again(QStringLiteral("Settings.xml"), QStringLiteral("device"));
    QStringList ids;
    again.listIds(&ids);
    QCOMPARE(ids, QStringList({ QStringLiteral("default"), QString::fromUtf8("Bühne <1>") }));
    again.id = QString::fromUtf8("Bühne <1>");
    QCOMPARE(again.storedEchoDelay(), 2);
}

void TestSettingsStore::micLevelReadsInDb_data()
{
    using Unit = SettingsStore::MicUnit;
    QTest::addColumn<QString>("volume");
    QTest::addColumn<QString>("unit"); // empty: a file from before the record
    QTest::addColumn<Unit>("reader");
    QTest::addColumn<double>("dB");

    QTest::newRow("K8 file on K8") << "-21.0"
                                   << "0.5 dB" << Unit::HalfDb << -10.5;
    QTest::newRow("K8 file on classic") << "-21.0"
                                        << "0.5 dB" << Unit::Db << -10.5;
    QTest::newRow("classic file on K8") << "-21.0"
                                        << "dB" << Unit::HalfDb << -21.0;
    QTest::newRow("classic file on classic") << "-21.0"
                                             << "dB" << Unit::Db << -21.0;
    QTest::newRow("old file, read as the reader writes") << "-21.0"
                                                         << "" << Unit::HalfDb << -10.5;
    QTest::newRow("old file on classic") << "-21.0"
                                         << "" << Unit::Db << -21.0;
    // Beyond the classic range only the half-dB slider could have written it.
    QTest::newRow("old K8 file below -51") << "-90.0"
                                           << "" << Unit::Db << -45.0;
    QTest::newRow("old K8 file above 10") << "24.0"
                                          << "" << Unit::Db << 12.0;
}

void TestSettingsStore::micLevelReadsInDb()
{
    QFETCH(QString, volume);
    QFETCH(QString, unit);
    QFETCH(SettingsStore::MicUnit, reader);
    QFETCH(double, dB);

    SettingsStore store(QStringLiteral("Settings.xml"), QStringLiteral("device"));
    store.id = QStringLiteral("p");
    store.document.set(QStringLiteral("setting/micphone/volume"), store.id, volume);
    if (!unit.isEmpty())
        store.document.set(QStringLiteral("setting/micphone/unit"), store.id, unit);
    QCOMPARE(store.storedPreset(reader).micDb, std::optional<double>(dB));
}

void TestSettingsStore::presetHoldsOnlyItsFields()
{
    SettingsStore store(QStringLiteral("Settings.xml"), QStringLiteral("device"));
    store.id = QStringLiteral("k8");
    store.storeMicMute(false);
    store.storeMicLevel(-21, SettingsStore::MicUnit::HalfDb);
    store.storeEchoLevel(0);
    const PresetFields p = store.storedPreset(SettingsStore::MicUnit::Db);
    QCOMPARE(p.micOn, std::optional<bool>(false));
    QCOMPARE(p.micDb, std::optional<double>(-10.5));
    // Zero is a value, not an absence.
    QCOMPARE(p.echoLevel, std::optional<int>(0));
    QVERIFY(!p.sidetone && !p.headphoneOn && !p.headphoneDb && !p.headphoneDim && !p.stereoOn
        && !p.stereoValue && !p.voiceOn && !p.voiceRatio && !p.echoOn && !p.echoLoopRatio
        && !p.echoDelay);

    store.id = QStringLiteral("missing");
    const PresetFields none = store.storedPreset(SettingsStore::MicUnit::Db);
    QVERIFY(!none.micOn && !none.micDb);
}

void TestSettingsStore::folderThatCannotBeCreatedIsNotFatal()
{
    // A plain file where the configuration folder should be: nothing can be
    // created below it, whoever runs the test.
    const QByteArray saved = qgetenv("XDG_CONFIG_HOME");
    const QString blocker = QString::fromLocal8Bit(saved) + QStringLiteral("/blocker");
    QDir().mkpath(QString::fromLocal8Bit(saved));
    {
        QFile f(blocker);
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(blocker));
    {
        SettingsStore store(QStringLiteral("Settings.xml"), QStringLiteral("device"));
        store.storeEchoDelay(5);
        QCOMPARE(store.storedEchoDelay(), 5);
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression("^write: open file "));
        QVERIFY(!store.write());
        QCOMPARE(store.storedEchoDelay(), 5);
    }
    qputenv("XDG_CONFIG_HOME", saved);
    QFile::remove(blocker);
}

QTEST_GUILESS_MAIN(TestSettingsStore)
#include "tst_settingsstore.moc"
