#include "equalizer/eqpresets.h"

#include "equalizer/biquad.h"
#include "equalizer/eqbank.h"

namespace {

constexpr int TenBands = EqBank::bandCount(EqBank::TenBand);
constexpr int FiveBands = EqBank::bandCount(EqBank::FiveBand);
constexpr double kPresetQ = 1.4;

constexpr int kTenBandPresetFreqs[TenBands]
    = { 31, 60, 125, 250, 500, 1000, 2000, 4000, 8000, 16000 };
constexpr int kTenBandPresetTypes[TenBands]
    = { EqLowShelf, EqBell, EqBell, EqBell, EqBell, EqBell, EqBell, EqBell, EqBell, EqLowPass };
constexpr double kTenBandGame[TenBands] = { 3, 6, 5, -1, 0, -1, 0, 3, 8, 7 };
constexpr double kTenBandMovie[TenBands] = { 0, 3, 6, 2, 0, 0, 2, 2, 6, 0 };
// Flat turns the edge bands back into their initial filters.
constexpr int kTenBandFlatTypes[TenBands]
    = { EqHighPass, EqBell, EqBell, EqBell, EqBell, EqBell, EqBell, EqBell, EqBell, EqLowPass };

// Music: a gentle loudness curve for listening at moderate levels, fuller
// bass and a little air, the mids slightly back; shelves at Q 0.7 so they
// rise without a bump.
constexpr int kTenBandMusicTypes[TenBands]
    = { EqLowShelf, EqBell, EqBell, EqBell, EqBell, EqBell, EqBell, EqBell, EqBell, EqHighShelf };
constexpr double kTenBandMusicGains[TenBands] = { 4, 3, 1.5, 0, -1, -1, 0, 1.5, 2.5, 2 };
constexpr double kTenBandMusicQ[TenBands] = { 0.7, 1.4, 1.4, 1.4, 1.4, 1.4, 1.4, 1.4, 1.4, 0.7 };
constexpr int kFiveBandMusicFreqs[FiveBands] = { 31, 62, 125, 500, 6000 };
constexpr double kFiveBandMusicGains[FiveBands] = { 4, 3, 1.5, -1, 2 };
constexpr double kFiveBandMusicQ[FiveBands] = { 1.4, 1.4, 1.4, 1.4, 0.7 };

constexpr int kFiveBandPresetFreqs[FiveBands] = { 31, 60, 125, 500, 1000 };
constexpr double kFiveBandGame[FiveBands] = { 3, 6, 5, 0, -1 };
constexpr double kFiveBandMovie[FiveBands] = { 0, 3, 6, 0, 0 };

EqPresetBand tenBandPreset(EqPresetKind kind, int b)
{
    switch (kind) {
    case EqPresetKind::Game:
        return { kTenBandPresetTypes[b], kTenBandPresetFreqs[b], kTenBandGame[b], kPresetQ };
    case EqPresetKind::Movie:
        return { kTenBandPresetTypes[b], kTenBandPresetFreqs[b], kTenBandMovie[b], kPresetQ };
    case EqPresetKind::Music:
        return { kTenBandMusicTypes[b], kEqTenBandCentres[b], kTenBandMusicGains[b],
            kTenBandMusicQ[b] };
    case EqPresetKind::Flat:
        break;
    }
    return { kTenBandFlatTypes[b], kEqTenBandCentres[b], 0.0, kPresetQ };
}

EqPresetBand fiveBandPreset(EqPresetKind kind, int b)
{
    switch (kind) {
    case EqPresetKind::Game:
        return { kEqPresetKeepType, kFiveBandPresetFreqs[b], kFiveBandGame[b], kPresetQ };
    case EqPresetKind::Movie:
        return { kEqPresetKeepType, kFiveBandPresetFreqs[b], kFiveBandMovie[b], kPresetQ };
    case EqPresetKind::Music:
        return { kEqPresetKeepType, kFiveBandMusicFreqs[b], kFiveBandMusicGains[b],
            kFiveBandMusicQ[b] };
    case EqPresetKind::Flat:
        break;
    }
    return { kEqPresetKeepType, kEqFiveBandCentres[b], 0.0, kPresetQ };
}

} // namespace

QVector<EqPresetBand> eqPreset(EqPresetKind kind, int bank)
{
    const bool fiveBand = bank == EqBank::FiveBand;
    const int count = EqBank::bandCount(fiveBand ? EqBank::FiveBand : EqBank::TenBand);
    QVector<EqPresetBand> bands;
    bands.reserve(count);
    for (int b = 0; b < count; ++b)
        bands.append(fiveBand ? fiveBandPreset(kind, b) : tenBandPreset(kind, b));
    return bands;
}
