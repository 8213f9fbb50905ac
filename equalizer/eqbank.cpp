/*
 * Derives each band's offered filter types, its display name and its frequency range from the bank
 * tables. Ranges follow the bands' current frequencies: each neighbouring pair splits at the
 * midpoint, so moving one band shifts its neighbours' limits.
 */
#include "equalizer/eqbank.h"

#include <iterator>

QString eqFilterTypeText(int type)
{
    switch (type) {
    case EqBell:
        return QStringLiteral("Bell");
    case EqLowPass:
        return QStringLiteral("LP");
    case EqHighPass:
        return QStringLiteral("HP");
    case EqLowShelf:
        return QStringLiteral("LS");
    case EqHighShelf:
        return QStringLiteral("HS");
    default:
        return QString();
    }
}

QVector<int> eqBandCentres(int bank)
{
    if (bank == EqBank::FiveBand)
        return QVector<int>(std::begin(EqFiveBandCentres), std::end(EqFiveBandCentres));
    return QVector<int>(std::begin(EqTenBandCentres), std::end(EqTenBandCentres));
}

QVector<int> eqOfferedTypes(int bank, int band)
{
    // Any bank number other than FiveBand is treated as ten-band, as eqBandCentres does.
    if (bank != EqBank::FiveBand) {
        // The outer bands of the ten-band bank close the range off.
        if (band == 0)
            return { EqHighPass, EqLowShelf };
        if (band == EqBank::bandCount(EqBank::TenBand) - 1)
            return { EqLowPass, EqHighShelf };
    }
    return { EqBell };
}

QVector<EqFreqLimits> eqFrequencyLimits(const QVector<int> &freqs)
{
    QVector<EqFreqLimits> limits(freqs.size());
    // No frequencies, no limits; a single band gets the whole 15 to 20000 Hz range.
    if (limits.isEmpty())
        return limits;
    limits.first().minimum = EqFreqLowest;
    for (int i = 1; i < limits.size(); ++i) {
        // In 64 bits so that no pair of ints can overflow the sum.
        const int mid = int((qint64(freqs[i - 1]) + freqs[i]) / 2);
        limits[i - 1].maximum = mid + 1;
        limits[i].minimum = mid - 1;
    }
    limits.last().maximum = EqFreqHighest;
    return limits;
}
