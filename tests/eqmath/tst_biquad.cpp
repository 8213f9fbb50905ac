/*
 * Tests the fixed-point biquad designer and the response curves built on it. literalDesign
 * restates the integer coefficient design in plain int64 arithmetic so designBiquad can be checked
 * bit for bit, and cookbookDb evaluates the floating-point textbook filter at one frequency so
 * plotted curves can be checked in dB. Most tests turn a user-facing band from bandOf into device
 * parameters with bandParams, then design coefficients directly or build a curve through
 * EqCurveState via curveOf, and compare over the shared frequency grid. Other tests pin the flat
 * fallbacks, parameter truncation, unknown types, finiteness on arbitrary input and the summing of
 * band curves.
 */
#include "equalizer/biquad.h"
#include "equalizer/eqbank.h"
#include "equalizer/responsecurve.h"

#include <QtTest>

#include <climits>
#include <cmath>
#include <complex>

namespace {

// Written out rather than taken from a platform macro; the angle and the cookbook reference below
// both use this one value.
constexpr double Pi = 3.14159265358979323846;

// A literal transcription of the firmware's design in plain int64 arithmetic,
// valid wherever nothing overflows (all values the controls produce). The
// library's guarded version must give the very same bits.
BiquadCoeffs literalDesign(const BiquadParams &p)
{
    BiquadCoeffs c;
    const bool pass = p.type == EqLowPass || p.type == EqHighPass;
    const bool shelf = p.type == EqLowShelf || p.type == EqHighShelf;
    const int64_t fs10 = int64_t(p.sampleRate) * 10;
    // Phase is freq/fs scaled to a full 32-bit turn. Bell and shelf types use 2^32, so theta is
    // the full w0; pass types use 2^31, so theta is w0/2, which the tan(theta) step below needs.
    // Example: 1000 Hz at 46875 Hz gives freq10 10000, fs10 468750 and phase 91625968, so theta is
    // about 0.13404 rad.
    const int32_t phase = int32_t(int64_t(p.freq10) * (int64_t(1) << (pass ? 31 : 32)) / fs10);
    const double theta = phase * Pi / 2147483648.0;
    // Sine in 31 fraction bits, truncated toward zero like the integer design.
    const int64_t s = int64_t(std::trunc(std::sin(theta) * 2147483648.0));
    int64_t cs;
    // fs10 >> 6 is 7324 at 46875 Hz, so anything above 732.4 Hz takes cos() directly. Lower bands
    // derive the cosine as sqrt(1 - sin²) from the already truncated sine.
    if (p.freq10 > (fs10 >> 6))
        cs = int64_t(std::trunc(std::cos(theta) * 2147483648.0));
    else
        cs = int64_t(std::trunc(
            std::sqrt((2147483647.0 - double((s * s) >> 31)) / 2147483648.0) * 2147483648.0));

    // Starts at unity in 24 fraction bits and multiplies by one fixed factor per step of gain10,
    // truncating to int32 after every step. The up factor is used for boosts and the down factor
    // for cuts, so 6.0 dB (gain10 60) runs 60 truncating multiplies.
    auto gainFactor = [&](int64_t up, int64_t down) {
        int64_t g = 1 << 24;
        for (int i = 0; i < std::abs(p.gain10); ++i)
            g = int32_t((g * (p.gain10 > 0 ? up : down)) >> 24);
        return g;
    };

    if (p.type == EqBell) {
        // Zero gain or Q under 0.2 returns a unity pass-through: c0 is 1.0 in 28 fraction bits and
        // the other coefficients keep their initial values.
        if (p.gain10 == 0 || p.q1000 < 200) {
            c.c0 = 1 << 28;
            return c;
        }
        // s*500/q1000 equals sin(w0)/(2Q) in 31 fraction bits; the shift leaves 28.
        const int64_t alpha = ((s * 500) / p.q1000) >> 3;
        const int64_t a24 = gainFactor(0x01017A58, 0x00FE87D4);
        // r is alpha/A in 28 fraction bits, so a0 below is (1 + alpha/A) in 24 bits.
        const int64_t r = (alpha * (1 << 24)) / a24;
        const int64_t a0 = int32_t((r >> 4) + (1 << 24));
        const int64_t pp = alpha * a24;
        const int64_t two52 = int64_t(1) << 52;
        // (alpha*A + 1) in 52 bits divided by a0 in 24 bits yields b0/a0 with 28 fraction bits,
        // the same scale as the unity pass-through.
        c.c0 = int32_t((pp + two52) / a0);
        c.c1 = int32_t(((-cs * (1 << 25)) / a0) >> 3);
        c.c2 = int32_t((two52 - pp) / a0);
        // The cookbook bell has b1 equal to a1, so the feedback term is the negated feed-forward
        // one.
        c.c3 = -c.c1;
        c.c4 = int32_t(-((two52 - r * (1 << 24)) / a0));
    } else if (pass) {
        // Pass filters also go flat when Q exceeds 5.0. Zero gain flattens them as well, which is
        // why the cookbook rows below give them a nonzero gain.
        if (p.gain10 == 0 || p.q1000 < 200 || p.q1000 > 5000) {
            c.c0 = 1 << 28;
            return c;
        }
        // k = tan(w0/2) in 24 fraction bits, from the half-angle sine and cosine.
        const int64_t k24 = (s * (1 << 24)) / cs;
        // Q in 16 fraction bits. The guard above keeps q1000 at or below 5000, so the unsigned
        // product stays well within 32 bits.
        const int64_t q16 = uint32_t(p.q1000 * 65536u) / 1000u;
        const int64_t k2 = (k24 * k24) >> 16;
        const int64_t kq = k2 * q16;
        const int64_t k48 = k24 * (1 << 24);
        const int64_t q48 = q16 * (int64_t(1) << 32);
        // d is the shared denominator (k + k²Q + Q) brought back to 24 fraction bits; each
        // coefficient is then a 48-bit-scaled numerator times 16 or 32 divided by d, giving 28
        // fraction bits.
        const int64_t d = int32_t((k48 + kq + q48) >> 24);
        const int64_t a1 = ((kq - q48) * 32) / d;
        const int64_t a2 = ((kq - k48 + q48) * 16) / d;
        if (p.type == EqLowPass) {
            const int64_t b = (kq * 16) / d;
            c = { int32_t(b), int32_t(2 * b), int32_t(b), int32_t(-a1), int32_t(-a2) };
        } else {
            const int64_t b = (q16 * (int64_t(1) << 36)) / d;
            c = { int32_t(b), int32_t(-2 * b), int32_t(b), int32_t(-a1), int32_t(-a2) };
        }
    } else if (shelf) {
        // Shelves use 24 fraction bits, so their unity pass-through is 1 << 24, not 1 << 28.
        if (p.gain10 == 0 || p.q1000 < 200) {
            c.c0 = 1 << 24;
            return c;
        }
        const int64_t r = gainFactor(0x0100BCE6, 0x00FF43A5);
        // a is r squared, kept in 24 fraction bits.
        const int32_t a = int32_t((r * r) >> 24);
        const int64_t alpha31 = (s * 500) / p.q1000;
        const int32_t b = int32_t(((alpha31 >> 7) * r) >> 23);
        // cc and ac are cos(w0) and a*cos(w0), both brought to 24 fraction bits, so all four sums
        // p1, p2, m1, m2 share one scale.
        const int32_t cc = int32_t(cs >> 7);
        const int32_t ac = int32_t((cs * a) >> 31);
        const int32_t u = 1 << 24;
        const int32_t p1 = (a + u) - ac + cc, p2 = (a + u) + ac - cc;
        const int32_t m1 = (a - u) - ac - cc, m2 = (a - u) + ac + cc;
        // Low and high shelves use the same four sums with their roles swapped: the low shelf
        // normalises by p2 + b, the high shelf by p1 + b.
        if (p.type == EqLowShelf) {
            const int64_t a0 = p2 + b;
            c.c0 = int32_t((int64_t(p1 + b) * a) / a0);
            c.c1 = int32_t((int64_t(2 * a) * m1) / a0);
            c.c2 = int32_t((int64_t(a) * (p1 - b)) / a0);
            c.c3 = int32_t(-((int64_t(m2) * -(int64_t(1) << 25)) / a0));
            c.c4 = int32_t(-((int64_t(p2 - b) * (1 << 24)) / a0));
        } else {
            const int64_t a0 = p1 + b;
            c.c0 = int32_t((int64_t(p2 + b) * a) / a0);
            c.c1 = int32_t((int64_t(-2 * a) * m2) / a0);
            c.c2 = int32_t((int64_t(a) * (p2 - b)) / a0);
            c.c3 = int32_t(-((int64_t(m1) * (int64_t(1) << 25)) / a0));
            c.c4 = int32_t(-((int64_t(p1 - b) * (1 << 24)) / a0));
        }
    }
    return c;
}

// The audio-EQ cookbook in double precision, for the parameters the device
// actually receives (frequency, gain and Q after truncation).
double cookbookDb(int type, double f0, double gain, double q, double f)
{
    // The device rate; the test at the end checks that bandParams carries 46875.
    const double fs = EqSampleRate;
    const double A = std::pow(10.0, gain / 40.0);
    const double w0 = 2 * Pi * f0 / fs;
    const double alpha = std::sin(w0) / (2 * q);
    const double cw = std::cos(w0);
    double b0 = 1, b1 = 0, b2 = 0, a0 = 1, a1 = 0, a2 = 0;
    switch (type) {
    case EqBell:
        b0 = 1 + alpha * A, b1 = -2 * cw, b2 = 1 - alpha * A;
        a0 = 1 + alpha / A, a1 = -2 * cw, a2 = 1 - alpha / A;
        break;
    case EqLowPass:
        b0 = (1 - cw) / 2, b1 = 1 - cw, b2 = (1 - cw) / 2;
        a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
        break;
    case EqHighPass:
        b0 = (1 + cw) / 2, b1 = -(1 + cw), b2 = (1 + cw) / 2;
        a0 = 1 + alpha, a1 = -2 * cw, a2 = 1 - alpha;
        break;
    case EqLowShelf: {
        const double t = 2 * std::sqrt(A) * alpha;
        b0 = A * ((A + 1) - (A - 1) * cw + t), b1 = 2 * A * ((A - 1) - (A + 1) * cw);
        b2 = A * ((A + 1) - (A - 1) * cw - t);
        a0 = (A + 1) + (A - 1) * cw + t, a1 = -2 * ((A - 1) + (A + 1) * cw);
        a2 = (A + 1) + (A - 1) * cw - t;
        break;
    }
    case EqHighShelf: {
        const double t = 2 * std::sqrt(A) * alpha;
        b0 = A * ((A + 1) + (A - 1) * cw + t), b1 = -2 * A * ((A - 1) + (A + 1) * cw);
        b2 = A * ((A + 1) + (A - 1) * cw - t);
        a0 = (A + 1) - (A - 1) * cw + t, a1 = 2 * ((A - 1) - (A + 1) * cw);
        a2 = (A + 1) - (A - 1) * cw - t;
        break;
    }
    }
    // z^-1 on the unit circle at f, so h is the transfer function evaluated at that frequency.
    const std::complex<double> z1 = std::polar(1.0, -2 * Pi * f / fs);
    const std::complex<double> h = (b0 + b1 * z1 + b2 * z1 * z1) / (a0 + a1 * z1 + a2 * z1 * z1);
    return 20 * std::log10(std::abs(h));
}

// Builds a single band's curve in slot 0 of a fresh state, so no other band contributes.
QVector<double> curveOf(const EqBandState &band)
{
    EqCurveState state;
    state.bands[0] = band;
    state.computeBandCurve(0);
    return state.bandCurve[0];
}

EqBandState bandOf(int type, double freq, double gain, double q, bool enabled = true)
{
    EqBandState b;
    b.enabled = enabled;
    b.type = type;
    b.freq = freq;
    b.gain = gain;
    b.q = q;
    return b;
}

// Compares all five coefficients exactly; any rounding difference at all counts as a mismatch.
bool sameCoeffs(const BiquadCoeffs &a, const BiquadCoeffs &b)
{
    return a.c0 == b.c0 && a.c1 == b.c1 && a.c2 == b.c2 && a.c3 == b.c3 && a.c4 == b.c4;
}

} // namespace

