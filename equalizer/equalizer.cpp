/*
 * Shows the parametric equalizer's response on a QCustomPlot, lets the user drag band markers, and
 * imports and exports profiles. Band parameters live in paraFrame. loadBand copies them into
 * curve.bands, computeBandCurve computes each band's own curve, and redraw sums the curves and
 * plots them. A change to one band updates only that band at once; any other change queues a
 * zero-delay reload that recomputes only the bands that changed. Importing reads the file and runs
 * fitEqProfile on a worker thread with a shared cancel flag. Its result waits in m_fit, and redraw
 * shows it against the target until Apply or Cancel. Graphs are addressed by index: 0 total, 1
 * band points, 2 selected band shading, 3 target.
 */
#include "equalizer/equalizer.h"

#include "ui_equalizer.h"

#include "equalizer/eqaxis.h"
#include "equalizer/eqbank.h"
#include "equalizer/eqparaframe.h"
#include "equalizer/eqparaframek8.h"
#include "equalizer/presetframe.h"
#include "device/device.h"
#include "settings/atomicfile.h"
#include "widgets/resourceloader.h"
#include "widgets/sysbutton.h"
#include "widgets/windowdrag.h"

#include <qcustomplot.h>

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QHideEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QMutexLocker>
#include <QTimer>
#include <QUrl>
#include <QVBoxLayout>
#include <QtConcurrentRun>

#include <algorithm>
#include <cmath>

namespace {

// The marker's corners sit 15 px either side of its anchor, so the 30 px picture is centred on the
// band's point.
constexpr int MarkerHalfSize = 15;
// A fixed range on a logarithmic frequency axis, set again on each redraw by applyAxes.
constexpr double FreqAxisLower = 10.0;
constexpr double FreqAxisUpper = 32000.0;
// A press picks a band only this close to its point.
constexpr double PickFreqFraction = 0.05;
// Together with PickFreqFraction: a press at 1000 Hz, 0 dB picks a band only if the band lies
// within 50 Hz and within 1.5 dB of it.
constexpr double PickGainDb = 1.5;

// CurveColour draws the total curve; TickLabelColour is also used for the dashed target line.
const QColor CurveColour(9, 198, 227);
const QColor TickLabelColour(0xAC, 0xC7, 0xE2);
// The two greys swap roles between the axes: the frequency grid is dark, the gain grid is light.
const QColor DarkLine(48, 48, 48);
const QColor LightLine(96, 96, 96);

// The graph that shows an imported target, dashed, while its fit waits.
constexpr int TargetGraph = 3;

// The local .txt or .csv file a drag carries, or an empty string.
QString droppedProfile(const QMimeData *mime)
{
    // Only a drag carrying exactly one URL counts; several files are refused rather than one being
    // picked.
    if (!mime || !mime->hasUrls() || mime->urls().size() != 1)
        return QString();
    const QUrl url = mime->urls().first();
    // The suffix is lower-cased, so "EQ.TXT" qualifies; a URL that is not a local file is refused
    // on the next line.
    const QString suffix = QFileInfo(url.path()).suffix().toLower();
    if (!url.isLocalFile() || (suffix != QLatin1String("txt") && suffix != QLatin1String("csv")))
        return QString();
    return url.toLocalFile();
}

// Two decimals, e.g. 0.456 gives "0.46".
QString dbText(double value)
{
    return QString::number(value, 'f', 2);
}

// Exact comparison of doubles: any difference, however small, makes reloadAll recompute the band.
bool sameBand(const EqBandState &a, const EqBandState &b)
{
    return a.enabled == b.enabled && a.type == b.type && a.gain == b.gain && a.freq == b.freq
        && a.q == b.q;
}

} // namespace

