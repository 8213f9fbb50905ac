#include "equalizer/eqfit.h"

#include "equalizer/eqbank.h"

#include <QCoreApplication>
#include <QHash>

#include <algorithm>
#include <cmath>
#include <functional>
#include <random>

namespace {

constexpr double AudibleLow = 20.0;
constexpr double AudibleHigh = 16000.0;
constexpr double GridTop = 20630.0;
constexpr double PeakTop = 20000.0;
// Controls' steps in the integer units the search moves in.
constexpr int GainSteps = 120; // ±12 dB in 0.1 dB
constexpr int QLowest = 2; // Q 0.2: below it the adapter draws flat
constexpr int QHighest = 120; // Q 12
constexpr int PassQHighest = 50; // HP and LP draw flat above Q 5
constexpr int Sweeps = 40;
// Band curves the search keeps (6 KiB each).
constexpr int CacheCurves = 2048;
// The fit's own restarts from moved bands: the seed, the refinement's
// iterations after each move, and the band evaluations they may spend.
constexpr quint32 HopSeed = 7;
constexpr int HopIterations = 6;
constexpr int HopEvaluationsPerBand = 2000;

bool isPass(int type)
{
    return type == EqLowPass || type == EqHighPass;
}

// A band in the search's units: whole Hz, 0.1 dB, Q x 10. A Bell or shelf
// with gain 0 is a disabled band.
struct Band {
    int type = EqBell;
    int freq = 1000;
    int gain10 = 0;
    int q10 = 10;

    bool operator==(const Band &o) const
    {
        return type == o.type && freq == o.freq && gain10 == o.gain10 && q10 == o.q10;
    }
    bool flat() const { return !isPass(type) && gain10 == 0; }
};

EqBandState toState(const Band &b)
{
    EqBandState s;
    s.type = b.type;
    s.freq = b.freq;
    s.q = b.q10 / 10.0;
    s.gain = isPass(b.type) ? EqPassBandGain : b.gain10 / 10.0;
    s.enabled = !b.flat();
    return s;
}

double weightAt(double f)
{
    if (f < AudibleLow)
        return 0.3;
    if (f <= AudibleHigh)
        return 1.0;
    return std::max(0.1, 1.0 - 0.9 * std::log(f / AudibleHigh) / std::log(GridTop / AudibleHigh));
}

const QVector<double> &grid()
{
    static const QVector<double> g = buildFrequencyGrid();
    return g;
}

void bandCurve(const EqBandState &state, double *out)
{
    const BiquadParams p = bandParams(state);
    BiquadCoeffs c;
    designBiquad(p, &c);
    evaluateResponse(grid(), p.sampleRate, grid().size(), c, biquadShift(p.type), out);
}

// Solves the small symmetric system a x = b in place (Gaussian elimination
// with partial pivoting); false when it is singular.
bool solve(QVector<double> a, QVector<double> b, int n, QVector<double> *x)
{
    for (int col = 0; col < n; ++col) {
        int pivot = col;
        for (int r = col + 1; r < n; ++r) {
            if (std::fabs(a[r * n + col]) > std::fabs(a[pivot * n + col]))
                pivot = r;
        }
        if (std::fabs(a[pivot * n + col]) < 1e-12)
            return false;
        for (int c = 0; c < n; ++c)
            std::swap(a[col * n + c], a[pivot * n + c]);
        std::swap(b[col], b[pivot]);
        for (int r = col + 1; r < n; ++r) {
            const double factor = a[r * n + col] / a[col * n + col];
            for (int c = col; c < n; ++c)
                a[r * n + c] -= factor * a[col * n + c];
            b[r] -= factor * b[col];
        }
    }
    x->resize(n);
    for (int r = n - 1; r >= 0; --r) {
        double sum = b[r];
        for (int c = r + 1; c < n; ++c)
            sum -= a[r * n + c] * (*x)[c];
        (*x)[r] = sum / a[r * n + r];
    }
    return true;
}

// Four running sums rather than one: the compiler may not reorder a
// floating-point sum itself, and this one is most of the refinement's time.
double dot(const double *x, const double *y, int n)
{
    double s0 = 0, s1 = 0, s2 = 0, s3 = 0;
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        s0 += x[k] * y[k];
        s1 += x[k + 1] * y[k + 1];
        s2 += x[k + 2] * y[k + 2];
        s3 += x[k + 3] * y[k + 3];
    }
    for (; k < n; ++k)
        s0 += x[k] * y[k];
    return (s0 + s1) + (s2 + s3);
}

// The normal equations of a weighted least-squares step for the m rows of
// jacobian (each the derivative of the n-point curve by one parameter):
// a = J W J^T (m x m) and g = -J W r.
void normalEquations(const QVector<QVector<double>> &jacobian, const QVector<double> &weight,
    const QVector<double> &resid, QVector<double> *a, QVector<double> *g)
{
    const int m = jacobian.size();
    const int n = weight.size();
    a->fill(0.0, m * m);
    g->fill(0.0, m);
    QVector<double> weighted(n);
    double *wj = weighted.data();
    const double *w = weight.constData();
    const double *r = resid.constData();
    for (int i = 0; i < m; ++i) {
        const double *ji = jacobian[i].constData();
        double gi = 0;
        for (int k = 0; k < n; ++k) {
            wj[k] = w[k] * ji[k];
            gi -= wj[k] * r[k];
        }
        (*g)[i] = gi;
        for (int j = i; j < m; ++j)
            (*a)[i * m + j] = (*a)[j * m + i] = dot(wj, jacobian[j].constData(), n);
    }
}

// One Levenberg-Marquardt solve: (a + damping diag(a)) x = g.
bool solveDamped(
    const QVector<double> &a, const QVector<double> &g, double damping, QVector<double> *x)
{
    const int m = g.size();
    QVector<double> damped = a;
    for (int i = 0; i < m; ++i)
        damped[i * m + i] += damping * a[i * m + i] + 1e-9;
    return solve(damped, g, m, x);
}

// A band between the controls' steps, for the refinement.
struct Fine {
    int type = EqBell;
    double freq = 1000;
    double gain = 0;
    double q = 1;
    bool operator==(const Fine &o) const
    {
        return type == o.type && freq == o.freq && gain == o.gain && q == o.q;
    }
};