// Lets EqBandState travel through QTest data columns and QFETCH in flatCases.
Q_DECLARE_METATYPE(EqBandState)

class TestBiquad : public QObject {
    Q_OBJECT

private slots:
    void gridIsOnePercentSteps();
    void designIsBitExactOverTheControlRange();
    void followsTheCookbook_data();
    void followsTheCookbook();
    void flatCases_data();
    void flatCases();
    void lowestShapingQ();
    void bellPeaksAtItsGain();
    void continuousAcrossTheCosineSwitch_data();
    void continuousAcrossTheCosineSwitch();
    void bandParamsTruncate();
    void unknownTypeLeavesCoefficients();
    void anyInputIsDefinedAndFinite();
    void totalIsTheSumOfAllBandCurves();
};

void TestBiquad::gridIsOnePercentSteps()
{
    const QVector<double> grid = buildFrequencyGrid();
    QCOMPARE(grid.size(), EqGridPoints);
    // The grid starts at 10.1 Hz, not 10 Hz.
    QCOMPARE(grid.first(), 10.1);
    QVERIFY(std::abs(grid.last() - 20629.7) < 0.05);
    // The grid stops at the first point that reaches 20600 Hz.
    QVERIFY(grid.last() >= 20600 && grid[grid.size() - 2] < 20600);
    for (int k = 1; k < grid.size(); ++k)
        QCOMPARE(grid[k], grid[k - 1] + grid[k - 1] / 100);
}

