#pragma once

#include "equalizer/biquad.h"

#include <QVector>

// The plot's frequency grid: 767 points from 10.1 Hz, each 1 % above the last.
constexpr int EqGridPoints = 767;
// The rate the device runs its equalizer at.
constexpr int EqSampleRate = 46875;
// Room for the largest bank.
constexpr int EqMaxBands = 10;

QVector<double> buildFrequencyGrid();

// Magnitude response in dB of the section at each of the first points grid
// frequencies, written to out (points doubles).
void evaluateResponse(const QVector<double> &grid, int sampleRate, int points,
    const BiquadCoeffs &coeffs, int shift, double *out);

// One band's parameters as the window last copied them from its controls.
struct EqBandState {
    bool enabled = false;
    int type = EqBell;
    double gain = 0.0;
    double freq = 0.0;
    double q = 0.7;
};

// The designer's input for a band; a disabled band designs flat.
BiquadParams bandParams(const EqBandState &band);

// Curve state of the equalizer window: the grid, each band's parameters and
// its curve, and the summed curve the plot draws.
class EqCurveState {
public:
    EqCurveState();

    // Writes points dB values into bandCurve[band].
    void evaluateResponse(
        int band, int sampleRate, int points, const BiquadCoeffs &coeffs, int shift);
    // Designs band from its state and evaluates it over the whole grid.
    void computeBandCurve(int band);
    // totalX := grid, totalY := sum of the first bandCount band curves.
    void sumCurves(int bandCount);

    QVector<double> grid;
    EqBandState bands[EqMaxBands];
    QVector<double> bandCurve[EqMaxBands];
    QVector<double> totalX;
    QVector<double> totalY;
};
