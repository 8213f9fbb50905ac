// Time to compute one band's curve and a full ten-band refresh (all curves
// plus the sum), as the equalizer window does on a parameter change, beside
// the floor measured in the same run: the magnitude in dB of one
// double-precision biquad at the same 767 grid points with the grid's
// cosines precomputed, the least arithmetic a response curve takes.

#include "equalizer/responsecurve.h"

#include <algorithm>
#include <chrono>
#include <cmath>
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

    // A peaking section at 1 kHz, +6 dB, Q 1.4, in plain doubles, with
    // cos(w) and cos(2w) of the grid computed beforehand: per point two
    // quadratic forms, a division and a logarithm, |H|^2 of a real biquad
    // being (B0 + B1 cos w + B2 cos 2w) / (A0 + A1 cos w + A2 cos 2w).
    const QVector<double> grid = buildFrequencyGrid();
    std::vector<double> cos1(size_t(grid.size())), cos2(size_t(grid.size()));
    for (int k = 0; k < grid.size(); ++k) {
        const double w = 2 * M_PI * grid[k] / EqSampleRate;
        cos1[size_t(k)] = std::cos(w);
        cos2[size_t(k)] = std::cos(2 * w);
    }
    std::vector<double> bare(size_t(grid.size()));
    const double floor = medianMicros(
        [&](int i) {
            const double w0 = 2 * M_PI * 1000.0 / EqSampleRate;
            const double alpha = std::sin(w0) / (2 * 1.4);
            const double a = std::pow(10.0, (6.0 + (i % 48) * 0.01) / 40); // nothing hoisted
            const double b0 = 1 + alpha * a, b1 = -2 * std::cos(w0), b2 = 1 - alpha * a;
            const double a0 = 1 + alpha / a, a1 = b1, a2 = 1 - alpha / a;
            const double nb0 = b0 * b0 + b1 * b1 + b2 * b2, nb1 = 2 * (b0 * b1 + b1 * b2),
                         nb2 = 2 * b0 * b2;
            const double na0 = a0 * a0 + a1 * a1 + a2 * a2, na1 = 2 * (a0 * a1 + a1 * a2),
                         na2 = 2 * a0 * a2;
            for (size_t k = 0; k < bare.size(); ++k) {
                bare[k] = 10
                    * std::log10((nb0 + nb1 * cos1[k] + nb2 * cos2[k])
                        / (na0 + na1 * cos1[k] + na2 * cos2[k]));
            }
            sink += bare[100];
        },
        2000);

    std::printf("eq_band_curve: %.2f us\n", band);
    std::printf("eq_band_curve_floor: %.2f us\n", floor);
    std::printf("eq_band_curve_ratio: %.2f x\n", band / floor);
    std::printf("eq_full_compute: %.2f us\n", full);
    std::printf("eq_full_compute_ratio: %.2f x\n", full / (10 * floor)); // ten floors
    return sink == 12345.678 ? 1 : 0;
}
