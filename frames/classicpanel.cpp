#include "frames/classicpanel.h"

#include "device/device.h"
#include "device/registermap.h"
#include "settings/settingsstore.h"
#include "widgets/dimbutton.h"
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
    // Switching on writes nothing: the microphone comes back with the slider.
    if (!c.micSwBtn->state())
        device->setMicVolume(c.micSlider->minimum());
}

void ClassicPanel::hdSwitched()
{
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
    if (!m_refreshing)
        device->setMicVolume(value);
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
    const int mic = device->micVolume();
    c.micSwBtn->setState(mic > c.micSlider->minimum(), false);
    c.micSlider->setValue(mic);
    c.sideBtn->setState(device->isSidetoneEnabled(), false);
    c.hdSwBtn->setState(!device->isHeadphoneMuted(), false);
    // While dimmed the device holds the dim level, not the user's volume.
    if (!c.dimBtn->state())
        c.hdSlider->setValue(device->headphoneVolume());
    const bool voice = device->isVoiceEnabled();
    c.vcSwBtn->setState(voice, false);
    c.vcSlider->setValue(device->voiceRatio());
    const bool stereo = device->isStereoEnabled();
    c.tdSwBtn->setState(stereo, false);
    c.tdSlider->setValue(device->stereoValue());
    c.vcSlider->setEnabled(voice);
    c.tdSlider->setEnabled(stereo);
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
    c.micSwBtn->setState(v.micOn, true);
    c.micSlider->setValue(static_cast<int>(v.mic));
    c.hdSwBtn->setState(v.hdOn, true);
    c.hdSlider->setValue(static_cast<int>(v.hd));
    c.vcSwBtn->setState(v.vcOn, true);
    c.vcSlider->setValue(static_cast<int>(v.vc));
    c.tdSwBtn->setState(v.tdOn, true);
    c.tdSlider->setValue(static_cast<int>(v.td));
    c.dimBtn->setState(v.dim, true);
    c.sideBtn->setState(v.side, true);
}

void ClassicPanel::loadStored()
{
    c.micSwBtn->setState(store->storedMicMute(), true);
    c.micSlider->setValue(static_cast<int>(store->storedMicVolume()));
    c.sideBtn->setState(store->storedSidetone(), true);
    c.hdSwBtn->setState(store->storedHeadphoneMute(), true);
    c.hdSlider->setValue(static_cast<int>(store->storedHeadphoneVolume()));
    c.dimBtn->setState(store->storedHeadphoneDim(), true);
    c.vcSwBtn->setState(store->storedVoiceEnable(), true);
    c.vcSlider->setValue(store->storedVoiceRatio());
    c.tdSwBtn->setState(store->storedStereoEnable(), true);
    c.tdSlider->setValue(static_cast<int>(store->storedStereoValue()));
}

void ClassicPanel::saveStored()
{
    store->storeMicMute(c.micSwBtn->state());
    store->storeMicVolume(c.micSlider->value());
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
    c.micSwBtn->setState(true, true);
    c.micSlider->setValue(c.micSlider->maximum());
    c.sideBtn->setState(false, true);
    c.hdSwBtn->setState(true, true);
    c.hdSlider->setValue(DefaultHeadphoneVolume);
    c.dimBtn->setState(false, true);
    c.vcSwBtn->setState(false, true);
    c.vcSlider->setValue(c.vcSlider->minimum());
    c.tdSwBtn->setState(false, true);
    c.tdSlider->setValue(c.tdSlider->minimum());
}
