/*
 * Reports the names of the program that owns the focused X11 window. start() opens a private xcb
 * connection, watches property changes on the root window and feeds the connection's socket to a
 * QSocketNotifier. onEvents() drains the queue and calls update() only when the root's
 * active-window property changed. update() reads the window id, then that window's process id,
 * then that process's ProcessNames keys. A lost display runs stop(), which clears the list.
 */
#include "platform/frontwindow.h"

#include "platform/processnames.h"

#include <QSocketNotifier>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// One synchronous round trip per atom; a failed request gives XCB_ATOM_NONE, and the reply is
// released with free() as xcb requires.
xcb_atom_t internAtom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(
        c, xcb_intern_atom(c, 0, quint16(std::strlen(name)), name), nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

bool hasText(const char *variable)
{
    const char *value = std::getenv(variable);
    return value && *value;
}

} // namespace

FrontWindow::FrontWindow(QObject *parent)
    : QObject(parent)
{
}

FrontWindow::~FrontWindow()
{
    stop();
}

bool FrontWindow::canTell()
{
    const char *session = std::getenv("XDG_SESSION_TYPE");
    // Wayland is checked first because an XWayland session sets DISPLAY as well.
    if (hasText("WAYLAND_DISPLAY") || (session && std::strcmp(session, "wayland") == 0))
        return false;
    return hasText("DISPLAY");
}

bool FrontWindow::start()
{
    if (m_connection)
        return true;
    if (!canTell())
        return false;
    int screenNumber = 0;
    // xcb_connect returns a connection object even when it fails, so the error check and the
    // disconnect are both needed.
    xcb_connection_t *c = xcb_connect(nullptr, &screenNumber);
    if (xcb_connection_has_error(c)) {
        xcb_disconnect(c);
        return false;
    }
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(c));
    // Steps to the screen number parsed from DISPLAY, so ":0.1" skips one root; a number past the
    // last screen fails.
    for (int i = 0; i < screenNumber && it.rem; ++i)
        xcb_screen_next(&it);
    if (!it.rem) {
        xcb_disconnect(c);
        return false;
    }
    m_connection = c;
    m_root = it.data->root;
    m_activeAtom = internAtom(c, "_NET_ACTIVE_WINDOW");
    m_pidAtom = internAtom(c, "_NET_WM_PID");
    // Other clients may listen on the root too; adding our own mask to our
    // own connection leaves theirs alone.
    const quint32 mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
    xcb_change_window_attributes(c, m_root, XCB_CW_EVENT_MASK, &mask);
    xcb_flush(c);
    m_notifier = new QSocketNotifier(xcb_get_file_descriptor(c), QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &FrontWindow::onEvents);
    update();
    return true;
}

void FrontWindow::stop()
{
    if (!m_connection)
        return;
    delete m_notifier;
    m_notifier = nullptr;
    xcb_disconnect(m_connection);
    m_connection = nullptr;
    if (!m_front.isEmpty()) {
        m_front.clear();
        emit frontChanged(m_front);
    }
}

void FrontWindow::onEvents()
{
    bool changed = false;
    while (xcb_generic_event_t *event = xcb_poll_for_event(m_connection)) {
        if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
            const auto *p = reinterpret_cast<xcb_property_notify_event_t *>(event);
            changed |= p->window == m_root && p->atom == m_activeAtom;
        }
        std::free(event);
    }
    // xcb_poll_for_event also returns null on a broken connection, so the error is checked after
    // draining.
    if (xcb_connection_has_error(m_connection)) {
        // The display went away: nothing is in front any more.
        stop();
        return;
    }
    if (changed)
        update();
}

quint32 FrontWindow::property(quint32 window, quint32 atom, quint32 type) const
{
    xcb_get_property_reply_t *reply = xcb_get_property_reply(
        m_connection, xcb_get_property(m_connection, 0, window, atom, type, 0, 1), nullptr);
    quint32 value = 0;
    if (reply && reply->format == 32 && xcb_get_property_value_length(reply) >= 4)
        std::memcpy(&value, xcb_get_property_value(reply), 4);
    std::free(reply);
    return value;
}

void FrontWindow::update()
{
    QStringList keys;
    const quint32 window = property(m_root, m_activeAtom, XCB_ATOM_WINDOW);
    const quint32 pid = window ? property(window, m_pidAtom, XCB_ATOM_CARDINAL) : 0;
    if (pid)
        keys = ProcessNames::keysOfPid(QStringLiteral("/proc"), pid);
    // Signals only when the list changes, so moving the focus between windows of one program stays
    // silent.
    if (keys == m_front)
        return;
    m_front = keys;
    emit frontChanged(m_front);
}
