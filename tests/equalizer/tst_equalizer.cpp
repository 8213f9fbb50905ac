/*
 * Drives the equalizer window against a simulated adapter and checks what reaches its registers.
 * Rig builds the device, the window and preset register values, then leaves syncing to each test.
 * Edits queue writes (pendingWriteCount), device.syncOnce sends them and polls reports back, and
 * the window redraws its curve later (refreshPending). The tests cover band buttons, markers,
 * mouse picking and dragging, device reports, presets, profile import with its background fit,
 * export, saved settings and field widths.
 */
#include "device/device.h"
#include "equalizer/eqbandframe.h"
#include "equalizer/eqbank.h"
#include "equalizer/eqfit.h"
#include "equalizer/eqprofile.h"
#include "equalizer/equalizer.h"
#include "equalizer/paraframe.h"
#include "equalizer/presetframe.h"
#include "resources/resources.h"
#include "settings/settingsstore.h"
#include "simulator/hiddevice/simulateddevice.h"
#include "widgets/bandbutton.h"
#include "widgets/customcombobox.h"
#include "widgets/customspinbox.h"
#include "widgets/resourceloader.h"
#include "tests/formchild.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QHash>
#include <QLabel>
#include <QMenu>
#include <QMimeData>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QSet>
#include <QSignalSpy>
#include <QStyleOptionFrame>
#include <QTemporaryDir>
#include <QThreadPool>
#include <QtTest>

#include <cmath>
#include <memory>

namespace {

// Each band owns a register pair, gain and Q at 134 + 2b and frequency with type at 135 + 2b; band
// 4, for example, uses 142 and 143.
constexpr uint Eq10GainQRegister = 134; // + 2 * band
constexpr uint Eq10FreqRegister = 135; // + 2 * band
constexpr int TenBands = EqBank::bandCount(EqBank::TenBand);

// A window on a simulated adapter whose ten-band registers already hold what
// the editors start with. The sync thread never starts; tests run the sync
// steps themselves, so reports arrive synchronously.
struct Rig {
    // Members are built in declaration order, so the transport wraps the simulator and the device
    // wraps the transport before the window exists. The window is destroyed first.
    SimulatedDevice sim;
    SimulatedTransport transport { &sim };
    Device device { &transport };
    std::unique_ptr<Equalizer> eq;

    explicit Rig(int variant, SettingsStore *store = nullptr)
    {
        const QVector<int> centres = eqBandCentres(EqBank::TenBand);
        for (int b = 0; b < centres.size(); ++b) {
            // Band 0 starts as type 2 (HP), the last band as type 1 (LP) and the rest as type 0
            // (Bell), matching the type texts.
            const quint32 type = b == 0 ? 2u : b == centres.size() - 1 ? 1u : 0u;
            // 700 in the gain-Q register reads as 0 dB with Q 0.7. The low half is Q in
            // thousandths, as deviceReportUpdatesControlsWithoutWrite shows with 2000 for Q 2.0.
            sim.setRegisterValue(Eq10GainQRegister + 2 * b, 700);
            // The type goes in bits 28 and up and the frequency in tenths of a hertz below, so 62
            // Hz is stored as 620.
            sim.setRegisterValue(Eq10FreqRegister + 2 * b, (type << 28) | quint32(centres[b] * 10));
        }
        // A delay of a whole day lies far beyond any test run.
        device.setSyncStartDelay(24 * 3600 * 1000);
        device.scanDevice();
        eq.reset(new Equalizer(nullptr, &device, store, variant));
        eq->show();
        device.syncOnce(); // the first poll reports every watched register
        eq->refresh();
        eq->plotWidget()->replot();
        // Requests made during setup are forgotten, so deviceWrites counts only what a test
        // causes.
        sim.clearRequests();
    }

    ParaFrame *frame() const { return eq->parameterFrame(); }
    EqBandFrame *band(int b) const { return frame()->bandFrame(b); }
    QCustomPlot *plot() const { return eq->plotWidget(); }

    // Plot coordinates are rounded to the nearest pixel, so a press can land a fraction off the
    // exact point.
    QPoint pixelOf(double freq, double gain) const
    {
        return QPoint(
            qRound(plot()->xAxis->coordToPixel(freq)), qRound(plot()->yAxis->coordToPixel(gain)));
    }

    void mouse(QEvent::Type type, const QPoint &pos, Qt::KeyboardModifiers mods = Qt::NoModifier)
    {
        // Moves carry no button of their own but report the left button held, and a release
        // reports none held, as in a real drag.
        const Qt::MouseButton button = type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton;
        const Qt::MouseButtons buttons
            = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::MouseButtons(Qt::LeftButton);
        QMouseEvent event(
            type, QPointF(pos), QPointF(plot()->mapToGlobal(pos)), button, buttons, mods);
        // The event is sent directly, not posted, so the plot's handlers have run when mouse
        // returns.
        QApplication::sendEvent(plot(), &event);
    }

    void clickPreset(const char *name)
    {
        // Preset buttons are found by object name in the preset row.
        auto *button = FORM_CHILD(QPushButton, eq->presetRow(), QLatin1String(name));
        QVERIFY(button);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    void enableBand(int b)
    {
        // The click enables the band and queues its write. Syncing and clearing afterwards leave
        // the band on and the request log empty for the test.
        QTest::mouseClick(band(b)->bandButton(), Qt::LeftButton);
        device.syncOnce();
        sim.clearRequests();
    }

    // Accepted writes that reached the simulated device since the last clear.
    int deviceWrites() const
    {
        int n = 0;
        for (const SimulatedDevice::Request &r : sim.requests())
            n += r.command == 0x31 ? 1 : 0;
        return n;
    }
};

bool sameImage(const QPixmap &a, const QString &resource)
{
    // Pictures are compared pixel by pixel through QImage.
    return a.toImage() == QPixmap(resource).toImage();
}

} // namespace

class tst_Equalizer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void bandButtonTurnsBandOnAndOff();
    void markerCentredAtEveryDensity_data();
    void markerCentredAtEveryDensity();
    void farPressPicksNothing();
    void dragClampsToBandLimits_data();
    void dragClampsToBandLimits();
    void dragOfDisabledBandDoesNothing();
    void dragWritesOnlyChangedRegisterValues();
    void ctrlDragSetsQ_data();
    void ctrlDragSetsQ();
    void deviceReportUpdatesControlsWithoutWrite();
    void burstOfReportsReplotsOnce();
    void gameThenFlat();
    void fiveBandGameKeepsTypes();
    void musicPreset_data();
    void musicPreset();
    void importWaitsThenWritesEachBandOnce();
    void importCancelledWritesNothing();
    void badImportChangesNothing();
    void droppedProfileImports();
    void fitRunsBesideTheWindow();
    void exportReadsBackAsTheCurve();
    void preampOfferLowersHeadphoneVolume();
    void saveThenRecall();
    void recallWithNothingSavedChangesNothing();
    void fiveBandSaveKeepsUpperBands();
    void leftDragMovesWindow();
    void widestValuesFitTheirFields();

private:
    QTemporaryDir m_config;
};

