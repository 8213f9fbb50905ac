#pragma once

#include <QVector>

// The textbook audio-EQ-cookbook biquads in double precision: what a software
// equalizer reading a parametric profile plays, and so the curve a fit to the
// adapter's fixed-point bands aims for.
struct EqIdealFilter {
    int type = 0; // EqFilterType code
    double freq = 1000.0; // Hz
    double gain = 0.0; // dB; unused by LP and HP
    double q = 0.7071;
};

// Adds the filter's magnitude response in dB at each grid frequency to curve
// (curve has grid.size() entries), at the given sample rate.
void addIdealResponse(
    const EqIdealFilter &filter, const QVector<double> &grid, double sampleRate, double *curve);