class Fitter {
public:
    Fitter(const QVector<double> &target, int bank, const std::atomic<bool> *cancel)
        : m_target(target)
        , m_cancel(cancel)
        , m_count(EqBank::bandCount(bank))
        , m_limits(eqFrequencyLimits(eqBandCentres(bank)))
    {
        const int n = grid().size();
        m_weight.resize(n);
        for (int k = 0; k < n; ++k)
            m_weight[k] = weightAt(grid()[k]);
        for (int b = 0; b < m_count; ++b)
            m_types.append(eqOfferedTypes(bank, b));
        m_centres = eqBandCentres(bank);
        m_scratch.resize(n);
    }

    // Every band at its centre, the shelves where offered; gains follow.
    QVector<Band> centreStart() const
    {
        QVector<Band> bands(m_count);
        for (int b = 0; b < m_count; ++b) {
            const QVector<int> &types = m_types[b];
            bands[b].type = types.contains(EqLowShelf)
                ? EqLowShelf
                : (types.contains(EqHighShelf) ? EqHighShelf : types.first());
            bands[b].freq = m_centres[b];
            bands[b].q10 = bands[b].type == EqBell ? 10 : 7;
        }
        return bands;
    }

    // The profile's filters copied onto the bands that can take them, the
    // largest first; a filter without a band of its own goes to the nearest
    // free band of its type, its frequency clamped.
    QVector<Band> filterStart(const QVector<EqProfileFilter> &filters) const
    {
        QVector<Band> bands = centreStart();
        QVector<bool> taken(m_count, false);
        QVector<EqProfileFilter> order;
        for (const EqProfileFilter &f : filters) {
            if (f.enabled)
                order.append(f);
        }
        std::stable_sort(order.begin(), order.end(), [](const auto &a, const auto &b) {
            return std::fabs(a.gain) * (isPass(a.type) ? 100 : 1)
                > std::fabs(b.gain) * (isPass(b.type) ? 100 : 1);
        });
        for (const EqProfileFilter &f : order) {
            int best = -1;
            double bestDistance = 0;
            for (int b = 0; b < m_count; ++b) {
                if (taken[b] || !m_types[b].contains(f.type))
                    continue;
                const double lo = m_limits[b].minimum, hi = m_limits[b].maximum;
                const double distance = f.freq < lo ? std::log(lo / f.freq)
                                                    : (f.freq > hi ? std::log(f.freq / hi) : 0.0);
                if (best < 0 || distance < bestDistance) {
                    best = b;
                    bestDistance = distance;
                }
            }
            if (best < 0)
                continue;
            taken[best] = true;
            Band &band = bands[best];
            band.type = f.type;
            band.freq = int(std::lround(f.freq));
            band.gain10 = int(std::lround(f.gain * 10));
            band.q10 = int(std::lround(f.q * 10));
            normalise(best, &band);
        }
        return bands;
    }

    // Bands placed one at a time where the error is largest: each goes to
    // the free band whose range holds (or comes nearest) the frequency of
    // the largest weighted error left, as a bell (a shelf at the ends, where
    // offered) that cancels it, then moves alone to fit; the neighbouring
    // free band also tries and the better stays.
    QVector<Band> greedyStart()
    {
        QVector<Band> flat = centreStart();
        for (Band &band : flat)
            band.gain10 = 0;
        start(flat);
        QVector<bool> taken(m_count, false);
        const int n = grid().size();
        for (int placed = 0; placed < m_count && !stopped(); ++placed) {
            int worst = -1;
            for (int k = 0; k < n; ++k) {
                const double f = grid()[k];
                if (f < AudibleLow || f > AudibleHigh)
                    continue;
                if (worst < 0
                    || m_weight[k] * std::fabs(m_resid[k])
                        > m_weight[worst] * std::fabs(m_resid[worst]))
                    worst = k;
            }
            const double f = grid()[worst];
            QVector<QPair<double, int>> near;
            for (int b = 0; b < m_count; ++b) {
                if (taken[b])
                    continue;
                const double lo = m_limits[b].minimum, hi = m_limits[b].maximum;
                near.append({ f < lo ? std::log(lo / f) : (f > hi ? std::log(f / hi) : 0.0), b });
            }
            std::stable_sort(near.begin(), near.end(),
                [](const auto &x, const auto &y) { return x.first < y.first; });
            const QVector<Band> before = m_bands;
            const double beforeError = m_error;
            QVector<Band> best;
            double bestError = 0;
            int bestBand = -1;
            for (int c = 0; c < near.size() && c < 2; ++c) {
                const int b = near[c].second;
                start(before);
                Band band = m_bands[b];
                const QVector<int> &types = m_types[b];
                band.type = EqBell;
                if (!types.contains(EqBell))
                    band.type = types.contains(EqLowShelf) ? EqLowShelf : EqHighShelf;
                band.freq = int(std::lround(f));
                band.gain10 = int(std::lround(-10 * m_resid[worst]));
                if (band.gain10 == 0)
                    band.gain10 = m_resid[worst] > 0 ? -1 : 1;
                band.q10 = band.type == EqBell ? 10 : 7;
                normalise(b, &band);
                replace(b, band);
                for (int sweep = 0; sweep < 8; ++sweep) {
                    bool moved = tryParameter(b, Parameter::Gain);
                    moved |= tryParameter(b, Parameter::Freq);
                    moved |= tryParameter(b, Parameter::Q);
                    if (!moved)
                        break;
                }
                if (bestBand < 0 || m_error < bestError) {
                    best = m_bands;
                    bestError = m_error;
                    bestBand = b;
                }
            }
            if (bestBand < 0 || !(bestError < beforeError)) {
                start(before);
                break;
            }
            taken[bestBand] = true;
            start(best);
        }
        return m_bands;
    }

    void start(const QVector<Band> &bands)
    {
        m_bands = bands;
        m_curves.resize(m_count);
        const int n = grid().size();
        m_resid = m_target;
        for (int k = 0; k < n; ++k)
            m_resid[k] = -m_target[k];
        for (int b = 0; b < m_count; ++b) {
            normalise(b, &m_bands[b]);
            m_curves[b].resize(n);
            curveOf(m_bands[b], m_curves[b].data());
            for (int k = 0; k < n; ++k)
                m_resid[k] += m_curves[b][k];
        }
        m_error = errorOf(m_resid.constData());
        resetSteps();
    }

