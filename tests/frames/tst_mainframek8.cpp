/*
 * Drives a MainFrameK8 against the fixture's simulated adapter. It checks that the frame shows
 * register state, that only user moves and explicit actions write to the adapter, and that
 * presets, defaults and secondary windows behave. init seeds known registers, builds the frame in
 * a host widget and waits for the first report to fill the sliders. It then clears the request
 * log, so each test's nothingWritten and commands checks see only its own traffic.
 */
#include "framefixture.h"

#include "equalizer/equalizer.h"
#include "frames/echodialog.h"
#include "frames/mainframek8.h"
#include "resources/resources.h"
#include "widgets/quitdialog.h"
#include "widgets/switchbutton.h"
#include "tests/formchild.h"

#include <QtTest>

namespace {
// Register 26, bits 24..30: the half-dB microphone code.
quint32 fineMicRegister(double dB)
{
    // The level is kept as 2·dB + 103 in seven bits, so half-dB steps survive: -10.5 dB gives 82,
    // and -51 dB gives 1, the code the mic switch is expected to send when off.
    return (static_cast<quint32>(2 * dB + 103) & 0x7F) << 24;
}
// Top bit of the echo register; the tests OR it with the loop ratio at bit 17 and the delay code
// in the low byte.
constexpr quint32 EchoOn = 0x80000000u;
} // namespace

class tst_MainFrameK8 : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initVeltrixResources(); }
    void init();
    void cleanup();

    void refreshShowsDeviceAndWritesNothing();
    void programMovesWriteNothing_data();
    void programMovesWriteNothing();
    void heldSliderWrites();
    void micSwitchOffSendsMinimum();
    void useAppliesPresetAndCancelRestores();
    void defaultOnlyStoresDeviceDefaults();
    void disablingHidesSecondaryWindows();
    void followsWritesMadeElsewhere();

private:
    // Finds a named child of the frame through FORM_CHILD, so tests reach the form's widgets by
    // object name.
    template <class T> T *child(const char *name) const
    {
        return FORM_CHILD(T, m_frame, QLatin1String(name));
    }

    // Made again in every init, so each test starts from freshly seeded registers and an empty
    // request log.
    std::unique_ptr<FrameFixture> f;
    // Parent of the frame; resetting it destroys the frame with it.
    std::unique_ptr<QWidget> m_host;
    MainFrameK8 *m_frame = nullptr;
};

void tst_MainFrameK8::init()
{
    f = std::make_unique<FrameFixture>();
    // Mic at -10.5 dB; the K8 slider counts half-dB steps, so it should show -21, as the wait
    // below checks.
    f->sim.setRegisterValue(Register::MicVolume, fineMicRegister(-10.5));
    // Echo on, loop ratio -20 masked to seven bits at bit 17, delay code 50, which the frame shows
    // as delay 100.
    f->sim.setRegisterValue(
        Register::Echo, EchoOn | (static_cast<quint32>(-20 & 0x7F) << 17) | 50u);
    f->sim.setEchoDelayLimit(300);
    f->sim.setRegisterValue(Register::EchoLevel, 100);
    // Bit 15 enables the voice; the low bits carry the ratio 70 that vcSlider shows.
    f->sim.setRegisterValue(Register::Voice, 0x8000u | 70u);
    // A failed start ends init here and fails the test before any frame exists.
    QVERIFY(f->start());
    m_host = std::make_unique<QWidget>();
    m_host->resize(900, 440);
    m_frame = new MainFrameK8(m_host.get(), f->device.get(), f->store.get());
    m_host->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_host.get()));
    // The frame fills its controls only from the first report, so the mic and the echo delay are
    // awaited before any test reads them.
    QTRY_COMPARE(child<QSlider>("micSlider")->value(), -21);
    QTRY_COMPARE(m_frame->echo()->delay(), 100);
    // Drops the reads made while loading, so later nothingWritten checks cover only what the test
    // causes.
    f->sim.clearRequests();
}

void tst_MainFrameK8::cleanup()
{
    // The frame was given raw pointers to the fixture's device and store, so the host and its
    // frame are destroyed first.
    m_host.reset();
    f.reset();
}

void tst_MainFrameK8::refreshShowsDeviceAndWritesNothing()
{
    QVERIFY(child<SwitchButton>("micSwBtn")->state());
    QVERIFY(child<SwitchButton>("echoSwBtn")->state());
    QCOMPARE(child<QSlider>("echoSlider")->value(), 100);
    QCOMPARE(child<QSlider>("vcSlider")->value(), 70);
    QCOMPARE(m_frame->echo()->ratio(), -20);
    // The five-band equalizer is the adapter's own: its button shows.
    QVERIFY(!child<QWidget>("eqBtn")->isHidden());

    // Code 1 (-51 dB) is the mic's switched-off value, and a Voice value without bit 15 is voice
    // off; both arrive as register changes, not user moves.
    f->sim.setRegisterValue(Register::MicVolume, fineMicRegister(-51));
    f->sim.setRegisterValue(Register::Voice, 40);
    QTRY_VERIFY(!child<SwitchButton>("micSwBtn")->state());
    QTRY_VERIFY(!child<SwitchButton>("vcSwBtn")->state());
    QVERIFY(!child<QSlider>("micSlider")->isEnabled());
    QVERIFY(!child<QSlider>("vcSlider")->isEnabled());
    // Switched off elsewhere: the slider shows what the switch brings back,
    // 0 dB while the program kept no level.
    QCOMPARE(child<QSlider>("micSlider")->value(), 0);
    // Following a report must not echo it back to the adapter as a write.
    QVERIFY(f->nothingWritten());
}

