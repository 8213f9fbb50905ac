#pragma once

#include <QString>
#include <QVariant>
#include <QVector>

class Device;

// The adapter settings a script can read and change, one row each: the name
// in kebab-case (the command-line tool's), the D-Bus property, the unit, the
// range the window's control allows and how the Device reads and writes it.
// The D-Bus interface and the command-line tool both work from this table;
// a new setting is one more row.
struct SettingSpec {
    enum class Type { Switch, Number };
    // Which frames show the setting: K8 or the classic frames (default, K7).
    enum Family : unsigned { K8 = 1, Classic = 2 };

    const char *name;
    const char *property;
    const char *unit; // empty when the value has none
    Type type;
    double minimum;
    double maximum;
    double step; // values lie on minimum + n * step
    unsigned families;
    uint kind; // the SettingKind whose register holds the value
    QVariant (*get)(const Device &device); // bool or double
    void (*set)(Device &device, double value); // value already checked
    // The upper end when the adapter reports its own; null: maximum.
    double (*maximumOf)(const Device &device) = nullptr;

    bool isSwitch() const { return type == Type::Switch; }
};

namespace SettingTable {

// The setting family of a model code ("K8", "K7", anything else); none for
// "Kn", which is never synchronised and has no settings.
unsigned familyOf(const QString &model);
// The rows of a model, in a stable order (the order of status output).
QVector<const SettingSpec *> settingsOf(const QString &model);
// Null when the model has no such setting.
const SettingSpec *find(const QString &model, const QString &name);
// Every row, for the interface description and completion.
const QVector<SettingSpec> &all();

// The upper end of the range on this adapter (device may be null).
double maximum(const SettingSpec &spec, const Device *device);
// The allowed values in words, for error messages: "on or off",
// "-50.5 to 12 dB in steps of 0.5".
QString allowedText(const SettingSpec &spec, const Device *device);
// Reads a value given as text ("on", "off", "-12.5") or as a D-Bus value
// (bool, number, or such a text) into *value (1/0 for switches). False with
// a message naming the setting and what is allowed when it is not one.
bool parseValue(const SettingSpec &spec, const Device *device, const QVariant &input, double *value,
    QString *error);
// The value as the command line shows it: "on"/"off", or the number.
QString formatValue(const SettingSpec &spec, const QVariant &value);

} // namespace SettingTable
