#include "equalizer/eqpresets.h"

#include "equalizer/biquad.h"
#include "equalizer/eqbank.h"

namespace {

constexpr double kPresetQ = 1.4;

constexpr int kTenBandPresetFreqs[kEqTenBandCount]
    = { 31, 60, 125, 250, 500, 1000, 2000, 4000, 8000, 16000 };
constexpr int kTenBandPresetTypes[kEqTenBandCount]
    = { EqLowShelf, EqBell, EqBell, EqBell, EqBell, EqBell, EqBell, EqBell, EqBell, EqLowPass };
constexpr double kTenBandGame[kEqTenBandCount] = { 3, 6, 5, -1, 0, -1, 0, 3, 8, 7 };
constexpr double kTenBandMovie[kEqTenBandCount] = { 0, 3, 6, 2, 0, 0, 2, 2, 6, 0 };
// Flat turns the edge bands back into their initial filters.
constexpr int kTenBandFlatTypes[kEqTenBandCount]
    = { EqHighPass, EqBell, EqBell, EqBell, EqBell, EqBell, EqBell, EqBell, EqBell, EqLowPass };

constexpr int kFiveBandPresetFreqs[kEqFiveBandCount] = { 31, 60, 125, 500, 1000 };
constexpr double kFiveBandGame[kEqFiveBandCount] = { 3, 6, 5, 0, -1 };
constexpr double kFiveBandMovie[kEqFiveBandCount] = { 0, 3, 6, 0, 0 };

} // namespace

QVector<EqPresetBand> eqPreset(EqPresetKind kind, int bank)
{
    QVector<EqPresetBand> bands;
    if (bank == kEqFiveBandBank) {
        for (int b = 0; b < kEqFiveBandCount; ++b) {
            switch (kind) {
            case EqPresetKind::Game:
                bands.append(
                    { kEqPresetKeepType, kFiveBandPresetFreqs[b], kFiveBandGame[b], kPresetQ });
                break;
            case EqPresetKind::Movie:
                bands.append(
                    { kEqPresetKeepType, kFiveBandPresetFreqs[b], kFiveBandMovie[b], kPresetQ });
                break;
            case EqPresetKind::Flat:
                bands.append({ kEqPresetKeepType, kEqFiveBandCentres[b], 0.0, kPresetQ });
                break;
            }
        }
        return bands;
    }
    for (int b = 0; b < kEqTenBandCount; ++b) {
        switch (kind) {
        case EqPresetKind::Game:
            bands.append(
                { kTenBandPresetTypes[b], kTenBandPresetFreqs[b], kTenBandGame[b], kPresetQ });
            break;
        case EqPresetKind::Movie:
            bands.append(
                { kTenBandPresetTypes[b], kTenBandPresetFreqs[b], kTenBandMovie[b], kPresetQ });
            break;
        case EqPresetKind::Flat:
            bands.append({ kTenBandFlatTypes[b], kEqTenBandCentres[b], 0.0, kPresetQ });
            break;
        }
    }
    return bands;
}
