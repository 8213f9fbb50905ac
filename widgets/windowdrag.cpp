#include "widgets/windowdrag.h"

#include <QGuiApplication>
#include <QMouseEvent>
#include <QWidget>
#include <QWindow>

namespace {

// Screen position of the event in whole pixels (rounded, not truncated, so
// high-resolution input does not creep by one pixel).
QPoint screenPoint(const QMouseEvent *event)
{
    return event->screenPos().toPoint();
}

// Only Wayland ignores QWidget::move; elsewhere the window moves itself, the
// same way under every X11 window manager.
bool compositorMovesWindows()
{
    return QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
}

} // namespace

namespace WindowDrag {

bool press(QWidget *window, const QMouseEvent *event, bool &dragging, QPoint &pressPos,
    QPoint &pressTopLeft)
{
    if (event->button() != Qt::LeftButton)
        return false;
    if (compositorMovesWindows()) {
        QWindow *handle = window->window()->windowHandle();
        if (handle && handle->startSystemMove()) {
            dragging = false;
            return false;
        }
    }
    dragging = true;
    pressPos = screenPoint(event);
    pressTopLeft = window->frameGeometry().topLeft();
    return true;
}

void move(QWidget *window, const QMouseEvent *event, bool dragging, const QPoint &pressPos,
    const QPoint &pressTopLeft)
{
    if (dragging && (event->buttons() & Qt::LeftButton))
        window->move(pressTopLeft + (screenPoint(event) - pressPos));
}

void release(const QMouseEvent *event, bool &dragging)
{
    if (event->button() == Qt::LeftButton)
        dragging = false;
}

} // namespace WindowDrag
