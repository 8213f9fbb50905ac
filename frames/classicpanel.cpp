#include "frames/classicpanel.h"

#include "device/device.h"
#include "device/registermap.h"
#include "settings/settingsstore.h"
#include "widgets/dimbutton.h"
#include "widgets/sliderunit.h"
#include "widgets/sidebutton.h"
#include "widgets/switchbutton.h"

#include <QSlider>

namespace {
// Headphone level while dim is on, in dB.
constexpr int DimmedVolume = -40;
// Headphone level of the factory defaults, in dB.
constexpr int DefaultHeadphoneVolume = -20;
} // namespace

ClassicPanel::ClassicPanel(const ClassicControls &controls, Device *device, SettingsStore *store)
    : c(controls)
    , device(device)
    , store(store)
{
    SliderUnit::attach(c.micSlider, SliderUnit::Unit::Decibel);
    SliderUnit::attach(c.hdSlider, SliderUnit::Unit::Decibel);
    SliderUnit::attach(c.vcSlider, SliderUnit::Unit::None);
    SliderUnit::attach(c.tdSlider, SliderUnit::Unit::None);
}

const QVector<uint> &ClassicPanel::watchedKinds()
{
    static const QVector<uint> kinds { SettingKind::MicOn, SettingKind::MicVolume,
        SettingKind::HeadphoneMute, SettingKind::HeadphoneVolume, SettingKind::VoiceEnable,
        SettingKind::VoiceRatio, SettingKind::StereoEnable, SettingKind::StereoValue,
        SettingKind::Sidetone };
    return kinds;
}

void ClassicPanel::micSwitched()
{
    // The slider keeps showing the level while off: that is the level the
    // switch brings back, and the one a preset saved meanwhile keeps.
    const bool on = c.micSwBtn->state();
    if (on) {
        const int level = static_cast<int>(device->switchMicOn(false));
        m_refreshing = true;
        c.micSlider->setValue(level);
        m_refreshing = false;
    } else {
        device->switchMicOff(c.micSlider->value(), false);
    }
    c.micSlider->setEnabled(on);
}

void ClassicPanel::hdSwitched()
{
    c.hdSlider->setEnabled(c.hdSwBtn->state());
    device->setHeadphoneOn(c.hdSwBtn->state());
}

void ClassicPanel::vcSwitched()
{
    c.vcSlider->setEnabled(c.vcSwBtn->state());
    device->setVoiceEnabled(c.vcSwBtn->state());
}

void ClassicPanel::tdSwitched()
{
    c.tdSlider->setEnabled(c.tdSwBtn->state());
    device->setStereoEnabled(c.tdSwBtn->state());
}

void ClassicPanel::sideSwitched()
{
    device->setSidetoneEnabled(c.sideBtn->state());
}

void ClassicPanel::dimSwitched()
{
    device->setHeadphoneVolume(c.dimBtn->state() ? DimmedVolume : c.hdSlider->value());
}

void ClassicPanel::micMoved(int value)
{
    if (m_refreshing)
        return;
    // While off the slider holds the level to come back to.
    if (c.micSwBtn->state())
        device->setMicVolume(value);
    else
        device->keepMicLevel(value);
}

void ClassicPanel::hdMoved(int value)
{
    if (!m_refreshing && !c.dimBtn->state())
        device->setHeadphoneVolume(value);
}

void ClassicPanel::vcMoved(int value)
{
    if (!m_refreshing)
        device->setVoiceRatio(value);
}

void ClassicPanel::tdMoved(int value)
{
    if (!m_refreshing)
        device->setStereoValue(value);
}

void ClassicPanel::refresh()
{
    // Writing the shown value back would not be neutral: the whole-dB getters
    // truncate, so a device at -50.5 dB would be moved to -50 dB.
    m_refreshing = true;
    // A control whose register still has a write queued shows the user's
    // value: the cache holds the word from before it, and showing that would
    // pull the control back until the write is taken (its acceptance
    // refreshes the control again).
    const auto settled = [this](uint reg) { return !device->isWriteQueued(reg); };
    if (settled(Register::MicVolume)) {
        const bool micOn = !device->isMicOff(false);
        c.micSwBtn->setState(micOn, false);
        c.micSlider->setValue(
            micOn ? device->micVolume() : static_cast<int>(device->micLevelToRestore()));
    }
    if (settled(Register::Sidetone))
        c.sideBtn->setState(device->isSidetoneEnabled(), false);
    if (settled(Register::Headphone))
        c.hdSwBtn->setState(!device->isHeadphoneMuted(), false);
    // While dimmed the device holds the dim level, not the user's volume.
    if (!c.dimBtn->state() && settled(Register::HeadphoneVolume))
        c.hdSlider->setValue(device->headphoneVolume());
    if (settled(Register::Voice)) {
        c.vcSwBtn->setState(device->isVoiceEnabled(), false);
        c.vcSlider->setValue(device->voiceRatio());
    }
    if (settled(Register::Stereo)) {
        c.tdSwBtn->setState(device->isStereoEnabled(), false);
        c.tdSlider->setValue(device->stereoValue());
    }
    c.micSlider->setEnabled(c.micSwBtn->state());
    c.hdSlider->setEnabled(c.hdSwBtn->state());
    c.vcSlider->setEnabled(c.vcSwBtn->state());
    c.tdSlider->setEnabled(c.tdSwBtn->state());
    m_refreshing = false;
}

