// veltrix-eq-curve: prints the equalizer's summed response curve for the bands
// given on standard input, exactly as the equalizer window plots it; fits the
// bands to a parametric profile or response CSV (--fit), and writes bands as
// parametric text (--export).
//
// Input: one band per line, "type freq gain q enabled" (type 0 Bell, 1 LP,
// 2 HP, 3 LS, 4 HS; enabled 0 or 1); blank lines and lines starting with '#'
// are skipped. Output: the grid's frequency and the curve's dB, tab-separated,
// one grid point per line. A line that is not a valid band stops the tool with
// exit code 1 and nothing on standard output: a partial curve would look
// plausible and be wrong.

#include "equalizer/eqbank.h"
#include "equalizer/eqfit.h"
#include "equalizer/eqprofile.h"
#include "equalizer/responsecurve.h"

#include <QString>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

namespace {

// Prints the reason with the input line number to standard error and returns false, so a bool
// parser can report and fail in one `return fail(...)`.
bool fail(int lineNo, const std::string &why)
{
    std::fprintf(stderr, "veltrix-eq-curve: line %d: %s\n", lineNo, why.c_str());
    return false;
}

// Writes to *band only after all five fields have parsed and passed every range check, so a
// rejected line leaves *band untouched.
bool parseBand(const std::string &line, int lineNo, EqBandState *band)
{
    std::istringstream in(line);
    std::string fields[5];
    int count = 0;
    std::string extra;
    // Stops after five tokens; the extra read that follows then catches a sixth token, so "0 100 3
    // 1 1 x" is refused rather than having its tail ignored.
    while (count < 5 && in >> fields[count])
        ++count;
    if (count < 5 || (in >> extra))
        return fail(lineNo, "expected 5 fields \"type freq gain q enabled\"");

    // std::stod throws on text with no number and on out-of-range values; both fall through to the
    // error. Requiring `used == text.size()` refuses trailing text such as "100Hz", and the
    // isfinite test refuses "inf" and "nan".
    auto number = [&](const std::string &text, const char *name, double *out) {
        try {
            size_t used = 0;
            *out = std::stod(text, &used);
            if (used == text.size() && std::isfinite(*out))
                return true;
        } catch (const std::exception &) {
        }
        return fail(lineNo, std::string(name) + " \"" + text + "\" is not a number");
    };
    double type, freq, gain, q, enabled;
    if (!number(fields[0], "type", &type) || !number(fields[1], "freq", &freq)
        || !number(fields[2], "gain", &gain) || !number(fields[3], "q", &q)
        || !number(fields[4], "enabled", &enabled))
        return false;

    // Every field, type included, is read as a double, so the type must also be a whole number:
    // "1.5" is refused, while "1.0" is accepted as LP.
    if (type != std::trunc(type) || type < EqBell || type > EqHighShelf)
        return fail(lineNo, "type must be 0 (Bell), 1 (LP), 2 (HP), 3 (LS) or 4 (HS)");
    if (freq < EqFreqLowest || freq > EqFreqHighest)
        return fail(lineNo, "freq must be within 15 to 20000 Hz");
    if (gain < EqGainMinimum || gain > EqGainMaximum)
        return fail(lineNo, "gain must be within -12 to 12 dB");
    if (q < EqQMinimum || q > EqQMaximum)
        return fail(lineNo, "q must be within 0.19 to 12");
    // Because enabled is parsed as a double, "1.0" and "0.0" count as 1 and 0, but "2" or "0.5"
    // are refused.
    if (enabled != 0 && enabled != 1)
        return fail(lineNo, "enabled must be 0 or 1");

    band->type = int(type);
    band->freq = freq;
    band->gain = gain;
    band->q = q;
    band->enabled = enabled == 1;
    return true;
}

// An empty fitFile means the bands come from standard input; --bank matters only together with
// --fit.
struct Options {
    QString fitFile;
    int bank = EqBank::TenBand;
    bool exportText = false;
};

int usage(const char *name)
{
    std::fprintf(stderr,
        "usage: %s [--export] < bands\n"
        "       %s --fit FILE [--bank 10|5] [--export]\n"
        "  bands, one per line: type freq gain q enabled  (type 0 Bell, 1 LP, 2 HP, 3 LS, 4 HS)\n"
        "  prints the summed curve: frequency<TAB>dB for each of the %d grid points;\n"
        "  --fit fits the bands of the ten-band (or five-band) bank to a parametric profile\n"
        "  (Equalizer APO / AutoEq text) or a frequency-response CSV and prints them one per\n"
        "  line, then the fit's figures on lines starting with '#';\n"
        "  --export prints the bands as parametric text instead\n",
        name, name, EqGridPoints);
    // Exit code 2 marks a wrong command line, apart from exit code 1 for bad input or output.
    return 2;
}

// Options may come in any order. A repeated --fit or --bank keeps the last value. A --fit or
// --bank with no value after it falls to the final branch and fails like an unknown argument.
bool parseOptions(int argc, char **argv, Options *options)
{
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--export") {
            options->exportText = true;
        } else if (arg == "--fit" && i + 1 < argc) {
            options->fitFile = QString::fromLocal8Bit(argv[++i]);
        } else if (arg == "--bank" && i + 1 < argc) {
            const std::string bank = argv[++i];
            if (bank != "10" && bank != "5")
                return false;
            options->bank = bank == "5" ? EqBank::FiveBand : EqBank::TenBand;
        } else {
            return false;
        }
    }
    return true;
}

