#pragma once

#include <QVector>

// The fixed sound presets of the equalizer window, per band bank.

enum class EqPresetKind {
    Game,
    Movie,
    Music,
    Flat,
};

struct EqPresetBand {
    // Filter type code, or EqPresetKeepType where the preset leaves it alone.
    int type;
    int freq; // Hz
    double gain; // dB
    double q;
};

constexpr int EqPresetKeepType = -1;

// One entry per band of the bank (ten for bank 1, five for bank 0). The
// five-band bank offers only Bell, so its presets never touch the type.
QVector<EqPresetBand> eqPreset(EqPresetKind kind, int bank);