Equalizer::Equalizer(QWidget *parent, Device *device, SettingsStore *store, int variant)
    : QDialog(parent)
    , ui(new Ui::Equalizer)
    , plot(nullptr)
    , paraFrame(nullptr)
    , presetFrame(nullptr)
    , device(device)
    , store(store)
    , m_refreshTimer(new QTimer(this))
{
    ui->setupUi(this);
    ui->devLabel->setText(tr("Parametric EQ"));

    // The five-band variant gets its own frame; every other variant uses the general one.
    if (variant == EqBank::FiveBand)
        paraFrame = new EqParaFrameK8(ui->paraFrame, device, store);
    else
        paraFrame = new EqParaFrame(ui->paraFrame, device, store);
    // Any variant other than 0 allows the headphone volume offer after a fit.
    m_headphoneVolume = variant != 0;
    paraFrame->setGeometry(ui->paraFrame->rect());
    presetFrame = new PresetFrame(ui->presetFrame);
    presetFrame->setGeometry(ui->presetFrame->rect());

    // The curve state starts every band slot disabled somewhere harmless;
    // refresh() replaces it before anything is drawn.
    setupPlot();
    // setupFitting adds the target as the fourth graph (TargetGraph, index 3), so it has to follow
    // the three graphs that setupPlot adds.
    setupFitting();

    // Single-shot with zero delay: several out-of-range parameterChanged signals in one event-loop
    // pass lead to one unforced reloadAll.
    m_refreshTimer->setSingleShot(true);
    m_refreshTimer->setInterval(0);
    connect(m_refreshTimer, &QTimer::timeout, this, &Equalizer::flushPendingRefresh);

    connect(ui->closeBtn, &QPushButton::clicked, this, &Equalizer::onCloseClicked);
    connect(plot, &QCustomPlot::mousePress, this, &Equalizer::onPressEvent);
    connect(plot, &QCustomPlot::mouseRelease, this, &Equalizer::onReleaseEvent);
    connect(plot, &QCustomPlot::mouseMove, this, &Equalizer::onMoveEvent);
    // Each band edit in the frame reaches onParameterChanged, which keeps the plot in step.
    connect(paraFrame, &ParaFrame::parameterChanged, this, &Equalizer::onParameterChanged);
    connect(
        presetFrame, &PresetFrame::gameButtonClicked, paraFrame, &ParaFrame::on_gameBtn_clicked);
    connect(
        presetFrame, &PresetFrame::movieButtonClicked, paraFrame, &ParaFrame::on_movieBtn_clicked);
    connect(
        presetFrame, &PresetFrame::musicButtonClicked, paraFrame, &ParaFrame::on_musicBtn_clicked);
    connect(
        presetFrame, &PresetFrame::flatButtonClicked, paraFrame, &ParaFrame::on_flatBtn_clicked);
    connect(
        presetFrame, &PresetFrame::saveButtonClicked, paraFrame, &ParaFrame::on_saveBtn_clicked);
    connect(presetFrame, &PresetFrame::recallButtonClicked, paraFrame,
        &ParaFrame::on_recallBtn_clicked);
}

Equalizer::~Equalizer()
{
    // A running fit stops at its next check; waiting for it keeps no worker
    // busy for a window that is gone.
    if (m_fitWatcher) {
        // stopFit drops the watcher, so the future is taken first to have something to wait on.
        QFuture<EqFitResult> running = m_fitWatcher->future();
        stopFit();
        running.waitForFinished();
    }
    // The dialog hides as it goes, and a field losing the keyboard focus
    // takes its text as an edit, which would reach this half-destroyed
    // window and write to the device on the way out: the field stays silent.
    if (QWidget *focused = focusWidget())
        focused->blockSignals(true);
    delete ui;
}

