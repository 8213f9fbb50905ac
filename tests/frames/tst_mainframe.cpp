/*
 * Runs the shared frame behaviour on both the plain and the K7 frame. Each data row gives a model
 * code and, as its tag, the frame class that ModelFrames::create must return, and showFrame()
 * rejects the row when they differ. init() seeds every register the frame shows. build() waits
 * until the microphone slider reads the seeded -20 dB. Each case then drives controls, store
 * values or frame slots, and checks widget state against register words and the simulator's write
 * log.
 */
#include "framefixture.h"

#include "frames/mainframe.h"
#include "frames/mainframek7.h"
#include "frames/modelframes.h"
#include "resources/resources.h"
#include "widgets/dimbutton.h"
#include "widgets/sidebutton.h"
#include "widgets/switchbutton.h"
#include "tests/formchild.h"

#include <QtTest>

namespace {
// The headphone word for which refreshShowsDeviceAndWritesNothing expects hdSwBtn to be on.
constexpr quint32 HeadphoneOn = 13u | (13u << 15);

// Device code for a level in dB: twice the level plus 103, kept to seven bits. -20 gives 63, 0
// gives 103, -30 gives 43 and -51 gives 1; in reverse, code 2 is -50.5 dB.
quint32 volumeCode(int dB)
{
    return static_cast<quint32>(2 * dB + 103) & 0x7F;
}

quint32 headphoneVolumeRegister(int dB)
{
    // The same code in both low bytes; -10 dB gives 83 | (83 << 8), and the tests mask with 0x7F7F
    // to compare just these.
    return volumeCode(dB) | (volumeCode(dB) << 8);
}
} // namespace

// MainFrame and MainFrameK7 share their behaviour; every case runs on both.
class tst_MainFrame : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initVeltrixResources(); }
    void init();
    void cleanup();

    void refreshShowsDeviceAndWritesNothing_data() { frameKinds(); }
    void refreshShowsDeviceAndWritesNothing();
    void micSwitchOnBringsLevelBack_data() { frameKinds(); }
    void micSwitchOnBringsLevelBack();
    void dimHoldsHeadphoneVolume_data() { frameKinds(); }
    void dimHoldsHeadphoneVolume();
    void useDefaultCancelStack_data() { frameKinds(); }
    void useDefaultCancelStack();
    void saveWritesFileAndDefaults_data() { frameKinds(); }
    void saveWritesFileAndDefaults();
    void reportWhileWriteQueuedKeepsUserValue_data() { frameKinds(); }
    void reportWhileWriteQueuedKeepsUserValue();
    void unwatchedItemDoesNotRefresh_data() { frameKinds(); }
    void unwatchedItemDoesNotRefresh();
    void k7TradesVoiceAnd3dRows();

private:
    void frameKinds();
    // Starts the device and shows the frame named by the current data row.
    bool showFrame();
    // ... and waits for the frame's first report from the device.
    bool build();
    template <class T> T *child(const char *name) const
    {
        return FORM_CHILD(T, m_frame, QLatin1String(name));
    }

    std::unique_ptr<FrameFixture> f;
    std::unique_ptr<QWidget> m_host;
    // Owned by m_host and cleared in cleanup(), so no case sees the previous case's frame.
    CommonFrame *m_frame = nullptr;
};

void tst_MainFrame::init()
{
    f = std::make_unique<FrameFixture>();
    f->sim.setRegisterValue(Register::MicVolume, volumeCode(-20));
    f->sim.setRegisterValue(Register::Headphone, HeadphoneOn);
    f->sim.setRegisterValue(Register::HeadphoneVolume, headphoneVolumeRegister(-10));
    // Voice with the 0x8000 bit is on at 80; the refresh test shows that clearing that bit turns
    // the voice switch off.
    f->sim.setRegisterValue(Register::Voice, 0x8000u | 80u);
    // Stereo with the top bit is on, and 8 in the low bits shows as 4 on tdSlider.
    f->sim.setRegisterValue(Register::Stereo, 0x80000000u | 8u);
    f->sim.setRegisterValue(Register::Sidetone, 0x80000000u);
}

void tst_MainFrame::cleanup()
{
    // The host goes first, so the frame is destroyed before its device and store.
    m_host.reset();
    m_frame = nullptr;
    f.reset();
}

void tst_MainFrame::frameKinds()
{
    // Built through the main window's map from model code to frame.
    QTest::addColumn<QString>("model");
    // Row tags are class names, compared in showFrame() with the class actually built; the code
    // "default" must give MainFrame.
    QTest::newRow("MainFrame") << QStringLiteral("default");
    QTest::newRow("MainFrameK7") << QStringLiteral("K7");
}

