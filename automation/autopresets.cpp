/*
 * Keeps the automatic preset rules, stores them in a file, and switches the adapter to the preset
 * of the first enabled, working rule whose trigger holds. Rules come from load and change through
 * add, remove, move and the setters, each ending in save, which announces the rules, refits the
 * watchers and evaluates. The process, front-window and game-mode watchers feed their state into
 * evaluate, which picks the winning rule. Drive then applies it one change at a time, remembering
 * the preset and values from before the first switch and putting them back once no rule holds,
 * unless the settings were changed in between.
 */
#include "automation/autopresets.h"

#include "control/adaptercontrol.h"
#include "control/presetbook.h"
#include "platform/frontwindow.h"
#include "platform/gamemodewatcher.h"
#include "platform/processnames.h"
#include "platform/processwatcher.h"
#include "settings/atomicfile.h"
#include "settings/settingsstore.h"

#include <QDebug>
#include <QDir>

AutoPresets::AutoPresets(AdapterControl *control, Mode mode, QObject *parent)
    : QObject(parent)
    , m_control(control)
    , m_mode(mode)
    , m_processes(new ProcessWatcher(QStringLiteral("/proc"), this))
{
    connect(m_processes, &ProcessWatcher::runningChanged, this, &AutoPresets::onRunningChanged);
    // The adapter arriving, its first read, a changed preset list: a rule
    // waiting for any of them may now apply, a broken one may work again.
    connect(m_control, &AdapterControl::propertiesChanged, this, [this] { evaluate(); });
    connect(m_control, &AdapterControl::fresh, this, &AutoPresets::evaluate);
}

AutoPresets::~AutoPresets() = default;

QString AutoPresets::defaultPath()
{
    return QDir(SettingsStore::settingsDir()).filePath(QStringLiteral("AutomaticPresets.json"));
}

void AutoPresets::load(const QString &path)
{
    m_path = path;
    m_loadProblem.clear();
    QString reason;
    // A damaged file is set aside and replaced in memory by an empty rule set that is switched
    // off, so the next save does not write over the user's broken rules.
    if (AutoRules::load(path, &m_file, &reason) == AutoRules::LoadStatus::Damaged) {
        const QString aside = AutoRules::keepAside(path);
        m_file = AutoRules::File();
        m_file.enabled = false;
        m_loadProblem = aside.isEmpty()
            ? tr("The automatic presets in %1 could not be used: %2. Automatic presets are off.")
                  .arg(path, reason)
            : tr("The automatic presets in %1 could not be used: %2. The file was kept as %3; "
                 "automatic presets are off.")
                  .arg(path, reason, aside);
        qWarning().noquote() << m_loadProblem;
    }
    // Emitted whatever the outcome, so views and the enabled state follow what is now in memory
    // before the watchers and the choice are brought in line.
    emit rulesChanged();
    emit enabledChanged(m_file.enabled);
    updateWatchers();
    evaluate();
}

void AutoPresets::setBus(const QDBusConnection &bus)
{
    // A running game-mode watcher was made on the old bus; it is dropped and updateWatchers makes
    // a new one on this bus if a game-mode rule still needs it.
    m_bus = bus;
    if (!m_gameMode)
        return;
    delete m_gameMode;
    m_gameMode = nullptr;
    m_gameModeActive = false;
    updateWatchers();
    evaluate();
}

bool AutoPresets::notificationsOn() const
{
    // notify below zero means the file never chose, so the default decides; otherwise 1 is on and
    // 0 is off.
    return m_file.notify < 0 ? m_defaultNotify : m_file.notify == 1;
}

QStringList AutoPresets::presetNames() const
{
    PresetBook *book = m_control->presets();
    return book ? book->names() : QStringList();
}

bool AutoPresets::isBroken(int index) const
{
    if (index < 0 || index >= m_file.rules.size())
        return true;
    PresetBook *book = m_control->presets();
    const QString &preset = m_file.rules.at(index).preset;
    // A rule is broken when there is no preset book, its preset is no longer listed, or that
    // preset has no stored values.
    return !book || !book->names().contains(preset) || !book->isSaved(preset);
}

bool AutoPresets::canTellFront() const
{
    return FrontWindow::canTell();
}

QStringList AutoPresets::runningPrograms()
{
    // One look, so nothing is young: no start times to read.
    ProcessScanner scanner(QStringLiteral("/proc"), ::getuid(), 0);
    scanner.scan();
    return scanner.programs();
}

