#pragma once

#include "settings/xmldocument.h"

#include <QString>
#include <QStringList>

// Typed front of the settings file: every value has a fixed path, and all
// reads and writes address the preset named by id.
class SettingsStore {
public:
    SettingsStore(const QString &fileName, const QString &rootTag);

    // The folder that holds the settings file, created on demand.
    static QString settingsDir();

    void listIds(QStringList *ids);
    void renamePreset(const QString &oldId, const QString &newId);
    // Writes the document to fileName, or to the store's own file when empty.
    bool write(const QString &fileName = QString());

    bool storedMicMute();
    void storeMicMute(bool on);
    double storedMicVolume();
    void storeMicVolume(double value);
    bool storedSidetone();
    void storeSidetone(bool on);
    bool storedHeadphoneMute();
    void storeHeadphoneMute(bool on);
    double storedHeadphoneVolume();
    void storeHeadphoneVolume(double value);
    bool storedHeadphoneDim();
    void storeHeadphoneDim(bool on);
    bool storedVoiceEnable();
    void storeVoiceEnable(bool on);
    int storedVoiceRatio();
    void storeVoiceRatio(int value);
    bool storedStereoEnable();
    void storeStereoEnable(bool on);
    double storedStereoValue();
    void storeStereoValue(double value);
    bool storedEchoEnable();
    void storeEchoEnable(bool on);
    int storedEchoLevel();
    void storeEchoLevel(int value);
    int storedEchoLoopRatio();
    void storeEchoLoopRatio(int value);
    int storedEchoDelay();
    void storeEchoDelay(int value);

    bool storedBandEnable(int band);
    void storeBandEnable(int band, bool on);
    int storedBandType(int band);
    void storeBandType(int band, int type);
    double storedBandGain(int band);
    void storeBandGain(int band, double gain);
    double storedBandFreq(int band);
    void storeBandFreq(int band, double freq);
    double storedBandQ(int band);
    void storeBandQ(int band, double q);

    // The preset every read and write addresses; the preset bar sets it.
    QString id;
    XmlDocument document;

private:
    QString text(const QString &path);
    bool readBool(const QString &path);
    int readInt(const QString &path);
    double readDouble(const QString &path);
    void writeBool(const QString &path, bool on);
    void writeInt(const QString &path, int value);
    void writeDouble(const QString &path, double value);
};