void TestBiquad::designIsBitExactOverTheControlRange()
{
    // Every type, every gain step, Q from 0.19 to 12 and frequencies from the
    // lowest band limit to the highest, including both sides of 732 Hz.
    const QVector<double> freqs = { 15, 31, 62, 100, 125, 250, 500, 732, 732.4, 732.5, 733, 1000,
        2000, 4000, 8000, 11718.7, 16000, 20000 };
    // 5 types × 18 frequencies × 49 gains × 40 Q steps comes to 176400 designs; the final check
    // guards against loops that silently shrink.
    int checked = 0;
    for (int type = 0; type <= 4; ++type) {
        for (double f : freqs) {
            for (int g = -24; g <= 24; ++g) {
                // Steps of 0.3 from 0.2 reach 11.9, and the lowest value sits exactly on the 0.2
                // shaping threshold.
                for (int q10 = 2; q10 <= 120; q10 += 3) {
                    const EqBandState band = bandOf(type, f, g * 0.5, q10 / 10.0);
                    const BiquadParams p = bandParams(band);
                    BiquadCoeffs got;
                    designBiquad(p, &got);
                    const BiquadCoeffs want = literalDesign(p);
                    if (!sameCoeffs(got, want)) {
                        QFAIL(qPrintable(QStringLiteral("type %1 f %2 gain %3 q %4 differs")
                                             .arg(type)
                                             .arg(f)
                                             .arg(g * 0.5)
                                             .arg(q10 / 10.0)));
                    }
                    ++checked;
                }
            }
        }
    }
    QVERIFY(checked > 10000);
}