// Bands from standard input; false (after saying why) on a bad line.
bool readBands(QVector<EqBandState> *bands)
{
    std::string line;
    int lineNo = 0;
    while (std::getline(std::cin, line)) {
        ++lineNo;
        // Lines holding only spaces, tabs or a carriage return count as blank, so CRLF input is
        // skipped correctly, and a '#' may come after leading whitespace.
        const size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#')
            continue;
        // The count is checked before the line is parsed, so the first band line past EqMaxBands
        // fails even if it is valid.
        if (bands->size() == EqMaxBands)
            return fail(lineNo, "more than 10 bands");
        EqBandState band;
        if (!parseBand(line, lineNo, &band))
            return false;
        bands->append(band);
    }
    // Only bad() means a read error; reaching the end of input also sets the fail bit, and that is
    // the normal way out of the loop.
    if (std::cin.bad()) {
        std::fprintf(stderr, "veltrix-eq-curve: cannot read standard input\n");
        return false;
    }
    return true;
}

// Takes the highest curve value at grid points from 20 Hz to 20 kHz. The curve is assumed to be
// indexed like buildFrequencyGrid(). The peak starts at 0, so a curve that stays below 0 dB gives
// a peak of 0.
double peakOf(const QVector<double> &curve)
{
    const QVector<double> grid = buildFrequencyGrid();
    double peak = 0;
    for (int k = 0; k < grid.size(); ++k) {
        if (grid[k] >= 20 && grid[k] <= 20000)
            peak = std::max(peak, curve[k]);
    }
    return peak;
}

void printExport(const QVector<EqBandState> &bands, double peak)
{
    std::fputs(exportApoProfile(bands, peak).toUtf8().constData(), stdout);
}

// A profile that cannot be read exits with code 1 before any fitting. The band lines use the input
// format, and every summary line starts with '#', so this output can be fed back to the tool as
// band input.
int fit(const Options &options)
{
    const EqProfileResult read = readEqProfile(options.fitFile);
    if (!read.ok) {
        std::fprintf(stderr, "veltrix-eq-curve: %s: %s\n",
            options.fitFile.toLocal8Bit().constData(), read.errorText().toUtf8().constData());
        return 1;
    }
    const EqFitResult result = fitEqProfile(read.profile, options.bank);
    if (options.exportText) {
        printExport(result.bands, result.peak);
    } else {
        for (const EqBandState &b : result.bands)
            std::printf(
                "%d %d %.1f %.1f %d\n", b.type, int(b.freq), b.gain, b.q, b.enabled ? 1 : 0);
    }
    std::printf("# rms error: %.3f dB (20 Hz to 16 kHz)\n", result.rmsError);
    std::printf("# max error: %.3f dB\n", result.maxError);
    std::printf("# evaluations: %d\n", result.evaluations);
    if (result.preampNeeded() > 0)
        std::printf("# preamp: -%.1f dB (the curve rises %.1f dB above 0 dB)\n",
            result.preampNeeded(), result.preampNeeded());
    for (const EqFitMiss &miss : result.misses)
        std::printf(
            "# not representable: line %d: %s\n", miss.line, miss.text.toUtf8().constData());
    for (const EqProfileNote &note : read.profile.skipped)
        std::printf("# skipped: line %d: %s\n", note.line, note.text.toUtf8().constData());
    // Exits with 1 if standard output could not be written completely, for example when a pipe is
    // closed or the disk is full.
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}

} // namespace

int main(int argc, char **argv)
{
    Options options;
    if (!parseOptions(argc, argv, &options))
        return usage(argv[0]);
    // --fit takes priority: standard input is not read at all.
    if (!options.fitFile.isEmpty())
        return fit(options);

    QVector<EqBandState> bands;
    if (!readBands(&bands))
        return 1;
    if (options.exportText) {
        printExport(bands, peakOf(eqBandsCurve(bands)));
        return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
    }

    // Each band's curve is computed into state, then the first bands.size() curves are summed.
    // With no bands, zero curves are summed. "%.17g" prints enough digits for every double to read
    // back exactly.
    EqCurveState state;
    for (int b = 0; b < bands.size(); ++b) {
        state.bands[b] = bands[b];
        state.computeBandCurve(b);
    }
    state.sumCurves(bands.size());
    for (int k = 0; k < state.totalX.size(); ++k)
        std::printf("%.17g\t%.17g\n", state.totalX[k], state.totalY[k]);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
