#pragma once

#include <QtGlobal>

// Filter type codes as the device stores them.
enum EqFilterType : quint8 {
    EqBell = 0,
    EqLowPass = 1,
    EqHighPass = 2,
    EqLowShelf = 3,
    EqHighShelf = 4,
};

// Input of the designer, in the device's own integer units.
struct BiquadParams {
    quint32 freq10 = 0; // Hz x 10, truncated
    qint32 q1000 = 0; // Q x 1000, truncated
    qint32 gain10 = 0; // dB x 10, truncated to 16 bits then widened
    qint32 sampleRate = 46875;
    quint8 type = EqBell;
};

// b0/a0, b1/a0, b2/a0, -a1/a0, -a2/a0 in fixed point: 28 fraction bits for
// Bell, LP and HP, 24 for the shelves (see biquadShift()).
struct BiquadCoeffs {
    qint32 c0 = 0;
    qint32 c1 = 0;
    qint32 c2 = 0;
    qint32 c3 = 0;
    qint32 c4 = 0;
};

// Designs the second-order section exactly as the device firmware does, so the
// plotted curve is the device's own. An unknown type leaves coeffs unchanged.
void designBiquad(const BiquadParams &params, BiquadCoeffs *coeffs);

// The evaluator's shift for a type: the coefficients' unit is 2^(31 - shift).
inline int biquadShift(int type)
{
    return (type == EqLowShelf || type == EqHighShelf) ? 7 : 3;
}
