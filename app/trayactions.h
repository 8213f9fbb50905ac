#pragma once

#include "control/adaptercontrol.h"

#include <QObject>
#include <QString>
#include <QVector>

class QAction;
class QMenu;

// The tray menu's quick actions, put in before a given action of the menu:
// the microphone's mute, the three presets (the current one checked) and
// starting at login. Their states are read again each time the menu opens,
// so they show what the adapter, the window or a script changed meanwhile,
// and the login start what its autostart entry says.
class TrayActions : public QObject {
    Q_OBJECT

public:
    // control must outlive the menu; program is what the login entry starts
    // (with --hidden).
    TrayActions(AdapterControl *control, const QString &program, QMenu *menu, QAction *before);

    QAction *micMuteAction() const { return m_micMute; }
    const QVector<QAction *> &presetActions() const { return m_presets; }
    QAction *autostartAction() const { return m_autostart; }

    // Texts and states from the adapter, the presets and the autostart entry.
    void refresh();

signals:
    // A quick action could not be carried out; message says why, in words.
    void problem(const QString &message);

private:
    static QString reasonOf(const AdapterControl::Outcome &outcome);
    void onMicMuteTriggered(bool mute);
    void onPresetTriggered(int index);
    void onAutostartTriggered(bool enabled);

    AdapterControl *m_control;
    QString m_program;
    QAction *m_micMute;
    QVector<QAction *> m_presets;
    QAction *m_autostart;
};