    // Levenberg-Marquardt over every band's frequency, gain and Q at once, in
    // finer steps than the controls' (0.1 Hz, 0.1 dB, Q 0.001: what the
    // designer resolves), with the Jacobian from differences of the fixed-
    // point curves; the Qs are then rounded to the controls' steps and the
    // frequencies and gains refined again around them. The bands are then
    // rounded to the controls' steps; the pattern search finishes from there.
    void refine(int iterations = 30)
    {
        QVector<Fine> fine(m_count);
        for (int b = 0; b < m_count; ++b)
            fine[b] = { m_bands[b].type, double(m_bands[b].freq), m_bands[b].gain10 / 10.0,
                m_bands[b].q10 / 10.0 };
        levenbergMarquardt(&fine, iterations);
        QVector<Band> rounded(m_count);
        for (int b = 0; b < m_count; ++b) {
            rounded[b] = { fine[b].type, int(std::lround(fine[b].freq)),
                int(std::lround(fine[b].gain * 10)), int(std::lround(fine[b].q * 10)) };
        }
        const QVector<Band> before = m_bands;
        const double beforeError = m_error;
        start(rounded);
        if (m_error > beforeError)
            start(before);
    }

    // Restarts between the controls' steps: a few bands of the best fine
    // bands moved anywhere within their limits, the joint refinement, the
    // better kept; the bands are rounded once at the end.
    void fineHops(std::mt19937 &random, int stopAt)
    {
        QVector<Fine> best(m_count);
        for (int b = 0; b < m_count; ++b)
            best[b] = { m_bands[b].type, double(m_bands[b].freq), m_bands[b].gain10 / 10.0,
                m_bands[b].q10 / 10.0 };
        double bestError = levenbergMarquardt(&best, 4 * HopIterations);
        std::uniform_int_distribution<int> pickBand(0, m_count - 1);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        while (m_evaluations < stopAt && !stopped()) {
            QVector<Fine> fine = best;
            const int moves = 1 + int(unit(random) * 3);
            for (int i = 0; i < moves; ++i) {
                const int b = pickBand(random);
                Fine &f = fine[b];
                const QVector<int> &types = m_types[b];
                f.type = types[int(unit(random) * types.size()) % types.size()];
                const double lo = m_limits[b].minimum, hi = m_limits[b].maximum;
                f.freq = lo * std::pow(hi / lo, unit(random));
                f.q = 0.3 * std::pow(40.0, unit(random));
                if (std::fabs(f.gain) < 0.05)
                    f.gain = unit(random) < 0.5 ? -3 : 3;
                clampFine(b, &f);
            }
            const double error = levenbergMarquardt(&fine, HopIterations);
            if (error < bestError) {
                best = fine;
                bestError = error;
            }
        }
        QVector<Band> rounded(m_count);
        for (int b = 0; b < m_count; ++b) {
            rounded[b] = { best[b].type, int(std::lround(best[b].freq)),
                int(std::lround(best[b].gain * 10)), int(std::lround(best[b].q * 10)) };
        }
        const QVector<Band> before = m_bands;
        const double beforeError = m_error;
        start(rounded);
        polish();
        descend();
        if (m_error >= beforeError)
            start(before);
    }

    // Levenberg-Marquardt from fine, which it leaves at the best it found;
    // returns that error.
    double levenbergMarquardt(QVector<Fine> *fineOut, int iterations)
    {
        const int n = grid().size();
        QVector<Fine> &fine = *fineOut;
        QVector<QVector<double>> curves(m_count, QVector<double>(n));
        QVector<double> resid(n);
        auto errorNow = [&] {
            double *r = resid.data();
            const double *t = m_target.constData();
            for (int k = 0; k < n; ++k)
                r[k] = -t[k];
            for (const QVector<double> &c : qAsConst(curves)) {
                const double *band = c.constData();
                for (int k = 0; k < n; ++k)
                    r[k] += band[k];
            }
            return errorOf(r);
        };
        for (int b = 0; b < m_count; ++b)
            fineCurve(b, fine[b], curves[b].data());
        double error = errorNow();
        double damping = 1e-2;
        QVector<double> column(n);
        bool qLocked = false;
        for (int it = 0; !stopped(); ++it) {
            if (it == iterations) {
                if (qLocked)
                    break;
                // Q to the controls' steps now, while frequencies and gains
                // can still move to make up for it.
                qLocked = true;
                it = iterations / 2;
                for (int b = 0; b < m_count; ++b) {
                    const Fine was = fine[b];
                    fine[b].q = std::round(fine[b].q * 10) / 10;
                    clampFine(b, &fine[b]);
                    if (!(fine[b] == was))
                        fineCurve(b, fine[b], curves[b].data());
                }
                error = errorNow();
                damping = 1e-2;
            }
            // Parameters: (band, 0 log frequency | 1 gain | 2 log Q); a flat
            // band moves only its gain.
            QVector<QPair<int, int>> params;
            for (int b = 0; b < m_count; ++b) {
                const bool pass = isPass(fine[b].type);
                const bool flat = !pass && std::fabs(fine[b].gain) < 0.05;
                if (!flat)
                    params.append({ b, 0 });
                if (!pass)
                    params.append({ b, 1 });
                if (!flat && !qLocked)
                    params.append({ b, 2 });
            }
            const int m = params.size();
            QVector<QVector<double>> jacobian(m, QVector<double>(n));
            for (int p = 0; p < m; ++p) {
                const int b = params[p].first;
                Fine moved = fine[b];
                const double step = nudge(b, &moved, params[p].second);
                fineCurve(b, moved, column.data());
                double *row = jacobian[p].data();
                const double *now = curves.at(b).constData();
                for (int k = 0; k < n; ++k)
                    row[k] = step != 0 ? (column[k] - now[k]) / step : 0.0;
            }
            QVector<double> a, g;
            normalEquations(jacobian, m_weight, resid, &a, &g);
            // A parameter held at a limit that the step would push further
            // out stays where it is: clamped afterwards, its share of the
            // step would spoil the others' and stall the descent there.
            for (int p = 0; p < m; ++p) {
                const int b = params[p].first;
                const int side = atLimit(b, fine[b], params[p].second);
                if (side == 0 || (side < 0) != (g[p] < 0))
                    continue;
                for (int q = 0; q < m; ++q)
                    a[p * m + q] = a[q * m + p] = 0;
                a[p * m + p] = 1;
                g[p] = 0;
            }
            bool improved = false;
            for (int attempt = 0; attempt < 6 && !improved; ++attempt) {
                QVector<double> x;
                if (!solveDamped(a, g, damping, &x)) {
                    damping *= 4;
                    continue;
                }
                QVector<Fine> trial = fine;
                for (int p = 0; p < m; ++p)
                    shift(params[p].first, &trial[params[p].first], params[p].second, x[p]);
                QVector<QVector<double>> before = curves;
                for (int b = 0; b < m_count; ++b) {
                    if (!(trial[b] == fine[b]))
                        fineCurve(b, trial[b], curves[b].data());
                }
                const double trialError = errorNow();
                if (trialError < error) {
                    improved = error - trialError > 1e-3 * error;
                    fine = trial;
                    error = trialError;
                    damping = std::max(1e-7, damping / 3);
                    if (!improved)
                        break;
                } else {
                    curves = before;
                    errorNow();
                    damping *= 4;
                }
            }
            // Settled: on to rounding the Qs, or done once they are.
            if (!improved)
                it = std::max(it, iterations - 1);
        }
        return error;
    }

