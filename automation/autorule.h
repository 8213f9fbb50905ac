#pragma once

#include <QString>
#include <QVector>

// One automatic-preset rule: while its trigger holds, the adapter uses the
// named user preset.
struct AutoRule {
    enum class Trigger {
        Running, // a process of the user answers to program
        Front, // the focused window belongs to program
        GameMode, // GameMode has at least one client; program is unused
    };

    Trigger trigger = Trigger::Running;
    QString program;
    QString preset;
    bool enabled = true;

    bool operator==(const AutoRule &o) const
    {
        return trigger == o.trigger && program == o.program && preset == o.preset
            && enabled == o.enabled;
    }
    bool needsProgram() const { return trigger != Trigger::GameMode; }
};

namespace AutoRules {

// "running", "front", "gamemode": the names files and scripts use.
QString triggerName(AutoRule::Trigger trigger);
bool parseTrigger(const QString &name, AutoRule::Trigger *trigger);

// Why a typed program name cannot be used, in words; empty when it can. A
// name is a file name: not empty or blank, without '/' or '\'.
QString programProblem(const QString &name);
// Why the rule cannot be added with these presets, in words; empty when it
// can (the program is checked as above, the preset must be one of presets).
QString ruleProblem(const AutoRule &rule, const QStringList &presets);

// The rules file: the rules in order, the master switch and whether switches
// are announced (unset until the user chooses).
struct File {
    QVector<AutoRule> rules;
    bool enabled = true;
    int notify = -1; // -1 unset, 0 off, 1 on
};

enum class LoadStatus { Loaded, Missing, Damaged };
// Reads path. A damaged file (unreadable, not this format, a rule with an
// unknown trigger or a bad program name) gives Damaged and reason in words.
LoadStatus load(const QString &path, File *file, QString *reason);
// The file's bytes (JSON, UTF-8).
QByteArray serialize(const File &file);
// Moves a damaged file aside to "<path>.bad" (".bad.1", ... when taken);
// returns the new name, or empty when it could not be moved.
QString keepAside(const QString &path);

} // namespace AutoRules
