/*
 * Turns the property maps that clients return into the tool's text and JSON output, and translates
 * between property names and command-line names. Names come from a fixed list for properties that
 * are not settings, and from the model's setting table for the rest, which also supplies each
 * setting's value format and unit. The status, preset, rule and band writers build on bandsText,
 * presetsText and valueText. Every top-level JSON object carries SchemaVersion under "schema".
 * changeLine combines nameOf with these writers for the monitor's one line per change.
 */
#include "tools/ctl/output.h"

#include "control/settingtable.h"

#include <QJsonArray>
#include <QJsonDocument>

namespace {

// Properties that are not settings, with their command-line names.
const QList<QPair<QString, QString>> &fixedNames()
{
    // Static, so it is built once; the same pairs serve nameOf in one direction and propertyOf in
    // the other.
    static const QList<QPair<QString, QString>> names {
        { QStringLiteral("Online"), QStringLiteral("online") },
        { QStringLiteral("Model"), QStringLiteral("model") },
        { QStringLiteral("EqualizerBands"), QStringLiteral("equalizer") },
        { QStringLiteral("Presets"), QStringLiteral("presets") },
        { QStringLiteral("CurrentPreset"), QStringLiteral("current-preset") },
    };
    return names;
}

QString model(const QVariantMap &values)
{
    return values.value(QStringLiteral("Model")).toString();
}

QJsonValue jsonOf(const QVariant &value)
{
    return QJsonValue::fromVariant(value);
}

// 'g' with 10 significant digits prints whole values plainly and keeps fractions: a frequency of
// 1000 prints "1000" and a Q of 0.707 prints "0.707".
QString bandText(int index, const QVariantMap &band)
{
    return QStringLiteral("band %1: %2 %3 %4 Hz, gain %5 dB, Q %6")
        .arg(index)
        .arg(band.value(QStringLiteral("enabled")).toBool() ? QStringLiteral("on")
                                                            : QStringLiteral("off"))
        .arg(band.value(QStringLiteral("type")).toString())
        .arg(band.value(QStringLiteral("freq")).toDouble(), 0, 'g', 10)
        .arg(band.value(QStringLiteral("gain")).toDouble(), 0, 'g', 10)
        .arg(band.value(QStringLiteral("q")).toDouble(), 0, 'g', 10);
}

} // namespace