    // Rounding costs more than the search's last gains at low errors: a Q
    // step of 0.1 is 15 % at Q 0.7, and the pattern search moves one control
    // at a time, so a band whose Q must round down cannot take the frequency
    // and gain that would make up for it. Here every control's one-step
    // difference gives a quadratic model of the error over whole steps of
    // all controls together; moves of one or two controls at a time that the
    // model says lower the error are chained until none is left, and the
    // bands they lead to are kept when the true error agrees. The differences
    // are on the controls' own steps, so the model is exact for single steps.
    bool polish(int rounds = 6)
    {
        bool any = false;
        for (int round = 0; round < rounds && !stopped(); ++round) {
            if (!polishOnce())
                break;
            any = true;
        }
        return any;
    }

    // Alternates a joint solve of the gains with a pattern search over every
    // band's gain, frequency and Q, until no step improves.
    void descend(int sweeps = Sweeps)
    {
        for (int i = 0; i < 3; ++i) {
            if (!solveGains())
                break;
        }
        for (int sweep = 0; sweep < sweeps && !stopped(); ++sweep) {
            bool improved = false;
            for (int b = 0; b < m_count; ++b) {
                improved |= tryParameter(b, Parameter::Gain);
                if (m_bands[b].flat())
                    continue;
                improved |= tryParameter(b, Parameter::Freq);
                improved |= tryParameter(b, Parameter::Q);
            }
            if (sweep % 4 == 3)
                improved |= solveGains();
            if (!improved && stepsAtMinimum())
                break;
        }
        polish();
    }

    // Each band that offers more than one type tries the others.
    void tryTypes()
    {
        for (int b = 0; b < m_count; ++b) {
            for (int type : m_types[b]) {
                if (type == m_bands[b].type || stopped())
                    continue;
                const QVector<Band> before = m_bands;
                const double beforeError = m_error;
                Band band = m_bands[b];
                band.type = type;
                if (isPass(type)) {
                    band.q10 = 7;
                } else if (band.gain10 == 0) {
                    band.gain10 = 10;
                }
                normalise(b, &band);
                replace(b, band);
                refine();
                descend(Sweeps / 2);
                if (m_error >= beforeError)
                    start(before);
            }
        }
    }

    // Moves a few bands anywhere within their limits and searches again on
    // the controls' steps; the better bands stay. Slower than the restarts
    // between the steps, but it goes on finding better bands for longer:
    // the longer search runs it.
    void perturb(std::mt19937 &random)
    {
        const QVector<Band> before = m_bands;
        const double beforeError = m_error;
        std::uniform_int_distribution<int> pickBand(0, m_count - 1);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        const int moves = 1 + int(unit(random) * 3);
        QVector<Band> bands = m_bands;
        for (int i = 0; i < moves; ++i) {
            const int b = pickBand(random);
            Band &band = bands[b];
            const QVector<int> &types = m_types[b];
            band.type = types[int(unit(random) * types.size()) % types.size()];
            const double lo = m_limits[b].minimum, hi = m_limits[b].maximum;
            band.freq = int(std::lround(lo * std::pow(hi / lo, unit(random))));
            band.q10 = int(std::lround(3 * std::pow(40.0, unit(random))));
            if (band.gain10 == 0)
                band.gain10 = unit(random) < 0.5 ? -30 : 30;
        }
        start(bands);
        refine();
        descend();
        if (m_error >= beforeError)
            start(before);
    }

    // Whether the caller asked the fit to stop; every loop ends at its next
    // check and the bands stay the best found so far.
    bool stopped() const { return m_cancel && m_cancel->load(std::memory_order_relaxed); }

    double error() const { return m_error; }
    int evaluations() const { return m_evaluations; }
    const QVector<Band> &bands() const { return m_bands; }

private:
    enum class Parameter { Gain, Freq, Q };

    double qCeiling(int type) const { return (isPass(type) ? PassQHighest : QHighest) / 10.0; }

    // Keeps a fine band within its limits, on the designer's own steps.
    void clampFine(int b, Fine *f) const
    {
        f->freq
            = std::round(
                  qBound(double(m_limits[b].minimum), f->freq, double(m_limits[b].maximum)) * 10)
            / 10;
        f->gain
            = isPass(f->type) ? EqPassBandGain : std::round(qBound(-12.0, f->gain, 12.0) * 10) / 10;
        f->q = std::round(qBound(QLowest / 10.0, f->q, qCeiling(f->type)) * 1000) / 1000;
    }

    void fineCurve(int, const Fine &f, double *out)
    {
        ++m_evaluations;
        EqBandState s;
        s.type = f.type;
        s.freq = f.freq;
        s.gain = isPass(f.type) ? EqPassBandGain : f.gain;
        s.q = f.q;
        s.enabled = isPass(f.type) || f.gain != 0;
        // The designer truncates: half a step up keeps 45.3 Hz at 453.
        s.freq += 0.004;
        s.q += 0.0004;
        if (!isPass(f.type))
            s.gain += f.gain > 0 ? 0.004 : (f.gain < 0 ? -0.004 : 0);
        bandCurve(s, out);
    }