void TestBiquad::followsTheCookbook_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("freq");
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("q");
    QTest::addColumn<double>("tolerance");

    QTest::newRow("bell 1k +12 q0.7") << int(EqBell) << 1000.0 << 12.0 << 0.7 << 0.02;
    QTest::newRow("bell 1k -12 q0.7") << int(EqBell) << 1000.0 << -12.0 << 0.7 << 0.02;
    QTest::newRow("bell 31 +6 q12") << int(EqBell) << 31.0 << 6.0 << 12.0 << 0.1;
    QTest::newRow("bell 500 -3.5 q2") << int(EqBell) << 500.0 << -3.5 << 2.0 << 0.02;
    QTest::newRow("bell 16k +8 q0.2") << int(EqBell) << 16000.0 << 8.0 << 0.2 << 0.02;
    QTest::newRow("lp 16k q0.7") << int(EqLowPass) << 16000.0 << 3.0 << 0.7 << 0.02;
    QTest::newRow("lp 200 q5") << int(EqLowPass) << 200.0 << -1.0 << 5.0 << 0.02;
    QTest::newRow("lp 8k q0.2") << int(EqLowPass) << 8000.0 << 1.0 << 0.2 << 0.02;
    QTest::newRow("hp 31 q0.7") << int(EqHighPass) << 31.0 << 1.0 << 0.7 << 0.1;
    QTest::newRow("hp 1k q2.5") << int(EqHighPass) << 1000.0 << 1.0 << 2.5 << 0.02;
    QTest::newRow("ls 31 +12 q0.7") << int(EqLowShelf) << 31.0 << 12.0 << 0.7 << 0.1;
    QTest::newRow("ls 250 -9 q1.4") << int(EqLowShelf) << 250.0 << -9.0 << 1.4 << 0.02;
    QTest::newRow("ls 2k +4 q0.3") << int(EqLowShelf) << 2000.0 << 4.0 << 0.3 << 0.02;
    QTest::newRow("hs 16k +7 q0.7") << int(EqHighShelf) << 16000.0 << 7.0 << 0.7 << 0.02;
    QTest::newRow("hs 4k -12 q1") << int(EqHighShelf) << 4000.0 << -12.0 << 1.0 << 0.02;
    QTest::newRow("hs 700 +5 q3") << int(EqHighShelf) << 700.0 << 5.0 << 3.0 << 0.02;
}