void tst_Equalizer::initTestCase()
{
    // Run outside CTest too without touching the real settings folder.
    QVERIFY(m_config.isValid());
    // An XDG_CONFIG_HOME that is already set is kept. Otherwise the temporary folder takes its
    // place for the whole run.
    if (qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"))
        qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    initVeltrixResources();
    // One marker picture is checked to confirm the resources loaded.
    QVERIFY(QFile::exists(QStringLiteral(":/image/n3_on.png")));
}

void tst_Equalizer::bandButtonTurnsBandOnAndOff()
{
    Rig rig(1);
    EqBandFrame *band = rig.band(2);
    QCPItemPixmap *marker = rig.eq->marker(2);
    // A disabled band starts read-only with its marker hidden.
    QVERIFY(band->isReadOnly());
    QVERIFY(!marker->visible());

    QTest::mouseClick(band->bandButton(), Qt::LeftButton);
    QVERIFY(band->isEnabled());
    QVERIFY(!band->isReadOnly());
    QVERIFY(!band->gainBox()->isReadOnly());
    QVERIFY(!band->typeBox()->isReadOnly());
    QCOMPARE(rig.eq->selectedBandIndex(), 2);
    QVERIFY(marker->visible());
    QVERIFY(sameImage(marker->pixmap(), QStringLiteral(":/image/n3_on.png")));
    QVERIFY(!sameImage(marker->pixmap(), QStringLiteral(":/image/n3_off.png")));
    // Turning band 2 on queues one write. After syncing, bit 31 of its frequency register (135 +
    // 4) is set and the device reports the band enabled.
    QCOMPARE(rig.device.pendingWriteCount(), 1);
    rig.device.syncOnce();
    QVERIFY(rig.sim.registerValue(Eq10FreqRegister + 4) & 0x80000000u);
    QVERIFY(rig.device.eqEnable(1, 2));

    // Another band edited later takes the selection; band 3 shows "off".
    rig.enableBand(4);
    QCOMPARE(rig.eq->selectedBandIndex(), 4);
    QVERIFY(sameImage(marker->pixmap(), QStringLiteral(":/image/n3_off.png")));

    QTest::mouseClick(band->bandButton(), Qt::LeftButton);
    QVERIFY(!band->isEnabled());
    QVERIFY(band->isReadOnly());
    QVERIFY(!marker->visible());
    QCOMPARE(rig.eq->selectedBandIndex(), 4); // not the selected band
    rig.device.syncOnce();
    QVERIFY(!(rig.sim.registerValue(Eq10FreqRegister + 4) & 0x80000000u));

    // Turning off the selected band leaves nothing selected (−1).
    QTest::mouseClick(rig.band(4)->bandButton(), Qt::LeftButton);
    QCOMPARE(rig.eq->selectedBandIndex(), -1);
}

void tst_Equalizer::markerCentredAtEveryDensity_data()
{
    QTest::addColumn<qreal>("density");
    QTest::newRow("1x") << 1.0;
    QTest::newRow("2x") << 2.0;
}

// A marker covers 30 x 30 of the plot centred on its band's point, drawn from
// the plain or the twice-as-sharp picture.
void tst_Equalizer::markerCentredAtEveryDensity()
{
    QFETCH(qreal, density);
    Rig rig(1);
    rig.enableBand(4);
    QCPItemPixmap *marker = rig.eq->marker(4);
    QVERIFY(marker->visible());
    QPixmap picture(
        density > 1 ? QStringLiteral(":/image/n5_on@2x.png") : QStringLiteral(":/image/n5_on.png"));
    QVERIFY(!picture.isNull());
    picture.setDevicePixelRatio(density);
    // The marker's picture is replaced by one at the row's density, so the checks below see a
    // marker drawn from it.
    marker->setPixmap(picture);

    const QPointF left = marker->left->pixelPosition();
    const QPointF right = marker->right->pixelPosition();
    const QPointF top = marker->top->pixelPosition();
    const QPointF bottom = marker->bottom->pixelPosition();
    // The anchors sit on the last pixel row and column inside the picture.
    QCOMPARE(right.x() - left.x() + 1, 30.0);
    QCOMPARE(bottom.y() - top.y() + 1, 30.0);
    const QPointF centre((left.x() + right.x()) / 2, (top.y() + bottom.y()) / 2);
    // The marker's top-left anchor hangs on the band's point, and the centre of its corners must
    // lie within a pixel of that point.
    const QPointF anchor = marker->topLeft->parentAnchor()->pixelPosition();
    QVERIFY(qAbs(centre.x() - anchor.x()) <= 1.0);
    QVERIFY(qAbs(centre.y() - anchor.y()) <= 1.0);
}

void tst_Equalizer::farPressPicksNothing()
{
    Rig rig(1);
    rig.enableBand(5); // 1000 Hz, 0 dB
    QCOMPARE(rig.eq->selectedBandIndex(), 5);
    // A press on the band's own point picks it for dragging, and the release drops it.
    rig.mouse(QEvent::MouseButtonPress, rig.pixelOf(1000, 0));
    QCOMPARE(rig.eq->dragBandIndex(), 5);
    rig.mouse(QEvent::MouseButtonRelease, rig.pixelOf(1000, 0));
    QCOMPARE(rig.eq->dragBandIndex(), -1);

    // 2 dB above the point is outside the 1.5 dB pick radius.
    rig.mouse(QEvent::MouseButtonPress, rig.pixelOf(1000, 2.0));
    QCOMPARE(rig.eq->dragBandIndex(), -1);
    // With nothing picked, a move changes neither the band nor the device.
    rig.mouse(QEvent::MouseMove, rig.pixelOf(1200, 5.0));
    QCOMPARE(rig.band(5)->freq(), 1000);
    QCOMPARE(rig.band(5)->gain(), 0.0);
    QCOMPARE(rig.device.pendingWriteCount(), 0);
}

void tst_Equalizer::dragClampsToBandLimits_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<double>("toFreq");
    QTest::addColumn<double>("toGain");
    QTest::addColumn<int>("freq");
    QTest::addColumn<double>("gain");

    // The plot reaches below 15 Hz and above +12 dB, so both limits bite.
    QTest::newRow("first band below its minimum, above +12 dB") << 0 << 11.0 << 13.0 << 15 << 12.0;
    // Band 6's upper limit in the ten-band bank is 3001 Hz, so a drag to 5000 Hz stops there; gain
    // clamps at ±12 dB.
    QTest::newRow("band 7 above its maximum, below -12 dB")
        << 6 << 5000.0 << -13.0 << 3001 << -12.0;
    // A frequency of −1 means no clamp: the expected value is wherever the target pixel maps back
    // to.
    QTest::newRow("band 7 inside its limits") << 6 << 2500.0 << 4.0 << -1 << 4.0;
}