    // Moves one parameter a small step for a difference quotient; returns
    // the step actually taken, in the parameter's own unit (log Hz, dB, log Q).
    double nudge(int b, Fine *f, int kind) const
    {
        const Fine before = *f;
        if (kind == 0) {
            const double up = f->freq * 1.03 <= m_limits[b].maximum ? 1.03 : 1 / 1.03;
            f->freq *= up;
        } else if (kind == 1) {
            f->gain += f->gain + 0.5 <= 12 ? 0.5 : -0.5;
        } else {
            f->q *= f->q * 1.05 <= qCeiling(f->type) ? 1.05 : 1 / 1.05;
        }
        clampFine(b, f);
        if (kind == 0)
            return std::log(f->freq / before.freq);
        if (kind == 1)
            return f->gain - before.gain;
        return std::log(f->q / before.q);
    }

    // -1 when the parameter is at its lower limit, 1 at its upper, else 0.
    int atLimit(int b, const Fine &f, int kind) const
    {
        double value = f.q, lo = QLowest / 10.0, hi = qCeiling(f.type);
        if (kind == 0)
            value = f.freq, lo = m_limits[b].minimum, hi = m_limits[b].maximum;
        else if (kind == 1)
            value = f.gain, lo = -12.0, hi = 12.0;
        const double slack = 1e-6 * hi;
        return value <= lo + slack ? -1 : (value >= hi - slack ? 1 : 0);
    }

    void shift(int b, Fine *f, int kind, double delta) const
    {
        if (kind == 0)
            f->freq *= std::exp(qBound(-0.7, delta, 0.7));
        else if (kind == 1)
            f->gain += qBound(-6.0, delta, 6.0);
        else
            f->q *= std::exp(qBound(-1.0, delta, 1.0));
        clampFine(b, f);
    }
    struct Steps {
        double gain = 20; // 0.1 dB units
        double freq = 0.2; // log ratio
        double q = 0.35; // log ratio
    };

    void normalise(int b, Band *band) const
    {
        band->freq = qBound(m_limits[b].minimum, band->freq, m_limits[b].maximum);
        if (isPass(band->type)) {
            band->gain10 = 1;
            band->q10 = qBound(QLowest, band->q10, PassQHighest);
        } else {
            band->gain10 = qBound(-GainSteps, band->gain10, GainSteps);
            band->q10 = qBound(QLowest, band->q10, QHighest);
        }
    }

    // A band's curve, from the cache when this band was met before: the
    // searches come back to the same bands often (each step tried both ways,
    // every band revisited each sweep), and a curve costs far more than a
    // look-up. Only computed curves count as evaluations.
    void curveOf(const Band &band, double *out)
    {
        const int n = grid().size();
        const quint64 key = quint64(band.type) << 48 | quint64(quint32(band.freq)) << 24
            | quint64(quint16(band.gain10 + 0x8000)) << 8 | quint64(quint8(band.q10));
        const auto hit = m_cacheIndex.constFind(key);
        if (hit != m_cacheIndex.constEnd()) {
            std::copy_n(m_cache.constData() + std::size_t(*hit) * n, n, out);
            return;
        }
        ++m_evaluations;
        bandCurve(toState(band), out);
        if (m_cacheIndex.size() >= CacheCurves)
            m_cacheIndex.clear();
        const int slot = m_cacheIndex.size();
        if (m_cache.size() < (slot + 1) * n)
            m_cache.resize((slot + 1) * n);
        std::copy_n(out, n, m_cache.data() + std::size_t(slot) * n);
        m_cacheIndex.insert(key, slot);
    }

    double errorOf(const double *resid) const
    {
        double sum = 0;
        const int n = grid().size();
        const double *w = m_weight.constData();
        for (int k = 0; k < n; ++k)
            sum += w[k] * resid[k] * resid[k];
        return sum;
    }

    // Puts band in slot b whatever the error.
    void replace(int b, const Band &band)
    {
        const int n = grid().size();
        curveOf(band, m_scratch.data());
        for (int k = 0; k < n; ++k)
            m_resid[k] += m_scratch[k] - m_curves[b][k];
        std::swap(m_curves[b], m_scratch);
        m_bands[b] = band;
        m_error = errorOf(m_resid.constData());
    }

    // Takes band into slot b when it lowers the error.
    bool tryBand(int b, Band band)
    {
        normalise(b, &band);
        if (band == m_bands[b] || (band.flat() && m_bands[b].flat()))
            return false;
        curveOf(band, m_scratch.data());
        const int n = grid().size();
        const double *old = m_curves[b].constData();
        const double *now = m_scratch.constData();
        const double *resid = m_resid.constData();
        const double *weight = m_weight.constData();
        double sum = 0;
        for (int k = 0; k < n; ++k) {
            const double r = resid[k] - old[k] + now[k];
            sum += weight[k] * r * r;
        }
        if (!(sum < m_error * (1 - 1e-12)))
            return false;
        double *moved = m_resid.data();
        for (int k = 0; k < n; ++k)
            moved[k] += now[k] - old[k];
        std::swap(m_curves[b], m_scratch);
        m_bands[b] = band;
        m_error = sum;
        return true;
    }

    Band moved(const Band &band, Parameter p, int direction, double step) const
    {
        Band out = band;
        switch (p) {
        case Parameter::Gain:
            out.gain10 += direction * std::max(1, int(std::lround(step)));
            break;
        case Parameter::Freq: {
            const int f = int(std::lround(band.freq * std::exp(direction * step)));
            out.freq = f == band.freq ? band.freq + direction : f;
            break;
        }
        case Parameter::Q: {
            const int q = int(std::lround(band.q10 * std::exp(direction * step)));
            out.q10 = q == band.q10 ? band.q10 + direction : q;
            break;
        }
        }
        return out;
    }

    double &stepOf(int b, Parameter p)
    {
        Steps &s = m_steps[b];
        return p == Parameter::Gain ? s.gain : (p == Parameter::Freq ? s.freq : s.q);
    }

    // One pattern move: a step each way; a step that helps is repeated with
    // growing length, one that fails in both directions halves.
    bool tryParameter(int b, Parameter p)
    {
        if (p == Parameter::Gain && isPass(m_bands[b].type))
            return false;
        double &step = stepOf(b, p);
        for (int direction : { 1, -1 }) {
            if (!tryBand(b, moved(m_bands[b], p, direction, step)))
                continue;
            double length = step;
            for (int i = 0; i < 8; ++i) {
                length *= 2;
                if (!tryBand(b, moved(m_bands[b], p, direction, length)))
                    break;
            }
            step = std::max(step, length / 4);
            return true;
        }
        step = std::max(minimumStep(p), step / 2);
        return false;
    }

