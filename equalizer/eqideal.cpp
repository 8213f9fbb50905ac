/*
 * Computes the double-precision magnitude response of one profile filter. design turns type,
 * frequency, gain and Q into cookbook biquad coefficients. addIdealResponse evaluates the transfer
 * function at each grid frequency and adds the result in dB into the caller's curve, so calling it
 * once per filter sums their responses.
 */
#include "equalizer/eqideal.h"

#include "equalizer/biquad.h"

#include <cmath>

namespace {

constexpr double Pi = 3.14159265358979323846;

struct Coefficients {
    double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
};

// a is 10^(gain/40), the square root of the linear gain, so a +6 dB bell has a ≈ 1.41. An unknown
// type keeps the default coefficients (b0 = a0 = 1, the rest 0), which is a 0 dB pass-through.
Coefficients design(const EqIdealFilter &f, double sampleRate)
{
    const double w0 = 2.0 * Pi * f.freq / sampleRate;
    const double cw = std::cos(w0);
    const double alpha = std::sin(w0) / (2.0 * f.q);
    const double a = std::pow(10.0, f.gain / 40.0);
    Coefficients c;
    switch (f.type) {
    case EqBell:
        c = { 1 + alpha * a, -2 * cw, 1 - alpha * a, 1 + alpha / a, -2 * cw, 1 - alpha / a };
        break;
    case EqLowPass:
        c = { (1 - cw) / 2, 1 - cw, (1 - cw) / 2, 1 + alpha, -2 * cw, 1 - alpha };
        break;
    case EqHighPass:
        c = { (1 + cw) / 2, -(1 + cw), (1 + cw) / 2, 1 + alpha, -2 * cw, 1 - alpha };
        break;
    case EqLowShelf: {
        const double k = 2 * std::sqrt(a) * alpha;
        c = { a * ((a + 1) - (a - 1) * cw + k), 2 * a * ((a - 1) - (a + 1) * cw),
            a * ((a + 1) - (a - 1) * cw - k), (a + 1) + (a - 1) * cw + k,
            -2 * ((a - 1) + (a + 1) * cw), (a + 1) + (a - 1) * cw - k };
        break;
    }
    case EqHighShelf: {
        const double k = 2 * std::sqrt(a) * alpha;
        c = { a * ((a + 1) + (a - 1) * cw + k), -2 * a * ((a - 1) + (a + 1) * cw),
            a * ((a + 1) + (a - 1) * cw - k), (a + 1) - (a - 1) * cw + k,
            2 * ((a - 1) - (a + 1) * cw), (a + 1) - (a - 1) * cw - k };
        break;
    }
    default:
        break;
    }
    return c;
}

} // namespace

void addIdealResponse(
    const EqIdealFilter &filter, const QVector<double> &grid, double sampleRate, double *curve)
{
    const Coefficients c = design(filter, sampleRate);
    for (int k = 0; k < grid.size(); ++k) {
        // H = (b0 + b1 e^-jw + b2 e^-2jw) / (a0 + a1 e^-jw + a2 e^-2jw) is expanded into real and
        // imaginary parts with cos and sin, so no complex type is needed. power is |H|², which is
        // why the dB value uses 10·log10 rather than 20·log10.
        const double w = 2.0 * Pi * grid[k] / sampleRate;
        const double c1 = std::cos(w), s1 = std::sin(w);
        const double c2 = std::cos(2 * w), s2 = std::sin(2 * w);
        const double nr = c.b0 + c.b1 * c1 + c.b2 * c2;
        const double ni = -(c.b1 * s1 + c.b2 * s2);
        const double dr = c.a0 + c.a1 * c1 + c.a2 * c2;
        const double di = -(c.a1 * s1 + c.a2 * s2);
        const double power = (nr * nr + ni * ni) / (dr * dr + di * di);
        const double db = 10.0 * std::log10(power);
        // A notch landing exactly on a grid point: a deep dip, not -inf.
        curve[k] += std::isfinite(db) ? db : -300.0;
    }
}