void tst_Equalizer::dragClampsToBandLimits()
{
    QFETCH(int, band);
    QFETCH(double, toFreq);
    QFETCH(double, toGain);
    QFETCH(int, freq);
    QFETCH(double, gain);

    Rig rig(1);
    rig.enableBand(band);
    const int centre = eqBandCentres(EqBank::TenBand).at(band);
    // The press starts at the band's centre and 0 dB, where an enabled band's point sits after Rig
    // and enableBand.
    rig.mouse(QEvent::MouseButtonPress, rig.pixelOf(centre, 0));
    QCOMPARE(rig.eq->dragBandIndex(), band);

    const QPoint target = rig.pixelOf(toFreq, toGain);
    rig.mouse(QEvent::MouseMove, target);
    if (freq < 0) // inside the limits: wherever the pixel lands
        freq = int(rig.plot()->xAxis->pixelToCoord(target.x()));
    QCOMPARE(rig.band(band)->freq(), freq);
    // Gain follows whole pixels, so it is checked within 0.25 dB rather than exactly.
    QVERIFY(qAbs(rig.band(band)->gain() - gain) <= 0.25);
    QCOMPARE(rig.eq->curveState().bands[band].freq, double(freq));
    QVERIFY(rig.eq->marker(band)->visible());

    rig.device.syncOnce();
    QCOMPARE(rig.device.eqFreq(1, band), double(freq));
    // The device keeps gain in tenths of a dB, so it matches the control within 0.05 dB.
    QVERIFY(qAbs(rig.device.eqGain(1, band) - rig.band(band)->gain()) < 0.051);
    rig.mouse(QEvent::MouseButtonRelease, target);
    QCOMPARE(rig.eq->dragBandIndex(), -1);
    QCOMPARE(rig.eq->selectedBandIndex(), band);
}

// A drag step whose register values do not change writes nothing: 100
// pixels sideways (only the frequency register changes, and not at every
// pixel near a band limit) and 100 pixels up (only the gain register) send
// no write that repeats what the adapter holds, so no more writes than the
// distinct register values passed through.
void tst_Equalizer::dragWritesOnlyChangedRegisterValues()
{
    Rig rig(1);
    rig.enableBand(5);
    QHash<uint, quint32> held;
    // Starting from the values the simulator already holds for band 5, a first write equal to them
    // counts as a repeat.
    for (uint item : { Eq10GainQRegister + 10, Eq10FreqRegister + 10 })
        held.insert(item, rig.sim.registerValue(item));
    int writes = 0;
    int repeats = 0;
    QSet<QPair<uint, quint32>> distinct;
    // The observer is called for every value written to the simulator.
    rig.sim.setWriteObserver([&](uint item, quint32 value) {
        ++writes;
        repeats += held.value(item) == value;
        held.insert(item, value);
        distinct.insert({ item, value });
    });
    QPoint at = rig.pixelOf(1000, 0);
    rig.mouse(QEvent::MouseButtonPress, at);
    QCOMPARE(rig.eq->dragBandIndex(), 5);
    // The drag takes 100 one-pixel steps right, then 100 up, syncing after each so every change is
    // sent before the next step.
    for (const QPoint step : { QPoint(1, 0), QPoint(0, -1) }) {
        for (int i = 0; i < 100; ++i) {
            at += step;
            rig.mouse(QEvent::MouseMove, at);
            rig.device.syncOnce();
        }
    }
    rig.mouse(QEvent::MouseButtonRelease, at);
    rig.sim.setWriteObserver(nullptr);
    qInfo("200-pixel drag: %d writes, %d distinct register values", writes, int(distinct.size()));
    QCOMPARE(repeats, 0);
    QVERIFY(writes > 0);
    // Writes may not exceed the distinct (register, value) pairs seen, so no pair is written
    // twice.
    QVERIFY(writes <= distinct.size());
    // 100 pixels up at about 0.1 dB per pixel must have raised the gain past 5 dB.
    QVERIFY(rig.band(5)->gain() > 5.0);
}

void tst_Equalizer::dragOfDisabledBandDoesNothing()
{
    Rig rig(1);
    rig.mouse(QEvent::MouseButtonPress, rig.pixelOf(62, 0));
    QCOMPARE(rig.eq->dragBandIndex(), 1); // picked although disabled
    // A disabled band can be picked but not moved: nothing changes and nothing is queued.
    rig.mouse(QEvent::MouseMove, rig.pixelOf(80, 6));
    QCOMPARE(rig.band(1)->freq(), 62);
    QCOMPARE(rig.band(1)->gain(), 0.0);
    QCOMPARE(rig.device.pendingWriteCount(), 0);
}

void tst_Equalizer::ctrlDragSetsQ_data()
{
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("q"); // -1: unchanged

    // The rows give the Q each vertical offset yields: +1 dB gives 5 and −1 dB gives 0.4, while +3
    // dB, which would give 15, leaves Q as it was.
    QTest::newRow("1 dB gives 5") << 1.0 << 5.0;
    QTest::newRow("3 dB would give 15: unchanged") << 3.0 << -1.0;
    QTest::newRow("-1 dB gives 0.4") << -1.0 << 0.4;
}

