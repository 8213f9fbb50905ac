#include "widgets/funcbutton.h"

#include <QEvent>
#include <QGraphicsOpacityEffect>

namespace {
const qreal DisabledOpacity = 0.4;
} // namespace

FuncButton::FuncButton(QWidget *parent)
    : QPushButton(parent)
{
    // Enter acts like Space, in the main window as in dialogs.
    setAutoDefault(true);
}

void FuncButton::changeEvent(QEvent *event)
{
    QPushButton::changeEvent(event);
    if (event->type() != QEvent::EnabledChange)
        return;
    // No effect at all while enabled: an effect renders the button through an
    // off-screen pixmap on every paint.
    if (isEnabled()) {
        setGraphicsEffect(nullptr);
        return;
    }
    auto *dim = new QGraphicsOpacityEffect(this);
    dim->setOpacity(DisabledOpacity);
    setGraphicsEffect(dim);
}