void tst_MainFrameK8::programMovesWriteNothing_data()
{
    QTest::addColumn<QString>("slider");
    QTest::addColumn<int>("deviceValue");
    // deviceValue is what each slider shows for the register state init seeded.
    QTest::newRow("echo") << "echoSlider" << 100;
    QTest::newRow("voice") << "vcSlider" << 70;
    QTest::newRow("mic") << "micSlider" << -21;
}

void tst_MainFrameK8::programMovesWriteNothing()
{
    QFETCH(QString, slider);
    QFETCH(int, deviceValue);
    auto *s = FORM_CHILD(QSlider, m_frame, slider);
    // A setValue with no press or key stands for a program move; minimum + 2 differs from every
    // seeded value.
    s->setValue(s->minimum() + 2);
    QVERIFY(s->value() != deviceValue);
    QVERIFY(f->nothingWritten());

    // The next report puts the device's value back.
    emit f->device->settingChanged(Register::EchoLevel);
    QCOMPARE(s->value(), deviceValue);
    QVERIFY(f->nothingWritten());
}

void tst_MainFrameK8::heldSliderWrites()
{
    auto *echo = child<QSlider>("echoSlider");
    // The echo level must reach the adapter while the handle is still held, before release.
    pressHandle(echo);
    dragHandleBy(echo, 60);
    QVERIFY(echo->value() > 100);
    const int level = echo->value();
    QTRY_COMPARE(f->sim.registerValue(Register::EchoLevel), quint32(level));
    releaseHandle(echo);

    auto *mic = child<QSlider>("micSlider");
    pressHandle(mic);
    dragHandleBy(mic, 40);
    const int half = mic->value();
    QVERIFY(half > -21);
    releaseHandle(mic);
    // The mic write is checked only after release; its code is the half-step value plus 103, since
    // 2·(half/2) + 103 = half + 103.
    QTRY_COMPARE(f->sim.registerValue(Register::MicVolume) >> 24 & 0x7F, quint32(half + 103));

    // Released: a value the program sets writes nothing.
    QTRY_COMPARE(f->device->pendingWriteCount(), 0);
    f->sim.clearRequests();
    mic->setValue(half + 4);
    echo->setValue(level - 10);
    QVERIFY(f->nothingWritten());
}

void tst_MainFrameK8::micSwitchOffSendsMinimum()
{
    auto *sw = child<SwitchButton>("micSwBtn");
    auto *mic = child<QSlider>("micSlider");
    // Switching off disables the slider but leaves its value in place.
    QTest::mouseClick(sw, Qt::LeftButton);
    QVERIFY(!mic->isEnabled());
    // The slider keeps the level the switch brings back.
    QCOMPARE(mic->value(), -21);
    // Code 1 in bits 24..30 is sent in place of the slider's level while off.
    QTRY_COMPARE(f->sim.registerValue(Register::MicVolume) >> 24 & 0x7F, 1u);
    QTest::mouseClick(sw, Qt::LeftButton);
    QVERIFY(mic->isEnabled());
    // Switching back on sends the kept -21 half steps again, code 82.
    QTRY_COMPARE(f->sim.registerValue(Register::MicVolume) >> 24 & 0x7F, quint32(-21 + 103));
}

