/*
 * Tests reading equalizer profiles, fitting them to the adapter's band banks, and writing them
 * back out. Parametric lines and CSV curves become an EqProfile, either from bytes through
 * parseApoProfile or parseEqProfile or from disk through readEqProfile. eqProfileTarget samples a
 * profile onto the frequency grid, and fitEqProfile turns it into band states for a bank. Each fit
 * is held to constraintViolation, which restates the limits the band controls impose, and to error
 * bounds. Export is checked by parsing exportApoProfile's text back and comparing its curve with
 * eqBandsCurve of the bands written out.
 */
#include "equalizer/eqbank.h"
#include "equalizer/eqfit.h"
#include "equalizer/eqprofile.h"

#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <atomic>
#include <cmath>

namespace {

// FIXTURES_DIR has to expand to a string literal, because it is joined to the following literal at
// compile time; every fixture then resolves under its profiles folder.
QString fixture(const QString &name)
{
    return QStringLiteral(FIXTURES_DIR "/profiles/") + name;
}

EqProfile readFixture(const QString &name)
{
    const EqProfileResult read = readEqProfile(fixture(name));
    // A failed read only warns and the profile is still returned, so the calling test fails on its
    // own checks with the parser's message already logged.
    if (!read.ok)
        qWarning() << name << read.errorText();
    return read.profile;
}

bool onStep(double value, double step)
{
    // True when value is a whole multiple of step, with a tolerance for binary rounding: 0.3 / 0.1
    // gives 2.9999999999999996, about 4e-16 from 3, so 0.3 counts as on the 0.1 step.
    return std::fabs(value / step - std::round(value / step)) < 1e-9;
}

// Every band as the controls could hold it: a type the band offers, a whole
// frequency within its limits, gain and Q within range on the controls' steps.
QString constraintViolation(const QVector<EqBandState> &bands, int bank)
{
    // Returns the first violation as a short text, or an empty string when every band passes. The
    // count check comes first because the loop indexes the limits and offered types by band.
    if (bands.size() != EqBank::bandCount(bank))
        return QStringLiteral("%1 bands").arg(bands.size());
    // Limits come from the bank's centre frequencies, the same table the frequency editors use, so
    // a fitted band outside them could not be entered by hand either.
    const QVector<EqFreqLimits> limits = eqFrequencyLimits(eqBandCentres(bank));
    for (int b = 0; b < bands.size(); ++b) {
        const EqBandState &band = bands[b];
        // Low- and high-pass bands get the tighter Q ceiling of 5.0 in the check below.
        const bool pass = band.type == EqLowPass || band.type == EqHighPass;
        if (!eqOfferedTypes(bank, b).contains(band.type))
            return QStringLiteral("band %1: type %2").arg(b).arg(band.type);
        // Frequencies must be whole hertz: 1000.5 fails the trunc comparison even when it lies
        // inside the limits.
        if (band.freq < limits[b].minimum || band.freq > limits[b].maximum
            || band.freq != std::trunc(band.freq))
            return QStringLiteral("band %1: freq %2").arg(b).arg(band.freq);
        if (std::fabs(band.gain) > EqGainMaximum || !onStep(band.gain, 0.1))
            return QStringLiteral("band %1: gain %2").arg(b).arg(band.gain);
        if (band.q < 0.2 || band.q > (pass ? 5.0 : EqQMaximum) || !onStep(band.q, 0.1))
            return QStringLiteral("band %1: q %2").arg(b).arg(band.q);
        // An enabled band at 0 dB is refused, so a valid result switches such a band off instead
        // of leaving it on.
        if (band.enabled && band.gain == 0)
            return QStringLiteral("band %1: enabled at 0 dB").arg(b);
    }
    return QString();
}

} // namespace

class TestEqFit : public QObject {
    Q_OBJECT

private slots:
    void readsParametricLines_data();
    void readsParametricLines();
    void reportsSkippedLines();
    void refusesBadFiles_data();
    void refusesBadFiles();
    void refusesLargeFiles();
    void readsCsvCurves_data();
    void readsCsvCurves();
    void fitsWhatTheBandsCanHold_data();
    void fitsWhatTheBandsCanHold();
    void fitsRealCorrections_data();
    void fitsRealCorrections();
    void reportsWhatNoBandCanHold();
    void cancelledFitKeepsValidBands();
    void exportReadsBackAsTheSameCurve();
};