    static double minimumStep(Parameter p) { return p == Parameter::Gain ? 1.0 : 0.002; }

    bool stepsAtMinimum() const
    {
        for (const Steps &s : m_steps) {
            if (s.gain > minimumStep(Parameter::Gain) || s.freq > minimumStep(Parameter::Freq)
                || s.q > minimumStep(Parameter::Q))
                return false;
        }
        return true;
    }

    void resetSteps() { m_steps = QVector<Steps>(m_count); }

    // The controls the polish moves: band, parameter, and how far each may go
    // from the band as it is (in steps) before leaving its limits.
    struct Coordinate {
        int band;
        Parameter parameter;
        int down;
        int up;
    };

    static int &unitOf(Band &band, Parameter p)
    {
        return p == Parameter::Gain ? band.gain10 : (p == Parameter::Freq ? band.freq : band.q10);
    }

    bool polishOnce()
    {
        const int n = grid().size();
        QVector<Coordinate> coords;
        for (int b = 0; b < m_count; ++b) {
            const Band &band = m_bands[b];
            const bool pass = isPass(band.type);
            const int qTop = pass ? PassQHighest : QHighest;
            if (!pass)
                coords.append(
                    { b, Parameter::Gain, band.gain10 + GainSteps, GainSteps - band.gain10 });
            if (band.flat())
                continue;
            coords.append({ b, Parameter::Freq, band.freq - m_limits[b].minimum,
                m_limits[b].maximum - band.freq });
            coords.append({ b, Parameter::Q, band.q10 - QLowest, qTop - band.q10 });
        }
        const int m = coords.size();
        QVector<QVector<double>> jacobian(m, QVector<double>(n));
        QVector<double> up(n), down(n);
        for (int i = 0; i < m; ++i) {
            const Coordinate &c = coords[i];
            Band hi = m_bands[c.band], lo = hi;
            const int stepUp = c.up > 0 ? 1 : 0, stepDown = c.down > 0 ? 1 : 0;
            unitOf(hi, c.parameter) += stepUp;
            unitOf(lo, c.parameter) -= stepDown;
            double *row = jacobian[i].data();
            if (stepUp + stepDown == 0) {
                std::fill_n(row, n, 0.0);
                continue;
            }
            curveOf(hi, up.data());
            curveOf(lo, down.data());
            const double span = stepUp + stepDown;
            for (int k = 0; k < n; ++k)
                row[k] = (up[k] - down[k]) / span;
        }
        QVector<double> a, g;
        normalEquations(jacobian, m_weight, m_resid, &a, &g);
        // Model: error(d) = error + 2 d.b + d.A.d with b = -g; grad holds
        // A d + b for the moves chained so far.
        const QVector<int> rounded = modelRounding(a, g, coords);
        QVector<int> best;
        double bestModel = 0;
        for (const QVector<int> &from : { QVector<int>(m, 0), rounded }) {
            QVector<int> d = from;
            const double value = chainMoves(a, g, coords, &d);
            if (best.isEmpty() || value < bestModel) {
                best = d;
                bestModel = value;
            }
        }
        if (!(bestModel < -1e-9 * std::max(m_error, 1e-12)))
            return false;
        const QVector<int> &d = best;
        const QVector<Band> before = m_bands;
        const double beforeError = m_error;
        QVector<Band> bands = m_bands;
        for (int i = 0; i < m; ++i)
            unitOf(bands[coords[i].band], coords[i].parameter) += d[i];
        for (int b = 0; b < m_count; ++b) {
            if (!(bands[b] == m_bands[b]))
                replace(b, bands[b]);
        }
        if (m_error < beforeError * (1 - 1e-12))
            return true;
        start(before);
        return false;
    }

    // The model's change of the error for whole steps d: 2 d.b + d.A.d with
    // b = -g.
    static double modelChange(
        const QVector<double> &a, const QVector<double> &g, const QVector<int> &d)
    {
        const int m = d.size();
        double sum = 0;
        for (int i = 0; i < m; ++i) {
            if (d[i] == 0)
                continue;
            double ad = 0;
            for (int j = 0; j < m; ++j)
                ad += a[i * m + j] * d[j];
            sum += d[i] * (ad - 2 * g[i]);
        }
        return sum;
    }

    // Rounds the model's unconstrained best one control at a time: each
    // control, the most sensitive first, takes the whole step on either side
    // of where the others, re-solved with the controls already fixed, want it,
    // whichever leaves the lower model error.
    static QVector<int> modelRounding(
        const QVector<double> &a, const QVector<double> &g, const QVector<Coordinate> &coords)
    {
        const int m = g.size();
        QVector<int> order(m);
        for (int i = 0; i < m; ++i)
            order[i] = i;
        std::stable_sort(
            order.begin(), order.end(), [&](int i, int j) { return a[i * m + i] > a[j * m + j]; });
        QVector<int> d(m, 0);
        QVector<bool> fixed(m, false);
        // The free controls' best given the fixed ones, and the model value.
        auto solveFree = [&](QVector<double> *x) {
            QVector<int> freeIndex;
            for (int i = 0; i < m; ++i) {
                if (!fixed[i])
                    freeIndex.append(i);
            }
            const int f = freeIndex.size();
            x->fill(0.0, m);
            for (int i = 0; i < m; ++i) {
                if (fixed[i])
                    (*x)[i] = d[i];
            }
            if (f == 0)
                return;
            QVector<double> sub(f * f), rhs(f);
            for (int r = 0; r < f; ++r) {
                const int i = freeIndex[r];
                double v = g[i];
                for (int j = 0; j < m; ++j) {
                    if (fixed[j])
                        v -= a[i * m + j] * d[j];
                }
                rhs[r] = v;
                for (int c = 0; c < f; ++c)
                    sub[r * f + c] = a[i * m + freeIndex[c]];
            }
            QVector<double> y;
            if (!solveDamped(sub, rhs, 1e-6, &y))
                return;
            for (int r = 0; r < f; ++r) {
                const int i = freeIndex[r];
                (*x)[i] = qBound(double(-coords[i].down), y[r], double(coords[i].up));
            }
        };
        QVector<double> x;
        for (int i : order) {
            solveFree(&x);
            const int lo = int(std::floor(x[i])), hi = lo + 1;
            double bestValue = 0;
            int bestStep = 0;
            bool first = true;
            for (int step : { lo, hi }) {
                if (step < -coords[i].down || step > coords[i].up)
                    continue;
                d[i] = step;
                fixed[i] = true;
                QVector<double> rest;
                solveFree(&rest);
                // The model at the rest's continuous best, the fixed
                // controls whole.
                double value = 0;
                for (int r = 0; r < m; ++r) {
                    double ar = 0;
                    for (int c = 0; c < m; ++c)
                        ar += a[r * m + c] * rest[c];
                    value += rest[r] * (ar - 2 * g[r]);
                }
                if (first || value < bestValue) {
                    bestValue = value;
                    bestStep = step;
                    first = false;
                }
                fixed[i] = false;
            }
            d[i] = first ? 0 : bestStep;
            fixed[i] = true;
        }
        return d;
    }

