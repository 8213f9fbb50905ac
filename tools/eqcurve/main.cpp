// veltrix-eq-curve: prints the equalizer's summed response curve for the bands
// given on standard input, exactly as the equalizer window plots it.
//
// Input: one band per line, "type freq gain q enabled" (type 0 Bell, 1 LP,
// 2 HP, 3 LS, 4 HS; enabled 0 or 1); blank lines and lines starting with '#'
// are skipped. Output: the grid's frequency and the curve's dB, tab-separated,
// one grid point per line. A line that is not a valid band stops the tool with
// exit code 1 and nothing on standard output: a partial curve would look
// plausible and be wrong.

#include "equalizer/eqbank.h"
#include "equalizer/responsecurve.h"

#include <cmath>
#include <cstdio>
#include <iostream>
#include <sstream>
#include <string>

namespace {

bool fail(int lineNo, const std::string &why)
{
    std::fprintf(stderr, "veltrix-eq-curve: line %d: %s\n", lineNo, why.c_str());
    return false;
}

bool parseBand(const std::string &line, int lineNo, EqBandState *band)
{
    std::istringstream in(line);
    std::string fields[5];
    int count = 0;
    std::string extra;
    while (count < 5 && in >> fields[count])
        ++count;
    if (count < 5 || (in >> extra))
        return fail(lineNo, "expected 5 fields \"type freq gain q enabled\"");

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

    if (type != std::trunc(type) || type < EqBell || type > EqHighShelf)
        return fail(lineNo, "type must be 0 (Bell), 1 (LP), 2 (HP), 3 (LS) or 4 (HS)");
    if (freq < kEqFreqLowest || freq > kEqFreqHighest)
        return fail(lineNo, "freq must be within 15 to 20000 Hz");
    if (gain < kEqGainMinimum || gain > kEqGainMaximum)
        return fail(lineNo, "gain must be within -12 to 12 dB");
    if (q < kEqQMinimum || q > kEqQMaximum)
        return fail(lineNo, "q must be within 0.19 to 12");
    if (enabled != 0 && enabled != 1)
        return fail(lineNo, "enabled must be 0 or 1");

    band->type = int(type);
    band->freq = freq;
    band->gain = gain;
    band->q = q;
    band->enabled = enabled == 1;
    return true;
}

} // namespace

int main(int argc, char **argv)
{
    if (argc > 1) {
        std::fprintf(stderr,
            "usage: %s < bands\n"
            "  each line: type freq gain q enabled  (type 0 Bell, 1 LP, 2 HP, 3 LS, 4 HS)\n"
            "  prints the summed curve: frequency<TAB>dB for each of the %d grid points\n",
            argv[0], kEqGridPoints);
        return 2;
    }

    EqCurveState state;
    int bandCount = 0;
    std::string line;
    int lineNo = 0;
    while (std::getline(std::cin, line)) {
        ++lineNo;
        const size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#')
            continue;
        if (bandCount == kEqMaxBands) {
            fail(lineNo, "more than 10 bands");
            return 1;
        }
        if (!parseBand(line, lineNo, &state.bands[bandCount]))
            return 1;
        state.computeBandCurve(bandCount);
        ++bandCount;
    }
    if (std::cin.bad()) {
        std::fprintf(stderr, "veltrix-eq-curve: cannot read standard input\n");
        return 1;
    }

    state.sumCurves(bandCount);
    for (int k = 0; k < state.totalX.size(); ++k)
        std::printf("%.17g\t%.17g\n", state.totalX[k], state.totalY[k]);
    return std::fflush(stdout) == 0 && !std::ferror(stdout) ? 0 : 1;
}