void tst_Equalizer::ctrlDragSetsQ()
{
    QFETCH(double, gain);
    QFETCH(double, q);

    Rig rig(1);
    rig.enableBand(3);
    rig.mouse(QEvent::MouseButtonPress, rig.pixelOf(250, 0));
    QCOMPARE(rig.eq->dragBandIndex(), 3);
    // Control is pressed and released on the window, not the plot, around the move.
    QTest::keyPress(rig.eq.get(), Qt::Key_Control);
    rig.mouse(QEvent::MouseMove, rig.pixelOf(400, gain));
    QTest::keyRelease(rig.eq.get(), Qt::Key_Control);

    // Frequency and gain stay; only Q follows the vertical position (one
    // pixel is about 0.1 dB, so 0.5 in Q).
    QCOMPARE(rig.band(3)->freq(), 250);
    QCOMPARE(rig.band(3)->gain(), 0.0);
    if (q < 0) {
        QCOMPARE(rig.band(3)->q(), 0.7);
        QCOMPARE(rig.device.pendingWriteCount(), 0);
    } else {
        QVERIFY2(qAbs(rig.band(3)->q() - q) <= 0.35, qPrintable(QString::number(rig.band(3)->q())));
        rig.device.syncOnce();
        // Device and control values are compared rounded to tenths.
        QCOMPARE(qRound(rig.device.eqQ(1, 3) * 10), qRound(rig.band(3)->q() * 10));
    }

    // Without Ctrl the same move drags the point again.
    rig.mouse(QEvent::MouseMove, rig.pixelOf(300, 2.0));
    QVERIFY(rig.band(3)->freq() != 250);
}

void tst_Equalizer::deviceReportUpdatesControlsWithoutWrite()
{
    Rig rig(1);
    QSignalSpy changed(rig.frame(), &ParaFrame::parameterChanged);
    // Somebody else sets band 5 to +3.5 dB, Q 2.0 and switches it on.
    rig.sim.setRegisterValue(Eq10GainQRegister + 8, (35u << 16) | 2000u);
    rig.sim.setRegisterValue(Eq10FreqRegister + 8, 0x80000000u | 5000u);
    rig.device.syncOnce();

    QCOMPARE(rig.band(4)->gain(), 3.5);
    QCOMPARE(rig.band(4)->q(), 2.0);
    QVERIFY(rig.band(4)->isEnabled());
    QVERIFY(!rig.band(4)->isReadOnly());
    QCOMPARE(rig.device.pendingWriteCount(), 0);
    QCOMPARE(changed.count(), 1); // both registers, but only one report changed anything
    // The report is signalled with −1 as its index, as preset changes are.
    QCOMPARE(changed.at(0).at(0).toInt(), -1);

    // The curve redraw is deferred, so the test waits for it before reading curveState.
    QTRY_VERIFY(!rig.eq->refreshPending());
    QCOMPARE(rig.eq->curveState().bands[4].gain, 3.5);
    QVERIFY(rig.eq->marker(4)->visible());
    double peak = 0;
    for (double y : rig.eq->curveState().totalY)
        peak = qMax(peak, y);
    QVERIFY(qAbs(peak - 3.5) < 0.2);
    rig.device.syncOnce();
    // Nothing the report changed is written back to the device.
    QCOMPARE(rig.deviceWrites(), 0);
}

void tst_Equalizer::burstOfReportsReplotsOnce()
{
    Rig rig(1);
    // Events left over from setup are drained first, so the spy counts only replots the burst
    // causes.
    QCoreApplication::processEvents();
    QSignalSpy replots(rig.plot(), &QCustomPlot::afterReplot);
    QSignalSpy changed(rig.frame(), &ParaFrame::parameterChanged);
    // One report per poll, each changing one band, before the loop runs again.
    for (int b = 0; b < TenBands; ++b) {
        // quint32 of a negative tenth count wraps, leaving the high half as 16-bit two's
        // complement: band 0 gets −50, read back as −5 dB.
        rig.sim.setRegisterValue(Eq10GainQRegister + 2 * b, (quint32(10 * (b - 5)) << 16) | 700u);
        rig.device.syncOnce();
    }
    QCOMPARE(changed.count(), TenBands - 1); // band 5 stays at 0 dB
    QVERIFY(rig.eq->refreshPending());
    // The ten reports leave one refresh pending, and it replots exactly once; the second
    // processEvents shows no further replot follows.
    QTRY_COMPARE(replots.count(), 1);
    QCoreApplication::processEvents();
    QCOMPARE(replots.count(), 1);
    for (int b = 0; b < TenBands; ++b)
        QCOMPARE(rig.eq->curveState().bands[b].gain, double(b - 5));
}

void tst_Equalizer::gameThenFlat()
{
    Rig rig(1);
    QSignalSpy changed(rig.frame(), &ParaFrame::parameterChanged);
    rig.clickPreset("gameBtn");
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed.at(0).at(0).toInt(), -1);
    QCOMPARE(rig.device.pendingWriteCount(), 20); // one whole-band write (two registers) per band
    for (int b = 0; b < TenBands; ++b) {
        QVERIFY(rig.band(b)->isEnabled());
        QVERIFY(!rig.band(b)->isReadOnly());
        QCOMPARE(rig.band(b)->q(), 1.4);
    }
    // Game turns band 0 into a low shelf and keeps band 9 a low-pass.
    QCOMPARE(rig.band(0)->type(), 3); // LS
    QCOMPARE(rig.band(9)->type(), 1); // LP
    QCOMPARE(rig.band(1)->freq(), 60);
    QCOMPARE(rig.band(8)->gain(), 8.0);
    rig.device.syncOnce();
    QCOMPARE(rig.device.eqFreq(1, 1), 60.0);
    QCOMPARE(rig.device.eqGain(1, 8), 8.0);
    QCOMPARE(rig.device.eqType(1, 0), 3u);
    QTRY_VERIFY(!rig.eq->refreshPending());
    QVERIFY(rig.eq->marker(9)->visible());
    double peak = 0;
    for (double y : rig.eq->curveState().totalY)
        peak = qMax(peak, y);
    QVERIFY(peak > 5);

    // Flat restores HP at band 0 and 62 Hz at band 1, with every band on at 0 dB and Q 1.4, and
    // the drawn curve is exactly zero.
    rig.clickPreset("flatBtn");
    QCOMPARE(rig.band(0)->type(), 2); // HP
    QCOMPARE(rig.band(9)->type(), 1); // LP
    QCOMPARE(rig.band(1)->freq(), 62);
    for (int b = 0; b < TenBands; ++b) {
        QVERIFY(rig.band(b)->isEnabled());
        QCOMPARE(rig.band(b)->gain(), 0.0);
        QCOMPARE(rig.band(b)->q(), 1.4);
    }
    QTRY_VERIFY(!rig.eq->refreshPending());
    for (double y : rig.eq->curveState().totalY)
        QVERIFY(qAbs(y) < 1e-9);
    rig.device.syncOnce();
    QCOMPARE(rig.device.eqType(1, 0), 2u);
    QCOMPARE(rig.device.eqFreq(1, 1), 62.0);
}

