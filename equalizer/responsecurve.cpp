#include "equalizer/responsecurve.h"

#include <cmath>
#include <cstdint>
#include <cstring>

namespace {

constexpr double Pi = 3.14159265358979323846;
// What a response of exactly zero (a notch landing on a grid point) plots as.
constexpr double FloorDb = -300.0;

// The grid and the rate never change, so the four angles of every grid point
// are computed once; evaluating a band is then arithmetic and one log10.
struct GridTrig {
    QVector<double> grid;
    QVector<double> cos1, sin1, cos2, sin2;
};

void angles(double f, int sampleRate, double *c1, double *s1, double *c2, double *s2)
{
    const double w = -2.0 * Pi * f / sampleRate;
    *c1 = std::cos(w);
    *s1 = std::sin(w);
    *c2 = std::cos(2.0 * w);
    *s2 = std::sin(2.0 * w);
}

const GridTrig &standardTrig()
{
    static const GridTrig trig = [] {
        GridTrig t;
        t.grid = buildFrequencyGrid();
        const int n = t.grid.size();
        t.cos1.resize(n);
        t.sin1.resize(n);
        t.cos2.resize(n);
        t.sin2.resize(n);
        for (int k = 0; k < n; ++k)
            angles(t.grid[k], EqSampleRate, &t.cos1[k], &t.sin1[k], &t.cos2[k], &t.sin2[k]);
        return t;
    }();
    return trig;
}

// |H|^2 of one grid point, H = N / D taken apart as Re(N conj D) / |D|^2 and
// Im(N conj D) / |D|^2 in exactly this order, so the curves agree bit for bit
// with the reference curves in the tests.
inline double pointPower(
    const BiquadCoeffs &c, double scale, double cw, double sw, double c2w, double s2w)
{
    const double nr = c.c0 + c.c1 * cw + c.c2 * c2w;
    const double ni = c.c1 * sw + c.c2 * s2w;
    const double dr = scale - c.c3 * cw - c.c4 * c2w;
    const double di = -(c.c3 * sw + c.c4 * s2w);
    const double d2 = dr * dr + di * di;
    const double hr = (nr * dr + ni * di) / d2;
    const double hi = (ni * dr - nr * di) / d2;
    return hr * hr + hi * hi;
}

// In place: power ratios to dB. Kept as a second pass so that the arithmetic
// pass above has no library call in it and vectorises.
void toDb(double *values, int count)
{
    for (int k = 0; k < count; ++k) {
        const double db = 10.0 * std::log10(values[k]);
        // Degenerate coefficients (|D| = 0) or an exact zero must not put
        // infinities or NaN into the plot or the summed curve.
        values[k] = std::isfinite(db) ? db : (std::isnan(db) ? 0.0 : (db > 0 ? -FloorDb : FloorDb));
    }
}

// Truncation toward zero that saturates instead of leaving the range of the
// target, so any double (the tool reads arbitrary input) converts defined.
qint64 truncSaturated(double v, qint64 lowest, qint64 highest)
{
    if (std::isnan(v))
        return 0;
    if (v <= double(lowest))
        return lowest;
    if (v >= double(highest))
        return highest;
    return qint64(v);
}

} // namespace

QVector<double> buildFrequencyGrid()
{
    QVector<double> grid;
    grid.reserve(EqGridPoints);
    double x = 10.0;
    do {
        x = x + x / 100;
        grid.append(x);
    } while (x < 20600);
    return grid;
}

void evaluateResponse(const QVector<double> &grid, int sampleRate, int points,
    const BiquadCoeffs &coeffs, int shift, double *out)
{
    if (points > grid.size())
        points = grid.size();
    if (points <= 0 || sampleRate <= 0 || shift < 0 || shift > 31)
        return;
    const double scale = std::ldexp(1.0, 31 - shift);

    const GridTrig &trig = standardTrig();
    const bool standard = sampleRate == EqSampleRate && points <= trig.grid.size()
        && std::memcmp(grid.constData(), trig.grid.constData(), sizeof(double) * points) == 0;
    if (standard) {
        const double *c1 = trig.cos1.constData();
        const double *s1 = trig.sin1.constData();
        const double *c2 = trig.cos2.constData();
        const double *s2 = trig.sin2.constData();
        for (int k = 0; k < points; ++k)
            out[k] = pointPower(coeffs, scale, c1[k], s1[k], c2[k], s2[k]);
        toDb(out, points);
        return;
    }
    for (int k = 0; k < points; ++k) {
        double c1, s1, c2, s2;
        angles(grid[k], sampleRate, &c1, &s1, &c2, &s2);
        out[k] = pointPower(coeffs, scale, c1, s1, c2, s2);
    }
    toDb(out, points);
}

BiquadParams bandParams(const EqBandState &band)
{
    BiquadParams p;
    p.freq10 = quint32(truncSaturated(10.0 * band.freq, 0, 0xFFFFFFFFLL));
    p.q1000 = qint32(truncSaturated(1000.0 * band.q, INT32_MIN, INT32_MAX));
    // The device keeps gain x 10 in 16 bits; the wrap is kept on purpose.
    p.gain10 = qint16(quint16(truncSaturated(10.0 * band.gain, INT32_MIN, INT32_MAX)));
    p.sampleRate = EqSampleRate;
    p.type = quint8(band.type);
    if (!band.enabled) {
        p.q1000 = 700;
        p.gain10 = 0;
    }
    return p;
}

EqCurveState::EqCurveState()
    : grid(buildFrequencyGrid())
{
    for (int i = 0; i < EqMaxBands; ++i) {
        bands[i].freq = 20 + 100 * i;
        bandCurve[i].fill(0.0, grid.size());
    }
    totalX.fill(0.0, grid.size());
    totalY.fill(0.0, grid.size());
}

void EqCurveState::evaluateResponse(
    int band, int sampleRate, int points, const BiquadCoeffs &coeffs, int shift)
{
    if (band < 0 || band >= EqMaxBands)
        return;
    QVector<double> &curve = bandCurve[band];
    if (curve.size() < points)
        curve.resize(qMin(points, grid.size()));
    ::evaluateResponse(grid, sampleRate, qMin(points, curve.size()), coeffs, shift, curve.data());
}

void EqCurveState::computeBandCurve(int band)
{
    if (band < 0 || band >= EqMaxBands)
        return;
    const BiquadParams params = bandParams(bands[band]);
    BiquadCoeffs coeffs;
    designBiquad(params, &coeffs);
    evaluateResponse(band, params.sampleRate, grid.size(), coeffs, biquadShift(params.type));
}

void EqCurveState::sumCurves(int bandCount)
{
    bandCount = qBound(0, bandCount, EqMaxBands);
    const int n = grid.size();
    totalX = grid;
    totalY.fill(0.0, n);
    double *y = totalY.data();
    for (int b = 0; b < bandCount; ++b) {
        const double *curve = bandCurve[b].constData();
        const int m = qMin(n, bandCurve[b].size());
        for (int k = 0; k < m; ++k)
            y[k] += curve[k];
    }
}