ClassicPanel::Values ClassicPanel::values() const
{
    Values v;
    v.micOn = c.micSwBtn->state();
    v.mic = c.micSlider->value();
    v.hdOn = c.hdSwBtn->state();
    v.hd = c.hdSlider->value();
    v.vcOn = c.vcSwBtn->state();
    v.vc = c.vcSlider->value();
    v.tdOn = c.tdSwBtn->state();
    v.td = c.tdSlider->value();
    v.side = c.sideBtn->state();
    v.dim = c.dimBtn->state();
    return v;
}

void ClassicPanel::restore(const Values &v)
{
    applyMic(v.micOn, static_cast<int>(v.mic));
    c.hdSwBtn->setState(v.hdOn, true);
    c.hdSlider->setValue(static_cast<int>(v.hd));
    c.vcSwBtn->setState(v.vcOn, true);
    c.vcSlider->setValue(static_cast<int>(v.vc));
    c.tdSwBtn->setState(v.tdOn, true);
    c.tdSlider->setValue(static_cast<int>(v.td));
    c.dimBtn->setState(v.dim, true);
    c.sideBtn->setState(v.side, true);
}

void ClassicPanel::applyMic(bool on, int level)
{
    // Shown quietly, then sent once: notifying the switch would first send
    // the level it kept, then the slider the preset's.
    m_refreshing = true;
    c.micSwBtn->setState(on, false);
    c.micSlider->setEnabled(on);
    c.micSlider->setValue(level);
    m_refreshing = false;
    if (on)
        device->setMicVolume(c.micSlider->value());
    else
        device->switchMicOff(c.micSlider->value(), false);
}

void ClassicPanel::loadStored()
{
    // Only what the preset holds: one saved on model K8 has no headphone,
    // sidetone or 3D values, and those stay as they are.
    const PresetFields p = store->storedPreset(SettingsStore::MicUnit::Db);
    if (p.micOn || p.micDb) {
        applyMic(p.micOn.value_or(c.micSwBtn->state()),
            p.micDb ? static_cast<int>(*p.micDb) : c.micSlider->value());
    }
    if (p.sidetone)
        c.sideBtn->setState(*p.sidetone, true);
    if (p.headphoneOn)
        c.hdSwBtn->setState(*p.headphoneOn, true);
    if (p.headphoneDb)
        c.hdSlider->setValue(static_cast<int>(*p.headphoneDb));
    if (p.headphoneDim)
        c.dimBtn->setState(*p.headphoneDim, true);
    if (p.voiceOn)
        c.vcSwBtn->setState(*p.voiceOn, true);
    if (p.voiceRatio)
        c.vcSlider->setValue(*p.voiceRatio);
    if (p.stereoOn)
        c.tdSwBtn->setState(*p.stereoOn, true);
    if (p.stereoValue)
        c.tdSlider->setValue(static_cast<int>(*p.stereoValue));
}

void ClassicPanel::saveStored()
{
    store->storeMicMute(c.micSwBtn->state());
    store->storeMicLevel(c.micSlider->value(), SettingsStore::MicUnit::Db);
    store->storeSidetone(c.sideBtn->state());
    store->storeHeadphoneMute(c.hdSwBtn->state());
    store->storeHeadphoneVolume(c.hdSlider->value());
    store->storeHeadphoneDim(c.dimBtn->state());
    store->storeVoiceEnable(c.vcSwBtn->state());
    store->storeVoiceRatio(c.vcSlider->value());
    store->storeStereoEnable(c.tdSwBtn->state());
    store->storeStereoValue(c.tdSlider->value());
    store->write();
}

void ClassicPanel::loadDefaults()
{
    applyMic(true, c.micSlider->maximum());
    c.sideBtn->setState(false, true);
    c.hdSwBtn->setState(true, true);
    c.hdSlider->setValue(DefaultHeadphoneVolume);
    c.dimBtn->setState(false, true);
    c.vcSwBtn->setState(false, true);
    c.vcSlider->setValue(c.vcSlider->minimum());
    c.tdSwBtn->setState(false, true);
    c.tdSlider->setValue(c.tdSlider->minimum());
}