void tst_Equalizer::fiveBandGameKeepsTypes()
{
    // Variant 0 gives the five-band bank (bank 0), and two registers per band make 10 writes.
    Rig rig(0);
    QCOMPARE(rig.frame()->bandCount(), 5);
    QCOMPARE(rig.frame()->bank(), 0);
    rig.clickPreset("gameBtn");
    QCOMPARE(rig.device.pendingWriteCount(), 10);
    for (int b = 0; b < 5; ++b) {
        QCOMPARE(rig.band(b)->type(), 0);
        QVERIFY(rig.band(b)->isEnabled());
    }
    QCOMPARE(rig.band(3)->freq(), 500);
    QCOMPARE(rig.band(4)->gain(), -1.0);
    rig.device.syncOnce();
    // Five-band registers are read with bank 0.
    QCOMPARE(rig.device.eqGain(0, 4), -1.0);
    QCOMPARE(rig.device.eqFreq(0, 1), 60.0);
}

void tst_Equalizer::musicPreset_data()
{
    QTest::addColumn<int>("variant");
    QTest::addColumn<int>("lastType");
    QTest::addColumn<int>("lastFreq");
    QTest::newRow("ten bands: shelves at both ends") << 1 << int(EqHighShelf) << 16000;
    QTest::newRow("five bands: Bells, the last lifts the treble") << 0 << int(EqBell) << 6000;
}

void tst_Equalizer::musicPreset()
{
    QFETCH(int, variant);
    Rig rig(variant);
    const int count = rig.frame()->bandCount();
    QSignalSpy changed(rig.frame(), &ParaFrame::parameterChanged);
    rig.clickPreset("musicBtn");
    QCOMPARE(changed.count(), 1);
    // Two register writes per band, whichever bank the variant selects.
    QCOMPARE(rig.device.pendingWriteCount(), 2 * count);
    for (int b = 0; b < count; ++b)
        QVERIFY(rig.band(b)->isEnabled());
    QCOMPARE(rig.band(0)->gain(), 4.0);
    QTEST(rig.band(count - 1)->type(), "lastType");
    QTEST(rig.band(count - 1)->freq(), "lastFreq");
    rig.device.syncOnce();
    QCOMPARE(rig.device.eqGain(rig.frame()->bank(), 0), 4.0);
}

namespace {

// Every filter fits a band of the ten-band bank as it stands.
const QByteArray TenBandProfile("Preamp: -5 dB\n"
                                "Filter 1: ON LSC Fc 40 Hz Gain 4.0 dB Q 0.70\n"
                                "Filter 2: ON PK Fc 70 Hz Gain 2.5 dB Q 1.40\n"
                                "Filter 3: ON PK Fc 150 Hz Gain -2.0 dB Q 1.00\n"
                                "Filter 4: ON PK Fc 1200 Hz Gain -3.0 dB Q 3.00\n"
                                "Filter 5: ON PK Fc 4500 Hz Gain 3.0 dB Q 2.00\n"
                                "Filter 6: ON HSC Fc 13000 Hz Gain -2.5 dB Q 0.70\n");

QString writeFile(const QTemporaryDir &dir, const QString &name, const QByteArray &content)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    // A failed open still returns the path, so an import of it then fails as for a missing file.
    if (file.open(QIODevice::WriteOnly))
        file.write(content);
    return path;
}

// Imports path and waits for its fit, which runs on a worker.
bool importAndWait(Equalizer *eq, const QString &path)
{
    QSignalSpy finished(eq, &Equalizer::fitFinished);
    // True only if the import was accepted, a fit started, fitFinished came within 60 s and its
    // result now waits. The spy exists before the import, so a quick finish is not missed.
    return eq->importProfile(path) && eq->fitRunning() && finished.wait(60000) && eq->fitPending();
}

// Lets every fit the thread pool still runs end and deliver what it would.
void settleFits()
{
    // Waiting for the global pool first means every fit's posted result exists before the event
    // queue is flushed.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::sendPostedEvents();
    QCoreApplication::processEvents();
}

QVector<EqBandState> bandsOf(const ParaFrame *frame)
{
    QVector<EqBandState> bands;
    for (int b = 0; b < frame->bandCount(); ++b)
        bands.append({ frame->isBandEnabled(b), frame->bandType(b), frame->bandGain(b),
            double(frame->bandFreq(b)), frame->bandQ(b) });
    return bands;
}

bool sameBands(const QVector<EqBandState> &a, const QVector<EqBandState> &b)
{
    if (a.size() != b.size())
        return false;
    for (int i = 0; i < a.size(); ++i) {
        // Every field is compared exactly, the doubles included.
        if (a[i].enabled != b[i].enabled || a[i].type != b[i].type || a[i].gain != b[i].gain
            || a[i].freq != b[i].freq || a[i].q != b[i].q)
            return false;
    }
    return true;
}

} // namespace