void Equalizer::setupPlot()
{
    // The plot is put in a margin-free layout so it follows curvPlot's size; setGeometry sizes it
    // before the first layout pass.
    plot = new QCustomPlot(ui->curvPlot);
    auto *layout = new QVBoxLayout(ui->curvPlot);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(plot);
    plot->setGeometry(ui->curvPlot->rect());
    // The window's picture shows through the plot; an opaque paint would
    // leave black wherever the plot draws nothing.
    plot->setBackground(QBrush(Qt::transparent));
    plot->setAttribute(Qt::WA_OpaquePaintEvent, false);

    // Graph 0: the total response, drawn 3 px wide.
    QCPGraph *total = plot->addGraph();
    QPen totalPen(CurveColour, 3, Qt::SolidLine, Qt::SquareCap, Qt::BevelJoin);
    total->setPen(totalPen);
    total->setBrush(Qt::transparent);

    // Graph 1 holds one point per enabled band, with no connecting line.
    QCPGraph *points = plot->addGraph();
    points->setLineStyle(QCPGraph::lsNone);
    points->setScatterStyle(QCPScatterStyle(QCPScatterStyle::ssPixmap, 30));

    // Graph 2 shades the selected band's own curve in translucent grey.
    QCPGraph *bandGraph = plot->addGraph();
    bandGraph->setPen(QPen(Qt::gray, 1));
    bandGraph->setBrush(QColor(68, 81, 90, 160));

    // The total curve above the band highlight, the markers above both.
    plot->addLayer(
        QStringLiteral("total"), plot->layer(QStringLiteral("main")), QCustomPlot::limAbove);
    plot->addLayer(
        QStringLiteral("markers"), plot->layer(QStringLiteral("total")), QCustomPlot::limAbove);
    total->setLayer(QStringLiteral("total"));

    QFont tickFont = font();
    // Weight 75 is Qt 5's bold.
    tickFont.setWeight(75);
    tickFont.setPixelSize(14);
    const QPen transparentPen(Qt::transparent);

    // Ticks sit only at the listed positions with their own labels; the tick and sub-tick pens are
    // transparent, so only the labels and grid lines show.
    QSharedPointer<QCPAxisTickerText> freqTicker(new QCPAxisTickerText);
    freqTicker->addTicks(eqFrequencyTickPositions(), eqFrequencyTickLabels());
    freqTicker->setTickStepStrategy(QCPAxisTicker::tssMeetTickCount);
    plot->xAxis->setScaleType(QCPAxis::stLogarithmic);
    plot->xAxis->setTicker(freqTicker);
    plot->xAxis->setTickLabelColor(TickLabelColour);
    plot->xAxis->setTickLabelFont(tickFont);
    plot->xAxis->setTickPen(transparentPen);
    plot->xAxis->setSubTickPen(transparentPen);
    plot->xAxis->setBasePen(QPen(LightLine, 1, Qt::SolidLine));
    plot->xAxis->grid()->setPen(QPen(DarkLine, 1, Qt::SolidLine));
    plot->xAxis->grid()->setZeroLinePen(QPen(DarkLine, 1, Qt::SolidLine));

    QSharedPointer<QCPAxisTickerText> gainTicker(new QCPAxisTickerText);
    gainTicker->addTicks(eqGainTickPositions(), eqGainTickLabels());
    gainTicker->setTickStepStrategy(QCPAxisTicker::tssMeetTickCount);
    plot->yAxis->setTicker(gainTicker);
    plot->yAxis->setTickLabelColor(TickLabelColour);
    plot->yAxis->setTickLabelFont(tickFont);
    plot->yAxis->setTickPen(transparentPen);
    plot->yAxis->setSubTickPen(transparentPen);
    plot->yAxis->setBasePen(QPen(DarkLine, 1, Qt::SolidLine));
    plot->yAxis->grid()->setPen(QPen(LightLine, 1, Qt::SolidLine));
    plot->yAxis->grid()->setZeroLinePen(QPen(LightLine, 1, Qt::SolidLine));
    applyAxes();

    // For each band there is an on and an off picture at the window's pixel density, and an
    // invisible tracer in plot coordinates that the picture hangs on, so moving the tracer in
    // redraw moves the marker.
    const int count = paraFrame->bandCount();
    for (int i = 0; i < count; ++i) {
        const qreal ratio = devicePixelRatioF();
        m_onPixmaps.append(loadPicture(QStringLiteral(":/image/n%1_on.png").arg(i + 1), ratio));
        m_offPixmaps.append(loadPicture(QStringLiteral(":/image/n%1_off.png").arg(i + 1), ratio));

        auto *anchor = new QCPItemTracer(plot);
        anchor->setStyle(QCPItemTracer::tsNone);
        anchor->setVisible(false);
        anchor->position->setType(QCPItemPosition::ptPlotCoords);
        // These starting coordinates are overwritten once refresh loads the real bands.
        anchor->position->setCoords(curve.bands[i].freq, curve.bands[i].gain);
        m_markerAnchors.append(anchor);

        auto *item = new QCPItemPixmap(plot);
        item->setLayer(QStringLiteral("markers"));
        item->setPixmap(m_offPixmaps.last());
        // The pictures already have the marker's size at either density.
        // Scaled, QCustomPlot 2.1.0 multiplies the size by the picture's
        // density, which drew 2x markers twice as big and off their point.
        item->setScaled(false);
        item->topLeft->setParentAnchor(anchor->position);
        item->topLeft->setCoords(-MarkerHalfSize, -MarkerHalfSize);
        item->bottomRight->setParentAnchor(anchor->position);
        item->bottomRight->setCoords(MarkerHalfSize, MarkerHalfSize);
        // Markers stay hidden until redraw shows the enabled bands.
        item->setVisible(false);
        markers.append(item);
    }
}

