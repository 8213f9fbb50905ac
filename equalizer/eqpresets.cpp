/*
 * Builds the window's preset band settings from constant per-band tables. eqPreset picks the five-
 * or ten-band bank and asks the matching helper for each band index, which selects type,
 * frequency, gain and Q by preset kind. Ten-band presets set a type for every band; five-band
 * presets always return EqPresetKeepType.
 */
#include "equalizer/eqpresets.h"

#include "equalizer/biquad.h"
#include "equalizer/eqbank.h"

namespace {

constexpr int TenBands = EqBank::bandCount(EqBank::TenBand);
constexpr int FiveBands = EqBank::bandCount(EqBank::FiveBand);
constexpr double PresetQ = 1.4;

// Game and Movie place their bands at these frequencies, while Music and Flat use the bank centres
// from EqTenBandCentres.
constexpr int TenBandPresetFreqs[TenBands]
    = { 31, 60, 125, 250, 500, 1000, 2000, 4000, 8000, 16000 };
constexpr int TenBandPresetTypes[TenBands]
    = { EqLowShelf, EqBell, EqBell, EqBell, EqBell, EqBell, EqBell, EqBell, EqBell, EqLowPass };
constexpr double TenBandGame[TenBands] = { 3, 6, 5, -1, 0, -1, 0, 3, 8, 7 };
constexpr double TenBandMovie[TenBands] = { 0, 3, 6, 2, 0, 0, 2, 2, 6, 0 };
// Flat turns the edge bands back into their initial filters.
constexpr int TenBandFlatTypes[TenBands]
    = { EqHighPass, EqBell, EqBell, EqBell, EqBell, EqBell, EqBell, EqBell, EqBell, EqLowPass };

// Music: a gentle loudness curve for listening at moderate levels, fuller
// bass and a little air, the mids slightly back; shelves at Q 0.7 so they
// rise without a bump.
constexpr int TenBandMusicTypes[TenBands]
    = { EqLowShelf, EqBell, EqBell, EqBell, EqBell, EqBell, EqBell, EqBell, EqBell, EqHighShelf };
constexpr double TenBandMusicGains[TenBands] = { 4, 3, 1.5, 0, -1, -1, 0, 1.5, 2.5, 2 };
constexpr double TenBandMusicQ[TenBands] = { 0.7, 1.4, 1.4, 1.4, 1.4, 1.4, 1.4, 1.4, 1.4, 0.7 };
// Five-band Music differs from the Game and Movie frequencies at the second band (62 Hz) and the
// fifth (6 kHz); only the fifth band uses Q 0.7.
constexpr int FiveBandMusicFreqs[FiveBands] = { 31, 62, 125, 500, 6000 };
constexpr double FiveBandMusicGains[FiveBands] = { 4, 3, 1.5, -1, 2 };
constexpr double FiveBandMusicQ[FiveBands] = { 1.4, 1.4, 1.4, 1.4, 0.7 };

constexpr int FiveBandPresetFreqs[FiveBands] = { 31, 60, 125, 500, 1000 };
constexpr double FiveBandGame[FiveBands] = { 3, 6, 5, 0, -1 };
constexpr double FiveBandMovie[FiveBands] = { 0, 3, 6, 0, 0 };

// b must lie in 0 to TenBands - 1, because the tables are indexed without checks. Flat leaves the
// switch and takes the return below it: zero gain at the bank centres, Q 1.4, with the flat types.
EqPresetBand tenBandPreset(EqPresetKind kind, int b)
{
    switch (kind) {
    case EqPresetKind::Game:
        return { TenBandPresetTypes[b], TenBandPresetFreqs[b], TenBandGame[b], PresetQ };
    case EqPresetKind::Movie:
        return { TenBandPresetTypes[b], TenBandPresetFreqs[b], TenBandMovie[b], PresetQ };
    case EqPresetKind::Music:
        return { TenBandMusicTypes[b], EqTenBandCentres[b], TenBandMusicGains[b],
            TenBandMusicQ[b] };
    case EqPresetKind::Flat:
        break;
    }
    return { TenBandFlatTypes[b], EqTenBandCentres[b], 0.0, PresetQ };
}

EqPresetBand fiveBandPreset(EqPresetKind kind, int b)
{
    switch (kind) {
    case EqPresetKind::Game:
        return { EqPresetKeepType, FiveBandPresetFreqs[b], FiveBandGame[b], PresetQ };
    case EqPresetKind::Movie:
        return { EqPresetKeepType, FiveBandPresetFreqs[b], FiveBandMovie[b], PresetQ };
    case EqPresetKind::Music:
        return { EqPresetKeepType, FiveBandMusicFreqs[b], FiveBandMusicGains[b],
            FiveBandMusicQ[b] };
    case EqPresetKind::Flat:
        break;
    }
    return { EqPresetKeepType, EqFiveBandCentres[b], 0.0, PresetQ };
}

} // namespace

// Any bank other than FiveBand is built as the ten-band bank, so the result always has five or ten
// entries.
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
