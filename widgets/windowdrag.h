#pragma once

#include <QPoint>

class QMouseEvent;
class QWidget;

// Moving a frameless window by dragging it with the left button, for the
// main window, the equalizer window and the echo dialog. Each keeps the drag
// state in fields of its own names and hands them in here.
//
// The window follows the mouse: its top-left becomes the frame's top-left at
// the press plus how far the mouse has moved since, in whole screen pixels.
// A Wayland compositor ignores a client placing its own window, so there the
// press hands the drag to the compositor (QWindow::startSystemMove) and no
// drag state is kept; where that is refused, the window moves itself as
// elsewhere.
namespace WindowDrag {

// A left-button press: returns whether the window now drags itself.
bool press(QWidget *window, const QMouseEvent *event, bool &dragging, QPoint &pressPos,
    QPoint &pressTopLeft);
// A mouse move: places the window while dragging with the left button held.
void move(QWidget *window, const QMouseEvent *event, bool dragging, const QPoint &pressPos,
    const QPoint &pressTopLeft);
// A left-button release ends the drag.
void release(const QMouseEvent *event, bool &dragging);

} // namespace WindowDrag
