#pragma once

#include "equalizer/responsecurve.h"

#include <QByteArray>
#include <QString>
#include <QVector>

// A target for the equalizer read from a file: a parametric profile in the
// text format of Equalizer APO and AutoEq ("Preamp: -6.4 dB",
// "Filter 1: ON LSC Fc 105 Hz Gain 5.5 dB Q 0.70"), or a frequency-response
// CSV whose curve is the equalization to apply.

// Files are a few KB; anything larger is not a profile.
constexpr qint64 EqProfileMaxBytes = 1024 * 1024;

// HP and LP lines carry no gain, but the adapter's HP and LP bands stay flat
// at 0 dB; an imported one gets this gain (the smallest step) so it acts.
constexpr double EqPassBandGain = 0.1;

struct EqProfileFilter {
    bool enabled = true;
    int type = EqBell;
    double freq = 1000.0;
    double gain = 0.0; // EqPassBandGain for HP and LP
    double q = 0.7071;
    int line = 0;
};

// A line that was read past: a comment, something that is no filter, or a
// filter type the adapter has no use for.
struct EqProfileNote {
    int line = 0;
    QString text;
};

struct EqProfile {
    enum class Kind { Filters, Curve };
    Kind kind = Kind::Filters;
    double preamp = 0.0; // dB, the sum of the file's Preamp lines
    QVector<EqProfileFilter> filters;
    // Curve: dB to apply at each point of the equalizer's frequency grid.
    QVector<double> curve;
    QVector<EqProfileNote> skipped;
};

struct EqProfileResult {
    bool ok = false;
    EqProfile profile;
    int errorLine = 0; // 0 when the whole file is at fault
    QString error; // why, in words

    // "line 4: ..." or the bare reason.
    QString errorText() const;
};

EqProfileResult parseApoProfile(const QByteArray &text);
EqProfileResult parseCsvProfile(const QByteArray &text);
// A ".csv" name (or, for other names, a first line naming a frequency column)
// reads as CSV, anything else as parametric text.
EqProfileResult parseEqProfile(const QByteArray &data, const QString &fileName);
// Reads only a regular file of at most EqProfileMaxBytes, without blocking.
EqProfileResult readEqProfile(const QString &path);

// The curve the profile asks for on the equalizer's grid: the ideal response
// of its enabled filters at the adapter's sample rate (the preamp left out),
// or the CSV's curve.
QVector<double> eqProfileTarget(const EqProfile &profile);

// The bands as parametric text that Equalizer APO, EasyEffects and Wavelet
// read: "Preamp:" lowering the curve's highest point to 0 dB (peakDb), then
// one "Filter N:" line per band, OFF for a band that draws flat. HP and LP
// bands are written as HPQ and LPQ lines (with their Q, without gain).
QString exportApoProfile(const QVector<EqBandState> &bands, double peakDb);