QString AutoPresets::add(const AutoRule &rule)
{
    // Checked against the presets that exist now; a problem returns before anything is changed.
    const QString problem = AutoRules::ruleProblem(rule, presetNames());
    if (!problem.isEmpty())
        return problem;
    // Only an active instance refuses a front-window rule on a desktop that cannot tell; an
    // edit-only one stores it.
    if (rule.trigger == AutoRule::Trigger::Front && m_mode == Mode::Active && !canTellFront())
        return tr("This desktop does not let programs see which window is in front; use the "
                  "rule \"while running\" instead.");
    AutoRule added = rule;
    // Triggers that need no program keep none in the file.
    if (!added.needsProgram())
        added.program.clear();
    m_file.rules.append(added);
    // save always answers with an empty string; a failure to write reaches the user through the
    // problem signal instead.
    return save();
}

QString AutoPresets::noRule(int index) const
{
    // Users count rules from 1: index 4 with three rules reads "There is no rule 5; the rules are
    // numbered 1 to 3."
    if (m_file.rules.isEmpty())
        return tr("There is no rule %1; there are no rules yet.").arg(index + 1);
    return tr("There is no rule %1; the rules are numbered 1 to %2.")
        .arg(index + 1)
        .arg(m_file.rules.size());
}

QString AutoPresets::remove(int index)
{
    if (index < 0 || index >= m_file.rules.size())
        return noRule(index);
    m_file.rules.remove(index);
    return save();
}

QString AutoPresets::move(int from, int to)
{
    const int n = m_file.rules.size();
    // Both positions must be in range; with no rules every move is refused.
    if (from < 0 || from >= n || to < 0 || to >= n)
        return tr("A rule can only move between positions 1 and %1.").arg(n);
    if (from != to)
        m_file.rules.move(from, to);
    return save();
}

QString AutoPresets::setRuleEnabled(int index, bool on)
{
    if (index < 0 || index >= m_file.rules.size())
        return noRule(index);
    m_file.rules[index].enabled = on;
    return save();
}

QString AutoPresets::setEnabled(bool on)
{
    m_file.enabled = on;
    return save();
}

QString AutoPresets::setNotifications(bool on)
{
    // Once set, the choice is stored and the default no longer applies.
    m_file.notify = on ? 1 : 0;
    return save();
}

void AutoPresets::setScanInterval(int milliseconds)
{
    m_processes->setInterval(milliseconds);
}

QString AutoPresets::save()
{
    QString message;
    // Saving before any load writes to the default path.
    if (m_path.isEmpty())
        m_path = defaultPath();
    QString reason;
    if (AtomicFile::replace(m_path, AutoRules::serialize(m_file), &reason)
        != AtomicFile::Outcome::Written) {
        message = tr("The automatic presets could not be saved: %1. They work until the program "
                     "ends.")
                      .arg(reason);
        emit problem(message);
    }
    emit rulesChanged();
    emit enabledChanged(m_file.enabled);
    updateWatchers();
    evaluate();
    // The change itself stands; only keeping it failed.
    return QString();
}

QVariantList AutoPresets::rulesAsList() const
{
    QVariantList list;
    for (const AutoRule &rule : m_file.rules)
        list.append(QVariant(QVariantList {
            AutoRules::triggerName(rule.trigger), rule.program, rule.preset, rule.enabled }));
    return list;
}

void AutoPresets::updateWatchers()
{
    // An edit-only instance never starts watchers.
    if (m_mode == Mode::EditOnly)
        return;
    // Gathers what the enabled rules need; with automation off every need stays empty, which stops
    // the watchers below.
    QSet<QString> running;
    bool front = false;
    bool gameMode = false;
    if (m_file.enabled) {
        for (const AutoRule &rule : qAsConst(m_file.rules)) {
            if (!rule.enabled)
                continue;
            switch (rule.trigger) {
            case AutoRule::Trigger::Running:
                running.insert(ProcessNames::key(rule.program));
                break;
            case AutoRule::Trigger::Front:
                front = true;
                break;
            case AutoRule::Trigger::GameMode:
                gameMode = true;
                break;
            }
        }
    }
    m_processes->setPrograms(running);

    // The current front window is read right after a successful start, so a rule can hold without
    // waiting for the next change.
    if (front && !m_front && FrontWindow::canTell()) {
        m_front = new FrontWindow(this);
        connect(m_front, &FrontWindow::frontChanged, this, &AutoPresets::onFrontChanged);
        if (m_front->start())
            onFrontChanged(m_front->front());
    } else if (!front && m_front) {
        // Clearing the keys stops any front-window rule holding on a window seen before.
        delete m_front;
        m_front = nullptr;
        m_frontKeys.clear();
    }

    if (gameMode && !m_gameMode) {
        m_gameMode = new GameModeWatcher(m_bus, this);
        connect(m_gameMode, &GameModeWatcher::activeChanged, this, [this](bool active) {
            m_gameModeActive = active;
            evaluate();
        });
        m_gameMode->start();
    } else if (!gameMode && m_gameMode) {
        delete m_gameMode;
        m_gameMode = nullptr;
        // Reset so no game-mode rule goes on holding once its watcher is gone.
        m_gameModeActive = false;
    }
}

