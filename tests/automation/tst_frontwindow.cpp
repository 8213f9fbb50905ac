/*
 * Checks that FrontWindow follows the focused window on X11 and declines on Wayland. FocusServer
 * starts Xvfb, learns its display number from the server's output, and answers _NET_ACTIVE_WINDOW
 * requests from a socket notifier in the test's event loop. Window stubs started by NamedProcesses
 * and xdotool both reach that display through the environment. The X11 test must therefore set
 * DISPLAY and the session variables before it starts the stubs and FrontWindow.
 */
#include "autofixture.h"

#include "platform/frontwindow.h"

#include <QSocketNotifier>
#include <QtTest>

#include <xcb/xcb.h>

#include <cstring>

// A private X server (Xvfb) and, on it, the one thing of a window manager
// that focus needs: it announces _NET_ACTIVE_WINDOW and sets that root
// property when a client (xdotool windowactivate) asks to activate a window.
class FocusServer {
public:
    FocusServer()
    {
        m_xvfb.setProgram(QStringLiteral("Xvfb"));
        // -displayfd 1 makes Xvfb pick a free display and write its number to stdout, which the
        // code below reads as the first line.
        m_xvfb.setArguments({ QStringLiteral("-displayfd"), QStringLiteral("1"),
            QStringLiteral("-screen"), QStringLiteral("0"), QStringLiteral("320x240x24"),
            QStringLiteral("-nolisten"), QStringLiteral("tcp") });
        m_xvfb.start();
        // Every early return leaves m_c null or in an error state, which isUp reports as false.
        if (!m_xvfb.waitForStarted(10000))
            return;
        // Waits up to 10 s at a time, until a whole line is available or no more data arrives.
        while (!m_xvfb.canReadLine() && m_xvfb.waitForReadyRead(10000)) { }
        const QByteArray number = m_xvfb.readLine().trimmed();
        if (number.isEmpty())
            return;
        m_display = QStringLiteral(":") + QString::fromLatin1(number);
        m_c = xcb_connect(m_display.toLatin1().constData(), nullptr);
        if (xcb_connection_has_error(m_c))
            return;
        // This is the first screen's root window, where both properties live.
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_c)).data->root;
        m_active = atom("_NET_ACTIVE_WINDOW");
        const xcb_atom_t supported = atom("_NET_SUPPORTED");
        // Lists _NET_ACTIVE_WINDOW in _NET_SUPPORTED so clients find activation supported.
        xcb_change_property(
            m_c, XCB_PROP_MODE_REPLACE, m_root, supported, XCB_ATOM_ATOM, 32, 1, &m_active);
        // Notify, not redirect: clients still map their windows themselves.
        const uint32_t mask = XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
        // Activation requests are client messages sent to the root with a substructure mask, and
        // selecting this mask delivers them to this connection.
        xcb_change_window_attributes(m_c, m_root, XCB_CW_EVENT_MASK, &mask);
        xcb_flush(m_c);
        // Requests are served only when the Qt event loop sees the socket become readable, so the
        // test must let the loop run, through QTRY or qWait, for activations to land.
        m_notifier = std::make_unique<QSocketNotifier>(
            xcb_get_file_descriptor(m_c), QSocketNotifier::Read);
        QObject::connect(m_notifier.get(), &QSocketNotifier::activated, [this] { serve(); });
    }
    ~FocusServer()
    {
        // The notifier is destroyed first, before the descriptor it watches is closed.
        m_notifier.reset();
        if (m_c)
            xcb_disconnect(m_c);
        m_xvfb.terminate();
        m_xvfb.waitForFinished(10000);
    }

    bool isUp() const { return m_c && !xcb_connection_has_error(m_c); }
    QString display() const { return m_display; }
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("DISPLAY"), m_display);
        return env;
    }

