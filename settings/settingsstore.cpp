/*
 * Maps typed values onto fixed slash-separated paths in an XmlDocument, always under the preset
 * whose id is in the public id field. Reads go through text() or lookup() and parse the leaf's
 * text. The read* helpers fall back to 0 or false when a leaf is absent or holds no number. The
 * find* helpers return nullopt for an absent leaf, so storedPreset can tell a missing field from a
 * stored zero. Writes only change the document in memory; write() puts it on disk, and both a
 * failed write and any load problem go to the problem handler.
 */
#include "settings/settingsstore.h"

#include <QCoreApplication>
#include <QDebug>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include <cmath>

namespace {

// For example, band 3 and leaf "gain" give "setting/headphone/equalizer/band3/gain"; the band
// number is inserted unchecked.
QString bandPath(int band, const char *leaf)
{
    return QStringLiteral("setting/headphone/equalizer/band%1/%2")
        .arg(band)
        .arg(QLatin1String(leaf));
}

const QString MicVolumePath = QStringLiteral("setting/micphone/volume");
// This leaf holds HalfDbText or DbText. On reading, only a trimmed exact match of HalfDbText means
// half-dB; any other text counts as dB.
const QString MicUnitPath = QStringLiteral("setting/micphone/unit");
const QString HalfDbText = QStringLiteral("0.5 dB");
const QString DbText = QStringLiteral("dB");
// The classic microphone slider's range, in dB.
constexpr double ClassicMicMinimum = -51;
constexpr double ClassicMicMaximum = 10;

} // namespace

// The document loads the file while being constructed, so ensureRoot sees what was on disk. Until
// the preset bar changes id, every read and write addresses the preset "default".
SettingsStore::SettingsStore(const QString &fileName, const QString &rootTag)
    : id(QStringLiteral("default"))
    , document(settingsDir() + QLatin1Char('/') + fileName)
{
    document.ensureRoot(rootTag);
}

QString SettingsStore::settingsDir()
{
    const QString base = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    const QString dir = base + QStringLiteral("/Veltrix/Veltrix Gaming Audio");
    // A folder that cannot be made is not reported here: the file then fails
    // to load (empty settings) and to write (logged by the document).
    QDir().mkpath(dir);
    return dir;
}

void SettingsStore::listIds(QStringList *ids) const
{
    document.listIds(QStringLiteral("setting"), ids);
}

void SettingsStore::renamePreset(const QString &oldId, const QString &newId)
{
    document.renameSetting(QStringLiteral("setting"), oldId, newId);
}

bool SettingsStore::write(const QString &fileName)
{
    if (document.write(fileName))
        return true;
    // writeError() carries the cause: either the atomic replace's reason or the check that the
    // serialised tree would load again.
    tellProblem(QCoreApplication::translate("SettingsStore",
        "Your settings could not be saved: %1. The settings file on disk was left as it was.")
                    .arg(document.writeError()));
    return false;
}

void SettingsStore::setProblemHandler(std::function<void(const QString &message)> handler)
{
    m_problemHandler = std::move(handler);
    // A load problem stays recorded, so a handler set late still hears of it, and each call to
    // this method repeats the report.
    if (document.loadProblem().isEmpty())
        return;
    tellProblem(QCoreApplication::translate("SettingsStore",
        "The saved settings in %1 could not be used: %2. The program starts with fresh settings; "
        "the old file is kept beside it as %1.bad.")
                    .arg(QFileInfo(document.fileName).fileName(), document.loadProblem()));
}

void SettingsStore::tellProblem(const QString &message) const
{
    if (m_problemHandler)
        m_problemHandler(message);
}

QString SettingsStore::text(const QString &path) const
{
    // value stays empty when the preset or any part of the path is missing, because get() writes
    // text only on success.
    QString value;
    document.get(path, id, &value);
    return value;
}

bool SettingsStore::readBool(const QString &path) const
{
    // Any nonzero number counts as true, so "2" reads true; missing, "0" and non-numeric text read
    // false.
    return readInt(path) != 0;
}

int SettingsStore::readInt(const QString &path) const
{
    return text(path).trimmed().toInt(); // 0 when missing or not a number
}

double SettingsStore::readDouble(const QString &path) const
{
    // For example, " 3.5 " gives 3.5, while "abc" and "inf" both give 0.0.
    bool ok = false;
    const double value = text(path).trimmed().toDouble(&ok);
    // "nan" and "inf" parse, but no control can take them.
    return ok && std::isfinite(value) ? value : 0.0;
}