    // Chains the single and paired whole steps the model says lower the
    // error, from d; returns the model's change of the error at the end.
    static double chainMoves(const QVector<double> &a, const QVector<double> &g,
        const QVector<Coordinate> &coords, QVector<int> *dOut)
    {
        const int m = g.size();
        QVector<int> &d = *dOut;
        QVector<double> grad(m);
        for (int i = 0; i < m; ++i) {
            double ad = 0;
            for (int j = 0; j < m; ++j)
                ad += a[i * m + j] * d[j];
            grad[i] = ad - g[i];
        }
        auto allowed = [&](int i, int s) {
            const int next = d[i] + s;
            return next >= -coords[i].down && next <= coords[i].up;
        };
        auto apply = [&](int i, int s) {
            d[i] += s;
            for (int k = 0; k < m; ++k)
                grad[k] += s * a[k * m + i];
        };
        const double tiny = 1e-12;
        for (int pass = 0; pass < 200; ++pass) {
            double bestGain = -tiny;
            int bi = -1, bj = -1, bsi = 0, bsj = 0;
            for (int i = 0; i < m; ++i) {
                const double aii = a[i * m + i];
                for (int si : { 1, -1 }) {
                    if (!allowed(i, si))
                        continue;
                    const double single = 2 * si * grad[i] + aii;
                    if (single < bestGain) {
                        bestGain = single;
                        bi = i, bsi = si, bj = -1;
                    }
                    for (int j = i + 1; j < m; ++j) {
                        const double aij = a[i * m + j];
                        for (int sj : { 1, -1 }) {
                            if (!allowed(j, sj))
                                continue;
                            const double pair
                                = single + 2 * sj * grad[j] + a[j * m + j] + 2 * si * sj * aij;
                            if (pair < bestGain) {
                                bestGain = pair;
                                bi = i, bsi = si, bj = j, bsj = sj;
                            }
                        }
                    }
                }
            }
            if (bi < 0)
                break;
            apply(bi, bsi);
            if (bj >= 0)
                apply(bj, bsj);
        }
        return modelChange(a, g, d);
    }

    // A damped Gauss-Newton step on all gains at once: the bands' dB
    // responses are close to proportional to their gains, so one solve lands
    // near the best gains for the current frequencies and Qs.
    bool solveGains()
    {
        QVector<int> free;
        for (int b = 0; b < m_count; ++b) {
            if (!isPass(m_bands[b].type))
                free.append(b);
        }
        const int m = free.size();
        if (m == 0)
            return false;
        const int n = grid().size();
        QVector<QVector<double>> jacobian(m, QVector<double>(n));
        QVector<double> up(n), down(n);
        for (int i = 0; i < m; ++i) {
            Band hi = m_bands[free[i]], lo = hi;
            hi.gain10 = std::min(GainSteps, hi.gain10 + 10);
            lo.gain10 = std::max(-GainSteps, lo.gain10 - 10);
            curveOf(hi, up.data());
            curveOf(lo, down.data());
            const double span = (hi.gain10 - lo.gain10) / 10.0;
            double *row = jacobian[i].data();
            for (int k = 0; k < n; ++k)
                row[k] = (up[k] - down[k]) / span;
        }
        QVector<double> a, g;
        normalEquations(jacobian, m_weight, m_resid, &a, &g);
        const QVector<Band> before = m_bands;
        const double beforeError = m_error;
        for (double damping : { 1e-3, 1e-1, 1.0 }) {
            QVector<double> x;
            if (!solveDamped(a, g, damping, &x))
                continue;
            bool changed = false;
            for (int i = 0; i < m; ++i) {
                Band band = m_bands[free[i]];
                band.gain10
                    = qBound(-GainSteps, band.gain10 + int(std::lround(10 * x[i])), GainSteps);
                if (!(band == m_bands[free[i]])) {
                    replace(free[i], band);
                    changed = true;
                }
            }
            if (changed && m_error < beforeError * (1 - 1e-9))
                return true;
            if (changed)
                start(before);
        }
        return false;
    }

    QVector<double> m_target;
    const std::atomic<bool> *m_cancel;
    int m_count;
    QVector<EqFreqLimits> m_limits;
    QVector<QVector<int>> m_types;
    QVector<int> m_centres;
    QVector<double> m_weight;
    QVector<Band> m_bands;
    QVector<QVector<double>> m_curves;
    QVector<double> m_resid; // summed curve minus target
    QVector<double> m_scratch;
    QVector<Steps> m_steps;
    double m_error = 0;
    int m_evaluations = 0;
    QHash<quint64, int> m_cacheIndex; // band -> its curve's slot in m_cache
    QVector<double> m_cache;
};

bool inAudibleRange(double f)
{
    return f >= AudibleLow && f <= AudibleHigh;
}

} // namespace

double EqFitResult::preampNeeded() const
{
    return peak > 0 ? std::ceil(peak * 10 - 1e-9) / 10 : 0.0;
}

QVector<double> eqBandsCurve(const QVector<EqBandState> &bands)
{
    const int n = grid().size();
    QVector<double> total(n, 0.0), one(n);
    for (const EqBandState &band : bands) {
        bandCurve(band, one.data());
        for (int k = 0; k < n; ++k)
            total[k] += one[k];
    }
    return total;
}

