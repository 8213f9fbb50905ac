#include "widgets/focusring.h"

#include <QApplication>
#include <QFocusEvent>
#include <QMenu>
#include <QPainter>

namespace {

// Outside the control by this much, so the ring never covers its picture.
constexpr int Gap = 3;
const QColor RingColour(9, 198, 227);
// A dark edge under the ring keeps it visible on the cyan "on" pictures.
const QColor HaloColour(0, 0, 0, 170);

class FocusWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool keyboard = false;
    QPointer<QWidget> m_active;
};

bool showsRing(const QWidget *widget)
{
    return !widget->isWindow() && !qobject_cast<const QMenu *>(widget)
        && widget->focusPolicy() != Qt::NoFocus;
}

// A secondary window that closes while it has the keyboard hands it back to
// the window it belongs to. Window managers do that themselves; without one
// (or with one that leaves it to the program) the keyboard went nowhere and
// Tab reached nothing until a click.
void returnKeyboard(QWidget *closing)
{
    if (closing->windowType() != Qt::Dialog && closing->windowType() != Qt::Window)
        return;
    QWidget *owner = closing->parentWidget() ? closing->parentWidget()->window() : nullptr;
    if (owner && owner->isVisible() && !owner->isMinimized())
        owner->activateWindow();
}

bool FocusWatcher::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (!watched->isWidgetType())
        return false;
    // By the time a window hears it is hidden the platform may have taken
    // its activation away, so the last window activated is remembered.
    if (type == QEvent::WindowActivate && static_cast<QWidget *>(watched)->isWindow()) {
        m_active = static_cast<QWidget *>(watched);
        return false;
    }
    if (type == QEvent::Hide && watched == m_active) {
        m_active = nullptr;
        returnKeyboard(static_cast<QWidget *>(watched));
        return false;
    }
    if ((type != QEvent::FocusIn && type != QEvent::FocusOut) || !watched->isWidgetType())
        return false;
    auto *widget = static_cast<QWidget *>(watched);
    const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
    if (type == QEvent::FocusOut) {
        FocusRing *ring = FocusRing::of(widget->window());
        if (ring && ring->target() == widget)
            ring->hide();
        return false;
    }
    switch (reason) {
    case Qt::TabFocusReason:
    case Qt::BacktabFocusReason:
    case Qt::ShortcutFocusReason:
    case Qt::OtherFocusReason:
        keyboard = true;
        break;
    case Qt::MouseFocusReason:
        keyboard = false;
        break;
    default:
        // Window activation and popups keep whatever way focus moved last.
        break;
    }
    if (keyboard && showsRing(widget))
        FocusRing::showOn(widget);
    return false;
}

} // namespace

void FocusRing::install(QApplication *app)
{
    const QString name = QStringLiteral("focusRingWatcher");
    if (app->findChild<QObject *>(name, Qt::FindDirectChildrenOnly))
        return;
    auto *watcher = new FocusWatcher(app);
    watcher->setObjectName(name);
    app->installEventFilter(watcher);
}

FocusRing *FocusRing::of(const QWidget *window)
{
    return window ? window->findChild<FocusRing *>(QString(), Qt::FindDirectChildrenOnly) : nullptr;
}

void FocusRing::showOn(QWidget *target)
{
    QWidget *window = target->window();
    FocusRing *ring = of(window);
    if (!ring)
        ring = new FocusRing(window);
    ring->follow(target);
}

FocusRing::FocusRing(QWidget *window)
    : QWidget(window)
{
    setObjectName(QStringLiteral("focusRing"));
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setAttribute(Qt::WA_NoSystemBackground);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

void FocusRing::follow(QWidget *target)
{
    if (m_target)
        m_target->removeEventFilter(this);
    m_target = target;
    m_target->installEventFilter(this);
    place();
    raise();
    show();
}

void FocusRing::place()
{
    const QPoint topLeft = m_target->mapTo(parentWidget(), QPoint(0, 0));
    setGeometry(QRect(topLeft, m_target->size()).adjusted(-Gap, -Gap, Gap, Gap));
}

bool FocusRing::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_target) {
        switch (event->type()) {
        case QEvent::Move:
        case QEvent::Resize:
            place();
            break;
        case QEvent::Hide:
            hide();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void FocusRing::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(Qt::NoBrush);
    const QRectF ring = QRectF(rect()).adjusted(1.5, 1.5, -1.5, -1.5);
    painter.setPen(QPen(HaloColour, 3));
    painter.drawRoundedRect(ring, 4, 4);
    painter.setPen(QPen(RingColour, 2));
    painter.drawRoundedRect(ring.adjusted(-0.5, -0.5, 0.5, 0.5), 4, 4);
}
