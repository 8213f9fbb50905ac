#include "control/storedpresets.h"
#include "device/registermap.h"
#include "settings/settingsstore.h"
#include "tests/device/devicefixture.h"

#include <QDir>
#include <QFile>
#include <QtTest>

// The presets a tool uses without a window: as in the frames, a preset saved
// on one model and used on another sends only what it holds, with the
// microphone level meaning the same dB.
namespace {

quint32 volumeCode(double dB)
{
    return static_cast<quint32>(2 * dB + 103) & 0x7F;
}

// Registers only the classic frames show, and those only K8 shows.
const QVector<uint> ClassicOnly { Register::Sidetone, Register::Headphone,
    Register::HeadphoneVolume, Register::Stereo };
const QVector<uint> K8Only { Register::Echo, Register::EchoLevel };

} // namespace

class tst_StoredPresets : public QObject {
    Q_OBJECT

private slots:
    void usedOnAnotherModel_data();
    void usedOnAnotherModel();
};

void tst_StoredPresets::usedOnAnotherModel_data()
{
    QTest::addColumn<QString>("savedOn");
    QTest::addColumn<QString>("usedOn");
    QTest::addColumn<bool>("micOn");
    QTest::addColumn<quint32>("micMask");
    QTest::addColumn<quint32>("micBits");
    QTest::addColumn<double>("kept"); // the level the switch brings back

    // Saved on K8 at -10.5 dB; the classic field holds whole dB.
    QTest::newRow("K8 to K7") << "K8"
                              << "K7" << true << 0x7Fu << volumeCode(-10) << 0.0;
    // Saved on a classic frame at -20 dB.
    QTest::newRow("default to K8") << "default"
                                   << "K8" << true << 0x7F000000u << (volumeCode(-20) << 24) << 0.0;
    // Switched off: the adapter gets the off level, the level is kept.
    QTest::newRow("K8 switched off, to K7") << "K8"
                                            << "K7" << false << 0x7Fu << volumeCode(-51) << -10.5;
}

void tst_StoredPresets::usedOnAnotherModel()
{
    QFETCH(QString, savedOn);
    QFETCH(QString, usedOn);
    QFETCH(bool, micOn);
    QFETCH(quint32, micMask);
    QFETCH(quint32, micBits);
    QFETCH(double, kept);

    QFile::remove(QDir(SettingsStore::settingsDir()).filePath(QStringLiteral("Settings.xml")));
    {
        // As the frames of savedOn write it.
        SettingsStore store(QStringLiteral("Settings.xml"), QStringLiteral("device"));
        store.id = QStringLiteral("Across");
        store.storeMicMute(micOn);
        store.storeVoiceEnable(true);
        store.storeVoiceRatio(80);
        if (savedOn == QLatin1String("K8")) {
            store.storeMicLevel(-21, SettingsStore::MicUnit::HalfDb);
            store.storeEchoEnable(true);
            store.storeEchoLevel(50);
        } else {
            store.storeMicLevel(-20, SettingsStore::MicUnit::Db);
            store.storeHeadphoneMute(true);
            store.storeHeadphoneVolume(-30);
            store.storeStereoEnable(true);
        }
        QVERIFY(store.write());
    }

    DeviceFixture f;
    f.connect();
    StoredPresets presets(&f.device, [usedOn] { return usedOn; });
    presets.use(QStringLiteral("Across"));

    QCOMPARE(f.lastQueued(Register::MicVolume) & micMask, micBits);
    QCOMPARE(f.lastQueued(Register::Voice), 0x8000u | 80u);
    QCOMPARE(f.device.micLevelToRestore(), kept);
    // What the saving frame has no control for is not written at all.
    for (const auto &write : f.device.queuedWrites()) {
        const QVector<uint> &absent = savedOn == QLatin1String("K8") ? ClassicOnly : K8Only;
        QVERIFY2(!absent.contains(write.first), qPrintable(QString::number(write.first)));
    }
}

QTEST_MAIN(tst_StoredPresets)
#include "tst_storedpresets.moc"
