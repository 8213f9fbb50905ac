/*
 * Checks, across four panels, that a user's key press or wheel turn on a slider writes the
 * matching register bits to the simulated adapter, exactly once. It also checks that adapter
 * reports and program moves write nothing back. init seeds one register state, and show builds the
 * chosen panel, waits for its first report and clears the request log. encode turns a slider value
 * into the register, mask and bits it should occupy, so each data row names only its panel,
 * slider, field and key. Further cases check that switches disable their sliders and that the mic
 * switch sends the lowest code while keeping the level.
 */
#include "framefixture.h"

#include "frames/echodialog.h"
#include "frames/mainframe.h"
#include "frames/mainframek7.h"
#include "frames/mainframek8.h"
#include "resources/resources.h"
#include "widgets/switchbutton.h"
#include "tests/formchild.h"

#include <QWheelEvent>
#include <QtTest>

// What the user does to a control reaches the adapter, whichever frame shows
// it and however the user did it; what the adapter reports never goes back.
// Every case runs against the simulated adapter's registers.
namespace {

// Classic is MainFrame, ClassicK7 MainFrameK7, K8 MainFrameK8, and Echo the echo dialog on its
// own.
enum class Panel { Classic, ClassicK7, K8, Echo };

// Where a slider's value lives on the adapter, and how it is encoded there.
enum class Field {
    // Whole dB in the low seven bits of MicVolume.
    ClassicMic,
    // The same code in both channel bytes of HeadphoneVolume.
    HeadphoneVolume,
    // The ratio in Voice below bit 15, which is the enable bit.
    Voice,
    // The slider value doubled into the low byte of Stereo.
    Stereo,
    // Half-dB steps in bits 24..30 of MicVolume.
    FineMic,
    EchoLevel,
    // Seven bits starting at bit 17 of Echo.
    LoopRatio,
    // The shown delay halved into the low byte of Echo.
    Delay
};

// 2·dB + 103 in seven bits: -20 gives 63, -10 gives 83 and -51 gives 1.
quint32 volumeCode(int dB)
{
    return static_cast<quint32>(2 * dB + 103) & 0x7F;
}

// Same formula taking a double, so half-dB levels map to whole codes: -10.5 gives 82.
quint32 fineCode(double dB)
{
    return static_cast<quint32>(2 * dB + 103) & 0x7F;
}

// A register, the bits one field occupies in it, and their expected contents; bits outside mask
// are never compared.
struct Encoding {
    uint item;
    quint32 mask;
    quint32 bits;
};

// sliderValue as the adapter holds it.
Encoding encode(Field field, int sliderValue)
{
    // Negative values wrap as unsigned and rely on the mask: Home on the 3D slider gives -12,
    // doubled to 0xFFFFFFE8 and kept as 0xE8.
    const auto v = static_cast<quint32>(sliderValue);
    switch (field) {
    case Field::ClassicMic:
        return { Register::MicVolume, 0x7Fu, volumeCode(sliderValue) };
    case Field::HeadphoneVolume:
        return { Register::HeadphoneVolume, 0x7F7Fu,
            volumeCode(sliderValue) | volumeCode(sliderValue) << 8 };
    case Field::Voice:
        return { Register::Voice, 0x7FFFu, v };
    case Field::Stereo:
        return { Register::Stereo, 0xFFu, (v * 2u) & 0xFFu };
    case Field::FineMic:
        // The slider counts half dB, so it is halved first: -21 becomes -10.5 and code 82.
        return { Register::MicVolume, 0x7F000000u, fineCode(sliderValue / 2.0) << 24 };
    case Field::EchoLevel:
        return { Register::EchoLevel, 0xFFu, v };
    case Field::LoopRatio:
        return { Register::Echo, 0x00FE0000u, (v << 17) & 0x00FE0000u };
    case Field::Delay:
        // Odd shown values lose their low bit here: 40 on the slider is code 20, matching init's
        // Echo register.
        return { Register::Echo, 0xFFu, (v / 2u) & 0xFFu };
    }
    return {};
}

constexpr quint32 EnableBit = 0x80000000u;
// Stands for a turn of the mouse wheel in the key column.
constexpr int WheelUp = 0;

} // namespace

Q_DECLARE_METATYPE(Panel)
Q_DECLARE_METATYPE(Field)