bool SettingsStore::lookup(const QString &path, QString *text) const
{
    // get() returns 0 only when the preset and every path part exist. It returns -1 for a missing
    // preset, or the index of the first missing part.
    return document.get(path, id, text) == 0;
}

std::optional<bool> SettingsStore::findBool(const QString &path) const
{
    // A present leaf holding "" or "x" gives false here, not nullopt, because findInt reads it as
    // 0.
    const std::optional<int> value = findInt(path);
    if (!value)
        return std::nullopt;
    return *value != 0;
}

std::optional<int> SettingsStore::findInt(const QString &path) const
{
    QString value;
    if (!lookup(path, &value))
        return std::nullopt;
    // As the plain reads: a leaf that is there but holds no number reads 0.
    return value.trimmed().toInt();
}

std::optional<double> SettingsStore::findDouble(const QString &path) const
{
    QString value;
    if (!lookup(path, &value))
        return std::nullopt;
    bool ok = false;
    const double number = value.trimmed().toDouble(&ok);
    // A present but unparsable or non-finite leaf gives 0.0 rather than nullopt, matching
    // readDouble.
    return ok && std::isfinite(number) ? number : 0.0;
}

void SettingsStore::storeMicLevel(double sliderValue, MicUnit unit)
{
    // The level keeps the slider's own unit. The tag written beside it lets storedPreset convert
    // the level to dB later, whichever frame reads it.
    writeDouble(MicVolumePath, sliderValue);
    document.set(MicUnitPath, id, unit == MicUnit::HalfDb ? HalfDbText : DbText);
}

PresetFields SettingsStore::storedPreset(MicUnit readerUnit) const
{
    PresetFields p;
    p.micOn = findBool(QStringLiteral("setting/micphone/mute"));
    if (const std::optional<double> level = findDouble(MicVolumePath)) {
        QString unitText;
        MicUnit unit = readerUnit;
        // An explicit tag decides. Without one, the reader's unit is used unless the level lies
        // outside the classic range. For example, an untagged -60 read by a dB reader becomes
        // half-dB, so micDb is -30. A level of -20 tagged "0.5 dB" gives -10.
        if (lookup(MicUnitPath, &unitText))
            unit = unitText.trimmed() == HalfDbText ? MicUnit::HalfDb : MicUnit::Db;
        else if (*level < ClassicMicMinimum || *level > ClassicMicMaximum)
            unit = MicUnit::HalfDb; // only the half-dB slider reaches there
        p.micDb = unit == MicUnit::HalfDb ? *level / 2.0 : *level;
    }
    // The remaining fields are copied as stored. Absent ones stay nullopt, so applying the preset
    // leaves those controls untouched.
    p.sidetone = findBool(QStringLiteral("setting/micphone/sidetone"));
    p.headphoneOn = findBool(QStringLiteral("setting/headphone/mute"));
    p.headphoneDb = findDouble(QStringLiteral("setting/headphone/volume"));
    p.headphoneDim = findBool(QStringLiteral("setting/headphone/dim"));
    p.voiceOn = findBool(QStringLiteral("setting/voice/enable"));
    p.voiceRatio = findInt(QStringLiteral("setting/voice/ratio"));
    p.stereoOn = findBool(QStringLiteral("setting/stereo/enable"));
    p.stereoValue = findDouble(QStringLiteral("setting/stereo/value"));
    p.echoOn = findBool(QStringLiteral("setting/echo/enable"));
    p.echoLevel = findInt(QStringLiteral("setting/echo/level"));
    p.echoLoopRatio = findInt(QStringLiteral("setting/echo/loopratio"));
    p.echoDelay = findInt(QStringLiteral("setting/echo/delay"));
    return p;
}

void SettingsStore::writeBool(const QString &path, bool on)
{
    // Stored as "1"/"0" so that the int-based readers read it back.
    document.set(path, id, on ? QStringLiteral("1") : QStringLiteral("0"));
}

void SettingsStore::writeInt(const QString &path, int value)
{
    document.set(path, id, QString::number(value));
}

void SettingsStore::writeDouble(const QString &path, double value)
{
    // Written with one decimal, so 3.14 is stored as "3.1". A non-finite value is stored as "0.0"
    // rather than text that would read back as 0 anyway.
    if (!std::isfinite(value))
        value = 0.0;
    document.set(path, id, QString::number(value, 'f', 1));
}