void Equalizer::setupFitting()
{
    // The fit bar appears only after an import, an export or a failed read.
    ui->fitBar->hide();
    QCPGraph *target = plot->addGraph();
    target->setPen(QPen(TickLabelColour, 1, Qt::DashLine));
    // On the "total" layer, so the target draws above the band shading and below the markers.
    target->setLayer(QStringLiteral("total"));

    m_plotMenu = new QMenu(this);
    connect(m_plotMenu->addAction(tr("Import…")), &QAction::triggered, this,
        &Equalizer::onImportTriggered);
    connect(m_plotMenu->addAction(tr("Export…")), &QAction::triggered, this,
        &Equalizer::onExportTriggered);
    // A right click opens Import/Export. Drops are filtered here because the plot is the child
    // that receives them.
    plot->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(plot, &QWidget::customContextMenuRequested, this, &Equalizer::onPlotMenuRequested);
    plot->setAcceptDrops(true);
    plot->installEventFilter(this);
}

void Equalizer::onPlotMenuRequested(const QPoint &pos)
{
    // A right press also picks a band; the menu is no drag.
    dragBand = -1;
    // Without the reset, a right press that picked a band would let later moves drag it.
    m_plotMenu->popup(plot->mapToGlobal(pos));
}

void Equalizer::onImportTriggered()
{
    const QString path = QFileDialog::getOpenFileName(this, tr("Import equalizer profile"),
        QString(), tr("Equalizer profiles (*.txt *.csv);;All files (*)"));
    // An empty path means the dialog was cancelled.
    if (!path.isEmpty())
        importProfile(path);
}

void Equalizer::onExportTriggered()
{
    const QString path = QFileDialog::getSaveFileName(this, tr("Export equalizer profile"),
        QStringLiteral("ParametricEQ.txt"), tr("Parametric text (*.txt)"));
    if (!path.isEmpty())
        exportProfile(path);
}

void Equalizer::setFitWords(const std::function<QString()> &words)
{
    // A function rather than a string is kept, so wordFitLine can call it again after a language
    // change and get the new language.
    m_fitWords = words;
    wordFitLine();
}

void Equalizer::wordFitLine()
{
    // The line is often wider than its label, so its tool tip holds all of
    // it, then a waiting fit's details.
    const QString text = m_fitWords ? m_fitWords() : QString();
    ui->fitLabel->setText(text);
    QStringList tip { text };
    if (m_fitPending)
        tip += fitDetails();
    ui->fitLabel->setToolTip(tip.join(QLatin1Char('\n')));
}

void Equalizer::showFitLine(const std::function<QString()> &words, bool offerApply)
{
    setFitWords(words);
    ui->applyFitBtn->setVisible(offerApply);
    // "Cancel" when there is something to cancel (an offered fit or a running one), "Close"
    // otherwise.
    ui->cancelFitBtn->setText(offerApply || fitRunning() ? tr("Cancel") : tr("Close"));
    ui->fitBar->show();
}

bool Equalizer::importProfile(const QString &path)
{
    // Returns true when a fit is running or waiting afterwards. A bad file returns whether an
    // earlier fit still is.
    const EqProfileResult read = readEqProfile(path);
    if (!read.ok) {
        // Whatever was waiting or running stays as it was: a bad file
        // replaces nothing. The reason keeps the language it was read in.
        const QString reason = read.errorText();
        // tr runs each time the words are asked for; only the reason itself stays as first worded.
        const auto words = [reason] { return tr("Not imported: %1").arg(reason); };
        // With nothing waiting or running the bar shows the error alone. Otherwise only its words
        // change, and Apply and Cancel stay as they were.
        if (!m_fitPending && !fitRunning()) {
            ui->headphoneBox->hide();
            showFitLine(words, false);
        } else {
            setFitWords(words);
        }
        return m_fitPending || fitRunning();
    }
    // The new profile replaces a fit still running or waiting; meanwhile the
    // plot shows the bands as they are.
    stopFit();
    if (m_fitPending) {
        m_fitPending = false;
        redraw();
    }
    // Kept for fitDetails, which words the misses and skipped lines for the tool tip.
    m_fitSkipped = read.profile.skipped;
    m_fitFilters = read.profile.filters;
    // Each fit gets a fresh flag; an abandoned worker keeps the old one, already set by stopFit.
    m_fitCancel = std::make_shared<std::atomic<bool>>(false);
    // The worker gets copies and the shared flag only, never the window: it
    // may finish after the window is gone.
    const std::shared_ptr<std::atomic<bool>> cancel = m_fitCancel;
    const EqProfile profile = read.profile;
    // Read on the UI thread and passed by value.
    const int bank = paraFrame->bank();
    m_fitWatcher = new QFutureWatcher<EqFitResult>(this);
    connect(m_fitWatcher, &QFutureWatcherBase::finished, this, &Equalizer::onFitDone);
    // options.cancel is a raw pointer; the lambda's own shared_ptr copy keeps the flag alive for
    // as long as fitEqProfile runs.
    m_fitWatcher->setFuture(QtConcurrent::run([profile, bank, cancel] {
        EqFitOptions options;
        options.cancel = cancel.get();
        return fitEqProfile(profile, bank, options);
    }));
    ui->headphoneBox->hide();
    const QString name = QFileInfo(path).fileName();
    // The bar says it is fitting, without Apply; because a fit is running, its button reads
    // Cancel.
    showFitLine([name] { return tr("Fitting the bands to %1…").arg(name); }, false);
    return true;
}