namespace CtlOutput {

// Returns an empty string for a property with neither a fixed name nor a setting in this model's
// table, such as the automatic-rule keys; monitor uses that to skip them.
QString nameOf(const QString &property, const QString &modelCode)
{
    for (const auto &fixed : fixedNames()) {
        if (fixed.first == property)
            return fixed.second;
    }
    for (const SettingSpec *spec : SettingTable::settingsOf(modelCode)) {
        if (property == QLatin1String(spec->property))
            return QLatin1String(spec->name);
    }
    return QString();
}

// Fixed names are checked first, so they win over a setting of the same name. An unknown name or
// model gives an empty string, which get reports as not found.
QString propertyOf(const QString &name, const QString &modelCode)
{
    for (const auto &fixed : fixedNames()) {
        if (fixed.second == name)
            return fixed.first;
    }
    const SettingSpec *spec = SettingTable::find(modelCode, name);
    return spec ? QLatin1String(spec->property) : QString();
}

QString valueText(const QString &name, const QVariant &value, const QString &modelCode)
{
    if (const SettingSpec *spec = SettingTable::find(modelCode, name)) {
        QString text = SettingTable::formatValue(*spec, value);
        // Tests the unit's first character, so an empty unit adds no trailing space.
        if (*spec->unit)
            text += QLatin1Char(' ') + QLatin1String(spec->unit);
        return text;
    }
    // Values outside the setting table are formatted by type: booleans as yes or no, string lists
    // joined with commas, and band lists on one line.
    if (value.userType() == QMetaType::Bool)
        return value.toBool() ? QStringLiteral("yes") : QStringLiteral("no");
    if (value.userType() == QMetaType::QStringList)
        return value.toStringList().join(QStringLiteral(", "));
    // The bands on one line, so a monitor shows one line per change.
    if (value.userType() == QMetaType::QVariantList)
        return bandsText(value.toList()).trimmed().replace(QLatin1Char('\n'), QStringLiteral("; "));
    return value.toString();
}

QJsonObject valueJson(const QString &name, const QVariant &value, const QString &modelCode)
{
    // The unit is added only for a setting, so values such as model or online carry just schema,
    // name and value.
    QJsonObject out { { QStringLiteral("schema"), SchemaVersion }, { QStringLiteral("name"), name },
        { QStringLiteral("value"), jsonOf(value) } };
    if (const SettingSpec *spec = SettingTable::find(modelCode, name))
        out.insert(QStringLiteral("unit"), QLatin1String(spec->unit));
    return out;
}

QString bandsText(const QVariantList &bands)
{
    QString text;
    for (int i = 0; i < bands.size(); ++i)
        text += bandText(i, bands.at(i).toMap()) + QLatin1Char('\n');
    return text;
}

QJsonObject bandsJson(const QVariantList &bands)
{
    QJsonArray list;
    for (int i = 0; i < bands.size(); ++i) {
        // Each band keeps its own fields and gains its index as "band", the same number eq set
        // takes.
        QJsonObject band = QJsonObject::fromVariantMap(bands.at(i).toMap());
        band.insert(QStringLiteral("band"), i);
        list.append(band);
    }
    return { { QStringLiteral("schema"), SchemaVersion }, { QStringLiteral("bands"), list } };
}

QString presetsText(const QVariantMap &values)
{
    const QString current = values.value(QStringLiteral("CurrentPreset")).toString();
    QString text;
    // Names print in the order given, and the one equal to CurrentPreset is marked "(current)".
    for (const QString &name : values.value(QStringLiteral("Presets")).toStringList())
        text += name + (name == current ? QStringLiteral(" (current)\n") : QStringLiteral("\n"));
    return text;
}

QJsonObject presetsJson(const QVariantMap &values)
{
    return { { QStringLiteral("schema"), SchemaVersion },
        { QStringLiteral("names"),
            QJsonArray::fromStringList(values.value(QStringLiteral("Presets")).toStringList()) },
        { QStringLiteral("current"), values.value(QStringLiteral("CurrentPreset")).toString() } };
}

QString rulesText(const QVariantMap &values)
{
    // Defaults to -1 so that no rule is marked when the map lacks the key; the direct client sets
    // -1 itself.
    const int inUse = values.value(QStringLiteral("AutomaticRuleInUse"), -1).toInt();
    QString text = QStringLiteral("automatic presets: %1 (first match wins)\n")
                       .arg(values.value(QStringLiteral("AutomaticEnabled")).toBool()
                               ? QStringLiteral("on")
                               : QStringLiteral("off"));
    const QVariantList rules = values.value(QStringLiteral("AutomaticRules")).toList();
    for (int i = 0; i < rules.size(); ++i) {
        // Each rule is read as a list of trigger, program, preset and enabled flag; a disabled
        // first rule prints like "1. front editor -> quiet (off)". Numbering from 1 matches auto
        // remove N.
        const QVariantList rule = rules.at(i).toList();
        text += QStringLiteral("%1. %2 %3 -> %4%5%6\n")
                    .arg(i + 1)
                    .arg(rule.value(0).toString(), rule.value(1).toString(),
                        rule.value(2).toString(),
                        rule.value(3).toBool() ? QString() : QStringLiteral(" (off)"),
                        i == inUse ? QStringLiteral(" (in use)") : QString());
    }
    return text;
}

QJsonObject rulesJson(const QVariantMap &values)
{
    const int inUse = values.value(QStringLiteral("AutomaticRuleInUse"), -1).toInt();
    QJsonArray list;
    const QVariantList rules = values.value(QStringLiteral("AutomaticRules")).toList();
    for (int i = 0; i < rules.size(); ++i) {
        const QVariantList rule = rules.at(i).toList();
        list.append(QJsonObject { { QStringLiteral("number"), i + 1 },
            { QStringLiteral("trigger"), rule.value(0).toString() },
            { QStringLiteral("program"), rule.value(1).toString() },
            { QStringLiteral("preset"), rule.value(2).toString() },
            { QStringLiteral("enabled"), rule.value(3).toBool() },
            { QStringLiteral("in_use"), i == inUse } });
    }
    return { { QStringLiteral("schema"), SchemaVersion },
        { QStringLiteral("enabled"), values.value(QStringLiteral("AutomaticEnabled")).toBool() },
        { QStringLiteral("rules"), list } };
}

QString statusText(const QVariantMap &values)
{
    const QString code = model(values);
    QString text = QStringLiteral("model: %1\nonline: %2\n")
                       .arg(code.isEmpty() ? QStringLiteral("none") : code,
                           values.value(QStringLiteral("Online")).toBool() ? QStringLiteral("yes")
                                                                           : QStringLiteral("no"));
    // Settings follow the table's order, and any the map lacks are left out, so status shows only
    // what was reported.
    for (const SettingSpec *spec : SettingTable::settingsOf(code)) {
        const QVariant value = values.value(QLatin1String(spec->property));
        if (value.isValid())
            text += QLatin1String(spec->name) + QStringLiteral(": ")
                + valueText(QLatin1String(spec->name), value, code) + QLatin1Char('\n');
    }
    const QVariantList bands = values.value(QStringLiteral("EqualizerBands")).toList();
    // The equalizer and presets sections appear only when the map has bands or a Presets key, and
    // each of their lines is indented by two spaces.
    if (!bands.isEmpty()) {
        text += QStringLiteral("equalizer:\n");
        for (const QString &line : bandsText(bands).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            text += QStringLiteral("  ") + line + QLatin1Char('\n');
    }
    if (values.contains(QStringLiteral("Presets"))) {
        text += QStringLiteral("presets:\n");
        for (const QString &line : presetsText(values).split(QLatin1Char('\n'), Qt::SkipEmptyParts))
            text += QStringLiteral("  ") + line + QLatin1Char('\n');
    }
    return text;
}

QJsonObject statusJson(const QVariantMap &values)
{
    const QString code = model(values);
    QJsonObject settings;
    // Each reported setting becomes an object with its value and unit, keyed by its command-line
    // name.
    for (const SettingSpec *spec : SettingTable::settingsOf(code)) {
        const QVariant value = values.value(QLatin1String(spec->property));
        if (!value.isValid())
            continue;
        settings.insert(QLatin1String(spec->name),
            QJsonObject { { QStringLiteral("value"), jsonOf(value) },
                { QStringLiteral("unit"), QLatin1String(spec->unit) } });
    }
    // equalizer holds just the bands array and presets drops its own schema, so only the top level
    // carries one.
    QJsonObject out { { QStringLiteral("schema"), SchemaVersion },
        { QStringLiteral("model"), code },
        { QStringLiteral("online"), values.value(QStringLiteral("Online")).toBool() },
        { QStringLiteral("settings"), settings },
        { QStringLiteral("equalizer"),
            bandsJson(values.value(QStringLiteral("EqualizerBands")).toList())
                .value(QStringLiteral("bands")) } };
    QJsonObject presets = presetsJson(values);
    presets.remove(QStringLiteral("schema"));
    out.insert(QStringLiteral("presets"), presets);
    return out;
}

// For bands, the JSON value becomes the indexed array from bandsJson. A text line is the
// command-line name and the value, so Online true prints "online yes".
QString changeLine(
    const QString &property, const QVariant &value, const QString &modelCode, bool json)
{
    const QString name = nameOf(property, modelCode);
    if (json) {
        QJsonObject line = valueJson(name, value, modelCode);
        if (property == QLatin1String("EqualizerBands"))
            line.insert(
                QStringLiteral("value"), bandsJson(value.toList()).value(QStringLiteral("bands")));
        return QString::fromUtf8(QJsonDocument(line).toJson(QJsonDocument::Compact));
    }
    return name + QLatin1Char(' ') + valueText(name, value, modelCode);
}

} // namespace CtlOutput