void tst_MainFrameK8::useAppliesPresetAndCancelRestores()
{
    // Preset values are filed under the store's id, so the id is set before the values are stored.
    f->store->id = QStringLiteral("Custom1");
    f->store->storeMicMute(true);
    f->store->storeMicVolume(-40.0);
    f->store->storeEchoEnable(false);
    f->store->storeEchoLevel(30);
    f->store->storeVoiceEnable(true);
    f->store->storeVoiceRatio(130);
    f->store->storeEchoLoopRatio(-33);
    f->store->storeEchoDelay(21);

    // Use updates the controls at once; the register checks below wait for the writes.
    m_frame->on_useBtn_clicked();
    QCOMPARE(child<QSlider>("micSlider")->value(), -40);
    QCOMPARE(child<QSlider>("echoSlider")->value(), 30);
    QVERIFY(!child<QSlider>("echoSlider")->isEnabled());
    QCOMPARE(child<QSlider>("vcSlider")->value(), 130);
    QCOMPARE(m_frame->echo()->ratio(), -33);
    QCOMPARE(m_frame->echo()->delay(), 21);
    // The preset reaches the device, the delay as the even value it can keep.
    QTRY_COMPARE(f->sim.registerValue(Register::EchoLevel), 30u);
    QTRY_COMPARE(f->sim.registerValue(Register::Voice), 0x8000u | 130u);
    QTRY_COMPARE(f->sim.registerValue(Register::MicVolume) >> 24 & 0x7F, quint32(-40 + 103));
    // The mask keeps bit 31, the ratio bits and the delay byte: echo was stored disabled so bit 31
    // is clear, and delay 21 halves to code 10.
    QTRY_COMPARE(f->sim.registerValue(Register::Echo) & 0x80FE00FFu,
        (static_cast<quint32>(-33 & 0x7F) << 17) | 10u);

    // Cancel returns the frame to its state before use, empties the undo stack and writes those
    // values back to the adapter.
    m_frame->on_cancelBtn_clicked();
    QCOMPARE(m_frame->undoDepth(), 0);
    QCOMPARE(child<QSlider>("micSlider")->value(), -21);
    QCOMPARE(child<QSlider>("echoSlider")->value(), 100);
    QCOMPARE(m_frame->echo()->ratio(), -20);
    QCOMPARE(m_frame->echo()->delay(), 100);
    QTRY_COMPARE(f->sim.registerValue(Register::EchoLevel), 100u);
    QTRY_COMPARE(f->sim.registerValue(Register::Echo) & 0x80FE00FFu,
        EchoOn | (static_cast<quint32>(-20 & 0x7F) << 17) | 50u);
}

void tst_MainFrameK8::defaultOnlyStoresDeviceDefaults()
{
    const int echoLevel = child<QSlider>("echoSlider")->value();
    // Default only opens a confirmation; no slider or undo entry changes until OK.
    m_frame->on_defaultBtn_clicked();
    QuitDialog *confirm = m_frame->defaultConfirmation();
    QVERIFY(confirm);
    QVERIFY(confirm->isVisible());
    QCOMPARE(confirm->message(),
        QStringLiteral("     Are you sure you want to \r\n overwrite the default settings?"));
    QVERIFY(confirm->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(m_frame->undoDepth(), 0);
    QCOMPARE(child<QSlider>("echoSlider")->value(), echoLevel);

    // Cancel only hides; a second press shows the same dialog again.
    QTest::mouseClick(FORM_CHILD(QWidget, confirm, QStringLiteral("cancelBtn")), Qt::LeftButton);
    QVERIFY(!confirm->isVisible());
    m_frame->on_defaultBtn_clicked();
    QCOMPARE(m_frame->defaultConfirmation(), confirm);
    QVERIFY(f->nothingWritten());

    // OK sends exactly one command, StoreDefaults, the adapter stores once, and the sliders keep
    // their values.
    QTest::mouseClick(FORM_CHILD(QWidget, confirm, QStringLiteral("okBtn")), Qt::LeftButton);
    QVERIFY(!confirm->isVisible());
    const auto commands = f->commands();
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands.first().command, uint(Command::StoreDefaults));
    QCOMPARE(f->sim.storeCount(), 1);
    QCOMPARE(child<QSlider>("echoSlider")->value(), echoLevel);
}

void tst_MainFrameK8::disablingHidesSecondaryWindows()
{
    // The equalizer window is made on demand.
    QVERIFY(!m_frame->equalizer());
    // Disabling and enabling run here while no equalizer has been made yet.
    m_frame->setFrameDisabled(true);
    m_frame->setFrameDisabled(false);
    m_frame->on_eqBtn_clicked();
    Equalizer *equalizer = m_frame->equalizer();
    QVERIFY(equalizer);
    QVERIFY(equalizer->isVisible());
    QVERIFY(equalizer->windowFlags() & Qt::FramelessWindowHint);

    // setBtn opens the echo dialog, which is a frameless window like the equalizer.
    QTest::mouseClick(child<QWidget>("setBtn"), Qt::LeftButton);
    QVERIFY(m_frame->echo()->isVisible());
    QVERIFY(m_frame->echo()->windowFlags() & Qt::FramelessWindowHint);
    // Disabling the frame also hides both secondary windows.
    m_frame->setFrameDisabled(true);
    QVERIFY(!m_frame->echo()->isVisible());
    QVERIFY(!equalizer->isVisible());
    QVERIFY(!m_frame->isEnabled());
    m_frame->setFrameDisabled(false);
    QVERIFY(m_frame->isEnabled());
}

QTEST_MAIN(tst_MainFrameK8)
#include "tst_mainframek8.moc"

// A write another part of the program makes (a script, the tray) shows in the
// frame once the adapter took it; the poll alone would never report it.
void tst_MainFrameK8::followsWritesMadeElsewhere()
{
    // These calls go straight to the device, not through the frame's controls.
    f->device->setVoiceEnabled(false);
    f->device->setEchoLevel(33);
    QTRY_VERIFY(!child<SwitchButton>("vcSwBtn")->state());
    QTRY_COMPARE(child<QSlider>("echoSlider")->value(), 33);
    f->device->setEchoLoopRatio(-7);
    QTRY_COMPARE(m_frame->echo()->ratio(), -7);
    // Three commands for the three calls: following them adds no write from the frame.
    QCOMPARE(f->commands().size(), 3);
}