bool tst_MainFrame::showFrame()
{
    QFETCH(QString, model);
    if (!f->start())
        return false;
    m_host = std::make_unique<QWidget>();
    m_frame = ModelFrames::create(model, m_host.get(), f->device.get(), f->store.get());
    // The row's name is the frame class the code must get.
    const char *built = m_frame->metaObject()->className();
    // The warning states the mismatch, since the caller's QVERIFY only reports false.
    if (qstrcmp(built, QTest::currentDataTag()) != 0) {
        qWarning("model %s got the frame %s", qPrintable(model), built);
        return false;
    }
    // The size of the slot the main window gives a frame.
    m_host->resize(900, 440);
    m_host->show();
    return true;
}

bool tst_MainFrame::build()
{
    // -20 dB is the seeded microphone level, so seeing it marks the first report.
    return showFrame()
        && QTest::qWaitFor([this] { return child<QSlider>("micSlider")->value() == -20; });
}

void tst_MainFrame::refreshShowsDeviceAndWritesNothing()
{
    QVERIFY(build());
    QVERIFY(child<SwitchButton>("micSwBtn")->state());
    QVERIFY(child<SwitchButton>("hdSwBtn")->state());
    QCOMPARE(child<QSlider>("hdSlider")->value(), -10);
    QVERIFY(child<SwitchButton>("vcSwBtn")->state());
    QCOMPARE(child<QSlider>("vcSlider")->value(), 80);
    QVERIFY(child<SwitchButton>("tdSwBtn")->state());
    QCOMPARE(child<QSlider>("tdSlider")->value(), 4);
    QVERIFY(child<SideButton>("sideBtn")->state());
    QVERIFY(f->nothingWritten());

    // A device-side change; -50.5 dB must not be rounded and written back.
    f->sim.setRegisterValue(Register::MicVolume, 2);
    // Voice without its 0x8000 bit: the voice switch turns off and the slider is disabled while
    // still showing 60.
    f->sim.setRegisterValue(Register::Voice, 60);
    QTRY_VERIFY(!child<SwitchButton>("vcSwBtn")->state());
    QTRY_COMPARE(child<QSlider>("micSlider")->value(), -50);
    QVERIFY(!child<QSlider>("vcSlider")->isEnabled());
    QCOMPARE(child<QSlider>("vcSlider")->value(), 60);
    QVERIFY(f->nothingWritten());
    QCOMPARE(f->sim.registerValue(Register::MicVolume), 2u);
}

void tst_MainFrame::micSwitchOnBringsLevelBack()
{
    // Off from the start: no level was seen, so the switch brings 0 dB.
    f->sim.setRegisterValue(Register::MicVolume, volumeCode(-51));
    QVERIFY(showFrame());
    auto *sw = child<SwitchButton>("micSwBtn");
    auto *slider = child<QSlider>("micSlider");
    // The first report sets the voice row; by then the microphone row is set too.
    QTRY_COMPARE(child<QSlider>("vcSlider")->value(), 80);
    QVERIFY(!sw->state());
    QVERIFY(!slider->isEnabled());

    QTest::mouseClick(sw, Qt::LeftButton);
    QVERIFY(sw->state());
    QVERIFY(slider->isEnabled());
    // With no earlier level, switching on sets 0 dB and writes code 103.
    QCOMPARE(slider->value(), 0);
    QTRY_COMPARE(f->sim.registerValue(Register::MicVolume) & 0x7F, volumeCode(0));

    slider->setValue(-30);
    QTRY_COMPARE(f->sim.registerValue(Register::MicVolume) & 0x7F, volumeCode(-30));
    QTRY_VERIFY(sw->state());

    // Off writes code 1 (-51 dB); on writes back the last level, -30 dB, not 0.
    QTest::mouseClick(sw, Qt::LeftButton);
    QTRY_COMPARE(f->sim.registerValue(Register::MicVolume) & 0x7F, volumeCode(-51));
    QTest::mouseClick(sw, Qt::LeftButton);
    QTRY_COMPARE(f->sim.registerValue(Register::MicVolume) & 0x7F, volumeCode(-30));
}

