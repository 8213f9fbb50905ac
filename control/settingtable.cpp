/*
 * Holds one static table of the adapter settings a script can use, plus helpers that pick rows for
 * a model and turn script input into checked values. A model code maps to a family bit. settingsOf
 * filters the table by that bit, and find searches only that filtered list, so a name with one row
 * per family (mic-mute, mic-volume) resolves to the row of the connected model. parseValue reads a
 * switch or a number and checks it against the minimum, the per-device maximum and the step grid;
 * on failure it words an error from allowedText.
 */
#include "control/settingtable.h"

#include "device/device.h"
#include "device/registermap.h"

#include <cmath>

namespace {

// The microphone switch is the Device's, as in the window: muting keeps the
// level, unmuting brings it back (0 dB when this program kept none).
QVariant micMuteK8(const Device &d)
{
    return d.isMicOff(true);
}
// Any nonzero value mutes and hands the current level to switchMicOff so it can come back. Zero
// unmutes only when the mic is off, so unmuting a live mic sends nothing.
void setMicMuteK8(Device &d, double on)
{
    if (on != 0.0)
        d.switchMicOff(d.micVolumeFine(), true);
    else if (d.isMicOff(true))
        d.switchMicOn(true);
}
QVariant micVolumeK8(const Device &d)
{
    return d.micVolumeFine();
}
void setMicVolumeK8(Device &d, double dB)
{
    d.setMicVolumeFine(dB, nullptr);
}

QVariant micMuteClassic(const Device &d)
{
    return d.isMicOff(false);
}
void setMicMuteClassic(Device &d, double on)
{
    if (on != 0.0)
        d.switchMicOff(d.micVolume(), false);
    else if (d.isMicOff(false))
        d.switchMicOn(false);
}
QVariant micVolumeClassic(const Device &d)
{
    return double(d.micVolume());
}
void setMicVolumeClassic(Device &d, double dB)
{
    d.setMicVolume(int(dB));
}

// Built on the first call as a function-local static and never changed, so the pointers that
// settingsOf and find hand out stay valid. Each row follows SettingSpec's member order, with
// maximumOf left out except on echo-delay.
const QVector<SettingSpec> &table()
{
    using T = SettingSpec::Type;
    constexpr unsigned K8 = SettingSpec::K8;
    constexpr unsigned Classic = SettingSpec::Classic;
    constexpr unsigned Both = K8 | Classic;
    // mic-mute and mic-volume appear twice, with different ranges and accessors. Their family bits
    // do not overlap, so settingsOf never returns both rows for one model.
    static const QVector<SettingSpec> rows {
        { "mic-mute", "MicMute", "", T::Switch, 0, 1, 1, K8, SettingKind::MicVolume, micMuteK8,
            setMicMuteK8 },
        { "mic-mute", "MicMute", "", T::Switch, 0, 1, 1, Classic, SettingKind::MicVolume,
            micMuteClassic, setMicMuteClassic },
        { "mic-volume", "MicVolume", "dB", T::Number, -50.5, 12, 0.5, K8, SettingKind::MicVolume,
            micVolumeK8, setMicVolumeK8 },
        { "mic-volume", "MicVolume", "dB", T::Number, -51, 10, 1, Classic, SettingKind::MicVolume,
            micVolumeClassic, setMicVolumeClassic },
        { "headphone-mute", "HeadphoneMute", "", T::Switch, 0, 1, 1, Classic,
            SettingKind::HeadphoneMute,
            [](const Device &d) -> QVariant { return d.isHeadphoneMuted(); },
            [](Device &d, double v) { d.setHeadphoneOn(v == 0.0); } },
        { "headphone-volume", "HeadphoneVolume", "dB", T::Number, -51, 10, 1, Classic,
            SettingKind::HeadphoneVolume,
            [](const Device &d) -> QVariant { return double(d.headphoneVolume()); },
            [](Device &d, double v) { d.setHeadphoneVolume(int(v)); } },
        { "sidetone", "Sidetone", "", T::Switch, 0, 1, 1, Classic, SettingKind::Sidetone,
            [](const Device &d) -> QVariant { return d.isSidetoneEnabled(); },
            [](Device &d, double v) { d.setSidetoneEnabled(v != 0.0); } },
        { "stereo", "Stereo", "", T::Switch, 0, 1, 1, Classic, SettingKind::StereoEnable,
            [](const Device &d) -> QVariant { return d.isStereoEnabled(); },
            [](Device &d, double v) { d.setStereoEnabled(v != 0.0); } },
        { "stereo-value", "StereoValue", "", T::Number, -12, 12, 1, Classic,
            SettingKind::StereoValue,
            [](const Device &d) -> QVariant { return double(d.stereoValue()); },
            [](Device &d, double v) { d.setStereoValue(int(v)); } },
        { "echo", "Echo", "", T::Switch, 0, 1, 1, K8, SettingKind::EchoEnable,
            [](const Device &d) -> QVariant { return d.isEchoEnabled(); },
            [](Device &d, double v) { d.setEchoEnabled(v != 0.0); } },
        { "echo-level", "EchoLevel", "", T::Number, 0, 255, 1, K8, SettingKind::EchoLevel,
            [](const Device &d) -> QVariant { return double(d.echoLevel()); },
            [](Device &d, double v) { d.setEchoLevel(int(v)); } },
        { "echo-loop-ratio", "EchoLoopRatio", "dB", T::Number, -60, -1, 1, K8,
            SettingKind::EchoLoopRatio,
            [](const Device &d) -> QVariant { return double(d.echoLoopRatio()); },
            [](Device &d, double v) { d.setEchoLoopRatio(int(v)); } },
        // The adapter keeps the delay in 2 ms units; the upper end is the
        // adapter's own limit when it reports one, as in the echo dialog.
        { "echo-delay", "EchoDelay", "ms", T::Number, 0, 510, 2, K8, SettingKind::EchoDelay,
            [](const Device &d) -> QVariant { return double(d.echoDelay()); },
            [](Device &d, double v) { d.setEchoDelay(int(v)); },
            [](const Device &d) { return d.echoDelayLimit() > 0 ? d.echoDelayLimit() : 510.0; } },
        { "voice", "Voice", "", T::Switch, 0, 1, 1, Both, SettingKind::VoiceEnable,
            [](const Device &d) -> QVariant { return d.isVoiceEnabled(); },
            [](Device &d, double v) { d.setVoiceEnabled(v != 0.0); } },
        { "voice-ratio", "VoiceRatio", "", T::Number, 50, 150, 1, Both, SettingKind::VoiceRatio,
            [](const Device &d) -> QVariant { return double(d.voiceRatio()); },
            [](Device &d, double v) { d.setVoiceRatio(int(v)); } },
    };
    return rows;
}

QString number(double v)
{
    return QString::number(v, 'g', 10);
}

// A real bool is taken as it is. Anything else is read as trimmed, lowercased text, so " ON " and
// "Yes" both give 1, and unlisted text such as "2" is refused.
bool parseSwitch(const QVariant &input, double *value)
{
    if (input.userType() == QMetaType::Bool) {
        *value = input.toBool() ? 1 : 0;
        return true;
    }
    const QString text = input.toString().trimmed().toLower();
    static const QStringList on { QStringLiteral("on"), QStringLiteral("true"), QStringLiteral("1"),
        QStringLiteral("yes") };
    static const QStringList off { QStringLiteral("off"), QStringLiteral("false"),
        QStringLiteral("0"), QStringLiteral("no") };
    if (on.contains(text))
        *value = 1;
    else if (off.contains(text))
        *value = 0;
    else
        return false;
    return true;
}

// A bool is refused, so true cannot pass as 1. A non-finite result is refused even when the
// conversion succeeds.
bool parseNumber(const QVariant &input, double *value)
{
    if (input.userType() == QMetaType::Bool)
        return false;
    bool ok = false;
    const double v = input.userType() == QMetaType::QString
        ? input.toString().trimmed().toDouble(&ok)
        : input.toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// Counts the steps from the minimum and accepts a count within 1e-6 of a whole number. For K8
// mic-volume (minimum -50.5, step 0.5), -12 gives 77 steps and passes, while -12.25 gives 76.5 and
// fails.
bool onStep(const SettingSpec &spec, double v)
{
    const double steps = (v - spec.minimum) / spec.step;
    return std::fabs(steps - std::round(steps)) < 1e-6;
}

} // namespace

namespace SettingTable {

// An empty code and Kn both give 0, so settingsOf yields no rows for them. Every other code except
// K8 counts as Classic.
unsigned familyOf(const QString &model)
{
    if (model == QLatin1String("Kn") || model.isEmpty())
        return 0;
    return model == QLatin1String("K8") ? SettingSpec::K8 : SettingSpec::Classic;
}

QVector<const SettingSpec *> settingsOf(const QString &model)
{
    const unsigned family = familyOf(model);
    QVector<const SettingSpec *> out;
    for (const SettingSpec &spec : table()) {
        if (spec.families & family)
            out.append(&spec);
    }
    return out;
}

// Only the model's own rows are searched, so a row of the other family, such as echo on a Classic
// model, gives null.
const SettingSpec *find(const QString &model, const QString &name)
{
    for (const SettingSpec *spec : settingsOf(model)) {
        if (name == QLatin1String(spec->name))
            return spec;
    }
    return nullptr;
}

const QVector<SettingSpec> &all()
{
    return table();
}

// For echo-delay, a reported limit of 0 or less falls back to 510 inside maximumOf itself.
double maximum(const SettingSpec &spec, const Device *device)
{
    return spec.maximumOf && device ? spec.maximumOf(*device) : spec.maximum;
}

QString allowedText(const SettingSpec &spec, const Device *device)
{
    if (spec.isSwitch())
        return QStringLiteral("on or off");
    QString text = number(spec.minimum) + QStringLiteral(" to ") + number(maximum(spec, device));
    if (*spec.unit)
        text += QLatin1Char(' ') + QLatin1String(spec.unit);
    if (spec.step != 1)
        text += QStringLiteral(" in steps of ") + number(spec.step);
    else
        text += QStringLiteral(", whole numbers");
    return text;
}

// Switches skip the range check because parseSwitch yields only 0 or 1. A number must lie within
// the range widened by 1e-9 at each end and sit on the step grid. For example, echo-delay 3 fails
// the grid ((3 - 0) / 2 = 1.5). *value is written only on success.
bool parseValue(const SettingSpec &spec, const Device *device, const QVariant &input, double *value,
    QString *error)
{
    double v = 0;
    const bool parsed = spec.isSwitch() ? parseSwitch(input, &v) : parseNumber(input, &v);
    const bool inRange = parsed
        && (spec.isSwitch()
            || (v >= spec.minimum - 1e-9 && v <= maximum(spec, device) + 1e-9 && onStep(spec, v)));
    if (!inRange) {
        if (error) {
            *error
                = QStringLiteral("%1 cannot be \"%2\": it takes %3")
                      .arg(QLatin1String(spec.name), input.toString(), allowedText(spec, device));
        }
        return false;
    }
    *value = v;
    return true;
}

QString formatValue(const SettingSpec &spec, const QVariant &value)
{
    if (spec.isSwitch())
        return value.toBool() ? QStringLiteral("on") : QStringLiteral("off");
    return number(value.toDouble());
}

} // namespace SettingTable
