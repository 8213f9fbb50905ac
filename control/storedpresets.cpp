#include "control/storedpresets.h"

#include "device/device.h"
#include "settings/settingsstore.h"

namespace {
// The rows of a fresh preset list; stored names take their places in order.
const QStringList DefaultNames { QStringLiteral("Custom1"), QStringLiteral("Custom2"),
    QStringLiteral("Custom3") };
// The voice slider's range, as in every frame.
constexpr int VoiceRatioMinimum = 50;
constexpr int VoiceRatioMaximum = 150;
// The echo delay slider's range when the adapter reports no limit.
constexpr int EchoDelayMaximum = 510;
// Headphone level while dim is on, in dB.
constexpr int DimmedVolume = -40;
} // namespace

StoredPresets::StoredPresets(Device *device, std::function<QString()> model)
    : m_device(device)
    , m_model(std::move(model))
    , m_store(
          std::make_unique<SettingsStore>(QStringLiteral("Settings.xml"), QStringLiteral("device")))
{
}

StoredPresets::~StoredPresets() = default;

QStringList StoredPresets::storedIds() const
{
    QStringList ids;
    m_store->listIds(&ids);
    return ids;
}

QStringList StoredPresets::names() const
{
    // As the preset bar fills its list: each new, non-empty stored name
    // overwrites the next row until the three are taken.
    QStringList rows = DefaultNames;
    int fill = 0;
    for (const QString &id : storedIds()) {
        if (fill >= rows.size())
            break;
        if (id.isEmpty() || rows.contains(id))
            continue;
        rows[fill++] = id;
    }
    return rows;
}

QString StoredPresets::current() const
{
    return m_current.isEmpty() ? names().first() : m_current;
}

bool StoredPresets::isSaved(const QString &name) const
{
    return storedIds().contains(name);
}

bool StoredPresets::select(const QString &name)
{
    if (!names().contains(name))
        return false;
    m_current = name;
    return true;
}

void StoredPresets::use(const QString &name)
{
    m_current = name;
    m_store->id = name;
    if (m_model() == QLatin1String("K8"))
        useK8();
    else
        useClassic();
}

void StoredPresets::save(const QString &name)
{
    m_current = name;
    m_store->id = name;
    if (m_model() == QLatin1String("K8"))
        saveK8();
    else
        saveClassic();
    m_store->write();
}

bool StoredPresets::rename(const QString &from, const QString &to)
{
    const QStringList rows = names();
    if (to.isEmpty() || (rows.contains(to) && to != from))
        return false;
    if (to != from) {
        m_store->renamePreset(from, to);
        m_store->write();
    }
    m_current = to;
    return true;
}

// As the frames: only what the preset holds changes, and a microphone
// switched off keeps its level to come back to.
void StoredPresets::useMic(const PresetFields &p, bool fine)
{
    if (!p.micOn && !p.micDb)
        return;
    const bool off = p.micOn ? !*p.micOn : m_device->isMicOff(fine);
    const double level = p.micDb.value_or(off ? m_device->micLevelToRestore()
            : fine                            ? m_device->micVolumeFine()
                                              : m_device->micVolume());
    if (off)
        m_device->switchMicOff(level, fine);
    else if (fine)
        m_device->setMicVolumeFine(qBound(-50.5, level, 12.0), nullptr);
    else
        m_device->setMicVolume(qBound(-51, int(level), 10));
}

void StoredPresets::saveMic(bool fine)
{
    const bool off = m_device->isMicOff(fine);
    const double level = off ? m_device->micLevelToRestore()
        : fine               ? m_device->micVolumeFine()
                             : m_device->micVolume();
    m_store->storeMicMute(!off);
    if (fine)
        m_store->storeMicLevel(level * 2, SettingsStore::MicUnit::HalfDb);
    else
        m_store->storeMicLevel(level, SettingsStore::MicUnit::Db);
}

void StoredPresets::useK8()
{
    const PresetFields p = m_store->storedPreset(SettingsStore::MicUnit::HalfDb);
    useMic(p, true);
    if (p.echoOn)
        m_device->setEchoEnabled(*p.echoOn);
    if (p.echoLevel)
        m_device->setEchoLevel(qBound(0, *p.echoLevel, 255));
    if (p.voiceOn)
        m_device->setVoiceEnabled(*p.voiceOn);
    if (p.voiceRatio)
        m_device->setVoiceRatio(qBound(VoiceRatioMinimum, *p.voiceRatio, VoiceRatioMaximum));
    if (p.echoLoopRatio)
        m_device->setEchoLoopRatio(qBound(-60, *p.echoLoopRatio, -1));
    const int limit
        = m_device->echoDelayLimit() > 0 ? m_device->echoDelayLimit() : EchoDelayMaximum;
    // As the echo dialog: a delay outside the slider's range is not taken.
    if (p.echoDelay && *p.echoDelay >= 0 && *p.echoDelay <= limit)
        m_device->setEchoDelay(*p.echoDelay & ~1);
}

void StoredPresets::saveK8()
{
    saveMic(true);
    m_store->storeEchoEnable(m_device->isEchoEnabled());
    m_store->storeEchoLevel(m_device->echoLevel());
    m_store->storeVoiceEnable(m_device->isVoiceEnabled());
    m_store->storeVoiceRatio(m_device->voiceRatio());
    m_store->storeEchoLoopRatio(m_device->echoLoopRatio());
    m_store->storeEchoDelay(m_device->echoDelay());
}

void StoredPresets::useClassic()
{
    const PresetFields p = m_store->storedPreset(SettingsStore::MicUnit::Db);
    useMic(p, false);
    if (p.sidetone)
        m_device->setSidetoneEnabled(*p.sidetone);
    if (p.headphoneOn)
        m_device->setHeadphoneOn(*p.headphoneOn);
    // Dim holds the headphones at its own level, as the frames' dim button.
    if (p.headphoneDim && *p.headphoneDim)
        m_device->setHeadphoneVolume(DimmedVolume);
    else if (p.headphoneDb)
        m_device->setHeadphoneVolume(qBound(-51, int(*p.headphoneDb), 10));
    if (p.voiceOn)
        m_device->setVoiceEnabled(*p.voiceOn);
    if (p.voiceRatio)
        m_device->setVoiceRatio(qBound(VoiceRatioMinimum, *p.voiceRatio, VoiceRatioMaximum));
    if (p.stereoOn)
        m_device->setStereoEnabled(*p.stereoOn);
    if (p.stereoValue)
        m_device->setStereoValue(qBound(-12, int(*p.stereoValue), 12));
}

void StoredPresets::saveClassic()
{
    // The stored "mute" values hold the switches' on state, as the frames
    // write them.
    saveMic(false);
    m_store->storeSidetone(m_device->isSidetoneEnabled());
    m_store->storeHeadphoneMute(!m_device->isHeadphoneMuted());
    m_store->storeHeadphoneVolume(m_device->headphoneVolume());
    m_store->storeVoiceEnable(m_device->isVoiceEnabled());
    m_store->storeVoiceRatio(m_device->voiceRatio());
    m_store->storeStereoEnable(m_device->isStereoEnabled());
    m_store->storeStereoValue(m_device->stereoValue());
}