void TestBiquad::followsTheCookbook()
{
    QFETCH(int, type);
    QFETCH(double, freq);
    QFETCH(double, gain);
    QFETCH(double, q);
    QFETCH(double, tolerance);
    const EqBandState band = bandOf(type, freq, gain, q);
    // The reference gets the truncated device parameters, so the test measures only fixed-point
    // error and not the truncation of the controls.
    const BiquadParams p = bandParams(band);
    const QVector<double> curve = curveOf(band);
    const QVector<double> grid = buildFrequencyGrid();
    // Coefficients carry 24 or 28 fraction bits. Above ~100 Hz that moves
    // the curve by under 0.02 dB wherever the response is within 40 dB of
    // unity. At 31 Hz, 1 - cos(w0) is only 8.6e-6, which 28 fraction bits
    // resolve to ~4e-4 relative: a narrow band's flanks move by up to
    // ~0.08 dB there, so those rows allow 0.1 dB. Deep in a stop band the
    // numbers are tiny and their relative error grows, so points below
    // -40 dB (far outside the plot's -12..12 dB window) are not compared.
    double worst = 0;
    for (int k = 0; k < grid.size(); ++k) {
        const double want
            = cookbookDb(type, p.freq10 / 10.0, p.gain10 / 10.0, p.q1000 / 1000.0, grid[k]);
        if (want < -40)
            continue;
        worst = qMax(worst, std::abs(curve[k] - want));
    }
    QVERIFY2(worst <= tolerance, qPrintable(QStringLiteral("worst %1 dB").arg(worst)));
}

void TestBiquad::flatCases_data()
{
    // Every row here must produce a curve that is exactly 0 dB at every grid point.
    QTest::addColumn<EqBandState>("band");
    for (int type = 0; type <= 4; ++type) {
        const QByteArray t = eqFilterTypeText(type).toLatin1();
        QTest::newRow((t + " gain 0").constData()) << bandOf(type, 1000, 0.0, 2.0);
        QTest::newRow((t + " q 0.19").constData()) << bandOf(type, 1000, 12.0, 0.19);
        QTest::newRow((t + " disabled").constData()) << bandOf(type, 1000, 12.0, 4.0, false);
        // 0.05 dB times ten truncates to gain10 0, which the design treats as flat.
        QTest::newRow((t + " gain 0.05 truncates to 0").constData())
            << bandOf(type, 1000, 0.05, 2.0);
    }
    // Q 5.1 and Q 12 exceed the pass filters' 5.0 limit, while bells and shelves accept them.
    QTest::newRow("lp q 5.1") << bandOf(EqLowPass, 1000, 6.0, 5.1);
    QTest::newRow("hp q 12") << bandOf(EqHighPass, 100, 6.0, 12.0);
}