// clang-format off
bool SettingsStore::storedMicMute() const { return readBool(QStringLiteral("setting/micphone/mute")); }
void SettingsStore::storeMicMute(bool on) { writeBool(QStringLiteral("setting/micphone/mute"), on); }
// Each pair below reads and writes one fixed path through the plain helpers, so a missing leaf
// reads 0 or false. storedMicVolume returns the raw slider value in whatever unit was stored,
// whereas storedPreset converts it to dB.
double SettingsStore::storedMicVolume() const { return readDouble(QStringLiteral("setting/micphone/volume")); }
void SettingsStore::storeMicVolume(double value) { writeDouble(QStringLiteral("setting/micphone/volume"), value); }
bool SettingsStore::storedSidetone() const { return readBool(QStringLiteral("setting/micphone/sidetone")); }
void SettingsStore::storeSidetone(bool on) { writeBool(QStringLiteral("setting/micphone/sidetone"), on); }
bool SettingsStore::storedHeadphoneMute() const { return readBool(QStringLiteral("setting/headphone/mute")); }
void SettingsStore::storeHeadphoneMute(bool on) { writeBool(QStringLiteral("setting/headphone/mute"), on); }
double SettingsStore::storedHeadphoneVolume() const { return readDouble(QStringLiteral("setting/headphone/volume")); }
void SettingsStore::storeHeadphoneVolume(double value) { writeDouble(QStringLiteral("setting/headphone/volume"), value); }
bool SettingsStore::storedHeadphoneDim() const { return readBool(QStringLiteral("setting/headphone/dim")); }
void SettingsStore::storeHeadphoneDim(bool on) { writeBool(QStringLiteral("setting/headphone/dim"), on); }
bool SettingsStore::storedVoiceEnable() const { return readBool(QStringLiteral("setting/voice/enable")); }
void SettingsStore::storeVoiceEnable(bool on) { writeBool(QStringLiteral("setting/voice/enable"), on); }
int SettingsStore::storedVoiceRatio() const { return readInt(QStringLiteral("setting/voice/ratio")); }
void SettingsStore::storeVoiceRatio(int value) { writeInt(QStringLiteral("setting/voice/ratio"), value); }
bool SettingsStore::storedStereoEnable() const { return readBool(QStringLiteral("setting/stereo/enable")); }
void SettingsStore::storeStereoEnable(bool on) { writeBool(QStringLiteral("setting/stereo/enable"), on); }
double SettingsStore::storedStereoValue() const { return readDouble(QStringLiteral("setting/stereo/value")); }
void SettingsStore::storeStereoValue(double value) { writeDouble(QStringLiteral("setting/stereo/value"), value); }
bool SettingsStore::storedEchoEnable() const { return readBool(QStringLiteral("setting/echo/enable")); }
void SettingsStore::storeEchoEnable(bool on) { writeBool(QStringLiteral("setting/echo/enable"), on); }
int SettingsStore::storedEchoLevel() const { return readInt(QStringLiteral("setting/echo/level")); }
void SettingsStore::storeEchoLevel(int value) { writeInt(QStringLiteral("setting/echo/level"), value); }
int SettingsStore::storedEchoLoopRatio() const { return readInt(QStringLiteral("setting/echo/loopratio")); }
void SettingsStore::storeEchoLoopRatio(int value) { writeInt(QStringLiteral("setting/echo/loopratio"), value); }
int SettingsStore::storedEchoDelay() const { return readInt(QStringLiteral("setting/echo/delay")); }
void SettingsStore::storeEchoDelay(int value) { writeInt(QStringLiteral("setting/echo/delay"), value); }

// Bands never stored read as disabled, type 0 and zero gain, frequency and q.
bool SettingsStore::storedBandEnable(int band) const { return readBool(bandPath(band, "enable")); }
void SettingsStore::storeBandEnable(int band, bool on) { writeBool(bandPath(band, "enable"), on); }
int SettingsStore::storedBandType(int band) const { return readInt(bandPath(band, "type")); }
void SettingsStore::storeBandType(int band, int type) { writeInt(bandPath(band, "type"), type); }
double SettingsStore::storedBandGain(int band) const { return readDouble(bandPath(band, "gain")); }
void SettingsStore::storeBandGain(int band, double gain) { writeDouble(bandPath(band, "gain"), gain); }
double SettingsStore::storedBandFreq(int band) const { return readDouble(bandPath(band, "freq")); }
void SettingsStore::storeBandFreq(int band, double freq) { writeDouble(bandPath(band, "freq"), freq); }
double SettingsStore::storedBandQ(int band) const { return readDouble(bandPath(band, "q")); }
void SettingsStore::storeBandQ(int band, double q) { writeDouble(bandPath(band, "q"), q); }
// clang-format on