void TestEqFit::readsParametricLines_data()
{
    // Each row holds one filter line and the filter it must parse to. The q column is the value
    // after any conversion from a bandwidth or any default.
    QTest::addColumn<QString>("line");
    QTest::addColumn<bool>("enabled");
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("freq");
    QTest::addColumn<double>("gain");
    QTest::addColumn<double>("q");
    QTest::newRow("PK") << "Filter 1: ON PK Fc 1000 Hz Gain -3.5 dB Q 1.41" << true << int(EqBell)
                        << 1000.0 << -3.5 << 1.41;
    QTest::newRow("PEQ, no number")
        << "Filter: ON PEQ Fc 250 Hz Gain 2 dB Q 0.7" << true << int(EqBell) << 250.0 << 2.0 << 0.7;
    QTest::newRow("OFF, lower case")
        << "filter 3: off pk fc 90 hz gain 1 db q 2" << false << int(EqBell) << 90.0 << 1.0 << 2.0;
    // A one-octave bandwidth becomes Q √2 ≈ 1.41421, which is why Q is compared within 1e-4 rather
    // than exactly.
    QTest::newRow("BW Oct 1 is Q 1.414") << "Filter 2: ON PK Fc 500 Hz Gain 1 dB BW Oct 1" << true
                                         << int(EqBell) << 500.0 << 1.0 << 1.41421;
    QTest::newRow("LSC") << "Filter 1: ON LSC Fc 105 Hz Gain 5.5 dB Q 0.70" << true
                         << int(EqLowShelf) << 105.0 << 5.5 << 0.7;
    // Shelves without a Q take 0.70711, also when a slope word such as 12dB stands before Fc.
    QTest::newRow("LS without Q") << "Filter 1: ON LS Fc 105 Hz Gain 5.5 dB" << true
                                  << int(EqLowShelf) << 105.0 << 5.5 << 0.70711;
    QTest::newRow("LSC 12dB slope") << "Filter 1: ON LSC 12dB Fc 80 Hz Gain 6 dB" << true
                                    << int(EqLowShelf) << 80.0 << 6.0 << 0.70711;
    QTest::newRow("HSC") << "Filter 10: ON HSC Fc 10000 Hz Gain -2 dB Q 0.7" << true
                         << int(EqHighShelf) << 10000.0 << -2.0 << 0.7;
    // Pass filters carry no gain in the line, and the parser gives them EqPassBandGain.
    QTest::newRow("HP gets the gain that makes it act")
        << "Filter: ON HP Fc 30 Hz" << true << int(EqHighPass) << 30.0 << EqPassBandGain << 0.70711;
    QTest::newRow("LPQ") << "Filter: ON LPQ Fc 15000 Hz Q 0.9" << true << int(EqLowPass) << 15000.0
                         << EqPassBandGain << 0.9;
}

void TestEqFit::readsParametricLines()
{
    QFETCH(QString, line);
    const EqProfileResult r = parseApoProfile(("Preamp: -6.4 dB\n" + line).toUtf8());
    QVERIFY2(r.ok, qPrintable(r.errorText()));
    QCOMPARE(r.profile.preamp, -6.4);
    QCOMPARE(r.profile.filters.size(), 1);
    const EqProfileFilter &f = r.profile.filters[0];
    QTEST(f.enabled, "enabled");
    QTEST(f.type, "type");
    QTEST(f.freq, "freq");
    QTEST(f.gain, "gain");
    QFETCH(double, q);
    QVERIFY2(std::fabs(f.q - q) < 1e-4, qPrintable(QString::number(f.q)));
    QCOMPARE(f.line, 2);
}

