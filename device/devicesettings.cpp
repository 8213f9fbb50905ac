// The Device's setting accessors: where each setting lives in the register
// bank, and how its value is encoded. Getters decode the cache; setters
// compose a new register word and queue it (modifyRegister in device.cpp).
#include "device/device.h"

#include <cmath>

namespace {

// The on/off bit of the stereo, sidetone, echo and equalizer-band registers.
constexpr quint32 EnableBit = 0x80000000u;

// trunc(v) as an integer without undefined behaviour: NaN becomes 0 and the
// result is limited to +-2^53 (every double beyond that is already integral,
// and the register fields keep only the low bits anyway).
qint64 truncToInt(double v)
{
    constexpr qint64 limit = qint64(1) << 53;
    if (std::isnan(v))
        return 0;
    if (v >= double(limit))
        return limit;
    if (v <= -double(limit))
        return -limit;
    return qint64(std::trunc(v));
}

// Half-step quantisation onto the 0.5 dB grid; returns tenths of a dB.
qint64 quantiseTenths(double dB)
{
    const qint64 t = truncToInt(dB * 10.0);
    const qint64 d = t % 10; // sign of t, as C++ defines %
    const qint64 m = t % 5;
    if (d == 3 || d == 4 || d == 8 || d == 9)
        return t - m + 5;
    return t - m;
}

quint32 volumeCodeFromTenths(qint64 tenths)
{
    return (quint32(quint64(tenths / 5)) + 103u) & 0x7Fu;
}

// 2*dB + 103 modulo 128, computed unsigned so no argument overflows.
quint32 volumeCodeFromDb(int dB)
{
    return (quint32(dB) * 2u + 103u) & 0x7Fu;
}

int dbFromCode(quint32 code)
{
    return (int(code & 0x7F) - 103) / 2;
}

// v in units of 1/scale, truncated, as the low bits of a register field.
quint32 scaledField(double v, double scale, quint32 mask)
{
    return quint32(quint64(truncToInt(v * scale))) & mask;
}

} // namespace

int Device::micVolume() const
{
    return dbFromCode(registerValue(Register::MicVolume));
}

void Device::setMicVolume(int dB)
{
    modifyRegister(Register::MicVolume, ~0x7Fu, volumeCodeFromDb(dB));
}

double Device::micVolumeFine() const
{
    const quint32 code = (registerValue(Register::MicVolume) >> 24) & 0x7F;
    return (int(code) - 103) * 0.5;
}

void Device::setMicVolumeFine(double dB, double *applied)
{
    const qint64 r = quantiseTenths(dB);
    if (applied)
        *applied = double(r) / 10.0;
    modifyRegister(Register::MicVolume, 0x80FFFFFFu, volumeCodeFromTenths(r) << 24);
}

bool Device::isMicOff(bool fine) const
{
    return fine ? micVolumeFine() <= MicOffDb : micVolume() <= MicOffDb;
}

void Device::keepMicLevel(double dB)
{
    if (std::isfinite(dB) && dB > MicOffDb)
        m_micLevelKept = dB;
}

void Device::switchMicOff(double levelDb, bool fine)
{
    keepMicLevel(levelDb);
    if (fine)
        setMicVolumeFine(MicOffDb, nullptr);
    else
        setMicVolume(int(MicOffDb));
}

double Device::switchMicOn(bool fine)
{
    if (fine) {
        double applied = m_micLevelKept;
        setMicVolumeFine(m_micLevelKept, &applied);
        return applied;
    }
    // The classic field holds whole dB; a kept half step goes towards 0.
    const int dB = int(m_micLevelKept);
    setMicVolume(dB);
    return dB;
}

bool Device::isHeadphoneMuted() const
{
    return (registerValue(Register::Headphone) & 0x7FFF) == 0;
}

void Device::setHeadphoneOn(bool on)
{
    const quint32 f = on ? 13u : 0u;
    modifyRegister(Register::Headphone, 0xC0000000u, f | (f << 15));
}

int Device::headphoneVolume() const
{
    return dbFromCode(registerValue(Register::HeadphoneVolume));
}

void Device::setHeadphoneVolume(int dB)
{
    const quint32 code = volumeCodeFromDb(dB);
    modifyRegister(Register::HeadphoneVolume, ~0x7F7Fu, code | (code << 8));
}

bool Device::isVoiceEnabled() const
{
    return registerValue(Register::Voice) & (1u << 15);
}

void Device::setVoiceEnabled(bool on)
{
    modifyRegister(Register::Voice, ~(1u << 15), on ? (1u << 15) : 0u);
}

int Device::voiceRatio() const
{
    return int(registerValue(Register::Voice) & 0x7FFF);
}

void Device::setVoiceRatio(int ratio)
{
    modifyRegister(Register::Voice, ~0x7FFFu, quint32(ratio) & 0x7FFFu);
}

bool Device::isStereoEnabled() const
{
    return registerValue(Register::Stereo) & EnableBit;
}

void Device::setStereoEnabled(bool on)
{
    modifyRegister(Register::Stereo, ~EnableBit, on ? EnableBit : 0u);
}

int Device::stereoValue() const
{
    const int byte = int(registerValue(Register::Stereo) & 0xFF);
    return (byte >= 0x80 ? byte - 0x100 : byte) / 2;
}

void Device::setStereoValue(int value)
{
    modifyRegister(Register::Stereo, ~0xFFu, (quint32(value) * 2u) & 0xFFu);
}

bool Device::isSidetoneEnabled() const
{
    return registerValue(Register::Sidetone) & EnableBit;
}