void eqCurveErrors(
    const QVector<double> &curve, const QVector<double> &target, double *rms, double *max)
{
    double sum = 0, worst = 0;
    int count = 0;
    for (int k = 0; k < grid().size() && k < curve.size() && k < target.size(); ++k) {
        if (!inAudibleRange(grid()[k]))
            continue;
        const double e = std::fabs(curve[k] - target[k]);
        sum += e * e;
        worst = std::max(worst, e);
        ++count;
    }
    *rms = count ? std::sqrt(sum / count) : 0.0;
    *max = worst;
}

QVector<EqFitMiss> eqUnrepresentableFilters(const QVector<EqProfileFilter> &filters, int bank)
{
    const int count = EqBank::bandCount(bank);
    const QVector<EqFreqLimits> limits = eqFrequencyLimits(eqBandCentres(bank));
    QVector<EqProfileFilter> active;
    for (const EqProfileFilter &f : filters) {
        if (f.enabled)
            active.append(f);
    }
    // The bands each filter could sit in, then as many filters as possible
    // each in a band of its own (augmenting paths; a handful of each).
    QVector<QVector<int>> homes(active.size());
    QVector<int> lowest(active.size(), 0), highest(active.size(), 0);
    for (int i = 0; i < active.size(); ++i) {
        for (int b = 0; b < count; ++b) {
            if (!eqOfferedTypes(bank, b).contains(active[i].type))
                continue;
            if (lowest[i] == 0)
                lowest[i] = limits[b].minimum;
            highest[i] = limits[b].maximum;
            if (active[i].freq >= limits[b].minimum && active[i].freq <= limits[b].maximum)
                homes[i].append(b);
        }
    }
    QVector<int> holder(count, -1);
    std::function<bool(int, QVector<bool> &)> place = [&](int i, QVector<bool> &seen) {
        for (int b : homes[i]) {
            if (seen[b])
                continue;
            seen[b] = true;
            if (holder[b] < 0 || place(holder[b], seen)) {
                holder[b] = i;
                return true;
            }
        }
        return false;
    };
    QVector<bool> placed(active.size(), false);
    for (int i = 0; i < active.size(); ++i) {
        QVector<bool> seen(count, false);
        place(i, seen);
    }
    for (int b = 0; b < count; ++b) {
        if (holder[b] >= 0)
            placed[holder[b]] = true;
    }

    QVector<EqFitMiss> misses;
    for (int i = 0; i < active.size(); ++i) {
        const EqProfileFilter &f = active[i];
        const QString type = eqFilterTypeText(f.type);
        QStringList why;
        if (!isPass(f.type) && std::fabs(f.gain) > EqGainMaximum)
            why << QCoreApplication::translate("EqFit", "gain %1 dB is beyond ±12 dB").arg(f.gain);
        if (isPass(f.type) && f.q > PassQHighest / 10.0)
            why << QCoreApplication::translate(
                "EqFit", "Q %1 is above 5, where HP and LP bands draw flat")
                       .arg(f.q);
        else if (f.q > EqQMaximum)
            why << QCoreApplication::translate("EqFit", "Q %1 is above 12").arg(f.q);
        if (f.q < QLowest / 10.0)
            why << QCoreApplication::translate("EqFit", "Q %1 is below 0.2, where bands draw flat")
                       .arg(f.q);
        if (lowest[i] == 0)
            why << QCoreApplication::translate("EqFit", "no band offers %1").arg(type);
        else if (homes[i].isEmpty())
            why << QCoreApplication::translate("EqFit", "%1 bands reach only %2 to %3 Hz")
                       .arg(type)
                       .arg(lowest[i])
                       .arg(highest[i]);
        else if (!placed[i])
            why << QCoreApplication::translate("EqFit", "its band already holds another filter");
        if (!why.isEmpty()) {
            misses.append({ f.line,
                QStringLiteral("%1 %2 Hz: %3")
                    .arg(type)
                    .arg(f.freq)
                    .arg(why.join(QStringLiteral("; "))) });
        }
    }
    return misses;
}

EqFitResult fitEqualizer(const QVector<double> &target, int bank,
    const QVector<EqProfileFilter> &filters, const EqFitOptions &options)
{
    Fitter fitter(target, bank, options.cancel);
    QVector<QVector<Band>> starts { fitter.centreStart() };
    if (!filters.isEmpty())
        starts.append(fitter.filterStart(filters));
    starts.append(fitter.greedyStart());
    QVector<Band> best;
    double bestError = 0;
    // From each start, the pattern search alone and after the joint
    // refinement: they end in different valleys often enough that taking
    // the better pays for the second search.
    for (const QVector<Band> &start : starts) {
        for (bool refined : { false, true }) {
            fitter.start(start);
            if (refined)
                fitter.refine();
            fitter.descend();
            if (best.isEmpty() || fitter.error() < bestError) {
                best = fitter.bands();
                bestError = fitter.error();
            }
        }
    }
    fitter.start(best);
    fitter.tryTypes();
    // The starts leave bands in the valley nearest where they began; moving
    // a few of them anywhere within their limits and refining again finds
    // better ones. A fixed number of band evaluations (at least as many
    // again as the fit so far) from a fixed seed, so a profile always fits
    // the same way.
    std::mt19937 hops(HopSeed);
    fitter.fineHops(
        hops, std::max(2 * fitter.evaluations(), HopEvaluationsPerBand * EqBank::bandCount(bank)));
    const int stop = fitter.evaluations() + options.extraEvaluations;
    std::mt19937 random(options.seed);
    while (fitter.evaluations() < stop && !fitter.stopped())
        fitter.perturb(random);

    EqFitResult result;
    for (const Band &band : fitter.bands())
        result.bands.append(toState(band));
    result.target = target;
    result.curve = eqBandsCurve(result.bands);
    eqCurveErrors(result.curve, target, &result.rmsError, &result.maxError);
    result.peak = -1e9;
    for (int k = 0; k < grid().size(); ++k) {
        if (grid()[k] >= AudibleLow && grid()[k] <= PeakTop)
            result.peak = std::max(result.peak, result.curve[k]);
    }
    result.misses = eqUnrepresentableFilters(filters, bank);
    result.evaluations = fitter.evaluations();
    result.cancelled = fitter.stopped();
    return result;
}

EqFitResult fitEqProfile(const EqProfile &profile, int bank, const EqFitOptions &options)
{
    return fitEqualizer(eqProfileTarget(profile), bank, profile.filters, options);
}