void tst_Equalizer::importWaitsThenWritesEachBandOnce()
{
    Rig rig(1);
    // The plot's menu offers exactly Import… and Export….
    QCOMPARE(rig.eq->plotMenu()->actions().size(), 2);
    QCOMPARE(rig.eq->plotMenu()->actions().at(0)->text(), QStringLiteral("Import…"));
    QCOMPARE(rig.eq->plotMenu()->actions().at(1)->text(), QStringLiteral("Export…"));

    QTemporaryDir dir;
    const QVector<EqBandState> before = bandsOf(rig.frame());
    QVERIFY(importAndWait(rig.eq.get(), writeFile(dir, "ParametricEQ.txt", TenBandProfile)));
    // A finished fit only waits: nothing is queued and the editors keep their bands until Apply.
    QCOMPARE(rig.device.pendingWriteCount(), 0);
    QVERIFY(sameBands(bandsOf(rig.frame()), before));
    auto *line = FORM_CHILD(QLabel, rig.eq, "fitLabel");
    QVERIFY(line->isVisible());
    // Every filter of TenBandProfile fits a band, so the reported RMS starts 0.0.
    QVERIFY2(line->text().startsWith("Fit: RMS 0.0"), qPrintable(line->text()));
    QVERIFY(line->text().contains("lower the volume"));
    // The target dashed beside the fitted curve; no band markers meanwhile.
    QCOMPARE(rig.plot()->graph(3)->dataCount(), EqGridPoints);
    QCOMPARE(rig.plot()->graph(3)->pen().style(), Qt::DashLine);
    for (int b = 0; b < rig.frame()->bandCount(); ++b)
        QVERIFY(!rig.eq->marker(b)->visible());

    const EqFitResult fit = rig.eq->pendingFit();
    // Apply clears the waiting fit and hides the line.
    QTest::mouseClick(FORM_CHILD(QPushButton, rig.eq, "applyFitBtn"), Qt::LeftButton);
    QVERIFY(!rig.eq->fitPending());
    QVERIFY(!line->isVisible());
    // One band write (its two registers) per band, through the normal path.
    QCOMPARE(rig.device.pendingWriteCount(), 2 * rig.frame()->bandCount());
    QVERIFY(sameBands(bandsOf(rig.frame()), fit.bands));
    // The dashed target is removed, and the curve drawn is the fit's own.
    QCOMPARE(rig.plot()->graph(3)->dataCount(), 0);
    QCOMPARE(rig.eq->curveState().totalY, fit.curve);
    rig.device.syncOnce();
    for (int b = 0; b < rig.frame()->bandCount(); ++b) {
        QCOMPARE(rig.device.eqFreq(1, b), fit.bands[b].freq);
        QCOMPARE(rig.device.eqEnable(1, b), fit.bands[b].enabled);
    }
}

void tst_Equalizer::importCancelledWritesNothing()
{
    // The five-band window imports the ten-band profile; only the cancel path matters here.
    Rig rig(0);
    QTemporaryDir dir;
    const QVector<EqBandState> before = bandsOf(rig.frame());
    const QVector<double> curve = rig.eq->curveState().totalY;
    QVERIFY(importAndWait(rig.eq.get(), writeFile(dir, "eq.txt", TenBandProfile)));
    // Cancel discards the waiting fit: the editors, the curve and the target graph stay as before
    // and nothing is queued.
    QTest::mouseClick(FORM_CHILD(QPushButton, rig.eq, "cancelFitBtn"), Qt::LeftButton);
    QVERIFY(!rig.eq->fitPending());
    QCOMPARE(rig.device.pendingWriteCount(), 0);
    QVERIFY(sameBands(bandsOf(rig.frame()), before));
    QCOMPARE(rig.eq->curveState().totalY, curve);
    QCOMPARE(rig.plot()->graph(3)->dataCount(), 0);
}

void tst_Equalizer::badImportChangesNothing()
{
    Rig rig(1);
    QTemporaryDir dir;
    // A parse error fails the import at once without starting a fit. The line reports the error
    // with its line number, and no Apply is offered.
    QVERIFY(!rig.eq->importProfile(
        writeFile(dir, "eq.txt", "Preamp: -1 dB\nFilter 1: ON PK Fc 100 Hz Gain x dB Q 1\n")));
    QVERIFY(!rig.eq->fitPending());
    auto *line = FORM_CHILD(QLabel, rig.eq, "fitLabel");
    QVERIFY2(line->text().contains("line 2: \"x\" is not a number"), qPrintable(line->text()));
    QVERIFY(!FORM_CHILD(QPushButton, rig.eq, "applyFitBtn")->isVisible());
    // A missing file fails the same way.
    QVERIFY(!rig.eq->importProfile(dir.filePath("missing.csv")));
    QCOMPARE(rig.device.pendingWriteCount(), 0);
    QCOMPARE(rig.plot()->graph(3)->dataCount(), 0);
}