private:
    xcb_atom_t atom(const char *name)
    {
        // only_if_exists is 0, so the atom is created if needed. A failed request gives
        // XCB_ATOM_NONE.
        xcb_intern_atom_reply_t *r = xcb_intern_atom_reply(
            m_c, xcb_intern_atom(m_c, 0, uint16_t(std::strlen(name)), name), nullptr);
        const xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
        std::free(r);
        return a;
    }
    void serve()
    {
        // Drains every queued event, since one readable signal can cover several, and frees each
        // event after use.
        while (xcb_generic_event_t *e = xcb_poll_for_event(m_c)) {
            // The top bit marks events sent by another client, as activation requests are, and
            // masking it keeps them matched.
            if ((e->response_type & 0x7f) == XCB_CLIENT_MESSAGE) {
                const auto *m = reinterpret_cast<xcb_client_message_event_t *>(e);
                if (m->type == m_active) {
                    const xcb_window_t w = m->window;
                    // Records the requested window as the active one, which is the change a reader
                    // of _NET_ACTIVE_WINDOW sees.
                    xcb_change_property(
                        m_c, XCB_PROP_MODE_REPLACE, m_root, m_active, XCB_ATOM_WINDOW, 32, 1, &w);
                    xcb_flush(m_c);
                }
            }
            std::free(e);
        }
    }

    QProcess m_xvfb;
    QString m_display;
    xcb_connection_t *m_c = nullptr;
    xcb_window_t m_root = 0;
    xcb_atom_t m_active = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
};

class tst_FrontWindow : public QObject {
    Q_OBJECT

private slots:
    void followsTheActivatedWindow();
    void waylandCannotTell();
};

namespace {
// Starts a copy of the window stub as name; returns its window id.
QString startWindow(NamedProcesses &processes, const QString &name)
{
    // The stub prints its window id as its first line of output. If no line arrives within 10 s,
    // the id is empty.
    QProcess *p = processes.startCopy(name, QStringLiteral(VELTRIX_WINDOW_STUB), {});
    if (!p->waitForReadyRead(10000))
        return {};
    return QString::fromLatin1(p->readLine().trimmed());
}

bool activate(const FocusServer &server, const QString &window)
{
    QProcess xdotool;
    xdotool.setProcessEnvironment(server.environment());
    xdotool.start(QStringLiteral("xdotool"), { QStringLiteral("windowactivate"), window });
    // Returns true only if xdotool exits with 0 within 10 s.
    return xdotool.waitForFinished(10000) && xdotool.exitCode() == 0;
}
} // namespace

void tst_FrontWindow::followsTheActivatedWindow()
{
    FocusServer server;
    QVERIFY2(server.isUp(), "Xvfb did not start");
    // Points this process at the private server as an X11 session, so canTell and start can
    // succeed.
    qputenv("DISPLAY", server.display().toLatin1());
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("XDG_SESSION_TYPE", "x11");

    NamedProcesses processes;
    // The stubs connect to the display the environment names.
    const QString shooter = startWindow(processes, QStringLiteral("FrontShooter"));
    const QString music = startWindow(processes, QStringLiteral("FrontMusic"));
    QVERIFY(!shooter.isEmpty() && !music.isEmpty());

    FrontWindow front;
    QVERIFY(FrontWindow::canTell());
    QVERIFY(front.start());
    // Nothing has been activated yet, so there is no front window.
    QVERIFY(front.front().isEmpty());
    QSignalSpy changed(&front, &FrontWindow::frontChanged);

    QVERIFY(activate(server, shooter));
    QTRY_VERIFY_WITH_TIMEOUT(front.front().contains(QStringLiteral("FrontShooter")), 5000);
    QVERIFY(activate(server, music));
    QTRY_VERIFY_WITH_TIMEOUT(front.front().contains(QStringLiteral("FrontMusic")), 5000);
    // Exactly one frontChanged is emitted for each change of window.
    QCOMPARE(changed.count(), 2);

    // Activating the window in front again changes nothing.
    QVERIFY(activate(server, music));
    QTest::qWait(300);
    QCOMPARE(changed.count(), 2);

    front.stop();
    QVERIFY(!front.isWatching());
    // Stopping clears the front window as well as the watch.
    QVERIFY(front.front().isEmpty());
}

void tst_FrontWindow::waylandCannotTell()
{
    const QByteArray display = qgetenv("DISPLAY");
    // DISPLAY alone is not enough: each of the three cases below must make canTell false, and
    // start must fail as well.
    qputenv("DISPLAY", ":0");
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    QVERIFY(!FrontWindow::canTell());
    FrontWindow front;
    QVERIFY(!front.start());
    qunsetenv("WAYLAND_DISPLAY");
    qputenv("XDG_SESSION_TYPE", "wayland");
    QVERIFY(!FrontWindow::canTell());
    qputenv("XDG_SESSION_TYPE", "x11");
    qunsetenv("DISPLAY");
    QVERIFY(!FrontWindow::canTell());
    // Restores DISPLAY for anything that runs after this test.
    qputenv("DISPLAY", display);
}

QTEST_GUILESS_MAIN(tst_FrontWindow)
#include "tst_frontwindow.moc"
