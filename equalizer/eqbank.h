#pragma once

#include "device/registermap.h"
#include "equalizer/biquad.h"

#include <QString>
#include <QVector>

// Layout of the two band banks: centre frequencies, the filter types each
// band offers, parameter ranges and the frequency limits of every band.

// The banks themselves (numbers and band counts) are EqBank's.
constexpr int EqTenBandCentres[EqBank::bandCount(EqBank::TenBand)]
    = { 31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000 };
constexpr int EqFiveBandCentres[EqBank::bandCount(EqBank::FiveBand)] = { 31, 62, 125, 500, 1000 };

constexpr double EqGainMinimum = -12.0;
constexpr double EqGainMaximum = 12.0;
constexpr double EqGainStep = 0.5;
constexpr double EqQMinimum = 0.19;
constexpr double EqQMaximum = 12.0;
constexpr double EqQStep = 0.1;
constexpr double EqQDefault = 0.7;
constexpr int EqFreqLowest = 15;
constexpr int EqFreqHighest = 20000;

struct EqFreqLimits {
    int minimum = 0;
    int maximum = 0;
};

// "Bell", "LP", "HP", "LS", "HS"; empty for an unknown code.
QString eqFilterTypeText(int type);

// Centre frequencies of the bank's bands (five-band for bank 0, ten-band otherwise).
QVector<int> eqBandCentres(int bank);
// Type codes band (0-based) offers, in chooser order; the first is its initial type.
QVector<int> eqOfferedTypes(int bank, int band);
// Limits from the bands' current frequencies: neighbouring ranges meet at the
// midpoint and overlap by 2 Hz; the ends are 15 Hz and 20000 Hz.
QVector<EqFreqLimits> eqFrequencyLimits(const QVector<int> &freqs);
