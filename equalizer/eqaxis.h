#pragma once

#include <QString>
#include <QVector>

// Tick positions and labels of the plot's two axes. Empty labels keep the
// gridline without crowding the axis.
constexpr int EqFrequencyTickCount = 29;
constexpr double EqFrequencyTicks[EqFrequencyTickCount]
    = { 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 200, 300, 400, 500, 600, 700, 800, 900, 1000, 2000,
          3000, 4000, 5000, 6000, 7000, 8000, 9000, 10000, 20000 };
constexpr const char *EqFrequencyLabels[EqFrequencyTickCount]
    = { "", "20", "", "", "50", "", "", "", "", "100", "200", "", "", "500", "", "", "", "", "1k",
          "2k", "", "", "5k", "", "", "", "", "10k", "20k" };

constexpr int EqGainTickCount = 13;
constexpr double EqGainTicks[EqGainTickCount] = { -12, -10, -8, -6, -4, -2, 0, 2, 4, 6, 8, 10, 12 };
constexpr const char *EqGainLabels[EqGainTickCount]
    = { "-12", "", "-8", "", "-4", "", "0", "", "4", "", "8", "", "12" };

// The same tables in the form QCPAxisTickerText::addTicks takes.
QVector<double> eqFrequencyTickPositions();
QVector<QString> eqFrequencyTickLabels();
QVector<double> eqGainTickPositions();
QVector<QString> eqGainTickLabels();