void Equalizer::stopFit()
{
    if (!m_fitWatcher)
        return;
    // Only the flag itself is signalled; the worker polls it.
    m_fitCancel->store(true, std::memory_order_relaxed);
    m_fitWatcher->disconnect(this);
    m_fitWatcher->deleteLater();
    m_fitWatcher = nullptr;
}

void Equalizer::onFitDone()
{
    QFutureWatcher<EqFitResult> *watcher = m_fitWatcher;
    // Only the current watcher's signal counts; one that stopFit has already dropped is ignored.
    if (!watcher || sender() != watcher)
        return;
    m_fitWatcher = nullptr;
    watcher->deleteLater();
    // deleteLater takes effect only back in the event loop, so the result can still be read here.
    m_fit = watcher->result();
    m_fitPending = true;

    ui->headphoneBox->setChecked(false);
    wordHeadphoneBox();
    // The volume offer needs a whole number of dB: preampNeeded 2.3 gives 3 and shows the box,
    // while 0 or less hides it.
    const int lower = int(std::ceil(m_fit.preampNeeded()));
    ui->headphoneBox->setVisible(m_headphoneVolume && device && lower > 0);
    // The lambda reads m_fit each time, so the words can be rebuilt in another language.
    showFitLine([this] { return fitResultText(); }, true);
    redraw();
    emit fitFinished();
}

QString Equalizer::fitResultText() const
{
    // For example, rmsError 0.456 and maxError 1.2 give "RMS 0.46 dB, max 1.20 dB".
    QString text = tr("Fit: RMS %1 dB, max %2 dB (20 Hz–16 kHz)")
                       .arg(dbText(m_fit.rmsError))
                       .arg(dbText(m_fit.maxError));
    const double preamp = m_fit.preampNeeded();
    // preampNeeded 2.34 adds "2.3 dB above 0 dB"; zero or less adds nothing.
    if (preamp > 0)
        text += tr("; %1 dB above 0 dB: lower the volume by as much").arg(preamp, 0, 'f', 1);
    if (!m_fit.misses.isEmpty())
        text += tr("; not as they stood: %1").arg(m_fit.misses.size());
    return text;
}

QStringList Equalizer::fitDetails() const
{
    // Filters the bank cannot represent come first, then the lines the parser skipped, each with
    // its file line number.
    QStringList details;
    // Worded here rather than taken from the fit, which worded them in the
    // language of its time.
    const QVector<EqFitMiss> misses = eqUnrepresentableFilters(m_fitFilters, paraFrame->bank());
    for (const EqFitMiss &miss : misses)
        details << tr("line %1: %2").arg(miss.line).arg(miss.text);
    for (const EqProfileNote &note : qAsConst(m_fitSkipped))
        details << tr("line %1 skipped: %2").arg(note.line).arg(note.text);
    return details;
}

void Equalizer::wordHeadphoneBox()
{
    ui->headphoneBox->setText(
        tr("Lower the headphone volume by %1 dB").arg(int(std::ceil(m_fit.preampNeeded()))));
}

void Equalizer::on_applyFitBtn_clicked()
{
    if (!m_fitPending)
        return;
    m_fitPending = false;
    // isVisible needs the bar itself visible, so this is read before the bar is hidden on the next
    // line.
    const bool lowerVolume = ui->headphoneBox->isVisible() && ui->headphoneBox->isChecked();
    ui->fitBar->hide();
    // For example, volume 40 with preampNeeded 2.3 becomes 37.
    if (device && lowerVolume)
        device->setHeadphoneVolume(
            device->headphoneVolume() - int(std::ceil(m_fit.preampNeeded())));
    // The selection is cleared, and refresh forces every band curve to be recomputed from the
    // applied bands.
    selectedBand = -1;
    paraFrame->applyBands(m_fit.bands);
    refresh();
}

