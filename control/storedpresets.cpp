#include "control/storedpresets.h"

#include "device/device.h"
#include "settings/settingsstore.h"

namespace {
// The rows of a fresh preset list; stored names take their places in order.
const QStringList DefaultNames { QStringLiteral("Custom1"), QStringLiteral("Custom2"),
    QStringLiteral("Custom3") };
// What a microphone switched off sends, in dB (both frame families).
constexpr int MicOffDb = -51;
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

// The K8 frame keeps the microphone slider in half-dB steps.
void StoredPresets::useK8()
{
    if (m_store->storedMicMute())
        m_device->setMicVolumeFine(m_store->storedMicVolume() / 2.0, nullptr);
    else
        m_device->setMicVolumeFine(MicOffDb, nullptr);
    m_device->setEchoEnabled(m_store->storedEchoEnable());
    m_device->setEchoLevel(m_store->storedEchoLevel());
    m_device->setVoiceEnabled(m_store->storedVoiceEnable());
    m_device->setVoiceRatio(m_store->storedVoiceRatio());
    m_device->setEchoLoopRatio(m_store->storedEchoLoopRatio());
    const int limit
        = m_device->echoDelayLimit() > 0 ? m_device->echoDelayLimit() : EchoDelayMaximum;
    const int delay = m_store->storedEchoDelay();
    // As the echo dialog: a delay outside the slider's range is not taken.
    if (delay >= 0 && delay <= limit)
        m_device->setEchoDelay(delay & ~1);
}

void StoredPresets::saveK8()
{
    const double mic = m_device->micVolumeFine();
    m_store->storeMicMute(mic > -51.0);
    m_store->storeMicVolume(mic * 2);
    m_store->storeEchoEnable(m_device->isEchoEnabled());
    m_store->storeEchoLevel(m_device->echoLevel());
    m_store->storeVoiceEnable(m_device->isVoiceEnabled());
    m_store->storeVoiceRatio(m_device->voiceRatio());
    m_store->storeEchoLoopRatio(m_device->echoLoopRatio());
    m_store->storeEchoDelay(m_device->echoDelay());
}

void StoredPresets::useClassic()
{
    m_device->setMicVolume(m_store->storedMicMute() ? int(m_store->storedMicVolume()) : MicOffDb);
    m_device->setSidetoneEnabled(m_store->storedSidetone());
    m_device->setHeadphoneOn(m_store->storedHeadphoneMute());
    m_device->setHeadphoneVolume(int(m_store->storedHeadphoneVolume()));
    m_device->setVoiceEnabled(m_store->storedVoiceEnable());
    m_device->setVoiceRatio(m_store->storedVoiceRatio());
    m_device->setStereoEnabled(m_store->storedStereoEnable());
    m_device->setStereoValue(int(m_store->storedStereoValue()));
    // Dim holds the headphones at its own level, as the frames' dim button.
    if (m_store->storedHeadphoneDim())
        m_device->setHeadphoneVolume(DimmedVolume);
}

void StoredPresets::saveClassic()
{
    // The stored "mute" values hold the switches' on state, as the frames
    // write them.
    m_store->storeMicMute(m_device->micVolume() > MicOffDb);
    m_store->storeMicVolume(m_device->micVolume());
    m_store->storeSidetone(m_device->isSidetoneEnabled());
    m_store->storeHeadphoneMute(!m_device->isHeadphoneMuted());
    m_store->storeHeadphoneVolume(m_device->headphoneVolume());
    m_store->storeVoiceEnable(m_device->isVoiceEnabled());
    m_store->storeVoiceRatio(m_device->voiceRatio());
    m_store->storeStereoEnable(m_device->isStereoEnabled());
    m_store->storeStereoValue(m_device->stereoValue());
}
