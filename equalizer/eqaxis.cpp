#include "equalizer/eqaxis.h"

namespace {

QVector<QString> labels(const char *const *table, int count)
{
    QVector<QString> out;
    out.reserve(count);
    for (int i = 0; i < count; ++i)
        out.append(QString::fromLatin1(table[i]));
    return out;
}

} // namespace

QVector<double> eqFrequencyTickPositions()
{
    return QVector<double>(kEqFrequencyTicks, kEqFrequencyTicks + kEqFrequencyTickCount);
}

QVector<QString> eqFrequencyTickLabels()
{
    return labels(kEqFrequencyLabels, kEqFrequencyTickCount);
}

QVector<double> eqGainTickPositions()
{
    return QVector<double>(kEqGainTicks, kEqGainTicks + kEqGainTickCount);
}

QVector<QString> eqGainTickLabels()
{
    return labels(kEqGainLabels, kEqGainTickCount);
}
