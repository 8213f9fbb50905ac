#pragma once

#include "equalizer/eqfit.h"
#include "equalizer/responsecurve.h"

#include <QDialog>
#include <QFutureWatcher>
#include <QList>
#include <QMutex>
#include <QPixmap>
#include <QPoint>
#include <QVector>

#include <atomic>
#include <functional>
#include <memory>

namespace Ui {
class Equalizer;
}

class Device;
class ParaFrame;
class PresetFrame;
class QCPItemPixmap;
class QCPItemTracer;
class QCustomPlot;
class QHideEvent;
class QKeyEvent;
class QMenu;
class QMouseEvent;
class QTimer;
class SettingsStore;

// The "Parametric EQ" window: the band editors, the preset row and a response
// plot whose band markers can be dragged. Everything runs on the GUI thread
// except an import's fit, which runs on a worker of the global thread pool.
//
// A band edit recomputes that band's curve at once; a change of all bands (a
// preset, a device report) only marks the bands for reloading, so a burst of
// reports costs one refresh. The plot itself is always replotted queued.
class Equalizer : public QDialog {
    Q_OBJECT

public:
    // variant 0 (EqBank::FiveBand) edits the five-band bank of model K8,
    // anything else the ten-band bank. device and store are not owned and may be null.
    Equalizer(QWidget *parent, Device *device, SettingsStore *store, int variant);
    ~Equalizer() override;

    // Reloads every band from the editors and recomputes every curve now.
    void refresh();

    QCustomPlot *plotWidget() const { return plot; }
    ParaFrame *parameterFrame() const { return paraFrame; }
    PresetFrame *presetRow() const { return presetFrame; }
    int selectedBandIndex() const { return selectedBand; }
    int dragBandIndex() const { return dragBand; }
    const EqCurveState &curveState() const { return curve; }
    QCPItemPixmap *marker(int band) const;
    // Whether a full reload is waiting for the event loop.
    bool refreshPending() const;

    // Reads a parametric profile or response CSV and starts fitting the
    // bands to it on a worker thread (the line above the plot says so and
    // the window stays usable); a fit still running is cancelled and
    // replaced. When it is done (fitFinished) the plot shows the target
    // dashed beside the fitted curve and the line the fit's errors, until
    // applyFit or cancelFit. A file that cannot be used changes nothing and
    // the line says why. Returns whether a fit is running or waiting.
    bool importProfile(const QString &path);
    // Writes the bands as parametric text; the line above the plot says how
    // it went. Returns whether the file was written.
    bool exportProfile(const QString &path);
    bool fitPending() const { return m_fitPending; }
    bool fitRunning() const { return m_fitWatcher != nullptr; }
    const EqFitResult &pendingFit() const { return m_fit; }
    // The plot's context menu: "Import…", "Export…".
    QMenu *plotMenu() const { return m_plotMenu; }

signals:
    // A fit started by importProfile is done and waits for the user.
    void fitFinished();

public slots:
    void onCloseClicked();
    void onPressEvent(QMouseEvent *event);
    void onReleaseEvent(QMouseEvent *event);
    void onMoveEvent(QMouseEvent *event);
    void onParameterChanged(int index);
    // Writes the waiting fit with the normal edit path (one write per band).
    void on_applyFitBtn_clicked();
    // Drops the waiting fit, or stops the running one; nothing is written.
    void on_cancelFitBtn_clicked();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void keyReleaseEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;
    // A hidden window has nobody to show a fit to: a running one stops.
    void hideEvent(QHideEvent *event) override;
    // Dropping a .txt or .csv file onto the plot imports it.
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void setupPlot();
    void applyAxes();
    void loadBand(int band);
    void computeBandCurve(int band);
    void redraw();
    // Reloads every band, recomputing those whose parameters differ from the
    // curve state (or all when force), then redraws.
    void reloadAll(bool force);
    void flushPendingRefresh();
    // Event position as plot coordinates (frequency, gain).
    void eventToPlot(const QMouseEvent *event, double *freq, double *gain) const;
    void setupFitting();
    // The line below the plot is kept as the way to word it, so that a
    // language switch words it again.
    void setFitWords(const std::function<QString()> &words);
    void showFitLine(const std::function<QString()> &words, bool offerApply);
    // The line and its tool tip in the current language.
    void wordFitLine();
    QString fitResultText() const;
    // A waiting fit's filters the bands could not take and skipped lines.
    QStringList fitDetails() const;
    void wordHeadphoneBox();
    void onPlotMenuRequested(const QPoint &pos);
    void onImportTriggered();
    void onFitDone();
    // Stops the running fit, if any; its result is never shown.
    void stopFit();
    void onExportTriggered();

    Ui::Equalizer *ui;
    QCustomPlot *plot;
    ParaFrame *paraFrame;
    PresetFrame *presetFrame;
    Device *device;
    SettingsStore *store;
    QList<QCPItemPixmap *> markers;
    // Each marker hangs ±15 px around its band's (freq, gain) point, so it
    // stays centred whatever the plot's size or layout.
    QList<QCPItemTracer *> m_markerAnchors;
    QVector<QPixmap> m_onPixmaps;
    QVector<QPixmap> m_offPixmaps;
    int dragBand = -1;
    int selectedBand = -1;
    bool ctrlHeld = false;
    bool windowDrag = false;
    QPoint pressGlobal;
    QPoint pressFrameTopLeft;
    QMutex plotLock;
    EqCurveState curve;
    bool m_curveValid[EqMaxBands] = {};
    QTimer *m_refreshTimer;
    QMenu *m_plotMenu = nullptr;
    EqFitResult m_fit;
    bool m_fitPending = false;
    // The running fit, its cancel flag (shared with the worker, which may
    // outlive a replaced watcher) and the skipped lines of its profile.
    QFutureWatcher<EqFitResult> *m_fitWatcher = nullptr;
    std::shared_ptr<std::atomic<bool>> m_fitCancel;
    QVector<EqProfileNote> m_fitSkipped;
    // The profile's filters, to word the filters the bands could not take
    // again after a language switch.
    QVector<EqProfileFilter> m_fitFilters;
    std::function<QString()> m_fitWords;
    // The ten-band frames belong to models with a headphone volume, where
    // the fit's preamp can be applied.
    bool m_headphoneVolume = false;
};