void Equalizer::on_cancelFitBtn_clicked()
{
    stopFit();
    const bool wasPending = m_fitPending;
    m_fitPending = false;
    ui->fitBar->hide();
    // The bands' own curve comes back only if a fit had replaced it on the plot.
    if (wasPending)
        redraw();
}

bool Equalizer::exportProfile(const QString &path)
{
    QVector<EqBandState> bands;
    // Bands are reloaded from the frame, so the export never uses a stale curve.bands.
    for (int b = 0; b < paraFrame->bandCount(); ++b) {
        loadBand(b);
        bands.append(curve.bands[b]);
    }
    const QVector<double> total = eqBandsCurve(bands);
    // The peak starts at 0 and counts only grid points from 20 Hz to 20 kHz. A curve entirely
    // below 0 dB exports a zero preamp; a highest point of +4.2 dB at 8 kHz gives peakDb 4.2.
    double peak = 0;
    for (int k = 0; k < curve.grid.size() && k < total.size(); ++k) {
        if (curve.grid[k] >= 20 && curve.grid[k] <= 20000)
            peak = std::max(peak, total[k]);
    }
    QString reason;
    const bool written = AtomicFile::replace(path, exportApoProfile(bands, peak).toUtf8(), &reason)
        == AtomicFile::Outcome::Written;
    // While a fit waits, the bar keeps the fit's words and the export's outcome is not shown.
    if (!m_fitPending) {
        ui->headphoneBox->hide();
        const QString name = QFileInfo(path).fileName();
        showFitLine(
            [written, name, reason] {
                return written ? tr("Exported to %1").arg(name)
                               : tr("Not exported: %1").arg(reason);
            },
            false);
    }
    return written;
}

