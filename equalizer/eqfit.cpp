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
// The fit's own restarts from moved bands: the seed, and a bound on the
// rounds should the cache answer every curve of a round.
constexpr quint32 HopSeed = 7;
constexpr int HopRounds = 200;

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
    // point curves. The bands are then rounded to the controls' steps; the
    // pattern search finishes from there.
    void refine(int iterations = 30)
    {
        const int n = grid().size();
        QVector<Fine> fine(m_count);
        for (int b = 0; b < m_count; ++b)
            fine[b] = { m_bands[b].type, double(m_bands[b].freq), m_bands[b].gain10 / 10.0,
                m_bands[b].q10 / 10.0 };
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
        for (int it = 0; it < iterations && !stopped(); ++it) {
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
                if (!flat)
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
                    improved = error - trialError > 1e-6 * error;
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
            if (!improved)
                break;
        }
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

    // Moves a few bands anywhere within their limits and searches again; the
    // better bands stay.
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

    double qCeiling(int type) const { return (isPass(type) ? PassQHighest : QHighest) / 10.0; }

    // Keeps a fine band within its limits, on the designer's own steps.
    void clampFine(int b, Fine *f) const
    {
        f->freq
            = std::round(
                  qBound(double(m_limits[b].minimum), f->freq, double(m_limits[b].maximum)) * 10)
            / 10;
        f->gain = std::round(qBound(-12.0, f->gain, 12.0) * 10) / 10;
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
    // a few of them anywhere within their limits and searching again finds
    // better ones (the best of a search 100 times as long is mostly found
    // this way). As many evaluations again as the fit so far, from a fixed
    // seed, so a profile always fits the same way.
    std::mt19937 hops(HopSeed);
    const int hopStop = 2 * fitter.evaluations();
    for (int round = 0; round < HopRounds && fitter.evaluations() < hopStop && !fitter.stopped();
         ++round)
        fitter.perturb(hops);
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
