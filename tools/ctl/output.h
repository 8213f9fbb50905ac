#pragma once

#include <QJsonObject>
#include <QString>
#include <QVariantMap>

// What veltrix-ctl prints, from the adapter's values by D-Bus property name.
// The JSON forms carry "schema": SchemaVersion; the README documents them.
namespace CtlOutput {

constexpr int SchemaVersion = 1;

// The command-line name of a property ("MicVolume" -> "mic-volume",
// "EqualizerBands" -> "equalizer"); empty for one the tool does not know.
QString nameOf(const QString &property, const QString &model);
// The property behind a command-line name; empty when there is none.
QString propertyOf(const QString &name, const QString &model);

QString statusText(const QVariantMap &values);
QJsonObject statusJson(const QVariantMap &values);
QString bandsText(const QVariantList &bands);
QJsonObject bandsJson(const QVariantList &bands);
QString presetsText(const QVariantMap &values);
QJsonObject presetsJson(const QVariantMap &values);
// The automatic presets: the master switch and the rules, numbered from 1.
QString rulesText(const QVariantMap &values);
QJsonObject rulesJson(const QVariantMap &values);
// One value as the command line shows it ("on", "-12.5 dB").
QString valueText(const QString &name, const QVariant &value, const QString &model);
QJsonObject valueJson(const QString &name, const QVariant &value, const QString &model);
// A monitor line: "name value" or one JSON object.
QString changeLine(const QString &property, const QVariant &value, const QString &model, bool json);

} // namespace CtlOutput
