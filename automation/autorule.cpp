/*
 * Reads, checks, writes and moves aside the automatic-preset rules file. load reads at most
 * MaxFileBytes through BoundedFile, refusing links, then checks the JSON, the schema and each
 * rule; the rules reach the caller only when all of them pass. serialize writes the same fields
 * back, leaving out program for GameMode rules and notify while it is unset, so a saved file loads
 * back equal. programProblem serves both load and ruleProblem, so a name refused when typed is
 * refused in the file too.
 */
#include "automation/autorule.h"

#include "platform/boundedfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QStringList>

namespace {

// A few hundred rules fit many times over.
constexpr qint64 MaxFileBytes = 256 * 1024;
// load refuses any file whose "schema" is not this number; a missing schema reads as 0 and is
// refused.
constexpr int FileSchema = 1;

QString tr(const char *text)
{
    return QCoreApplication::translate("AutoRules", text);
}

} // namespace

namespace AutoRules {

QString triggerName(AutoRule::Trigger trigger)
{
    switch (trigger) {
    case AutoRule::Trigger::Running:
        return QStringLiteral("running");
    case AutoRule::Trigger::Front:
        return QStringLiteral("front");
    case AutoRule::Trigger::GameMode:
        return QStringLiteral("gamemode");
    }
    // Reached only by a value outside the enum; the empty name matches nothing in parseTrigger.
    return {};
}

bool parseTrigger(const QString &name, AutoRule::Trigger *trigger)
{
    for (auto t :
        { AutoRule::Trigger::Running, AutoRule::Trigger::Front, AutoRule::Trigger::GameMode }) {
        if (name == triggerName(t)) {
            *trigger = t;
            return true;
        }
    }
    return false;
}

QString programProblem(const QString &name)
{
    if (name.trimmed().isEmpty())
        return tr("Type the program's file name; it must not be empty.");
    // Both separators are refused on every platform.
    if (name.contains(QLatin1Char('/')) || name.contains(QLatin1Char('\\')))
        return tr("\"%1\" is a path. Type only the program's file name, the part after the last "
                  "/ or \\ (for example Shooter.exe).")
            .arg(name);
    // Checked after the blank test, so the name has text here; " Game.exe" is refused at this
    // step.
    if (name != name.trimmed())
        return tr("\"%1\" begins or ends with a space; a program's file name rarely does. Remove "
                  "the spaces.")
            .arg(name);
    return {};
}

QString ruleProblem(const AutoRule &rule, const QStringList &presets)
{
    // GameMode rules skip the program check, since their program is unused.
    if (rule.needsProgram()) {
        const QString problem = programProblem(rule.program);
        if (!problem.isEmpty())
            return problem;
    }
    if (!presets.contains(rule.preset))
        return tr("There is no preset \"%1\". The presets are: %2.")
            .arg(rule.preset, presets.join(QStringLiteral(", ")));
    return {};
}

LoadStatus load(const QString &path, File *file, QString *reason)
{
    *file = File();
    const BoundedFile::Result read
        = BoundedFile::read(path, MaxFileBytes, BoundedFile::Links::Refuse);
    if (read.status == BoundedFile::Status::Missing)
        return LoadStatus::Missing;
    // Any status but Missing and Read counts as Damaged, with BoundedFile's own reason.
    if (read.status != BoundedFile::Status::Read) {
        *reason = read.reason;
        return LoadStatus::Damaged;
    }
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(read.data, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject()) {
        *reason = tr("it is not a rules file (%1)").arg(error.errorString());
        return LoadStatus::Damaged;
    }
    const QJsonObject root = doc.object();
    if (root.value(QStringLiteral("schema")).toInt() != FileSchema
        || !root.value(QStringLiteral("rules")).isArray()) {
        *reason = tr("it is not a rules file of this version");
        return LoadStatus::Damaged;
    }
    File loaded;
    // A missing or non-bool "enabled" reads as true.
    loaded.enabled = root.value(QStringLiteral("enabled")).toBool(true);
    const QJsonValue notify = root.value(QStringLiteral("notify"));
    // Anything but a bool keeps notify unset (-1); true gives 1, false gives 0.
    loaded.notify = notify.isBool() ? int(notify.toBool()) : -1;
    const QJsonArray rules = root.value(QStringLiteral("rules")).toArray();
    for (int i = 0; i < rules.size(); ++i) {
        // A non-object entry becomes an empty object, so its trigger is unknown and the file is
        // refused.
        const QJsonObject o = rules.at(i).toObject();
        AutoRule rule;
        const bool known
            = parseTrigger(o.value(QStringLiteral("trigger")).toString(), &rule.trigger);
        rule.program = o.value(QStringLiteral("program")).toString();
        rule.preset = o.value(QStringLiteral("preset")).toString();
        rule.enabled = o.value(QStringLiteral("enabled")).toBool(true);
        // A preset that no longer exists is no damage: the rule shows broken.
        if (!known || (rule.needsProgram() && !programProblem(rule.program).isEmpty())
            || rule.preset.isEmpty()) {
            *reason = tr("rule %1 is not valid").arg(i + 1);
            return LoadStatus::Damaged;
        }
        loaded.rules.append(rule);
    }
    *file = loaded;
    return LoadStatus::Loaded;
}

QByteArray serialize(const File &file)
{
    QJsonArray rules;
    for (const AutoRule &rule : file.rules) {
        QJsonObject o;
        o.insert(QStringLiteral("trigger"), triggerName(rule.trigger));
        // GameMode rules are written without a program; load reads one back as empty.
        if (rule.needsProgram())
            o.insert(QStringLiteral("program"), rule.program);
        o.insert(QStringLiteral("preset"), rule.preset);
        o.insert(QStringLiteral("enabled"), rule.enabled);
        rules.append(o);
    }
    QJsonObject root;
    root.insert(QStringLiteral("schema"), FileSchema);
    root.insert(QStringLiteral("enabled"), file.enabled);
    if (file.notify >= 0)
        root.insert(QStringLiteral("notify"), file.notify == 1);
    root.insert(QStringLiteral("rules"), rules);
    return QJsonDocument(root).toJson(QJsonDocument::Indented);
}

QString keepAside(const QString &path)
{
    QString target = path + QStringLiteral(".bad");
    // With ".bad" and ".bad.1" taken, the file goes to ".bad.2"; after ".bad.999" the last name is
    // tried even when taken, and QFile::rename then fails, giving an empty result.
    for (int n = 1; QFile::exists(target) && n < 1000; ++n)
        target = path + QStringLiteral(".bad.%1").arg(n);
    return QFile::rename(path, target) ? target : QString();
}

} // namespace AutoRules
