/*
 * Attaches a SliderUnit child to a QSlider that turns each step into a converted number with an
 * optional dB or ms unit and keeps it as the slider's tooltip. Each value change refreshes the
 * tooltip and, while the user drags or focuses the slider, shows it beside the handle; a language
 * change reapplies the translated text.
 */
#include "widgets/sliderunit.h"

#include <QEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QToolTip>

#include <cmath>

UnitSlider::UnitSlider(QWidget *parent)
    : QSlider(parent)
{
}

SliderUnit *SliderUnit::attach(QSlider *slider, Unit unit, int decimals, Convert convert)
{
    // An earlier unit on the slider is deleted first, so of() finds the only one.
    if (SliderUnit *old = of(slider))
        delete old;
    return new SliderUnit(slider, unit, decimals, std::move(convert));
}

SliderUnit *SliderUnit::of(const QObject *slider)
{
    return slider ? slider->findChild<SliderUnit *>(QString(), Qt::FindDirectChildrenOnly)
                  : nullptr;
}

SliderUnit::SliderUnit(QSlider *slider, Unit unit, int decimals, Convert convert)
    : QObject(slider)
    , m_slider(slider)
    , m_unit(unit)
    , m_decimals(decimals)
    , m_convert(std::move(convert))
{
    connect(slider, &QSlider::valueChanged, this, &SliderUnit::onValueChanged);
    // The text follows a language switch.
    slider->installEventFilter(this);
    slider->setToolTip(text(slider->value()));
}

double SliderUnit::value(int step) const
{
    // Without a conversion the step itself is the value.
    return m_convert ? m_convert(step) : double(step);
}

QString SliderUnit::text(int step) const
{
    // With one decimal, Decibel and no conversion, step 3 reads "3.0 dB".
    const QString number = QString::number(value(step), 'f', m_decimals);
    switch (m_unit) {
    case Unit::Decibel:
        return tr("%1 dB").arg(number);
    case Unit::Millisecond:
        return tr("%1 ms").arg(number);
    case Unit::None:
        break;
    }
    return number;
}

int SliderUnit::stepFor(double wanted) const
{
    // Scans every step and keeps the first closest, since a tie is not strictly less; the cost
    // grows with the range.
    int best = m_slider->minimum();
    for (int step = m_slider->minimum(); step <= m_slider->maximum(); ++step) {
        if (std::fabs(value(step) - wanted) < std::fabs(value(best) - wanted))
            best = step;
    }
    return best;
}

void SliderUnit::onValueChanged(int step)
{
    const QString shown = text(step);
    m_slider->setToolTip(shown);
    // Only a move the user makes shows the tip: a device report changing the
    // value in the background must not pop texts over the window.
    if (!m_slider->isVisible() || !(m_slider->isSliderDown() || m_slider->hasFocus()))
        return;
    QStyleOptionSlider option;
    option.initFrom(m_slider);
    option.orientation = m_slider->orientation();
    option.minimum = m_slider->minimum();
    option.maximum = m_slider->maximum();
    option.sliderPosition = m_slider->sliderPosition();
    option.sliderValue = step;
    option.upsideDown = m_slider->invertedAppearance();
    const QRect handle = m_slider->style()->subControlRect(
        QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, m_slider);
    // The tip sits at the handle's top-right corner in screen coordinates, taken from the style
    // for the current option.
    QToolTip::showText(m_slider->mapToGlobal(handle.topRight()), shown, m_slider);
}

bool SliderUnit::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_slider && event->type() == QEvent::LanguageChange)
        m_slider->setToolTip(text(m_slider->value()));
    return QObject::eventFilter(watched, event);
}