bool Equalizer::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == plot) {
        switch (event->type()) {
        case QEvent::DragEnter:
        case QEvent::DragMove: {
            auto *drag = static_cast<QDropEvent *>(event);
            // Returning false leaves drags that carry no profile to the plot's own handling, which
            // refuses them.
            if (droppedProfile(drag->mimeData()).isEmpty())
                return false;
            // Accepting on both enter and move keeps the drop allowed as the pointer crosses the
            // plot.
            drag->acceptProposedAction();
            return true;
        }
        case QEvent::Drop: {
            auto *drop = static_cast<QDropEvent *>(event);
            const QString path = droppedProfile(drop->mimeData());
            if (path.isEmpty())
                return false;
            drop->acceptProposedAction();
            importProfile(path);
            return true;
        }
        default:
            break;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void Equalizer::applyAxes()
{
    plot->xAxis->setRange(FreqAxisLower, FreqAxisUpper);
    plot->yAxis->setRange(EqGainMinimum, EqGainMaximum);
}

QCPItemPixmap *Equalizer::marker(int band) const
{
    // Null for any index outside the markers.
    return band >= 0 && band < markers.size() ? markers.at(band) : nullptr;
}

bool Equalizer::refreshPending() const
{
    // True while a coalesced reload is queued and has not yet run.
    return m_refreshTimer->isActive();
}

void Equalizer::refresh()
{
    // The forced reload covers anything the queued one would have done.
    m_refreshTimer->stop();
    reloadAll(true);
}

void Equalizer::onCloseClicked()
{
    hide();
}

void Equalizer::hideEvent(QHideEvent *event)
{
    // Minimising hides spontaneously and keeps the fit going.
    if (!event->spontaneous() && fitRunning()) {
        stopFit();
        ui->fitBar->hide();
    }
    QDialog::hideEvent(event);
}

void Equalizer::onParameterChanged(int index)
{
    // An index outside the bands, such as a change affecting all of them, queues one full reload
    // instead.
    if (index < 0 || index >= paraFrame->bandCount()) {
        m_refreshTimer->start();
        return;
    }
    // Editing an enabled band selects it; disabling the selected band drops the selection.
    if (paraFrame->isBandEnabled(index))
        selectedBand = index;
    else if (selectedBand == index)
        selectedBand = -1;
    loadBand(index);
    computeBandCurve(index);
    redraw();
}

void Equalizer::flushPendingRefresh()
{
    // Unforced: only bands whose parameters changed, or whose curve was never computed, are
    // recomputed.
    reloadAll(false);
}

void Equalizer::reloadAll(bool force)
{
    for (int i = 0; i < paraFrame->bandCount(); ++i) {
        // Copied before loadBand overwrites it, for the comparison below.
        const EqBandState before = curve.bands[i];
        loadBand(i);
        if (force || !m_curveValid[i] || !sameBand(before, curve.bands[i]))
            computeBandCurve(i);
    }
    redraw();
}

void Equalizer::loadBand(int band)
{
    // curve.bands has EqMaxBands slots, so the index is checked against both the frame and that
    // size.
    if (band < 0 || band >= paraFrame->bandCount() || band >= EqMaxBands)
        return;
    EqBandState &state = curve.bands[band];
    state.enabled = paraFrame->isBandEnabled(band);
    state.type = paraFrame->bandType(band);
    state.gain = paraFrame->bandGain(band);
    state.freq = paraFrame->bandFreq(band);
    state.q = paraFrame->bandQ(band);
}

void Equalizer::computeBandCurve(int band)
{
    if (band < 0 || band >= EqMaxBands)
        return;
    curve.computeBandCurve(band);
    m_curveValid[band] = true;
}

void Equalizer::redraw()
{
    // plotLock serialises access to the curve and the graphs while they are rebuilt.
    QMutexLocker locker(&plotLock);
    const int count = paraFrame->bandCount();
    // sumCurves runs before the fit check, so curve.totalX and totalY stay current even while a
    // fit is shown.
    curve.sumCurves(count);
    applyAxes();
    // While a fit waits, the plot shows it against its target instead of
    // the bands as they are.
    if (m_fitPending) {
        plot->graph(0)->setData(curve.grid, m_fit.curve, true);
        plot->graph(TargetGraph)->setData(curve.grid, m_fit.target, true);
        // Points and markers are cleared so only the fit and its dashed target remain.
        plot->graph(1)->data()->clear();
        plot->graph(2)->data()->clear();
        for (QCPItemPixmap *item : qAsConst(markers))
            item->setVisible(false);
        plot->replot(QCustomPlot::rpQueuedReplot);
        return;
    }
    plot->graph(TargetGraph)->data()->clear();
    plot->graph(0)->setData(curve.totalX, curve.totalY, true);

    QVector<double> keys;
    QVector<double> values;
    for (int i = 0; i < count && i < markers.size(); ++i) {
        const EqBandState &band = curve.bands[i];
        QCPItemPixmap *item = markers.at(i);
        if (!band.enabled) {
            item->setVisible(false);
            continue;
        }
        const QPixmap &image = i == selectedBand ? m_onPixmaps.at(i) : m_offPixmaps.at(i);
        // Comparing cache keys avoids setting the same picture again on every redraw.
        if (item->pixmap().cacheKey() != image.cacheKey())
            item->setPixmap(image);
        m_markerAnchors.at(i)->position->setCoords(band.freq, band.gain);
        item->setVisible(true);
        keys.append(band.freq);
        values.append(band.gain);
    }
    // Only enabled bands become points.
    plot->graph(1)->setData(keys, values);
    // The selected band's own contribution, shaded under the total curve.
    if (selectedBand >= 0 && selectedBand < count && curve.bands[selectedBand].enabled)
        plot->graph(2)->setData(curve.grid, curve.bandCurve[selectedBand], true);
    else
        plot->graph(2)->data()->clear();
    plot->replot(QCustomPlot::rpQueuedReplot);
}

void Equalizer::eventToPlot(const QMouseEvent *event, double *freq, double *gain) const
{
    // toPoint rounds to whole pixels before the conversion to plot coordinates.
    const QPoint pos = event->localPos().toPoint();
    *freq = plot->xAxis->pixelToCoord(pos.x());
    *gain = plot->yAxis->pixelToCoord(pos.y());
}

void Equalizer::onPressEvent(QMouseEvent *event)
{
    double f = 0.0;
    double g = 0.0;
    eventToPlot(event, &f, &g);

    int nearest = -1;
    double best = 0.0;
    for (int i = 0; i < paraFrame->bandCount(); ++i) {
        const EqBandState &band = curve.bands[i];
        // The frequency difference is a percentage of the pressed frequency, so 5 % weighs like 5
        // dB. A press at 1000 Hz, 0 dB against a band at 1040 Hz, 1 dB gives 4² + 1² = 17.
        const double df = 100.0 * std::abs(f - band.freq) / f;
        const double dg = g - band.gain;
        const double d = df * df + dg * dg;
        if (nearest < 0 || d < best) {
            nearest = i;
            best = d;
        }
    }
    // Every press starts with no drag; only a press close enough to the nearest band picks it.
    dragBand = -1;
    if (nearest < 0)
        return;
    const EqBandState &band = curve.bands[nearest];
    // That band is picked only within 5 % and 1.5 dB. In the example above, 40 < 50 Hz and 1 < 1.5
    // dB, so it is picked.
    if (std::abs(f - band.freq) < PickFreqFraction * f && std::abs(g - band.gain) < PickGainDb) {
        dragBand = nearest;
        selectedBand = nearest;
    }
}

void Equalizer::onReleaseEvent(QMouseEvent *)
{
    dragBand = -1;
}

void Equalizer::onMoveEvent(QMouseEvent *event)
{
    // Disabled or out-of-range bands are never moved.
    if (dragBand < 0 || dragBand >= paraFrame->bandCount() || !paraFrame->isBandEnabled(dragBand))
        return;
    double f = 0.0;
    double g = 0.0;
    eventToPlot(event, &f, &g);
    const int band = dragBand;

    // The key state is kept from key events, but the move event's own
    // modifiers also count: the key press may have gone to another widget.
    if (ctrlHeld || (event->modifiers() & Qt::ControlModifier)) {
        // With Ctrl held, the pointer's height sets Q, five per dB: 2 dB gives Q 10. Heights above
        // the maximum are ignored, and those at or below the minimum give 0.4.
        const double candidate = 5.0 * g;
        if (candidate > EqQMaximum)
            return;
        const double q = candidate <= EqQMinimum ? 0.4 : candidate;
        paraFrame->setBandQ(band, q, true);
        return;
    }

    // Frequency is clamped to the band's own range and gain to the equalizer's range. The frame
    // takes whole hertz, so 1234.9 becomes 1234.
    const double freq
        = qBound(paraFrame->bandFreqMinimum(band), f, paraFrame->bandFreqMaximum(band));
    const double gain = qBound(EqGainMinimum, g, EqGainMaximum);
    curve.bands[band].freq = freq;
    curve.bands[band].gain = gain;
    paraFrame->setBandFreq(band, static_cast<int>(freq), true);
    paraFrame->setBandGain(band, gain, true);
}

void Equalizer::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton) {
        // A left press on the window itself starts a window drag, its state kept in windowDrag,
        // pressGlobal and pressFrameTopLeft.
        WindowDrag::press(this, event, windowDrag, pressGlobal, pressFrameTopLeft);
        raise();
    }
    QDialog::mousePressEvent(event);
}