void TestBiquad::flatCases()
{
    QFETCH(EqBandState, band);
    for (double v : curveOf(band))
        QCOMPARE(v, 0.0);
}

void TestBiquad::lowestShapingQ()
{
    for (int type = 0; type <= 4; ++type) {
        // Q 0.2 is the lowest value that still shapes; these five bands must move the curve by
        // more than 1 dB somewhere.
        const QVector<double> curve = curveOf(bandOf(type, 1000, 6.0, 0.2));
        double extreme = 0;
        for (double v : curve)
            extreme = qMax(extreme, std::abs(v));
        QVERIFY2(extreme > 1.0, qPrintable(QString::number(type)));
    }
}

void TestBiquad::bellPeaksAtItsGain()
{
    const QVector<double> grid = buildFrequencyGrid();
    const QVector<double> up = curveOf(bandOf(EqBell, 1000, 12.0, 0.7));
    const QVector<double> down = curveOf(bandOf(EqBell, 1000, -12.0, 0.7));
    const int peak = int(std::max_element(up.begin(), up.end()) - up.begin());
    const int dip = int(std::min_element(down.begin(), down.end()) - down.begin());
    // The boost peak must land on a grid point within 1% of 1000 Hz, and the cut's minimum must
    // land on the same point.
    QVERIFY(std::abs(grid[peak] / 1000 - 1) < 0.01);
    QCOMPARE(dip, peak);
    QVERIFY(std::abs(up[peak] - 12.0) < 0.05);
    QVERIFY(std::abs(down[dip] + 12.0) < 0.05);
    for (int k = 0; k < grid.size(); ++k)
        QVERIFY(std::abs(up[k] + down[k]) < 0.02);
}

void TestBiquad::continuousAcrossTheCosineSwitch_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("bell") << int(EqBell);
    QTest::newRow("lp") << int(EqLowPass);
    QTest::newRow("hp") << int(EqHighPass);
    QTest::newRow("ls") << int(EqLowShelf);
    QTest::newRow("hs") << int(EqHighShelf);
}

void TestBiquad::continuousAcrossTheCosineSwitch()
{
    // 732.4 Hz takes the cosine from the sine, 732.5 Hz from cos(); a 0.1 Hz
    // step must not move the curve by more than the step itself does.
    QFETCH(int, type);
    const QVector<double> below = curveOf(bandOf(type, 732.4, 9.0, 1.0));
    const QVector<double> above = curveOf(bandOf(type, 732.5, 9.0, 1.0));
    const QVector<double> further = curveOf(bandOf(type, 732.6, 9.0, 1.0));
    double jump = 0, step = 0;
    for (int k = 0; k < below.size(); ++k) {
        jump = qMax(jump, std::abs(above[k] - below[k]));
        step = qMax(step, std::abs(further[k] - above[k]));
    }
    QVERIFY2(jump < 0.01, qPrintable(QString::number(jump)));
    // The slack of 1e-6 keeps the test from failing when both differences round to zero.
    QVERIFY2(jump < 3 * step + 1e-6, qPrintable(QStringLiteral("%1 vs %2").arg(jump).arg(step)));
}

void TestBiquad::bandParamsTruncate()
{
    BiquadParams p = bandParams(bandOf(EqHighShelf, 62.99, -0.59, 0.7999));
    QCOMPARE(p.freq10, 629u);
    // Gain truncates toward zero: -0.59 dB becomes -5 tenths, not -6.
    QCOMPARE(p.gain10, -5);
    QCOMPARE(p.q1000, 799);
    QCOMPARE(p.sampleRate, 46875);
    QCOMPARE(int(p.type), int(EqHighShelf));

    p = bandParams(bandOf(EqBell, 1000, 3276.8, 2.0));
    QCOMPARE(p.gain10, -32768); // 16-bit wrap, as the device holds it

    p = bandParams(bandOf(EqBell, 1000, 12.0, 3.0, false));
    // A disabled band reaches the device as zero gain with Q 0.7, whatever its controls hold.
    QCOMPARE(p.gain10, 0);
    QCOMPARE(p.q1000, 700);

    // A negative frequency clamps to 0, a NaN gain maps to 0, and an out-of-range Q saturates at
    // INT_MAX.
    p = bandParams(bandOf(EqBell, -5.0, qQNaN(), 1e300));
    QCOMPARE(p.freq10, 0u);
    QCOMPARE(p.gain10, 0);
    QCOMPARE(p.q1000, INT_MAX);
}

