#pragma once

#include "equalizer/eqprofile.h"
#include "equalizer/responsecurve.h"

#include <QString>
#include <QVector>

#include <atomic>

// Fitting the adapter's bands to a target curve: every band of a bank gets
// enabled, type (among those it offers), frequency (within its limits), gain
// and Q, rounded to what the controls show (1 Hz, 0.1 dB, Q 0.1), so that the
// adapter's own fixed-point response (the curve the window draws) comes as
// close to the target as a local search finds. The error is weighted to the
// audible range: full weight from 20 Hz to 16 kHz, tapering outside.

struct EqFitOptions {
    // Evaluations spent after the ordinary fit on restarts from perturbed
    // bands (a longer search, to compare the ordinary fit against); 0 fits
    // once.
    int extraEvaluations = 0;
    quint32 seed = 1;
    // Set from another thread to stop early: the fit then returns the best
    // bands it had, with cancelled set. Not owned; may be null.
    const std::atomic<bool> *cancel = nullptr;
};

// A filter of the profile that no band could take as it stood.
struct EqFitMiss {
    int line = 0;
    QString text;
};

struct EqFitResult {
    QVector<EqBandState> bands; // one per band of the bank
    QVector<double> target; // dB on the grid
    QVector<double> curve; // the adapter's response to bands, dB on the grid
    double rmsError = 0; // dB, 20 Hz to 16 kHz
    double maxError = 0; // dB, 20 Hz to 16 kHz
    double peak = 0; // the curve's highest point from 20 Hz to 20 kHz, dB
    QVector<EqFitMiss> misses;
    int evaluations = 0; // band responses computed
    bool cancelled = false; // stopped early through EqFitOptions::cancel

    // How far to lower the volume so the curve does not clip (0 when it
    // stays at or below 0 dB), to 0.1 dB.
    double preampNeeded() const;
};

EqFitResult fitEqualizer(const QVector<double> &target, int bank,
    const QVector<EqProfileFilter> &filters = {}, const EqFitOptions &options = {});
EqFitResult fitEqProfile(const EqProfile &profile, int bank, const EqFitOptions &options = {});

// Summed response of the bands, exactly as the window draws it.
QVector<double> eqBandsCurve(const QVector<EqBandState> &bands);
// RMS and maximum of |curve - target| from 20 Hz to 16 kHz.
void eqCurveErrors(
    const QVector<double> &curve, const QVector<double> &target, double *rms, double *max);
// The enabled filters no band of the bank can take as they stand, and why.
QVector<EqFitMiss> eqUnrepresentableFilters(const QVector<EqProfileFilter> &filters, int bank);