void TestEqFit::reportsSkippedLines()
{
    // The reader still succeeds. The fixture yields five filters and two skipped lines, and each
    // skip keeps its line number and text.
    const EqProfileResult r = readEqProfile(fixture("unrepresentable.txt"));
    QVERIFY(r.ok);
    QCOMPARE(r.profile.filters.size(), 5);
    QCOMPARE(r.profile.skipped.size(), 2);
    QCOMPARE(r.profile.skipped[0].line, 6); // BP: no band type of ours
    QVERIFY(r.profile.skipped[0].text.contains("BP"));
    QCOMPARE(r.profile.skipped[1].line, 7); // "Channel: L"
}

void TestEqFit::refusesBadFiles_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<int>("line");
    QTest::addColumn<QString>("reason");
    QTest::newRow("empty") << "a.txt" << QByteArray() << 0 << "no filter line";
    QTest::newRow("only comments")
        << "a.txt" << QByteArray("# x\nChannel: L\n") << 0 << "no filter line";
    QTest::newRow("gain not a number") << "a.txt"
                                       << QByteArray("Preamp: 1 dB\n\nFilter 1: ON PK Fc 100 Hz "
                                                     "Gain x dB Q 1\n")
                                       << 3 << "\"x\" is not a number";
    QTest::newRow("NaN") << "a.txt" << QByteArray("Filter 1: ON PK Fc nan Hz Gain 1 dB Q 1\n") << 1
                         << "not a number";
    QTest::newRow("frequency too low")
        << "a.txt" << QByteArray("Filter 1: ON PK Fc 5 Hz Gain 1 dB Q 1\n") << 1
        << "outside 10 Hz to 24 kHz";
    QTest::newRow("frequency too high")
        << "a.txt" << QByteArray("Filter 1: ON PK Fc 30000 Hz Gain 1 dB Q 1\n") << 1
        << "outside 10 Hz to 24 kHz";
    QTest::newRow("no Q on a peak")
        << "a.txt" << QByteArray("Filter 1: ON PK Fc 100 Hz Gain 1 dB\n") << 1 << "no \"Q\"";
    QTest::newRow("Q zero") << "a.txt" << QByteArray("Filter 1: ON PK Fc 100 Hz Gain 1 dB Q 0\n")
                            << 1 << "Q must be above 0";
    QTest::newRow("neither ON nor OFF")
        << "a.txt" << QByteArray("Filter 1: PK Fc 100 Hz\n") << 1 << "ON or OFF";
    QTest::newRow("preamp not a number")
        << "a.txt" << QByteArray("Preamp: loud\n") << 1 << "\"loud\" is not a number";
    // The .csv name sends these rows to the curve reader. A raw column with neither an
    // equalization nor a target column is refused as unclear.
    QTest::newRow("csv without frequency")
        << "a.csv" << QByteArray("freq,raw\n20,1\n") << 1 << "no \"frequency\" column";
    QTest::newRow("csv, columns unclear")
        << "a.csv" << QByteArray("frequency,raw,error\n20,1,2\n") << 1 << "\"equalization\"";
    QTest::newRow("csv without rows")
        << "a.csv" << QByteArray("frequency,equalization\n") << 0 << "no usable line";
    QTest::newRow("csv cell not a number")
        << "a.csv" << QByteArray("frequency,raw,target\n20,1,2\n30,1,\n") << 3 << "not a number";
    QTest::newRow("csv frequency outside")
        << "a.csv" << QByteArray("frequency,equalization\n20,1\n25000,2\n") << 3
        << "outside 10 Hz to 24 kHz";
    // Frequencies must rise strictly, so a repeated 20 is refused on the third line.
    QTest::newRow("csv frequencies not rising")
        << "a.csv" << QByteArray("frequency,equalization\n20,1\n20,2\n") << 3
        << "not above the line before";
    QTest::newRow("csv NaN") << "a.csv" << QByteArray("frequency,equalization\n20,nan\n") << 2
                             << "not a number";
}

void TestEqFit::refusesBadFiles()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    const EqProfileResult r = parseEqProfile(content, name);
    QVERIFY(!r.ok);
    QTEST(r.errorLine, "line");
    QFETCH(QString, reason);
    QVERIFY2(r.error.contains(reason), qPrintable(r.errorText()));
    if (r.errorLine > 0)
        QVERIFY(r.errorText().startsWith(QStringLiteral("line %1: ").arg(r.errorLine)));
}

