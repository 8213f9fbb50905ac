// Maps one window that names this process in _NET_WM_PID, prints the
// window's id and waits until it is ended.
#include <xcb/xcb.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <unistd.h>

namespace {
// Asks the server for the atom with only-if-exists off, so a missing name is created; with no
// reply the atom is XCB_ATOM_NONE. The reply is heap memory the caller frees.
xcb_atom_t atom(xcb_connection_t *c, const char *name)
{
    xcb_intern_atom_reply_t *r
        = xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(strlen(name)), name), nullptr);
    xcb_atom_t a = r ? r->atom : xcb_atom_t(XCB_ATOM_NONE);
    free(r);
    return a;
}
} // namespace

int main()
{
    // A null display name connects to the display that DISPLAY names, and any connection error
    // ends the stub with exit code 1.
    xcb_connection_t *c = xcb_connect(nullptr, nullptr);
    if (xcb_connection_has_error(c))
        return 1;
    xcb_screen_t *screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    xcb_window_t w = xcb_generate_id(c);
    xcb_create_window(c, XCB_COPY_FROM_PARENT, w, screen->root, 0, 0, 100, 100, 0,
        XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual, 0, nullptr);
    // _NET_WM_PID holds a single 32-bit CARDINAL.
    uint32_t pid = uint32_t(getpid());
    xcb_change_property(
        c, XCB_PROP_MODE_REPLACE, w, atom(c, "_NET_WM_PID"), XCB_ATOM_CARDINAL, 32, 1, &pid);
    xcb_map_window(c, w);
    // Flushing before printing means the window already exists on the server when a reader sees
    // its id.
    xcb_flush(c);
    printf("%u\n", unsigned(w));
    // Without this flush, a reader on a pipe would wait for the buffer to fill.
    fflush(stdout);
    xcb_generic_event_t *e;
    // xcb_wait_for_event returns null once the connection breaks, so the stub runs until its X
    // connection ends or it is killed.
    while ((e = xcb_wait_for_event(c)))
        free(e);
    return 0;
}