void TestBiquad::unknownTypeLeavesCoefficients()
{
    BiquadParams p;
    p.freq10 = 10000;
    p.q1000 = 700;
    p.gain10 = 60;
    // No branch of the design handles type 5, so the caller's coefficients must come back
    // untouched.
    p.type = 5;
    BiquadCoeffs c { 1, 2, 3, 4, 5 };
    designBiquad(p, &c);
    QVERIFY(sameCoeffs(c, BiquadCoeffs { 1, 2, 3, 4, 5 }));
}

void TestBiquad::anyInputIsDefinedAndFinite()
{
    // Values no control produces but a file or the command-line tool might:
    // the sanitizers catch any overflow, bad shift or division by zero.
    const QVector<double> grid = buildFrequencyGrid();
    QVector<double> out(grid.size());
    // Frequencies 7324 and 7325 straddle the cosine switch at 46875 Hz; 234375 is half the sample
    // rate in tenths of a hertz.
    const quint32 freqs[] = { 0, 1, 7324, 7325, 117187, 234375, 0x7FFFFFFF, 0xFFFFFFFF };
    // Q values straddle the 0.2 and 5.0 limits and both ends of int32.
    const qint32 qs[] = { INT_MIN, -1, 0, 199, 200, 5000, 5001, INT_MAX };
    const qint32 gains[] = { -32768, -120, -1, 1, 120, 32767 };
    const qint32 rates[] = { 46875, 1, 0, -46875, INT_MAX };
    // Type 5 is included to cover the unknown-type path. The full product of these arrays is 11520
    // designs, each evaluated over the whole grid.
    for (int type = 0; type <= 5; ++type)
        for (quint32 f : freqs)
            for (qint32 q : qs)
                for (qint32 g : gains)
                    for (qint32 rate : rates) {
                        BiquadParams p;
                        p.type = quint8(type);
                        p.freq10 = f;
                        p.q1000 = q;
                        p.gain10 = g;
                        p.sampleRate = rate;
                        BiquadCoeffs c;
                        designBiquad(p, &c);
                        evaluateResponse(
                            grid, qMax(rate, 1), grid.size(), c, biquadShift(type), out.data());
                        for (double v : out)
                            QVERIFY(std::isfinite(v));
                    }
}

void TestBiquad::totalIsTheSumOfAllBandCurves()
{
    EqCurveState state;
    state.bands[0] = bandOf(EqHighPass, 31, 3, 0.7);
    state.bands[1] = bandOf(EqBell, 62, 6, 1.4);
    // A disabled band still takes part in the sum and must not upset it.
    state.bands[2] = bandOf(EqBell, 125, -4, 2, false);
    state.bands[9] = bandOf(EqLowPass, 16000, 2, 0.7);
    for (int b = 0; b < EqBank::bandCount(EqBank::TenBand); ++b)
        state.computeBandCurve(b);
    state.sumCurves(10);
    // The total's x axis is a copy of the grid.
    QCOMPARE(state.totalX, state.grid);
    for (int k = 0; k < state.grid.size(); ++k) {
        double sum = 0;
        for (int b = 0; b < 10; ++b)
            sum += state.bandCurve[b][k];
        // Exact equality holds because the sum here adds bands in the same order, 0 to 9.
        QCOMPARE(state.totalY[k], sum);
    }
    // The five-band bank sums only its own slots.
    state.sumCurves(5);
    QCOMPARE(state.totalY[0],
        state.bandCurve[0][0] + state.bandCurve[1][0] + state.bandCurve[2][0]
            + state.bandCurve[3][0] + state.bandCurve[4][0]);
}

// Runs the tests without creating a GUI application object.
QTEST_GUILESS_MAIN(TestBiquad)
#include "tst_biquad.moc"