void tst_Equalizer::droppedProfileImports()
{
    Rig rig(1);
    QTemporaryDir dir;
    // Sends a drag-enter to the plot and, only if it is accepted, a drop; returns whether the drop
    // was accepted.
    auto dropOnPlot = [&](const QString &path) {
        QMimeData mime;
        mime.setUrls({ QUrl::fromLocalFile(path) });
        const QPoint at = rig.plot()->rect().center();
        QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(rig.plot(), &enter);
        if (!enter.isAccepted())
            return false;
        QDropEvent drop(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(rig.plot(), &drop);
        return drop.isAccepted();
    };
    // A .wav file is refused at drag-enter, so no drop follows.
    QVERIFY(!dropOnPlot(writeFile(dir, "song.wav", "RIFF")));
    QVERIFY(!rig.eq->fitPending());
    QSignalSpy finished(rig.eq.get(), &Equalizer::fitFinished);
    // A dropped CSV starts an import as importProfile does, ending in a waiting fit with nothing
    // written.
    QVERIFY(dropOnPlot(writeFile(dir, "curve.csv", "frequency,equalization\n20,3\n20000,-2\n")));
    QVERIFY(finished.wait(60000));
    QVERIFY(rig.eq->fitPending());
    QCOMPARE(rig.device.pendingWriteCount(), 0);
}

void tst_Equalizer::fitRunsBesideTheWindow()
{
    Rig rig(1);
    QTemporaryDir dir;
    const QString first = writeFile(dir, "first.txt", TenBandProfile);
    const QString second = writeFile(dir, "second.csv", "frequency,equalization\n20,3\n20000,-2\n");
    auto *line = FORM_CHILD(QLabel, rig.eq, "fitLabel");
    auto *cancel = FORM_CHILD(QPushButton, rig.eq, "cancelFitBtn");
    QSignalSpy finished(rig.eq.get(), &Equalizer::fitFinished);

    // The import returns at once, the line says a fit runs and offers only
    // to stop it.
    QVERIFY(rig.eq->importProfile(first));
    QVERIFY(rig.eq->fitRunning());
    QVERIFY(!rig.eq->fitPending());
    QVERIFY2(line->text().startsWith("Fitting the bands to first.txt"), qPrintable(line->text()));
    QVERIFY(!FORM_CHILD(QPushButton, rig.eq, "applyFitBtn")->isVisible());
    QCOMPARE(cancel->text(), QStringLiteral("Cancel"));
    // The window keeps working meanwhile: a band edit draws at once.
    rig.enableBand(4);
    rig.band(4)->setGain(5.0, true);
    QVERIFY(rig.eq->curveState().bands[4].gain == 5.0);

    // A second import replaces the first: only its fit is ever shown.
    QVERIFY(rig.eq->importProfile(second));
    QVERIFY(finished.wait(60000));
    // settleFits lets the replaced first fit end as well. finished.count stays 1, so that fit's
    // result never reached the window.
    settleFits();
    QCOMPARE(finished.count(), 1);
    QVERIFY(rig.eq->fitPending());
    QVERIFY(!rig.eq->pendingFit().cancelled);
    // The waiting fit's target is the second file's, equal to eqProfileTarget of that file read
    // directly.
    QCOMPARE(rig.eq->pendingFit().target, eqProfileTarget(readEqProfile(second).profile));

    // Cancel stops a running fit, and the waiting one went with the new
    // import: nothing waits, nothing is written.
    rig.device.syncOnce();
    rig.sim.clearRequests();
    // A new import drops the waiting fit at once.
    QVERIFY(rig.eq->importProfile(first));
    QVERIFY(!rig.eq->fitPending());
    QTest::mouseClick(cancel, Qt::LeftButton);
    QVERIFY(!rig.eq->fitRunning());
    QVERIFY(!line->isVisible());
    settleFits();
    QCOMPARE(finished.count(), 1);
    QVERIFY(!rig.eq->fitPending());

    // Closing the window stops its fit; destroying it while one runs is safe.
    QVERIFY(rig.eq->importProfile(first));
    QTest::mouseClick(FORM_CHILD(QPushButton, rig.eq, "closeBtn"), Qt::LeftButton);
    QVERIFY(!rig.eq->fitRunning());
    settleFits();
    QCOMPARE(finished.count(), 1);
    rig.eq->show();
    QVERIFY(rig.eq->importProfile(first));
    // The window is destroyed while a fit runs; settleFits then lets the worker end with no window
    // left to deliver to.
    rig.eq.reset();
    settleFits();
    QCOMPARE(rig.device.pendingWriteCount(), 0);
}

void tst_Equalizer::exportReadsBackAsTheCurve()
{
    Rig rig(1);
    rig.clickPreset("gameBtn");
    // refresh brings curveState up to date with the preset before exporting.
    rig.eq->refresh();
    QTemporaryDir dir;
    const QString path = dir.filePath("ParametricEQ.txt");
    QVERIFY(rig.eq->exportProfile(path));
    const EqProfileResult back = readEqProfile(path);
    QVERIFY2(back.ok, qPrintable(back.errorText()));
    QCOMPARE(back.profile.filters.size(), 10);
    // The exported preamp is negative, as the game preset lifts bands above 0 dB, e.g. band 8 to
    // +8.
    QVERIFY(back.profile.preamp < 0);
    double rms = 0, max = 0;
    // The file read back must describe the window's curve within 0.05 dB RMS.
    eqCurveErrors(eqProfileTarget(back.profile), rig.eq->curveState().totalY, &rms, &max);
    QVERIFY2(rms < 0.05, qPrintable(QString::number(rms)));
    // A folder cannot be written over: said in the line, nothing else changes.
    QVERIFY(!rig.eq->exportProfile(dir.path()));
    QVERIFY(FORM_CHILD(QLabel, rig.eq, "fitLabel")->text().startsWith("Not exported"));
}

void tst_Equalizer::preampOfferLowersHeadphoneVolume()
{
    Rig rig(1);
    // The headphone volume starts at −10 and is synced to the simulator before the import.
    rig.device.setHeadphoneVolume(-10);
    rig.device.syncOnce();
    QTemporaryDir dir;
    QVERIFY(importAndWait(rig.eq.get(), writeFile(dir, "eq.txt", TenBandProfile)));
    // The offer rounds preampNeeded up to a whole number, so 4.2 would offer 5.
    const int lower = int(std::ceil(rig.eq->pendingFit().preampNeeded()));
    QVERIFY(lower > 0);
    auto *offer = FORM_CHILD(QCheckBox, rig.eq, "headphoneBox");
    QVERIFY(offer->isVisible());
    QVERIFY(offer->text().contains(QString::number(lower)));
    offer->setChecked(true);
    QTest::mouseClick(FORM_CHILD(QPushButton, rig.eq, "applyFitBtn"), Qt::LeftButton);
    rig.device.syncOnce();
    // Applying with the box ticked lowers the volume by that amount, to −10 − lower.
    QCOMPARE(rig.device.headphoneVolume(), -10 - lower);
}

void tst_Equalizer::saveThenRecall()
{
    SettingsStore store(QStringLiteral("Settings.xml"), QStringLiteral("device"));
    Rig rig(1, &store);
    rig.enableBand(2);
    rig.band(2)->setGain(4.5, true);
    rig.band(2)->setFreq(130, true);
    rig.band(2)->setQ(2.3, true);
    // With false, band 4 takes the gain but stays off, and both are saved.
    rig.band(4)->setGain(-2.0, false); // kept while the band is off
    rig.clickPreset("saveBtn");
    // Band 1's untouched 62 Hz is stored too.
    QCOMPARE(store.storedBandFreq(1), 62.0);
    rig.device.syncOnce();
    rig.sim.clearRequests();

    rig.clickPreset("flatBtn");
    QCOMPARE(rig.band(2)->gain(), 0.0);
    rig.device.syncOnce();
    rig.sim.clearRequests();

    // A fresh store reads what was written to the file.
    SettingsStore reloaded(QStringLiteral("Settings.xml"), QStringLiteral("device"));
    Rig other(1, &reloaded);
    QSignalSpy changed(other.frame(), &ParaFrame::parameterChanged);
    other.clickPreset("recallBtn");
    QCOMPARE(changed.count(), 1);
    QVERIFY(other.band(2)->isEnabled());
    QCOMPARE(other.band(2)->gain(), 4.5);
    QCOMPARE(other.band(2)->freq(), 130);
    QCOMPARE(other.band(2)->q(), 2.3);
    QVERIFY(!other.band(4)->isEnabled());
    QVERIFY(other.band(4)->isReadOnly());
    QCOMPARE(other.band(4)->gain(), -2.0);
    QCOMPARE(other.band(0)->type(), 2);
    // Recall writes every band, twenty registers, as one change.
    QCOMPARE(other.device.pendingWriteCount(), 20);
    other.device.syncOnce();
    QCOMPARE(other.device.eqFreq(1, 2), 130.0);
    QVERIFY(!other.device.eqEnable(1, 4));

    QFile file(SettingsStore::settingsDir() + QStringLiteral("/Settings.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray xml = file.readAll();
    QVERIFY(xml.contains("62.0"));
    QVERIFY(xml.contains("130.0"));
    // The file is removed so later tests and runs start with no saved preset.
    QFile::remove(file.fileName());
}

void tst_Equalizer::recallWithNothingSavedChangesNothing()
{
    // Removing Empty.xml first leaves no saved preset, so recall signals nothing, queues nothing
    // and leaves band 3 as edited.
    QFile::remove(SettingsStore::settingsDir() + QStringLiteral("/Empty.xml"));
    SettingsStore store(QStringLiteral("Empty.xml"), QStringLiteral("device"));
    Rig rig(1, &store);
    rig.enableBand(3);
    rig.band(3)->setGain(5.0, true);
    rig.device.syncOnce();
    QSignalSpy changed(rig.frame(), &ParaFrame::parameterChanged);
    rig.clickPreset("recallBtn");
    QCOMPARE(changed.count(), 0);
    QCOMPARE(rig.device.pendingWriteCount(), 0);
    QVERIFY(rig.band(3)->isEnabled());
    QCOMPARE(rig.band(3)->gain(), 5.0);
}

void tst_Equalizer::fiveBandSaveKeepsUpperBands()
{
    QFile::remove(SettingsStore::settingsDir() + QStringLiteral("/Shared.xml"));
    SettingsStore store(QStringLiteral("Shared.xml"), QStringLiteral("device"));
    {
        Rig ten(1, &store);
        ten.clickPreset("gameBtn");
        ten.clickPreset("saveBtn");
    }
    Rig five(0, &store);
    five.clickPreset("flatBtn");
    five.clickPreset("saveBtn");
    // Saving from five bands overwrites only the stored bands it has, so bands 8 and 9 keep the
    // ten-band game values.
    QCOMPARE(store.storedBandGain(1), 0.0);
    QCOMPARE(store.storedBandFreq(1), 62.0);
    QCOMPARE(store.storedBandGain(8), 8.0); // still the ten-band game value
    QCOMPARE(store.storedBandType(9), 1);
}

void tst_Equalizer::leftDragMovesWindow()
{
    Rig rig(1);
    Equalizer *eq = rig.eq.get();
    eq->move(100, 100);
    const QPoint start = eq->pos();
    const QPoint grip(450, 20); // on the window's own background
    QTest::mousePress(eq, Qt::LeftButton, Qt::NoModifier, grip);
    // The move reports the left button held with an offset of 30, 40, and the window must follow
    // by the same amount.
    QMouseEvent move(QEvent::MouseMove, QPointF(grip + QPoint(30, 40)),
        QPointF(eq->mapToGlobal(grip) + QPoint(30, 40)), Qt::NoButton, Qt::LeftButton,
        Qt::NoModifier);
    QApplication::sendEvent(eq, &move);
    QCOMPARE(eq->pos(), start + QPoint(30, 40));
    QTest::mouseRelease(eq, Qt::LeftButton, Qt::NoModifier, grip + QPoint(30, 40));

    // After the release, a move with no button held leaves the window where it is.
    QMouseEvent after(QEvent::MouseMove, QPointF(grip), QPointF(eq->mapToGlobal(grip)),
        Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(eq, &after);
    QCOMPARE(eq->pos(), start + QPoint(30, 40));

    // Closing hides the window rather than destroying it.
    rig.eq->onCloseClicked();
    QVERIFY(rig.eq->isHidden());
}

void tst_Equalizer::widestValuesFitTheirFields()
{
    // On the program's own sheet and font. A field too narrow for its text
    // scrolls to the cursor, and "16000" then reads "6000".
    QString sheet;
    QVERIFY(loadTextFile(QStringLiteral(":/qss/stylesheet.qss"), &sheet));
    QString family;
    QVERIFY(loadFontFile(QStringLiteral(":/font/SourceHanSansCN-Normal.ttf"), &family));
    const QFont oldFont = QApplication::font();
    qApp->setStyleSheet(sheet);
    QApplication::setFont(QFont(family));

    {
        Rig rig(1);
        EqBandFrame *last = rig.band(9);
        // Band 9 is set to the widest text each field can show: the lowest gain, 20000 Hz and the
        // highest Q.
        last->setGain(EqGainMinimum, false);
        last->setFreq(20000, false);
        last->setQ(EqQMaximum, false);
        for (CustomSpinBox *box : { last->gainBox(), last->freqBox(), last->qBox() }) {
            QLineEdit *edit = box->valueEdit;
            QStyleOptionFrame option;
            option.initFrom(edit);
            const QRect contents
                = edit->style()->subElementRect(QStyle::SE_LineEditContents, &option, edit);
            const int room = contents.width() - 2 * 2; // the line edit's own side margins
            QVERIFY2(edit->fontMetrics().horizontalAdvance(edit->text()) <= room,
                qPrintable(edit->text()));
        }
    }

    // The sheet and font are restored so later tests run with the defaults.
    qApp->setStyleSheet(QString());
    QApplication::setFont(oldFont);
}

// QTEST_MAIN creates a full QApplication, which the widgets in these tests need.
QTEST_MAIN(tst_Equalizer)
#include "tst_equalizer.moc"
