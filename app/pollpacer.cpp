#include "app/pollpacer.h"

#include "device/device.h"

#include <QApplication>
#include <QEvent>
#include <QTimer>
#include <QWidget>

#include <algorithm>

PollPacer::PollPacer(Device *device, QObject *parent)
    : QObject(parent)
    , m_device(device)
{
    qApp->installEventFilter(this);
}

void PollPacer::setListening(bool listening)
{
    m_listening = listening;
    update();
}

void PollPacer::onReaderAsked()
{
    if (m_device)
        m_device->pollNow();
}

bool PollPacer::anyWindowShown()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    return std::any_of(windows.cbegin(), windows.cend(), [](const QWidget *w) {
        // The tray icon's own window (where the desktop embeds icons) is
        // always mapped; a tool tip only lives while the pointer rests.
        return w->isVisible() && w->windowType() != Qt::ToolTip
            && !w->inherits("QSystemTrayIconSys");
    });
}

bool PollPacer::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if ((type == QEvent::Show || type == QEvent::Hide) && watched->isWidgetType()
        && static_cast<QWidget *>(watched)->isWindow()) {
        // A window about to be seen gets fresh values at once; the pace
        // after a hide is judged once the event has finished, when every
        // window's visibility is settled.
        if (type == QEvent::Show && m_device)
            m_device->setPollPace(Device::PollPace::Live);
        if (!m_updateQueued) {
            m_updateQueued = true;
            QTimer::singleShot(0, this, [this] {
                m_updateQueued = false;
                update();
            });
        }
    }
    return QObject::eventFilter(watched, event);
}

void PollPacer::update()
{
    if (!m_device)
        return;
    const bool quiet = !m_listening && !anyWindowShown();
    m_device->setPollPace(quiet ? Device::PollPace::Quiet : Device::PollPace::Live);
}
