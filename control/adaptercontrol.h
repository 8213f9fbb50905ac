#pragma once

#include "device/eqbandvalues.h"

#include <QHash>
#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QVector>

#include <functional>

class Device;
class PresetBook;
struct SettingSpec;

// What a script can do with the adapter, on the same Device the window uses:
// read every setting, equalizer band and preset, change them with the values
// checked against the controls' ranges, and learn the outcome of each change
// once the adapter has taken or refused it. Announces each change of a
// readable value once, whatever made it (the adapter, the window, a script).
// The D-Bus interface and the command-line tool's direct mode sit on it.
// GUI thread.
class AdapterControl : public QObject {
    Q_OBJECT

public:
    enum class Status {
        Done,
        BadInput, // unknown name or value out of range: nothing was written
        NoAdapter, // offline, or a model without settings
        Refused, // the adapter refused the write
        NoAnswer, // the adapter did not answer in time
    };
    struct Outcome {
        Status status = Status::Done;
        QString message; // what was wrong and what is allowed
        bool ok() const { return status == Status::Done; }
    };
    using Done = std::function<void(const Outcome &)>;

    // Both the Device and the presets (null: no presets) must outlive it.
    // model gives the model code the window shows (the demo may override the
    // adapter's own).
    AdapterControl(Device *device, std::function<QString()> model, PresetBook *presets,
        QObject *parent = nullptr);
    ~AdapterControl() override;

    Device *device() const { return m_device; }
    QString model() const;
    bool isOnline() const;
    // Whether every watched register has been read since the connection.
    bool isFresh() const;
    // The model's settings, in table order.
    QVector<const SettingSpec *> settings() const;
    QVariant value(const SettingSpec &spec) const;
    // Every setting of the model by name, as value() gives it.
    QVariantMap settingValues() const;
    // 0 for the five-band bank, 1 for the ten-band one, -1 without settings.
    int eqBank() const;
    QVector<EqBandValues> bands() const;
    PresetBook *presets() const { return m_presets; }

    // Every readable value by its D-Bus property name: "Online", "Model",
    // each setting's property, "EqualizerBands" (see bandsToVariant),
    // "Presets", "CurrentPreset".
    QVariantMap properties() const;
    static QVariantList bandsToVariant(const QVector<EqBandValues> &bands);

    // Watches every register behind a setting or band of the model. Done by
    // itself on every connection; call it when the model changes otherwise.
    void watchAll();

    // The outcome reaches done once the adapter answered (synchronously for
    // bad input). A switch takes "on"/"off" or a bool, a number its value in
    // the setting's unit.
    void setSetting(const QString &name, const QVariant &value, const Done &done);
    // fields: any of "enabled" (bool), "type" ("Bell", "LP", "HP", "LS",
    // "HS" as the band offers), "freq" (Hz), "gain" (dB), "q"; the others
    // keep their value. band counts from 0.
    void setBand(int band, const QVariantMap &fields, const Done &done);
    void usePreset(const QString &name, const Done &done);
    void savePreset(const QString &name, const Done &done);
    void renamePreset(const QString &from, const QString &to, const Done &done);
    void saveDefaults(const Done &done);
    // Makes name the current preset without loading it; false when there is
    // no such preset.
    bool selectPreset(const QString &name);
    // Puts settings back as settingValues() gave them: those (by name) that
    // differ from the adapter's now are written, in table order, as one
    // change. Names the model lacks are skipped.
    void restoreSettings(const QVariantMap &values, const Done &done);

    // A reply not seen in this time counts as no answer: long enough for the
    // sync start after a connection and a few retries.
    void setAnswerTimeout(int milliseconds) { m_answerTimeoutMs = milliseconds; }

public slots:
    // The preset bar changed its names or current preset.
    void presetsChanged();

signals:
    // The properties (by name) whose values changed, once per change.
    void propertiesChanged(const QStringList &names);
    // Every watched register has been read since the connection.
    void fresh();

private:
    class WriteWaiter;

    void onConnectChanged(bool online);
    void onRegister(uint item);
    // Recomputes the named properties and announces the ones that changed.
    void update(const QStringList &names);
    QVariant propertyValue(const QString &name) const;
    // Runs write (which queues device writes) and hands the outcome of those
    // writes to done.
    void writeAndWait(const std::function<void()> &write, const Done &done);
    bool checkOnline(const Done &done) const;

    Device *m_device;
    std::function<QString()> m_model;
    PresetBook *m_presets;
    // Register -> the properties it holds, filled by watchAll().
    QHash<uint, QStringList> m_propertiesOf;
    QSet<uint> m_unread;
    QVariantMap m_announced;
    int m_answerTimeoutMs = 8000;
};