void TestEqFit::refusesLargeFiles()
{
    QTemporaryDir dir;
    const QString path = dir.filePath("big.txt");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    const QByteArray line("Filter: ON PK Fc 1000 Hz Gain 1 dB Q 1\n");
    // Lines are appended until the file first exceeds EqProfileMaxBytes, leaving it at most one
    // line over, so the refusal is tested right at the limit.
    while (file.size() <= EqProfileMaxBytes)
        file.write(line);
    file.close();
    const EqProfileResult r = readEqProfile(path);
    QVERIFY(!r.ok);
    QVERIFY2(r.error.contains("1 MiB"), qPrintable(r.error));
    // A missing file is refused as well.
    QVERIFY(!readEqProfile(dir.filePath("missing.txt")).ok);
}

void TestEqFit::readsCsvCurves_data()
{
    QTest::addColumn<QByteArray>("csv");
    QTest::addColumn<double>("at100");
    QTest::addColumn<double>("at1000");
    // Columns are chosen by header. Equalization wins when present; otherwise target minus raw is
    // used (9 − 5 = 4, −1 − 1 = −2); otherwise the single column beside frequency. The last row
    // mixes case, tabs, spaces and CRLF line ends.
    QTest::newRow("equalization column wins")
        << QByteArray("frequency,raw,equalization,target\n100,5,2,9\n1000,5,-1,9\n") << 2.0 << -1.0;
    QTest::newRow("target minus raw")
        << QByteArray("frequency,raw,target\n100,5,9\n1000,1,-1\n") << 4.0 << -2.0;
    QTest::newRow("one other column, tabs, spaces")
        << QByteArray("Frequency\t Gain \r\n100\t3\r\n1000\t-3\r\n") << 3.0 << -3.0;
}

void TestEqFit::readsCsvCurves()
{
    QFETCH(QByteArray, csv);
    const EqProfileResult r = parseEqProfile(csv, "curve.csv");
    QVERIFY2(r.ok, qPrintable(r.errorText()));
    // The target holds one value per point of buildFrequencyGrid.
    const QVector<double> target = eqProfileTarget(r.profile);
    const QVector<double> grid = buildFrequencyGrid();
    QCOMPARE(target.size(), grid.size());
    QFETCH(double, at100);
    QFETCH(double, at1000);
    // Held flat outside the file's range, linear in log-frequency inside.
    QCOMPARE(target.first(), at100);
    QCOMPARE(target.last(), at1000);
    // sqrt(1e5) ≈ 316.2 Hz is the geometric mean of 100 and 1000, where a curve linear in
    // log-frequency sits halfway: 2 and −1 give 0.5. lower_bound takes the first grid point at or
    // above it, hence the 0.05 tolerance.
    const int mid = int(std::lower_bound(grid.begin(), grid.end(), std::sqrt(1e5)) - grid.begin());
    QVERIFY(std::fabs(target[mid] - (at100 + at1000) / 2) < 0.05);
}

void TestEqFit::fitsWhatTheBandsCanHold_data()
{
    const int ten = EqBank::TenBand;
    const int five = EqBank::FiveBand;
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("bank");
    QTest::newRow("ten bands") << "exact-ten.txt" << ten;
    QTest::newRow("five bands") << "exact-five.txt" << five;
    QTest::newRow("HP, LP, BW Oct, OFF") << "exact-pass.txt" << ten;
}