class tst_UserMoves : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initVeltrixResources(); }
    void init();
    void cleanup();

    void userMovesReachAdapter_data();
    void userMovesReachAdapter();
    void switchOffDisablesSlider_data();
    void switchOffDisablesSlider();
    void micSwitchBringsLevelBack_data();
    void micSwitchBringsLevelBack();

private:
    // Shows the panel and waits for its first report from the adapter.
    bool show(Panel panel);
    template <class T> T *child(const QString &name) const { return FORM_CHILD(T, m_panel, name); }

    std::unique_ptr<FrameFixture> f;
    std::unique_ptr<QWidget> m_host;
    QWidget *m_panel = nullptr;
};

void tst_UserMoves::init()
{
    // One adapter state for every panel: the classic and the K8 microphone
    // fields share a register.
    f = std::make_unique<FrameFixture>();
    f->sim.setRegisterValue(Register::MicVolume, fineCode(-10.5) << 24 | volumeCode(-20));
    f->sim.setRegisterValue(Register::Headphone, 13u | 13u << 15);
    f->sim.setRegisterValue(Register::HeadphoneVolume, volumeCode(-10) | volumeCode(-10) << 8);
    f->sim.setRegisterValue(Register::Voice, 0x8000u | 80u);
    f->sim.setRegisterValue(Register::Stereo, EnableBit | 8u);
    f->sim.setRegisterValue(Register::Sidetone, EnableBit);
    f->sim.setRegisterValue(Register::Echo, EnableBit | (quint32(-12 & 0x7F) << 17) | 20u);
    // Sets the delay slider's top to 300, which the End row reaches.
    f->sim.setEchoDelayLimit(300);
    f->sim.setRegisterValue(Register::EchoLevel, 100);
}

void tst_UserMoves::cleanup()
{
    m_host.reset();
    m_panel = nullptr;
    f.reset();
}

bool tst_UserMoves::show(Panel panel)
{
    // Returns false before building any panel if the adapter fails to start.
    if (!f->start())
        return false;
    m_host = std::make_unique<QWidget>();
    m_host->resize(900, 440);
    Device *device = f->device.get();
    SettingsStore *store = f->store.get();
    switch (panel) {
    case Panel::Classic:
        m_panel = new MainFrame(m_host.get(), device, store);
        break;
    case Panel::ClassicK7:
        m_panel = new MainFrameK7(m_host.get(), device, store);
        break;
    case Panel::K8:
        m_panel = new MainFrameK8(m_host.get(), device, store);
        break;
    case Panel::Echo:
        m_panel = new EchoDialog(m_host.get(), device, store);
        break;
    }
    m_host->show();
    m_panel->show();
    // The voice row (or the echo delay) is filled by the first report.
    const bool reported = QTest::qWaitFor([this, panel] {
        return panel == Panel::Echo ? child<QSlider>(QStringLiteral("delaySlider"))->value() == 40
                                    : child<QSlider>(QStringLiteral("vcSlider"))->value() == 80;
    });
    // Drops the reads made while loading, so commands() counts only the move under test.
    f->sim.clearRequests();
    return reported;
}