bool AutoPresets::holds(const AutoRule &rule) const
{
    switch (rule.trigger) {
    case AutoRule::Trigger::Running:
        // Programs are compared through the same key given to the process watcher.
        return m_running.contains(ProcessNames::key(rule.program));
    case AutoRule::Trigger::Front:
        return m_frontKeys.contains(ProcessNames::key(rule.program));
    case AutoRule::Trigger::GameMode:
        return m_gameModeActive;
    }
    return false;
}

void AutoPresets::onRunningChanged(const QSet<QString> &keys)
{
    m_running = keys;
    evaluate();
}

void AutoPresets::onFrontChanged(const QStringList &keys)
{
    m_frontKeys = QSet<QString>(keys.begin(), keys.end());
    evaluate();
}

void AutoPresets::evaluate()
{
    // The first matching rule in list order wins, so order is priority: if rule 1's preset is
    // broken and rule 2 holds, the winner is index 1. No winner is -1.
    int winner = -1;
    if (m_file.enabled && m_mode == Mode::Active) {
        for (int i = 0; i < m_file.rules.size(); ++i) {
            const AutoRule &rule = m_file.rules.at(i);
            if (rule.enabled && !isBroken(i) && holds(rule)) {
                winner = i;
                break;
            }
        }
    }
    // Drive runs every time, not only on a new winner, so an apply held back by a missing or
    // unread adapter is tried again.
    if (winner != m_winner) {
        m_winner = winner;
        emit winnerChanged(winner);
    }
    drive();
}

void AutoPresets::drive()
{
    // One change at a time; its end looks again.
    if (m_busy)
        return;
    const QString target = m_winner >= 0 ? m_file.rules.at(m_winner).preset : QString();
    if (target == m_applied)
        return;
    // Absent, not yet read, or a model without settings: nothing to apply
    // now; the adapter's arrival and first read come back here.
    if (!m_control->isOnline() || !m_control->isFresh() || m_control->settings().isEmpty())
        return;

    if (target.isEmpty()) {
        // An empty target here means m_applied named a preset, and m_applied is only set together
        // with m_memory.
        const Memory memory = *m_memory;
        m_memory.reset();
        m_applied.clear();
        // If the settings differ from what the automatic preset left, someone changed them
        // meanwhile; they are kept and the memory is dropped without restoring.
        if (m_control->settingValues() != m_appliedValues) {
            emit returned(m_control->presets() ? m_control->presets()->current() : QString(), true);
            return;
        }
        // Busy until the answer; the remembered preset is selected in the bar before its values go
        // back.
        m_busy = true;
        m_control->selectPreset(memory.preset);
        m_control->restoreSettings(memory.values, [this, memory](const AdapterControl::Outcome &o) {
            m_busy = false;
            if (o.ok())
                emit returned(memory.preset, false);
            else
                emit problem(
                    tr("The settings from before could not be put back: %1").arg(o.message));
            // Looks again, so a winner that changed while this ran is applied now.
            drive();
        });
        return;
    }

    // Memory is taken only before the first automatic switch: after "Music" goes to "Game" and
    // then "Movie", ending both still restores "Music" and its values.
    if (!m_memory) {
        const QString current = m_control->presets() ? m_control->presets()->current() : QString();
        m_memory = Memory { current, m_control->settingValues() };
    }
    const AutoRule &rule = m_file.rules.at(m_winner);
    // Game-mode rules have no program, so messages name them "GameMode".
    const QString program = rule.needsProgram() ? rule.program : QStringLiteral("GameMode");
    m_busy = true;
    // Set before the answer and kept on failure, so a preset that could not be used is not retried
    // until the target changes.
    m_applied = target;
    m_control->usePreset(target, [this, target, program](const AdapterControl::Outcome &o) {
        m_busy = false;
        // Recorded whatever the outcome, as the baseline for seeing later whether the settings
        // were changed in between.
        m_appliedValues = m_control->settingValues();
        if (o.ok())
            emit switched(target, program);
        else
            emit problem(
                tr("Preset \"%1\" for %2 could not be used: %3").arg(target, program, o.message));
        drive();
    });
}