void TestEqFit::fitsWhatTheBandsCanHold()
{
    QFETCH(QString, file);
    QFETCH(int, bank);
    const EqProfile profile = readFixture(file);
    // The fixture is first shown to be fully representable in the bank, so the tight bounds below
    // measure the fit and not the profile.
    QVERIFY(eqUnrepresentableFilters(profile.filters, bank).isEmpty());
    const EqFitResult fit = fitEqProfile(profile, bank);
    const QString violation = constraintViolation(fit.bands, bank);
    QVERIFY2(violation.isEmpty(), qPrintable(violation));
    // Within what the register steps and the fixed-point design allow.
    QVERIFY2(fit.rmsError <= 0.1, qPrintable(QString::number(fit.rmsError)));
    QVERIFY2(fit.maxError <= 0.5, qPrintable(QString::number(fit.maxError)));
    QVERIFY(fit.misses.isEmpty());
    // The figures describe the curve the window would draw for these bands.
    QCOMPARE(fit.curve, eqBandsCurve(fit.bands));
}

void TestEqFit::fitsRealCorrections_data()
{
    const int ten = EqBank::TenBand;
    const int five = EqBank::FiveBand;
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("bank");
    QTest::addColumn<double>("rmsBound");
    QTest::addColumn<double>("maxBound");
    // These profiles ask more than the bank offers, so each row has its own RMS and maximum-error
    // bounds. The bells-only five-band bank gets the looser ones.
    QTest::newRow("bass shelf, ten bands") << "bass-shelf.txt" << ten << 0.3 << 1.0;
    QTest::newRow("bass shelf, five bands") << "bass-shelf.txt" << five << 1.5 << 4.5;
    QTest::newRow("csv, five bands") << "raw-target.csv" << five << 1.5 << 6.0;
}

void TestEqFit::fitsRealCorrections()
{
    QFETCH(QString, file);
    QFETCH(int, bank);
    QFETCH(double, rmsBound);
    QFETCH(double, maxBound);
    const EqProfile profile = readFixture(file);
    const EqFitResult fit = fitEqProfile(profile, bank);
    const QString violation = constraintViolation(fit.bands, bank);
    QVERIFY2(violation.isEmpty(), qPrintable(violation));
    QVERIFY2(fit.rmsError <= rmsBound, qPrintable(QString::number(fit.rmsError)));
    QVERIFY2(fit.maxError <= maxBound, qPrintable(QString::number(fit.maxError)));
    // Far closer than leaving the equalizer flat.
    double rms = 0, max = 0;
    const QVector<double> target = eqProfileTarget(profile);
    // Comparing an all-zero curve with the target gives the error a flat equalizer would leave.
    // The fit must at least halve that RMS.
    eqCurveErrors(QVector<double>(target.size(), 0.0), target, &rms, &max);
    QVERIFY2(
        fit.rmsError < rms / 2, qPrintable(QStringLiteral("%1 %2").arg(fit.rmsError).arg(rms)));
    // The preamp keeps the fitted curve's peak at 0 dB.
    QVERIFY(fit.preampNeeded() >= fit.peak && fit.preampNeeded() < fit.peak + 0.1);
}

void TestEqFit::reportsWhatNoBandCanHold()
{
    const EqProfile profile = readFixture("unrepresentable.txt");
    QStringList misses;
    for (const EqFitMiss &miss : eqUnrepresentableFilters(profile.filters, EqBank::TenBand))
        misses << QStringLiteral("%1 %2").arg(miss.line).arg(miss.text);
    QCOMPARE(misses.size(), 4);
    QVERIFY2(misses[0].startsWith("1 LS 105 Hz") && misses[0].contains("15 to 47 Hz"),
        qPrintable(misses[0]));
    QVERIFY2(misses[1].startsWith("2 ") && misses[1].contains("±12 dB"), qPrintable(misses[1]));
    QVERIFY2(misses[2].startsWith("3 ") && misses[2].contains("above 12"), qPrintable(misses[2]));
    QVERIFY2(misses[3].startsWith("4 HS") && misses[3].contains("11999 to 20000 Hz"),
        qPrintable(misses[3]));
    // Line 5 (3100 Hz) has a band of its own: not reported, although the
    // 6000 Hz filter could have taken that band too.
    // The five-band bank offers no shelf at all; the fit still stays within
    // every band's constraints and goes most of the way.
    const EqFitResult fit = fitEqProfile(profile, EqBank::FiveBand);
    QVERIFY(constraintViolation(fit.bands, EqBank::FiveBand).isEmpty());
    // Only a lower bound on the misses is checked, since the bells-only bank may report more than
    // the four above.
    QVERIFY(fit.misses.size() >= 4);
    QVERIFY2(fit.rmsError < 1.5, qPrintable(QString::number(fit.rmsError)));
}

