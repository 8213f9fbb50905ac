#pragma once

#include <optional>

// One preset as the settings file holds it: each field the preset has, none
// it lacks. A preset saved on one model holds only that model's controls, so
// applying it on another leaves the adapter's other values as they are. The
// microphone level is in dB whichever frame wrote it.
struct PresetFields {
    std::optional<bool> micOn;
    std::optional<double> micDb;
    std::optional<bool> sidetone;
    std::optional<bool> headphoneOn;
    std::optional<double> headphoneDb;
    std::optional<bool> headphoneDim;
    std::optional<bool> voiceOn;
    std::optional<int> voiceRatio;
    std::optional<bool> stereoOn;
    std::optional<double> stereoValue;
    std::optional<bool> echoOn;
    std::optional<int> echoLevel;
    std::optional<int> echoLoopRatio;
    std::optional<int> echoDelay;
};