void Equalizer::mouseMoveEvent(QMouseEvent *event)
{
    WindowDrag::move(this, event, windowDrag, pressGlobal, pressFrameTopLeft);
    QDialog::mouseMoveEvent(event);
}

void Equalizer::mouseReleaseEvent(QMouseEvent *event)
{
    WindowDrag::release(event, windowDrag);
    QDialog::mouseReleaseEvent(event);
}

void Equalizer::keyPressEvent(QKeyEvent *event)
{
    // Other keys go on to the dialog, so Escape closes the window.
    if (event->key() == Qt::Key_Control)
        ctrlHeld = true;
    else
        QDialog::keyPressEvent(event);
}

void Equalizer::keyReleaseEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Control)
        ctrlHeld = false;
    else
        event->ignore();
}

void Equalizer::changeEvent(QEvent *event)
{
    // A Ctrl release that happens while another window is active never
    // reaches us; forget the key rather than keep editing Q.
    if (event->type() == QEvent::ActivationChange && !isActiveWindow())
        ctrlHeld = false;
    if (event->type() == QEvent::LanguageChange) {
        // The form's texts come back in the new language; what code wrote
        // into them is written again, the fit line and its details too (what
        // was read from the file keeps the words it was read with).
        const bool offerApply = !ui->applyFitBtn->isHidden();
        ui->retranslateUi(this);
        ui->devLabel->setText(tr("Parametric EQ"));
        ui->cancelFitBtn->setText(offerApply || fitRunning() ? tr("Cancel") : tr("Close"));
        wordFitLine();
        if (m_fitPending)
            wordHeadphoneBox();
    }
    QDialog::changeEvent(event);
}
