#include "framefixture.h"

#include "frames/mainframe.h"
#include "frames/mainframek7.h"
#include "frames/mainframek8.h"
#include "resources/resources.h"
#include "tests/formchild.h"

#include <QtTest>

// A preset saved on one model and used on another: the microphone keeps its
// level in dB, and what the saving frame has no control for stays on the
// adapter as it was.
namespace {

enum class Model { Classic, K7, K8 };

quint32 volumeCode(double dB)
{
    return static_cast<quint32>(2 * dB + 103) & 0x7F;
}

constexpr quint32 EnableBit = 0x80000000u;

// The registers only the classic frames show, and those only K8 shows.
const QVector<uint> ClassicOnly { Register::Sidetone, Register::Headphone,
    Register::HeadphoneVolume, Register::Stereo };
const QVector<uint> K8Only { Register::Echo, Register::EchoLevel };

} // namespace

Q_DECLARE_METATYPE(Model)

class tst_PresetsAcrossModels : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initVeltrixResources(); }

    void presetUsedOnAnotherModel_data();
    void presetUsedOnAnotherModel();

private:
    CommonFrame *build(Model model, QWidget *host, FrameFixture &f)
    {
        switch (model) {
        case Model::Classic:
            return new MainFrame(host, f.device.get(), f.store.get());
        case Model::K7:
            return new MainFrameK7(host, f.device.get(), f.store.get());
        case Model::K8:
            return new MainFrameK8(host, f.device.get(), f.store.get());
        }
        return nullptr;
    }
};

void tst_PresetsAcrossModels::presetUsedOnAnotherModel_data()
{
    QTest::addColumn<Model>("savedOn");
    QTest::addColumn<Model>("usedOn");
    QTest::addColumn<double>("savedDb"); // the microphone level the saving frame shows
    QTest::addColumn<quint32>("usedMicField"); // the level as the using frame sends it

    // K8 keeps half steps; the classic field holds whole dB.
    QTest::newRow("K8 to default") << Model::K8 << Model::Classic << -10.5 << volumeCode(-10);
    QTest::newRow("K8 to K7") << Model::K8 << Model::K7 << -10.5 << volumeCode(-10);
    QTest::newRow("default to K8") << Model::Classic << Model::K8 << -20.0 << volumeCode(-20);
}

void tst_PresetsAcrossModels::presetUsedOnAnotherModel()
{
    QFETCH(Model, savedOn);
    QFETCH(Model, usedOn);
    QFETCH(double, savedDb);
    QFETCH(quint32, usedMicField);

    FrameFixture f;
    f.sim.setRegisterValue(Register::MicVolume, volumeCode(-10.5) << 24 | volumeCode(-20));
    f.sim.setRegisterValue(Register::Headphone, 13u | 13u << 15);
    f.sim.setRegisterValue(Register::HeadphoneVolume, volumeCode(-10) | volumeCode(-10) << 8);
    f.sim.setRegisterValue(Register::Voice, 0x8000u | 80u);
    f.sim.setRegisterValue(Register::Stereo, EnableBit | 8u);
    f.sim.setRegisterValue(Register::Sidetone, EnableBit);
    f.sim.setRegisterValue(Register::Echo, EnableBit | (quint32(-12 & 0x7F) << 17) | 20u);
    f.sim.setRegisterValue(Register::EchoLevel, 100);
    QVERIFY(f.start());
    QWidget host;
    host.resize(900, 440);
    host.show();

    f.store->id = QStringLiteral("Across");
    {
        std::unique_ptr<CommonFrame> saver(build(savedOn, &host, f));
        auto *mic = FORM_CHILD(QSlider, saver, QStringLiteral("micSlider"));
        QTRY_COMPARE(mic->value(), static_cast<int>(savedOn == Model::K8 ? savedDb * 2 : savedDb));
        saver->on_saveBtn_clicked();
    }

    // Meanwhile the voice changed, and the microphone went to another level.
    f.sim.setRegisterValue(Register::Voice, 60u);
    f.sim.setRegisterValue(Register::MicVolume, volumeCode(5) << 24 | volumeCode(5));
    QMap<uint, quint32> untouched;
    for (uint item : savedOn == Model::K8 ? ClassicOnly : K8Only)
        untouched.insert(item, f.sim.registerValue(item));

    std::unique_ptr<CommonFrame> user(build(usedOn, &host, f));
    QTRY_COMPARE(FORM_CHILD(QSlider, user, QStringLiteral("vcSlider"))->value(), 60);
    QTRY_COMPARE(f.device->pendingWriteCount(), 0);
    user->on_useBtn_clicked();

    QTRY_COMPARE(f.sim.registerValue(Register::Voice), 0x8000u | 80u);
    const int shift = usedOn == Model::K8 ? 24 : 0;
    QTRY_COMPARE(f.sim.registerValue(Register::MicVolume) >> shift & 0x7F, usedMicField);
    QTRY_COMPARE(f.device->pendingWriteCount(), 0);
    for (auto it = untouched.cbegin(); it != untouched.cend(); ++it)
        QCOMPARE(f.sim.registerValue(it.key()), it.value());
}

QTEST_MAIN(tst_PresetsAcrossModels)
#include "tst_presetsacrossmodels.moc"
