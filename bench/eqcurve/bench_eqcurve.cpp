// Time to compute one band's curve and a full ten-band refresh (all curves
// plus the sum), as the equalizer window does on a parameter change, beside
// the floor measured in the same run: the magnitude in dB of one fixed
// double-precision biquad at the same 767 grid points with std::complex,
// the least arithmetic a response curve takes.

#include "equalizer/responsecurve.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <complex>
#include <cstdio>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

// Median of several runs of many repetitions, in microseconds per repetition.
template <typename F> double medianMicros(F &&work, int repetitions)
{
    std::vector<double> runs;
    for (int run = 0; run < 9; ++run) {
        const auto start = Clock::now();
        for (int i = 0; i < repetitions; ++i)
            work(i);
        const std::chrono::duration<double, std::micro> spent = Clock::now() - start;
        runs.push_back(spent.count() / repetitions);
    }
    std::sort(runs.begin(), runs.end());
    return runs[runs.size() / 2];
}

} // namespace

int main()
{
    EqCurveState state;
    const int types[10] = { EqLowShelf, EqBell, EqBell, EqBell, EqBell, EqBell, EqBell, EqBell,
        EqBell, EqHighShelf };
    const double freqs[10] = { 31, 62, 125, 250, 500, 1000, 2000, 4000, 8000, 16000 };
    for (int b = 0; b < 10; ++b) {
        state.bands[b].enabled = true;
        state.bands[b].type = types[b];
        state.bands[b].freq = freqs[b];
        state.bands[b].gain = b % 2 ? 6.0 : -4.5;
        state.bands[b].q = 1.4;
    }
    double sink = 0;

    const double band = medianMicros(
        [&](int i) {
            // Vary the gain so that nothing can be hoisted out of the loop.
            state.bands[5].gain = (i % 48) * 0.5 - 12.0;
            state.computeBandCurve(5);
            sink += state.bandCurve[5][100];
        },
        2000);

    const double full = medianMicros(
        [&](int i) {
            state.bands[0].gain = (i % 48) * 0.5 - 12.0;
            for (int b = 0; b < 10; ++b)
                state.computeBandCurve(b);
            state.sumCurves(10);
            sink += state.totalY[200];
        },
        200);

    // A peaking section at 1 kHz, +6 dB, Q 1.4, in plain doubles.
    const QVector<double> grid = buildFrequencyGrid();
    const double w0 = 2 * M_PI * 1000.0 / kEqSampleRate;
    const double alpha = std::sin(w0) / (2 * 1.4);
    const double a = std::pow(10.0, 6.0 / 40);
    const double b0 = 1 + alpha * a, b1 = -2 * std::cos(w0), b2 = 1 - alpha * a;
    const double a0 = 1 + alpha / a, a1 = b1, a2 = 1 - alpha / a;
    std::vector<double> bare(size_t(grid.size()));
    const double floor = medianMicros(
        [&](int i) {
            const double scale = 1.0 + (i % 48) * 1e-9; // nothing hoisted
            for (int k = 0; k < grid.size(); ++k) {
                const std::complex<double> z1
                    = std::polar(1.0, -2 * M_PI * grid[k] * scale / kEqSampleRate);
                const std::complex<double> z2 = z1 * z1;
                bare[size_t(k)] = 20
                    * std::log10(std::abs((b0 + b1 * z1 + b2 * z2) / (a0 + a1 * z1 + a2 * z2)));
            }
            sink += bare[100];
        },
        2000);

    std::printf("eq_band_curve: %.2f us\n", band);
    std::printf("eq_band_curve_floor: %.2f us\n", floor);
    std::printf("eq_band_curve_ratio: %.2f x\n", band / floor);
    std::printf("eq_full_compute: %.2f us\n", full);
    std::printf("eq_full_compute_ratio: %.2f x\n", full / floor);
    return sink == 12345.678 ? 1 : 0;
}