void tst_MainFrame::dimHoldsHeadphoneVolume()
{
    QVERIFY(build());
    auto *dim = child<DimButton>("dimBtn");
    auto *hd = child<QSlider>("hdSlider");

    QTest::mouseClick(dim, Qt::LeftButton);
    // Dimming writes -40 dB into both bytes.
    QTRY_COMPARE(
        f->sim.registerValue(Register::HeadphoneVolume) & 0x7F7F, headphoneVolumeRegister(-40));
    // The adapter holds the value a moment before the sync thread takes the
    // write off its queue.
    QTRY_COMPARE(f->device->pendingWriteCount(), 0);
    // While dimmed, moving the slider queues nothing and the register keeps -40 dB.
    hd->setValue(0);
    QCOMPARE(f->device->pendingWriteCount(), 0);
    QCOMPARE(
        f->sim.registerValue(Register::HeadphoneVolume) & 0x7F7F, headphoneVolumeRegister(-40));

    // A report while dimmed leaves the user's level where it is.
    f->sim.setRegisterValue(Register::Voice, 0x8000u | 90u);
    f->sim.setRegisterValue(Register::HeadphoneVolume, headphoneVolumeRegister(-30));
    QTRY_COMPARE(child<QSlider>("vcSlider")->value(), 90);
    QCOMPARE(hd->value(), 0);

    // Undimming writes the slider's level, 0 dB, not the reported -30.
    QTest::mouseClick(dim, Qt::LeftButton);
    QTRY_COMPARE(
        f->sim.registerValue(Register::HeadphoneVolume) & 0x7F7F, headphoneVolumeRegister(0));
}

void tst_MainFrame::useDefaultCancelStack()
{
    QVERIFY(build());
    // Values go under the Custom1 id and differ from init()'s, so each restore below is visible.
    f->store->id = QStringLiteral("Custom1");
    f->store->storeMicMute(true);
    f->store->storeMicVolume(-5.0);
    f->store->storeSidetone(false);
    f->store->storeHeadphoneMute(true);
    f->store->storeHeadphoneVolume(-25.0);
    f->store->storeHeadphoneDim(false);
    f->store->storeVoiceEnable(true);
    f->store->storeVoiceRatio(120);
    f->store->storeStereoEnable(false);
    f->store->storeStereoValue(-8.0);

    auto *mic = child<QSlider>("micSlider");
    auto *hd = child<QSlider>("hdSlider");
    auto *vc = child<QSlider>("vcSlider");
    auto *td = child<QSlider>("tdSlider");
    auto *side = child<SideButton>("sideBtn");
    auto *tdSw = child<SwitchButton>("tdSwBtn");

    // Cancel with nothing to undo keeps the device values and writes nothing.
    m_frame->on_cancelBtn_clicked();
    QCOMPARE(mic->value(), -20);
    QVERIFY(f->nothingWritten());

    // Use loads the stored preset into the controls and writes it.
    m_frame->on_useBtn_clicked();
    QCOMPARE(mic->value(), -5);
    QCOMPARE(hd->value(), -25);
    QCOMPARE(vc->value(), 120);
    QCOMPARE(td->value(), -8);
    QVERIFY(!side->state());
    QVERIFY(!tdSw->state());
    QVERIFY(!td->isEnabled());
    QTRY_COMPARE(f->sim.registerValue(Register::MicVolume) & 0x7F, volumeCode(-5));
    QTRY_COMPARE(f->sim.registerValue(Register::Voice), 0x8000u | 120u);
    QTRY_COMPARE(f->sim.registerValue(Register::Sidetone), 0u);
    // Stereo off at -8 gives 0xF0, the byte for -16 (twice -8) with no top bit; sidetone off gives
    // 0.
    QTRY_COMPARE(f->sim.registerValue(Register::Stereo), 0xF0u);

    // Default adds a second undo level (depth 2) and writes the default values.
    m_frame->on_defaultBtn_clicked();
    QCOMPARE(mic->value(), 10);
    QCOMPARE(hd->value(), -20);
    QCOMPARE(vc->value(), 50);
    QCOMPARE(td->value(), -12);
    QCOMPARE(m_frame->undoDepth(), 2);
    QTRY_COMPARE(
        f->sim.registerValue(Register::HeadphoneVolume) & 0x7F7F, headphoneVolumeRegister(-20));
    QTRY_COMPARE(f->sim.registerValue(Register::Voice), 50u);

    // Each cancel undoes one level: first back to the preset, then to the device's starting
    // values, which are written back.
    m_frame->on_cancelBtn_clicked();
    QCOMPARE(mic->value(), -5);
    QCOMPARE(vc->value(), 120);
    m_frame->on_cancelBtn_clicked();
    QCOMPARE(mic->value(), -20);
    QCOMPARE(hd->value(), -10);
    QCOMPARE(vc->value(), 80);
    QCOMPARE(td->value(), 4);
    QVERIFY(side->state());
    QVERIFY(tdSw->state());
    QCOMPARE(m_frame->undoDepth(), 0);
    QTRY_COMPARE(f->sim.registerValue(Register::Stereo), 0x80000008u);
    QTRY_COMPARE(f->sim.registerValue(Register::Sidetone), 0x80000000u);
    QTRY_COMPARE(f->sim.registerValue(Register::MicVolume) & 0x7F, volumeCode(-20));
}

