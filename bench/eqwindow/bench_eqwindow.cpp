// Costs of the equalizer window on the GUI thread:
//   eq_full_refresh: reload of all ten bands, every band curve, the sum and
//                    the graphs' data (the replot itself is only requested)
//   eq_drag_step:    one mouse move while dragging a band marker, up to the
//                    queued replot request
//   eq_replot:       one actual replot of the plot, for context
// beside floors measured in the same run: the refresh against the bare
// maths of the same ten curves and sum (eq_refresh_floor), the drag step
// against the 16.7 ms of a 60 Hz frame.
// With --render <file.png> it also writes pictures of the window: the
// ten-band layout to <file.png> and the five-band one to <file>-k8.png.

#include "device/device.h"
#include "equalizer/eqbandframe.h"
#include "equalizer/equalizer.h"
#include "equalizer/paraframe.h"
#include "equalizer/responsecurve.h"
#include "resources/resources.h"
#include "simulator/hiddevice/simulateddevice.h"

#include <qcustomplot.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFontDatabase>
#include <QMouseEvent>
#include <QFileInfo>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <vector>

namespace {

double median(std::vector<double> samples)
{
    std::sort(samples.begin(), samples.end());
    return samples.empty() ? 0.0 : samples[samples.size() / 2];
}

// The look the program gives every window: its style sheet and font.
void applyProgramLook(QApplication *app)
{
    QFile sheet(QStringLiteral(":/qss/stylesheet.qss"));
    if (sheet.open(QIODevice::ReadOnly))
        app->setStyleSheet(QString::fromUtf8(sheet.readAll()));
    const int id
        = QFontDatabase::addApplicationFont(QStringLiteral(":/font/SourceHanSansCN-Normal.ttf"));
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    if (!families.isEmpty())
        app->setFont(QFont(families.first(), 9));
}

void setBand(ParaFrame *frame, int band, int freq, double gain, double q, int type = -1)
{
    EqBandFrame *f = frame->bandFrame(band);
    f->setEnabled(true, true);
    if (type >= 0)
        f->setType(type, true);
    f->setFreq(freq, true);
    f->setGain(gain, true);
    f->setQ(q, true);
}

void switchOff(ParaFrame *frame, int band)
{
    frame->bandFrame(band)->setEnabled(false, true);
}

// Ten bands: eight shaped, two switched off (locked fields), band 4 selected.
void shapeTenBands(ParaFrame *frame)
{
    setBand(frame, 0, 31, 4.0, 0.7, 3);
    switchOff(frame, 1);
    setBand(frame, 2, 125, 3.5, 1.4);
    setBand(frame, 4, 500, -4.0, 2.0);
    switchOff(frame, 5);
    setBand(frame, 6, 2000, 2.5, 1.0);
    setBand(frame, 7, 4000, -2.0, 3.0);
    setBand(frame, 8, 8000, 6.0, 1.4);
    setBand(frame, 9, 16000, 6.0, 0.7, 4);
    setBand(frame, 3, 250, 1.0, 1.2); // edited last, so selected
}

void shapeFiveBands(ParaFrame *frame)
{
    setBand(frame, 0, 31, 5.0, 0.7);
    switchOff(frame, 1);
    setBand(frame, 3, 500, -3.5, 2.0);
    setBand(frame, 4, 1000, 3.0, 1.4);
    setBand(frame, 2, 125, 2.0, 1.0); // edited last, so selected
}

// Lets the adapter's first report land before the bands are shaped, so the
// picture shows what the user set, then draws the window.
bool renderWindow(
    QApplication *app, Device *device, int variant, void (*shape)(ParaFrame *), const QString &path)
{
    Equalizer eq(nullptr, device, nullptr, variant);
    eq.show();
    device->syncOnce();
    app->processEvents();
    shape(eq.parameterFrame());
    device->syncOnce();
    app->processEvents();
    eq.plotWidget()->replot();
    if (!eq.grab().save(path)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

void sendMove(QWidget *plot, const QPoint &pos)
{
    QMouseEvent event(QEvent::MouseMove, QPointF(pos), QPointF(plot->mapToGlobal(pos)),
        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(plot, &event);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    initVeltrixResources();
    applyProgramLook(&app);
    QString renderPath;
    const QStringList args = app.arguments();
    const int renderArg = args.indexOf(QStringLiteral("--render"));
    if (renderArg >= 0 && renderArg + 1 < args.size())
        renderPath = args.at(renderArg + 1);

    SimulatedDevice sim;
    SimulatedTransport transport(&sim);
    Device device(&transport);
    device.setSyncStartDelay(24 * 3600 * 1000); // the benchmark runs the sync steps itself
    device.scanDevice();

    if (!renderPath.isEmpty()) {
        const QFileInfo info(renderPath);
        const QString k8Path
            = info.path() + QLatin1Char('/') + info.completeBaseName() + QStringLiteral("-k8.png");
        if (!renderWindow(&app, &device, 1, shapeTenBands, renderPath)
            || !renderWindow(&app, &device, 0, shapeFiveBands, k8Path))
            return 1;
    }

    Equalizer eq(nullptr, &device, nullptr, 1);
    eq.show();
    shapeTenBands(eq.parameterFrame());
    setBand(eq.parameterFrame(), 5, 1000, 0.0, 0.7); // every band takes part in the costs
    setBand(eq.parameterFrame(), 1, 62, 0.0, 0.7);
    eq.refresh();
    QCustomPlot *plot = eq.plotWidget();
    plot->replot();
    device.syncOnce();

    constexpr int Rounds = 300;
    std::vector<double> refresh;
    for (int i = 0; i < Rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        eq.refresh();
        refresh.push_back(timer.nsecsElapsed() / 1000.0);
    }
    app.processEvents();

    // The maths alone: the window's own curve state, copied, recomputed.
    EqCurveState bare = eq.curveState();
    std::vector<double> maths;
    for (int i = 0; i < Rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        for (int b = 0; b < 10; ++b)
            bare.computeBandCurve(b);
        bare.sumCurves(10);
        maths.push_back(timer.nsecsElapsed() / 1000.0);
    }

    // Drag band 5 (index 4) back and forth between two points.
    const QPoint grip(
        qRound(plot->xAxis->coordToPixel(500)), qRound(plot->yAxis->coordToPixel(-4)));
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(grip), QPointF(plot->mapToGlobal(grip)),
        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(plot, &press);
    if (eq.dragBandIndex() != 4) {
        std::fprintf(stderr, "the press did not pick band 5\n");
        return 1;
    }
    const QPoint a(qRound(plot->xAxis->coordToPixel(450)), qRound(plot->yAxis->coordToPixel(3)));
    const QPoint b(qRound(plot->xAxis->coordToPixel(650)), qRound(plot->yAxis->coordToPixel(-5)));
    std::vector<double> drag;
    for (int i = 0; i < Rounds; ++i) {
        QElapsedTimer timer;
        timer.start();
        sendMove(plot, i % 2 ? a : b);
        drag.push_back(timer.nsecsElapsed() / 1000.0);
        device.syncOnce(); // keep the write queue short, as the sync thread would
    }

    std::vector<double> replot;
    for (int i = 0; i < 30; ++i) {
        QElapsedTimer timer;
        timer.start();
        plot->replot();
        replot.push_back(timer.nsecsElapsed() / 1e6);
    }

    QTextStream out(stdout);
    out << "eq_full_refresh: " << QString::number(median(refresh), 'f', 1) << " us\n";
    out << "eq_refresh_floor: " << QString::number(median(maths), 'f', 1) << " us\n";
    out << "eq_refresh_ratio: " << QString::number(median(refresh) / median(maths), 'f', 2)
        << " x\n";
    out << "eq_drag_step: " << QString::number(median(drag), 'f', 1) << " us\n";
    out << "eq_drag_step_frame_share: " << QString::number(median(drag) / (1e6 / 60) * 100, 'f', 1)
        << " %\n";
    out << "eq_replot: " << QString::number(median(replot), 'f', 2) << " ms\n";
    return 0;
}
