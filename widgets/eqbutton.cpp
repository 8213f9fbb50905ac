#include "widgets/eqbutton.h"

#include "widgets/resourceloader.h"

#include <QKeyEvent>
#include <QMouseEvent>

namespace {
const int DoubleClickWindowMs = 200;
}

EqButton::EqButton(QWidget *parent)
    : QPushButton(parent)
{
    loadTextFile(QStringLiteral(":/qss/eq_on.qss"), &onStyle);
    loadTextFile(QStringLiteral(":/qss/eq_off.qss"), &offStyle);
    // The window only marks that a press is pending. It deliberately does not
    // toggle the look: owners act on every press, so a toggle after a single
    // click would leave the button showing a meaningless state.
    clickTimer.setSingleShot(true);
    connect(&clickTimer, &QTimer::timeout, this, [this] { pending = false; });
}

void EqButton::mousePressEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    if (!pending) {
        clickTimer.start(DoubleClickWindowMs);
        pending = true;
    }
    event->accept();
    emit onDoubleClicked();
}

void EqButton::keyPressEvent(QKeyEvent *event)
{
    switch (event->key()) {
    case Qt::Key_Space:
    case Qt::Key_Return:
    case Qt::Key_Enter:
        event->accept();
        if (!event->isAutoRepeat())
            emit onDoubleClicked();
        return;
    default:
        QPushButton::keyPressEvent(event);
    }
}

void EqButton::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() != Qt::LeftButton) {
        event->ignore();
        return;
    }
    clickTimer.stop();
    pending = false;
    event->accept();
}

void EqButton::slotTimerTimeout()
{
    m_state = !m_state;
    setStyleSheet(m_state ? onStyle : offStyle);
    clickTimer.stop();
    pending = false;
}