void TestEqFit::cancelledFitKeepsValidBands()
{
    // Set before the fit starts: it stops at its first check, with bands the
    // controls can hold and figures that describe them.
    const EqProfile profile = readFixture("bass-shelf.txt");
    std::atomic<bool> cancel { true };
    EqFitOptions options;
    options.cancel = &cancel;
    const EqFitResult fit = fitEqProfile(profile, EqBank::TenBand, options);
    QVERIFY(fit.cancelled);
    const QString violation = constraintViolation(fit.bands, EqBank::TenBand);
    QVERIFY2(violation.isEmpty(), qPrintable(violation));
    QCOMPARE(fit.curve, eqBandsCurve(fit.bands));
    // The uncancelled fit gives the reference count, and the cancelled one must stop before a
    // tenth of its evaluations.
    const EqFitResult whole = fitEqProfile(profile, EqBank::TenBand);
    QVERIFY(!whole.cancelled);
    QVERIFY2(fit.evaluations < whole.evaluations / 10,
        qPrintable(QStringLiteral("%1 of %2").arg(fit.evaluations).arg(whole.evaluations)));
}

void TestEqFit::exportReadsBackAsTheSameCurve()
{
    QVector<EqBandState> bands(EqBank::bandCount(EqBank::TenBand));
    const QVector<int> centres = eqBandCentres(EqBank::TenBand);
    for (int b = 0; b < bands.size(); ++b) {
        // Gains cycle −1.5, 0, +1.5 from 1.5 * (b % 3 − 1); every band starts as an enabled bell
        // at its centre with Q 1.4 before some are overridden.
        bands[b] = { true, EqBell, 1.5 * (b % 3 - 1), double(centres[b]), 1.4 };
    }
    bands[0] = { true, EqHighPass, 3.0, 25, 0.8 };
    bands[3] = { false, EqBell, 6.0, 250, 2.0 }; // disabled: no sound of its own
    bands[5] = { true, EqBell, 4.0, 1000, 0.19 }; // below Q 0.2 the adapter draws flat
    // Band 6 keeps its bell and Q 1.4 but drops to 0 dB while still enabled.
    bands[6].gain = 0.0;
    bands[9] = { true, EqHighShelf, -3.5, 12000, 0.7 };
    const QString text = exportApoProfile(bands, 3.2);
    // The preamp is written negated (3.2 becomes −3.2), and the high-pass at band 0 is written as
    // HPQ with no gain and Q to two decimals.
    QVERIFY2(
        text.startsWith("Preamp: -3.2 dB\nFilter 1: ON HPQ Fc 25 Hz Q 0.80\n"), qPrintable(text));
    // Filter numbers are one-based. Band 3 (disabled) is Filter 4 and band 5 (Q 0.19) is Filter 6;
    // both are written OFF.
    QVERIFY(text.contains("Filter 4: OFF PK"));
    QVERIFY(text.contains("Filter 6: OFF PK"));
    QVERIFY(text.contains("Filter 10: ON HSC Fc 12000 Hz Gain -3.5 dB Q 0.70"));

    const EqProfileResult back = parseApoProfile(text.toUtf8());
    QVERIFY2(back.ok, qPrintable(back.errorText()));
    QCOMPARE(back.profile.filters.size(), bands.size());
    double rms = 0, max = 0;
    // Read back, the text must give one filter per band and a curve matching eqBandsCurve of the
    // original bands, so the OFF lines sit where the bands draw nothing.
    eqCurveErrors(eqProfileTarget(back.profile), eqBandsCurve(bands), &rms, &max);
    QVERIFY2(rms < 0.02 && max < 0.1, qPrintable(QStringLiteral("%1 %2").arg(rms).arg(max)));
}

QTEST_GUILESS_MAIN(TestEqFit)
#include "tst_eqfit.moc"