void tst_MainFrame::saveWritesFileAndDefaults()
{
    QVERIFY(build());
    f->store->id = QStringLiteral("Custom2");
    m_frame->on_saveBtn_clicked();

    // A separate store on the same file confirms that save reached the file, not only memory.
    SettingsStore reread(QStringLiteral("Settings.xml"), QStringLiteral("device"));
    reread.id = QStringLiteral("Custom2");
    QCOMPARE(reread.storedMicVolume(), -20.0);
    QCOMPARE(reread.storedHeadphoneVolume(), -10.0);
    QCOMPARE(reread.storedVoiceRatio(), 80);
    QVERIFY(reread.storedMicMute());
    // Save also sends one StoreDefaults command and no other write.
    QCOMPARE(f->sim.storeCount(), 1);
    const auto commands = f->commands();
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands.first().command, uint(Command::StoreDefaults));
}

void tst_MainFrame::unwatchedItemDoesNotRefresh()
{
    QVERIFY(build());
    auto *vc = child<QSlider>("vcSlider");
    {
        // Blocked so that moving to 140 writes nothing and the register keeps 80.
        const QSignalBlocker quiet(vc);
        vc->setValue(140);
    }
    // A register the frame does not watch leaves 140; the voice register resets the slider to the
    // device's 80.
    emit f->device->settingChanged(Register::Eq10Base + 1);
    QCOMPARE(vc->value(), 140);
    emit f->device->settingChanged(Register::Voice);
    QCOMPARE(vc->value(), 80);
    QVERIFY(f->nothingWritten());
}

void tst_MainFrame::k7TradesVoiceAnd3dRows()
{
    // No show and no report wait: only the placement of rows in the two forms is compared.
    QVERIFY(f->start());
    QWidget host;
    MainFrame plain(&host, f->device.get(), f->store.get());
    MainFrameK7 k7(&host, f->device.get(), f->store.get());
    const auto y = [](QWidget *frame, const char *name) {
        return FORM_CHILD(QWidget, frame, QLatin1String(name))->y();
    };
    // K7 swaps the voice and 3D rows, while the microphone row stays in place.
    QCOMPARE(y(&k7, "vcSlider"), y(&plain, "tdSlider"));
    QCOMPARE(y(&k7, "tdSlider"), y(&plain, "vcSlider"));
    QCOMPARE(y(&k7, "micSlider"), y(&plain, "micSlider"));
    QCOMPARE(k7.objectName(), QStringLiteral("MainFrameK7"));
}

// A report that reaches the frame while the user's write still waits (a poll
// of another register, an earlier write's acceptance) leaves the control at
// the user's value instead of the cached word from before it.
void tst_MainFrame::reportWhileWriteQueuedKeepsUserValue()
{
    QVERIFY(build());
    auto *vc = child<QSlider>("vcSlider");
    QCOMPARE(vc->value(), 80);
    // The latency keeps the write queued while the reports below are delivered.
    f->sim.setLatency(300000); // the write stays queued for a while
    // A page step counts as a user action, so it queues a Voice write.
    vc->triggerAction(QAbstractSlider::SliderPageStepAdd);
    const int moved = vc->value();
    QVERIFY(moved != 80);
    QVERIFY(f->device->isWriteQueued(Register::Voice));
    // A report for another register, then one for Voice itself, both while the write waits.
    emit f->device->settingChanged(Register::MicVolume);
    emit f->device->settingChanged(Register::Voice);
    // Runs any pending event handling before the comparison.
    QCoreApplication::processEvents();
    QCOMPARE(vc->value(), moved);
    f->sim.setLatency(0);
    // With the latency removed, the moved value reaches the register (masked below the 0x8000
    // bit), and the slider still shows it once the queue is empty.
    QTRY_COMPARE(f->sim.registerValue(Register::Voice) & 0x7FFFu, quint32(moved));
    QTRY_VERIFY(!f->device->isWriteQueued(Register::Voice));
    QCOMPARE(vc->value(), moved);
}

QTEST_MAIN(tst_MainFrame)
#include "tst_mainframe.moc"