void tst_UserMoves::userMovesReachAdapter_data()
{
    QTest::addColumn<Panel>("panel");
    QTest::addColumn<QString>("slider");
    QTest::addColumn<Field>("field");
    QTest::addColumn<int>("key");
    QTest::addColumn<int>("before");
    QTest::addColumn<int>("after");

    // Wheel rows skip the exact-value check and only require an increase.
    const int any = -1000; // the wheel's step depends on the platform
    QTest::newRow("classic mic, right")
        << Panel::Classic << "micSlider" << Field::ClassicMic << int(Qt::Key_Right) << -20 << -19;
    QTest::newRow("classic voice, end")
        << Panel::Classic << "vcSlider" << Field::Voice << int(Qt::Key_End) << 80 << 150;
    QTest::newRow("K7 headphone, left") << Panel::ClassicK7 << "hdSlider" << Field::HeadphoneVolume
                                        << int(Qt::Key_Left) << -10 << -11;
    QTest::newRow("K7 3D, home") << Panel::ClassicK7 << "tdSlider" << Field::Stereo
                                 << int(Qt::Key_Home) << 4 << -12;
    QTest::newRow("K8 mic, right")
        << Panel::K8 << "micSlider" << Field::FineMic << int(Qt::Key_Right) << -21 << -20;
    // The slider's lowest step is a level, not the switched-off level.
    QTest::newRow("K8 mic, home") << Panel::K8 << "micSlider" << Field::FineMic << int(Qt::Key_Home)
                                  << -21 << -101;
    QTest::newRow("K8 echo, page up")
        << Panel::K8 << "echoSlider" << Field::EchoLevel << int(Qt::Key_PageUp) << 100 << 110;
    QTest::newRow("K8 echo, wheel")
        << Panel::K8 << "echoSlider" << Field::EchoLevel << WheelUp << 100 << any;
    QTest::newRow("K8 voice, left")
        << Panel::K8 << "vcSlider" << Field::Voice << int(Qt::Key_Left) << 80 << 70;
    QTest::newRow("echo ratio, right")
        << Panel::Echo << "ratioSlider" << Field::LoopRatio << int(Qt::Key_Right) << -12 << -11;
    // End reaches the 300 set by setEchoDelayLimit, sent as code 150.
    QTest::newRow("echo delay, end (the adapter's limit)")
        << Panel::Echo << "delaySlider" << Field::Delay << int(Qt::Key_End) << 40 << 300;
    QTest::newRow("echo delay, wheel")
        << Panel::Echo << "delaySlider" << Field::Delay << WheelUp << 40 << any;
}

