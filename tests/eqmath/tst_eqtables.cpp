/*
 * Tests the fixed tables behind the equalizer controls and plot. It covers each bank's frequency
 * limits derived from its centres, how the limits follow whatever frequencies are passed in, which
 * filter types each band offers, the type names, and the axis ticks and labels.
 */
#include "equalizer/eqaxis.h"
#include "equalizer/eqbank.h"

#include <QtTest>

class TestEqTables : public QObject {
    Q_OBJECT

private slots:
    void frequencyLimits_data();
    void frequencyLimits();
    void limitsFollowTheCurrentFrequencies();
    void offeredTypes();
    void typeTexts();
    void axisTables();
};

void TestEqTables::frequencyLimits_data()
{
    // Each row lists, band by band, the lowest and highest frequency the bank allows. Neighbours
    // overlap by a few hertz: ten-band band 0 ends at 47 and band 1 starts at 45.
    QTest::addColumn<int>("bank");
    QTest::addColumn<QVector<int>>("minimum");
    QTest::addColumn<QVector<int>>("maximum");
    const int ten = EqBank::TenBand;
    const int five = EqBank::FiveBand;
    QTest::newRow("ten bands") << ten
                               << QVector<int> { 15, 45, 92, 186, 374, 749, 1499, 2999, 5999,
                                      11999 }
                               << QVector<int> { 47, 94, 188, 376, 751, 1501, 3001, 6001, 12001,
                                      20000 };
    QTest::newRow("five bands") << five << QVector<int> { 15, 45, 92, 311, 749 }
                                << QVector<int> { 47, 94, 313, 751, 20000 };
}

void TestEqTables::frequencyLimits()
{
    QFETCH(int, bank);
    QFETCH(QVector<int>, minimum);
    QFETCH(QVector<int>, maximum);
    // Limits are computed from whatever frequencies are passed in, here the bank's own centres.
    const QVector<EqFreqLimits> limits = eqFrequencyLimits(eqBandCentres(bank));
    QCOMPARE(limits.size(), EqBank::bandCount(bank));
    for (int i = 0; i < limits.size(); ++i) {
        QCOMPARE(limits[i].minimum, minimum[i]);
        QCOMPARE(limits[i].maximum, maximum[i]);
    }
}

void TestEqTables::limitsFollowTheCurrentFrequencies()
{
    // The previous band's current frequency, not its centre, sets the midpoint.
    const QVector<EqFreqLimits> limits = eqFrequencyLimits({ 40, 62 });
    // With 40 and 62, the two bands meet near 51 Hz: band 0 may rise to 52 and band 1 may fall to
    // 50.
    QCOMPARE(limits[0].maximum, 52);
    QCOMPARE(limits[1].minimum, 50);
    // No frequencies give no limits, and a single band spans the whole 15 to 20000 Hz range.
    QVERIFY(eqFrequencyLimits({}).isEmpty());
    const QVector<EqFreqLimits> one = eqFrequencyLimits({ 100 });
    QCOMPARE(one[0].minimum, 15);
    QCOMPARE(one[0].maximum, 20000);
}

void TestEqTables::offeredTypes()
{
    // Only the end bands of the ten-band bank offer a choice, a pass filter or a shelf. Every
    // other ten-band band, and every five-band band, is a bell.
    QCOMPARE(eqOfferedTypes(EqBank::TenBand, 0), QVector<int>({ EqHighPass, EqLowShelf }));
    for (int band = 1; band < 9; ++band)
        QCOMPARE(eqOfferedTypes(EqBank::TenBand, band), QVector<int>({ EqBell }));
    QCOMPARE(eqOfferedTypes(EqBank::TenBand, 9), QVector<int>({ EqLowPass, EqHighShelf }));
    for (int band = 0; band < 5; ++band)
        QCOMPARE(eqOfferedTypes(EqBank::FiveBand, band), QVector<int>({ EqBell }));
}

void TestEqTables::typeTexts()
{
    // The texts follow the type numbers 0 to 4, and any other number gives an empty text.
    QCOMPARE(eqFilterTypeText(0), QStringLiteral("Bell"));
    QCOMPARE(eqFilterTypeText(1), QStringLiteral("LP"));
    QCOMPARE(eqFilterTypeText(2), QStringLiteral("HP"));
    QCOMPARE(eqFilterTypeText(3), QStringLiteral("LS"));
    QCOMPARE(eqFilterTypeText(4), QStringLiteral("HS"));
    QVERIFY(eqFilterTypeText(5).isEmpty());
}

void TestEqTables::axisTables()
{
    // Of the 29 frequency ticks, only ten carry a label; from 1000 up, labels use k.
    QCOMPARE(eqFrequencyTickPositions().size(), 29);
    QCOMPARE(eqFrequencyTickLabels().size(), 29);
    QStringList shown;
    const QVector<double> pos = eqFrequencyTickPositions();
    const QVector<QString> labels = eqFrequencyTickLabels();
    for (int i = 0; i < labels.size(); ++i) {
        if (!labels[i].isEmpty())
            shown << QStringLiteral("%1=%2").arg(pos[i]).arg(labels[i]);
    }
    QCOMPARE(shown,
        QStringList({ "20=20", "50=50", "100=100", "200=200", "500=500", "1000=1k", "2000=2k",
            "5000=5k", "10000=10k", "20000=20k" }));
    // Gain ticks run every 2 dB from −12 to +12, thirteen in all, and every other one is labelled.
    QCOMPARE(eqGainTickPositions().first(), -12.0);
    QCOMPARE(eqGainTickPositions().last(), 12.0);
    QCOMPARE(eqGainTickLabels(),
        QVector<QString>({ "-12", "", "-8", "", "-4", "", "0", "", "4", "", "8", "", "12" }));
}

QTEST_GUILESS_MAIN(TestEqTables)
#include "tst_eqtables.moc"
