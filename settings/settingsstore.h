#pragma once

#include "settings/presetfields.h"
#include "settings/xmldocument.h"

#include <QString>
#include <QStringList>

#include <functional>

// Typed front of the settings file: every value has a fixed path, and all
// reads and writes address the preset named by id.
class SettingsStore {
public:
    SettingsStore(const QString &fileName, const QString &rootTag);

    // The folder that holds the settings file, created on demand.
    static QString settingsDir();

    void listIds(QStringList *ids) const;
    void renamePreset(const QString &oldId, const QString &newId);
    // Writes the document to fileName, or to the store's own file when empty.
    // On failure the file stays as it was and the problem handler is told.
    bool write(const QString &fileName = QString());

    // Receives, in words for the user, every problem with the settings file:
    // a file found unusable at load (told as soon as the handler is set) and
    // every failed write. The main window shows them.
    void setProblemHandler(std::function<void(const QString &message)> handler);

    // The frames keep the microphone level in their slider's unit: model K8
    // in half-dB steps, the classic models in dB. A preset records which
    // one it holds beside the level; files from before that record are read
    // in the reader's own unit unless the level fits only the other's range.
    enum class MicUnit { HalfDb, Db };
    void storeMicLevel(double sliderValue, MicUnit unit);
    // Every field the current preset holds; the microphone level in dB.
    PresetFields storedPreset(MicUnit readerUnit) const;

    bool storedMicMute() const;
    void storeMicMute(bool on);
    double storedMicVolume() const;
    void storeMicVolume(double value);
    bool storedSidetone() const;
    void storeSidetone(bool on);
    bool storedHeadphoneMute() const;
    void storeHeadphoneMute(bool on);
    double storedHeadphoneVolume() const;
    void storeHeadphoneVolume(double value);
    bool storedHeadphoneDim() const;
    void storeHeadphoneDim(bool on);
    bool storedVoiceEnable() const;
    void storeVoiceEnable(bool on);
    int storedVoiceRatio() const;
    void storeVoiceRatio(int value);
    bool storedStereoEnable() const;
    void storeStereoEnable(bool on);
    double storedStereoValue() const;
    void storeStereoValue(double value);
    bool storedEchoEnable() const;
    void storeEchoEnable(bool on);
    int storedEchoLevel() const;
    void storeEchoLevel(int value);
    int storedEchoLoopRatio() const;
    void storeEchoLoopRatio(int value);
    int storedEchoDelay() const;
    void storeEchoDelay(int value);

    bool storedBandEnable(int band) const;
    void storeBandEnable(int band, bool on);
    int storedBandType(int band) const;
    void storeBandType(int band, int type);
    double storedBandGain(int band) const;
    void storeBandGain(int band, double gain);
    double storedBandFreq(int band) const;
    void storeBandFreq(int band, double freq);
    double storedBandQ(int band) const;
    void storeBandQ(int band, double q);

    // The preset every read and write addresses; the preset bar sets it.
    QString id;
    XmlDocument document;

private:
    void tellProblem(const QString &message) const;

    std::function<void(const QString &)> m_problemHandler;

    QString text(const QString &path) const;
    // Whether the current preset holds the leaf, with its text.
    bool lookup(const QString &path, QString *text) const;
    std::optional<bool> findBool(const QString &path) const;
    std::optional<int> findInt(const QString &path) const;
    std::optional<double> findDouble(const QString &path) const;
    bool readBool(const QString &path) const;
    int readInt(const QString &path) const;
    double readDouble(const QString &path) const;
    void writeBool(const QString &path, bool on);
    void writeInt(const QString &path, int value);
    void writeDouble(const QString &path, double value);
};