void tst_UserMoves::userMovesReachAdapter()
{
    QFETCH(Panel, panel);
    QFETCH(QString, slider);
    QFETCH(Field, field);
    QFETCH(int, key);
    QFETCH(int, before);
    QFETCH(int, after);

    QVERIFY(show(panel));
    auto *s = child<QSlider>(slider);
    QVERIFY(s);
    QCOMPARE(s->value(), before);
    // Focus makes the key click act on this slider.
    s->setFocus();
    if (key == WheelUp) {
        const QPoint at = s->rect().center();
        // One notch upward, an angle delta of 120, sent straight to the slider rather than through
        // the mouse.
        QWheelEvent wheel(at, s->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
            Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(s, &wheel);
        QVERIFY(s->value() > before);
    } else {
        QTest::keyClick(s, Qt::Key(key));
        QCOMPARE(s->value(), after);
    }
    // The expected bits come from the value the slider ended on, which also covers the wheel rows'
    // platform-dependent step.
    const Encoding sent = encode(field, s->value());
    QTRY_COMPARE(f->sim.registerValue(sent.item) & sent.mask, sent.bits);
    QTRY_COMPARE(f->device->pendingWriteCount(), 0);
    // Exactly one command per move: the write is neither repeated nor followed by others.
    QCOMPARE(f->commands().size(), 1);

    // The adapter changes the value back by itself: the slider follows, and
    // nothing goes back to the adapter.
    const Encoding original = encode(field, before);
    // Only this field's bits are replaced, so the other fields sharing the register keep their
    // values.
    f->sim.setRegisterValue(
        original.item, (f->sim.registerValue(original.item) & ~original.mask) | original.bits);
    QTRY_COMPARE(s->value(), before);
    QCOMPARE(f->device->pendingWriteCount(), 0);
    QCOMPARE(f->commands().size(), 1);

    // On K8 and in the echo dialog a value the program sets (a preset, an
    // undo) is not a user move either; those send their values themselves.
    if (panel == Panel::K8 || panel == Panel::Echo) {
        s->setValue(s->maximum());
        // No request may follow the single one already counted for the user move.
        QVERIFY(f->nothingWrittenSince(1));
    }
}

void tst_UserMoves::switchOffDisablesSlider_data()
{
    QTest::addColumn<Panel>("panel");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("slider");

    // The classic frames use the same object names, so one loop adds the same four switch rows for
    // each.
    for (Panel panel : { Panel::Classic, Panel::ClassicK7 }) {
        const char *frame = panel == Panel::Classic ? "MainFrame" : "MainFrameK7";
        QTest::addRow("%s mic", frame) << panel << "micSwBtn"
                                       << "micSlider";
        QTest::addRow("%s headphone", frame) << panel << "hdSwBtn"
                                             << "hdSlider";
        QTest::addRow("%s voice", frame) << panel << "vcSwBtn"
                                         << "vcSlider";
        QTest::addRow("%s 3D", frame) << panel << "tdSwBtn"
                                      << "tdSlider";
    }
    QTest::newRow("K8 mic") << Panel::K8 << "micSwBtn"
                            << "micSlider";
    QTest::newRow("K8 echo") << Panel::K8 << "echoSwBtn"
                             << "echoSlider";
    QTest::newRow("K8 voice") << Panel::K8 << "vcSwBtn"
                              << "vcSlider";
}

void tst_UserMoves::switchOffDisablesSlider()
{
    QFETCH(Panel, panel);
    QFETCH(QString, button);
    QFETCH(QString, slider);

    QVERIFY(show(panel));
    auto *sw = child<SwitchButton>(button);
    auto *s = child<QSlider>(slider);
    QVERIFY(sw->state());
    QVERIFY(s->isEnabled());
    QTest::mouseClick(sw, Qt::LeftButton);
    QVERIFY(!sw->state());
    QVERIFY(!s->isEnabled());

    // The adapter's report of the switched-off state keeps it so.
    QTRY_COMPARE(f->device->pendingWriteCount(), 0);
    // The report is for Voice whatever the row; after it the switched-off slider must still be
    // disabled.
    emit f->device->settingChanged(Register::Voice);
    QVERIFY(!s->isEnabled());

    QTest::mouseClick(sw, Qt::LeftButton);
    QVERIFY(s->isEnabled());
}

void tst_UserMoves::micSwitchBringsLevelBack_data()
{
    QTest::addColumn<Panel>("panel");
    QTest::addColumn<Field>("field");
    QTest::addColumn<int>("level"); // slider value shown before switching off

    QTest::newRow("MainFrame") << Panel::Classic << Field::ClassicMic << -20;
    QTest::newRow("MainFrameK7") << Panel::ClassicK7 << Field::ClassicMic << -20;
    QTest::newRow("MainFrameK8") << Panel::K8 << Field::FineMic << -21;
}

void tst_UserMoves::micSwitchBringsLevelBack()
{
    QFETCH(Panel, panel);
    QFETCH(Field, field);
    QFETCH(int, level);

    QVERIFY(show(panel));
    auto *sw = child<SwitchButton>(QStringLiteral("micSwBtn"));
    auto *mic = child<QSlider>(QStringLiteral("micSlider"));
    const Encoding on = encode(field, level);
    // -51 dB is code 1 for both fields; the K8 slider reaches it as -102 half steps.
    const Encoding off = field == Field::FineMic ? encode(field, -102) : encode(field, -51);

    QTest::mouseClick(sw, Qt::LeftButton);
    QTRY_COMPARE(f->sim.registerValue(off.item) & off.mask, off.bits);
    // Off, the slider still shows the level the switch brings back.
    QTRY_COMPARE(f->device->pendingWriteCount(), 0);
    QCOMPARE(mic->value(), level);
    QVERIFY(!sw->state());

    QTest::mouseClick(sw, Qt::LeftButton);
    QTRY_COMPARE(f->sim.registerValue(on.item) & on.mask, on.bits);
    QCOMPARE(mic->value(), level);
    QVERIFY(mic->isEnabled());

    // A preset saved while off keeps the level, not the switched-off minimum.
    QTest::mouseClick(sw, Qt::LeftButton);
    QTRY_COMPARE(f->device->pendingWriteCount(), 0);
    f->store->id = QStringLiteral("Custom1");
    // m_panel is held as a QWidget pointer, so the slot is called by name; false means the panel
    // has no such slot.
    QVERIFY(QMetaObject::invokeMethod(m_panel, "on_saveBtn_clicked"));
    // Read back in dB, so both kinds of frame compare alike: the K8's -21 half steps is stored as
    // -10.5.
    const PresetFields saved = f->store->storedPreset(SettingsStore::MicUnit::Db);
    QCOMPARE(saved.micOn, std::optional<bool>(false));
    QCOMPARE(saved.micDb, std::optional<double>(field == Field::FineMic ? level / 2.0 : level));
}

QTEST_MAIN(tst_UserMoves)
#include "tst_usermoves.moc"
