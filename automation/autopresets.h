#pragma once

#include "automation/autorule.h"

#include <QDBusConnection>
#include <QObject>
#include <QSet>
#include <QStringList>
#include <QVariantMap>

#include <optional>

class AdapterControl;
class FrontWindow;
class GameModeWatcher;
class ProcessWatcher;

// Automatic presets: ordered rules "while this runs, use that preset". The
// first enabled rule whose trigger holds wins. When a rule starts to win, what
// was in use (the current preset and the settings' values) is remembered and
// the rule's preset is used the way the preset bar's use button does; when no
// rule wins any more, the remembered state comes back, unless the user
// changed a setting meanwhile, whose values are then kept. Going from one
// winning rule to another keeps the first remembered state.
//
// The watchers run only for what enabled rules need: /proc only with a
// running-program rule, the focused window only with an in-front rule, the
// bus only with a GameMode rule. Rules are kept in a file of their own
// beside the settings file and saved on every change. GUI thread.
class AutoPresets : public QObject {
    Q_OBJECT

public:
    enum class Mode {
        Active, // watches and switches presets (the program)
        EditOnly, // only reads and changes the rules file (a tool)
    };
    // control must outlive this.
    explicit AutoPresets(
        AdapterControl *control, Mode mode = Mode::Active, QObject *parent = nullptr);
    ~AutoPresets() override;

    // The rules file: "AutomaticPresets.json" beside the settings file.
    static QString defaultPath();
    // Reads the rules; a damaged file is moved aside to ".bad", automation
    // starts off and loadProblem() says so in words.
    void load(const QString &path = defaultPath());
    QString loadProblem() const { return m_loadProblem; }
    // The session bus, where GameMode is looked for; without one GameMode
    // counts as inactive.
    void setBus(const QDBusConnection &bus);

    const QVector<AutoRule> &rules() const { return m_file.rules; }
    bool isEnabled() const { return m_file.enabled; }
    // Whether switches are announced; unset: defaultNotify.
    bool notificationsOn() const;
    void setDefaultNotify(bool on) { m_defaultNotify = on; }
    // The index of the rule now winning, or -1.
    int winner() const { return m_winner; }
    // A rule is broken when its preset is no preset of the bar (renamed or
    // gone) or has no saved values: it does nothing.
    bool isBroken(int index) const;
    // The presets a rule may name.
    QStringList presetNames() const;
    // Whether the platform can tell which program is in front.
    bool canTellFront() const;
    // The programs (file names) the user runs now, for picking one.
    static QStringList runningPrograms();

    // The rules as scripts see them: a list of [trigger name, program,
    // preset, enabled] lists, in order.
    QVariantList rulesAsList() const;

    // Changes; each returns a message in words when it was refused (and then
    // nothing changed), else an empty string, and saves the rules.
    QString add(const AutoRule &rule);
    QString remove(int index);
    QString move(int from, int to);
    QString setRuleEnabled(int index, bool on);
    QString setEnabled(bool on);
    QString setNotifications(bool on);

    // The pause between scans of /proc (tests, benchmarks).
    void setScanInterval(int milliseconds);

signals:
    void rulesChanged();
    void enabledChanged(bool on);
    void winnerChanged(int index);
    // A rule's preset was put in use because program (or "GameMode") runs.
    void switched(const QString &preset, const QString &program);
    // No rule holds any more: the remembered preset is back, or (kept) the
    // user's own changes made meanwhile stay.
    void returned(const QString &preset, bool kept);
    // Something went wrong in a way the user should hear of (in words).
    void problem(const QString &message);

private:
    struct Memory {
        QString preset;
        QVariantMap values;
    };

    bool holds(const AutoRule &rule) const;
    QString noRule(int index) const;
    QString save();
    void updateWatchers();
    void evaluate();
    // Brings the adapter to what the winner asks for, once it can.
    void drive();
    void onRunningChanged(const QSet<QString> &keys);
    void onFrontChanged(const QStringList &keys);

    AdapterControl *m_control;
    Mode m_mode;
    QDBusConnection m_bus { QString() };
    ProcessWatcher *m_processes;
    FrontWindow *m_front = nullptr;
    GameModeWatcher *m_gameMode = nullptr;
    QString m_path;
    AutoRules::File m_file;
    QString m_loadProblem;
    bool m_defaultNotify = true;

    QSet<QString> m_running;
    QSet<QString> m_frontKeys;
    bool m_gameModeActive = false;

    int m_winner = -1;
    // The preset the rules last put in use; empty when none.
    QString m_applied;
    QString m_appliedProgram;
    // The settings right after that use, to tell whether the user changed
    // one since.
    QVariantMap m_appliedValues;
    std::optional<Memory> m_memory;
    bool m_busy = false;
};
