// Fitting the bands to each profile of the test fixtures, for the ten-band
// and the five-band bank: the time a fit takes, the RMS error it reaches and,
// beside it, the best RMS error of a search given 100 times the evaluations
// (restarts from perturbed bands). The floor is one full refresh of the
// bank's curves, measured in the same run, so the time also shows as "how
// many refreshes a fit costs". Profiles the bands can hold as they stand
// ("exact-*") skip the longer search. Usage:
//   bench_eqfit [profiles folder [multiple]]
// where multiple (100 unless given) is how many times the fit's evaluations
// the longer search spends; 1 skips it.

#include "equalizer/eqbank.h"
#include "equalizer/eqfit.h"
#include "equalizer/eqprofile.h"

#include <QDir>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

namespace {

using Clock = std::chrono::steady_clock;

double millisSince(Clock::time_point start)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - start).count();
}

// One refresh of every band of the bank, in milliseconds (median of 9).
double floorMillis(int bank)
{
    QVector<EqBandState> bands(EqBank::bandCount(bank));
    const QVector<int> centres = eqBandCentres(bank);
    for (int b = 0; b < bands.size(); ++b)
        bands[b] = { true, EqBell, b % 2 ? 3.0 : -3.0, double(centres[b]), 1.4 };
    double sink = 0;
    QVector<double> runs;
    for (int run = 0; run < 9; ++run) {
        const auto start = Clock::now();
        for (int i = 0; i < 50; ++i) {
            bands[0].gain = (i % 20) - 10.0;
            sink += eqBandsCurve(bands)[100];
        }
        runs.append(millisSince(start) / 50);
    }
    std::sort(runs.begin(), runs.end());
    return sink == 12345.678 ? 0 : runs[runs.size() / 2];
}

QString nameOf(const QString &file)
{
    QString name = file;
    name.replace(QLatin1Char('.'), QLatin1Char('_')).replace(QLatin1Char('-'), QLatin1Char('_'));
    return name;
}

} // namespace

int main(int argc, char **argv)
{
    // One line at a time, so a long run shows its progress.
    std::setvbuf(stdout, nullptr, _IOLBF, 0);
    const QDir dir(argc > 1 ? QString::fromLocal8Bit(argv[1]) : QStringLiteral(PROFILES_DIR));
    const int multiple = argc > 2 ? std::max(1, std::atoi(argv[2])) : 100;
    const QStringList files
        = dir.entryList({ QStringLiteral("*.txt"), QStringLiteral("*.csv") }, QDir::Files);
    double slowest = 0, worstRatio = 0;
    for (int bank : { EqBank::TenBand, EqBank::FiveBand }) {
        const int bands = EqBank::bandCount(bank);
        const double floor = floorMillis(bank);
        std::printf("eqfit_floor_refresh_%d: %.3f ms\n", bands, floor);
        for (const QString &file : files) {
            const EqProfileResult read = readEqProfile(dir.filePath(file));
            if (!read.ok) {
                std::fprintf(stderr, "%s: %s\n", qPrintable(file), qPrintable(read.errorText()));
                return 1;
            }
            const QString name = QStringLiteral("%1_%2").arg(nameOf(file)).arg(bands);
            // The fastest of three runs: the fit is deterministic, the
            // machine is not.
            double millis = 1e300;
            EqFitResult fit;
            for (int run = 0; run < 3; ++run) {
                const auto start = Clock::now();
                fit = fitEqProfile(read.profile, bank);
                millis = std::min(millis, millisSince(start));
            }
            slowest = std::max(slowest, millis);
            std::printf("eqfit_time_%s: %.1f ms\n", qPrintable(name), millis);
            std::printf("eqfit_time_%s_vs_floor: %.0f x\n", qPrintable(name), millis / floor);
            std::printf("eqfit_evaluations_%s: %d bands\n", qPrintable(name), fit.evaluations);
            std::printf("eqfit_rms_%s: %.3f dB\n", qPrintable(name), fit.rmsError);
            std::printf("eqfit_max_%s: %.3f dB\n", qPrintable(name), fit.maxError);
            // Profiles the bands can hold have their own goal (0.1 dB); the
            // longer search is for the corrections that need a real fit.
            if (file.startsWith(QLatin1String("exact")) || multiple == 1)
                continue;
            EqFitOptions longer;
            longer.extraEvaluations = (multiple - 1) * fit.evaluations;
            const EqFitResult best = fitEqProfile(read.profile, bank, longer);
            const double ratio = best.rmsError > 1e-3 ? fit.rmsError / best.rmsError : 1.0;
            worstRatio = std::max(worstRatio, ratio);
            std::printf("eqfit_rms_longer_search_%s: %.3f dB\n", qPrintable(name), best.rmsError);
            std::printf("eqfit_rms_vs_longer_search_%s: %.2f x\n", qPrintable(name), ratio);
        }
    }
    std::printf("eqfit_time_slowest: %.1f ms\n", slowest);
    std::printf("eqfit_rms_vs_longer_search_worst: %.2f x\n", worstRatio);
    return 0;
}
