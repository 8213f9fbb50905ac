#pragma once

// One equalizer band as the whole-band write takes it. Filter type codes:
// 0 Bell, 1 LP, 2 HP, 3 LS, 4 HS.
struct EqBandValues {
    bool enabled = false;
    int type = 0;
    double freq = 0.0; // Hz
    double gain = 0.0; // dB
    double q = 0.0;
};