void Device::setSidetoneEnabled(bool on)
{
    modifyRegister(Register::Sidetone, ~EnableBit, on ? EnableBit : 0u);
}

bool Device::isEchoEnabled() const
{
    return registerValue(Register::Echo) & EnableBit;
}

void Device::setEchoEnabled(bool on)
{
    modifyRegister(Register::Echo, ~EnableBit, on ? EnableBit : 0u);
}

int Device::echoLoopRatio() const
{
    const int field = int((registerValue(Register::Echo) >> 17) & 0x7F);
    return field >= 0x40 ? field - 0x80 : field;
}

void Device::setEchoLoopRatio(int ratio)
{
    // Bit 16 is written as 0 together with the field.
    modifyRegister(Register::Echo, ~0x00FF0000u, (quint32(ratio) << 17) & 0x00FE0000u);
}

int Device::echoDelay() const
{
    return 2 * int(registerValue(Register::Echo) & 0xFF);
}

void Device::setEchoDelay(int delay)
{
    // >> on a negative int shifts arithmetically with every compiler we build
    // with (and by definition since C++20), as the field wants.
    modifyRegister(Register::Echo, ~0xFFu, quint32(delay >> 1) & 0xFFu);
}

int Device::echoDelayLimit() const
{
    return 2 * int((registerValue(Register::Echo) >> 8) & 0xFF);
}

int Device::echoLevel() const
{
    return int(registerValue(Register::EchoLevel) & 0xFF);
}

void Device::setEchoLevel(int level)
{
    modifyRegister(Register::EchoLevel, ~0xFFu, quint32(level) & 0xFFu);
}

namespace {
// Gain/Q register of a band, or InvalidItem.
uint gainQRegister(int bank, int band)
{
    if (band < 0 || band >= EqBank::bandCount(bank))
        return Device::InvalidItem;
    const uint base = bank == EqBank::TenBand ? Register::Eq10Base : Register::Eq5Base;
    return base + 2u * uint(band);
}

uint freqRegister(int bank, int band)
{
    const uint r = gainQRegister(bank, band);
    return r == Device::InvalidItem ? r : r + 1;
}
} // namespace

bool Device::eqEnable(int bank, int band) const
{
    return registerValue(freqRegister(bank, band)) & EnableBit;
}

void Device::setEqEnable(int bank, int band, bool on)
{
    modifyRegister(freqRegister(bank, band), ~EnableBit, on ? EnableBit : 0u);
}

uint Device::eqType(int bank, int band) const
{
    return (registerValue(freqRegister(bank, band)) >> 28) & 0x7;
}

void Device::setEqType(int bank, int band, int type)
{
    modifyRegister(freqRegister(bank, band), ~0x70000000u, (quint32(type) & 7u) << 28);
}

double Device::eqGain(int bank, int band) const
{
    const int field = int(registerValue(gainQRegister(bank, band)) >> 16);
    return (field >= 0x8000 ? field - 0x10000 : field) / 10.0;
}

void Device::setEqGain(int bank, int band, double dB)
{
    modifyRegister(gainQRegister(bank, band), 0xFFFFu, scaledField(dB, 10.0, 0xFFFFu) << 16);
}

double Device::eqFreq(int bank, int band) const
{
    return (registerValue(freqRegister(bank, band)) & 0xFFFFF) / 10.0;
}

void Device::setEqFreq(int bank, int band, double hz)
{
    modifyRegister(freqRegister(bank, band), ~0xFFFFFu, scaledField(hz, 10.0, 0xFFFFFu));
}

double Device::eqQ(int bank, int band) const
{
    return (registerValue(gainQRegister(bank, band)) & 0xFFFF) / 1000.0;
}

void Device::setEqQ(int bank, int band, double q)
{
    modifyRegister(gainQRegister(bank, band), ~0xFFFFu, scaledField(q, 1000.0, 0xFFFFu));
}

void Device::setEqBand(int bank, int band, const EqBandValues &values)
{
    const uint gq = gainQRegister(bank, band);
    if (gq == InvalidItem)
        return;
    modifyRegister(gq, 0u,
        (scaledField(values.gain, 10.0, 0xFFFFu) << 16) | scaledField(values.q, 1000.0, 0xFFFFu));
    // Bits 20..27 are no setting; they keep their value.
    modifyRegister(gq + 1, 0x0FF00000u,
        (values.enabled ? EnableBit : 0u) | ((quint32(values.type) & 7u) << 28)
            | scaledField(values.freq, 10.0, 0xFFFFFu));
}

uint Device::registerOfKind(uint kind, uint band)
{
    using namespace SettingKind;
    if (kind >= Eq10Enable && kind <= Eq5Q) {
        const int bank = kind <= Eq10Q ? EqBank::TenBand : EqBank::FiveBand;
        if (band >= uint(EqBank::bandCount(bank)))
            return InvalidItem;
        const uint gq = gainQRegister(bank, int(band));
        const uint first = kind <= Eq10Q ? Eq10Enable : Eq5Enable;
        const uint param = kind - first; // enable, type, gain, freq, Q
        return (param == 2 || param == 4) ? gq : gq + 1;
    }
    switch (kind) {
    case HeadphoneMute:
        return Register::Headphone;
    case HeadphoneVolume:
        return Register::HeadphoneVolume;
    case VoiceEnable:
    case VoiceRatio:
        return Register::Voice;
    case StereoEnable:
    case StereoValue:
        return Register::Stereo;
    case Sidetone:
        return Register::Sidetone;
    case EchoEnable:
    case EchoLoopRatio:
    case EchoDelay:
        return Register::Echo;
    case EchoLevel:
        return Register::EchoLevel;
    default:
        return Register::MicVolume;
    }
}
