#pragma once

#include <QObject>
#include <QString>
#include <QStringList>

class QSocketNotifier;
struct xcb_connection_t;

// The program whose window has the keyboard focus, on X11: the window named
// by the root's _NET_ACTIVE_WINDOW, and the process its _NET_WM_PID names.
// It listens for the window manager's changes of that property on a
// connection of its own, so it costs nothing while the focus stays. Wayland
// gives no client that answer, so there it cannot tell.
class FrontWindow : public QObject {
    Q_OBJECT

public:
    explicit FrontWindow(QObject *parent = nullptr);
    ~FrontWindow() override;

    // Whether the desktop lets a program see the focused window: an X11
    // session with a display, not Wayland.
    static bool canTell();

    // Connects to the display and follows the focus; false when it cannot.
    bool start();
    void stop();
    bool isWatching() const { return m_connection != nullptr; }
    // The focused program's names (ProcessNames keys); empty when no window
    // has the focus or its process is unknown.
    QStringList front() const { return m_front; }

signals:
    void frontChanged(const QStringList &keys);

private:
    void onEvents();
    void update();
    quint32 property(quint32 window, quint32 atom, quint32 type) const;

    xcb_connection_t *m_connection = nullptr;
    QSocketNotifier *m_notifier = nullptr;
    quint32 m_root = 0;
    quint32 m_activeAtom = 0;
    quint32 m_pidAtom = 0;
    QStringList m_front;
};
