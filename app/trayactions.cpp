#include "app/trayactions.h"

#include "control/adaptercontrol.h"
#include "control/presetbook.h"
#include "control/settingtable.h"
#include "platform/autostart.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QPointer>

namespace {
// The window's preset bar always has three.
constexpr int PresetCount = 3;
const char MicMuteSetting[] = "mic-mute";
} // namespace

TrayActions::TrayActions(
    AdapterControl *control, const QString &program, QMenu *menu, QAction *before)
    : QObject(menu)
    , m_control(control)
    , m_program(program)
{
    m_micMute = new QAction(this);
    m_micMute->setObjectName(QStringLiteral("micMuteAction"));
    m_micMute->setCheckable(true);
    connect(m_micMute, &QAction::triggered, this, &TrayActions::onMicMuteTriggered);

    auto *group = new QActionGroup(this);
    group->setExclusive(true);
    for (int i = 0; i < PresetCount; ++i) {
        QAction *preset = group->addAction(QString());
        preset->setObjectName(QStringLiteral("presetAction%1").arg(i + 1));
        preset->setCheckable(true);
        connect(preset, &QAction::triggered, this, [this, i] { onPresetTriggered(i); });
        m_presets.append(preset);
    }

    m_autostart = new QAction(this);
    m_autostart->setObjectName(QStringLiteral("autostartAction"));
    m_autostart->setCheckable(true);
    connect(m_autostart, &QAction::triggered, this, &TrayActions::onAutostartTriggered);

    menu->insertAction(before, m_micMute);
    menu->insertSeparator(before);
    for (QAction *preset : qAsConst(m_presets))
        menu->insertAction(before, preset);
    menu->insertSeparator(before);
    menu->insertAction(before, m_autostart);
    menu->insertSeparator(before);
    connect(menu, &QMenu::aboutToShow, this, &TrayActions::refresh);
    refresh();
}

void TrayActions::refresh()
{
    const bool online = m_control->isOnline();
    const SettingSpec *mute = SettingTable::find(m_control->model(), QLatin1String(MicMuteSetting));
    m_micMute->setText(tr("Mute microphone"));
    m_micMute->setEnabled(online && mute);
    m_micMute->setChecked(online && mute && m_control->value(*mute).toBool());

    PresetBook *book = m_control->presets();
    const QStringList names = book ? book->names() : QStringList();
    const QString current = book ? book->current() : QString();
    for (int i = 0; i < m_presets.size(); ++i) {
        QAction *preset = m_presets.at(i);
        const QString name = names.value(i);
        preset->setVisible(!name.isEmpty());
        // A name is the user's own text: an ampersand in it is no shortcut.
        preset->setText(QString(name).replace(QLatin1Char('&'), QStringLiteral("&&")));
        preset->setChecked(!name.isEmpty() && name == current);
        // Only a preset with stored values can be loaded.
        preset->setEnabled(online && book && book->isSaved(name));
    }

    m_autostart->setText(tr("Start at login"));
    m_autostart->setChecked(Autostart::isEnabled());
}

// Why a quick action failed, in the user's language. The control's own
// messages are written for scripts (they travel as D-Bus errors) and stay
// English, so the tray words the common failures itself; a refused input
// cannot come from the menu's own choices, and keeps the control's words.
QString TrayActions::reasonOf(const AdapterControl::Outcome &outcome)
{
    switch (outcome.status) {
    case AdapterControl::Status::NoAdapter:
        return tr("no adapter is connected");
    case AdapterControl::Status::Refused:
        return tr("the adapter refused the change");
    case AdapterControl::Status::NoAnswer:
        return tr("the adapter did not answer");
    case AdapterControl::Status::BadInput:
    case AdapterControl::Status::Done:
        break;
    }
    return outcome.message;
}

void TrayActions::onMicMuteTriggered(bool mute)
{
    QPointer<TrayActions> self(this);
    m_control->setSetting(
        QLatin1String(MicMuteSetting), mute, [self](const AdapterControl::Outcome &outcome) {
            if (self && !outcome.ok())
                emit self->problem(
                    tr("The microphone could not be muted or unmuted: %1").arg(reasonOf(outcome)));
        });
}

void TrayActions::onPresetTriggered(int index)
{
    PresetBook *book = m_control->presets();
    const QString name = book ? book->names().value(index) : QString();
    QPointer<TrayActions> self(this);
    m_control->usePreset(name, [self, name](const AdapterControl::Outcome &outcome) {
        if (self && !outcome.ok())
            emit self->problem(
                tr("The preset %1 could not be loaded: %2").arg(name, reasonOf(outcome)));
    });
}

void TrayActions::onAutostartTriggered(bool enabled)
{
    QString error;
    if (!Autostart::setEnabled(enabled, m_program, &error))
        emit problem(error);
    // What the file now says, whichever way it went.
    m_autostart->setChecked(Autostart::isEnabled());
}
