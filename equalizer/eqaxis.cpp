/*
 * Turns the constant tick tables into the QVector pairs the plot's text ticker takes, one Latin-1
 * label per position, empty labels included.
 */
#include "equalizer/eqaxis.h"

namespace {

// count must not exceed the table's length; each caller passes that table's own count constant.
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
    return QVector<double>(EqFrequencyTicks, EqFrequencyTicks + EqFrequencyTickCount);
}

QVector<QString> eqFrequencyTickLabels()
{
    return labels(EqFrequencyLabels, EqFrequencyTickCount);
}

QVector<double> eqGainTickPositions()
{
    return QVector<double>(EqGainTicks, EqGainTicks + EqGainTickCount);
}

QVector<QString> eqGainTickLabels()
{
    return labels(EqGainLabels, EqGainTickCount);
}
