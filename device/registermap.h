#pragma once

#include <QtGlobal>

// Names for the numbers the device link works with: setting kinds (what the
// user interface asks for), register indices (what the device holds), the
// command codes of the HID register protocol and the vendor id.
// watchSetting() keeps its plain uint signature; these enumerators convert
// implicitly, so a frame writes watchSetting(SettingKind::MicVolume, 0).

namespace SettingKind {
enum Kind : uint {
    MicOn = 0,
    MicVolume = 1,
    HeadphoneMute = 2,
    HeadphoneVolume = 3,
    VoiceEnable = 4,
    VoiceRatio = 5,
    StereoEnable = 6,
    StereoValue = 7,
    Sidetone = 8,
    EchoEnable = 9,
    EchoLevel = 10,
    EchoLoopRatio = 11,
    EchoDelay = 12,
    // Ten-band equalizer (bank 1); used together with a band number 0..9.
    Eq10Enable = 13,
    Eq10Type = 14,
    Eq10Gain = 15,
    Eq10Freq = 16,
    Eq10Q = 17,
    // Five-band equalizer of model K8 (bank 0); band number 0..4.
    Eq5Enable = 18,
    Eq5Type = 19,
    Eq5Gain = 20,
    Eq5Freq = 21,
    Eq5Q = 22,
};
} // namespace SettingKind

namespace Register {
enum Index : uint {
    MicVolume = 26, // bits 0..6 whole dB, bits 24..30 half-dB steps (K8)
    HeadphoneVolume = 27, // bits 0..6 and 8..14, same code
    Sidetone = 29, // bit 31
    Echo = 86, // bit 31 enable, 17..23 loop ratio, 8..15 delay limit (read only), 0..7 delay
    EchoLevel = 87, // bits 0..7
    Voice = 91, // bit 15 enable, 0..14 ratio
    Stereo = 92, // bit 31 enable, 0..7 two times the value, signed
    Headphone = 229, // bits 0..14 and 15..29: 13 on, 0 muted
    // Each band has a gain/Q register (even) and a frequency register after it.
    Eq10Base = 134, // ten-band bank 1: 134..153
    Eq5Base = 164, // five-band bank 0: 164..173
};
constexpr uint Count = 256;
} // namespace Register

// The adapter's two equalizer banks, by the number the register map, the
// equalizer window, its band frames and the model table use. The numbers
// convert to int, which the device setters and the frames take.
namespace EqBank {
enum Bank : int {
    FiveBand = 0, // model K8, registers Eq5Base..
    TenBand = 1, // every other model, registers Eq10Base..
};
// Bands in a bank, or 0 for a bank number that does not exist.
constexpr int bandCount(int bank)
{
    return bank == TenBand ? 10 : bank == FiveBand ? 5 : 0;
}
} // namespace EqBank

namespace Command {
enum Code : uint {
    Read = 0x21,
    Write = 0x31,
    StoreDefaults = 0x32,
    Store2 = 0x33, // accepted like StoreDefaults; nothing in the program sends it
    EnterBoot = 0xA9,
};
} // namespace Command

namespace DeviceId {
// Every model shares the vendor id; the product ids are in the model table
// (device/devicemodels.h).
constexpr quint16 Vendor = 0x292B;
} // namespace DeviceId
