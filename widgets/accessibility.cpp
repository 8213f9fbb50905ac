/*
 * Gives assistive technology a value-based view of two kit widgets. One factory, registered with
 * QAccessible, maps each UnitSlider to an interface that reports and sets its value through the
 * slider's SliderUnit when one is attached, and maps each CustomComboBox to an interface that
 * reports its label text, its read-only flag and a show-menu action. Any other object gets null
 * from the factory.
 */
#include "widgets/accessibility.h"

#include "widgets/customcombobox.h"
#include "widgets/sliderunit.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QSlider>

namespace {

class UnitSliderAccessible : public QAccessibleWidget, public QAccessibleValueInterface {
public:
    explicit UnitSliderAccessible(QSlider *slider)
        : QAccessibleWidget(slider, QAccessible::Slider)
    {
    }

    // The base class knows nothing of the value interface, so without this branch a screen reader
    // asking for it would get null even though the class implements it.
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::ValueInterface)
            return static_cast<QAccessibleValueInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    QString text(QAccessible::Text t) const override
    {
        // With a unit the spoken value is the unit's text for the current step; without one it is
        // the bare step number.
        if (t == QAccessible::Value)
            return unit() ? unit()->text(slider()->value()) : QString::number(slider()->value());
        return QAccessibleWidget::text(t);
    }

    QVariant currentValue() const override { return inUnit(slider()->value()); }
    void setCurrentValue(const QVariant &value) override
    {
        // Without a unit the wanted value is already a step and is rounded, so 3.6 moves the
        // slider to step 4.
        const double wanted = value.toDouble();
        // The same path as a keyboard move, so the owner sends it on.
        slider()->setSliderPosition(unit() ? unit()->stepFor(wanted) : qRound(wanted));
        slider()->triggerAction(QAbstractSlider::SliderMove);
    }
    QVariant maximumValue() const override { return inUnit(slider()->maximum()); }
    QVariant minimumValue() const override { return inUnit(slider()->minimum()); }
    // Treats the unit's span as spread evenly over the steps: steps -50 to 50 shown as -25 to 25
    // dB give 50 / 100 = 0.5 per step, times a singleStep of 1 gives 0.5. A range with no steps
    // reports 0.
    QVariant minimumStepSize() const override
    {
        const int steps = slider()->maximum() - slider()->minimum();
        if (steps <= 0)
            return 0.0;
        return (maximumValue().toDouble() - minimumValue().toDouble()) / steps
            * slider()->singleStep();
    }

private:
    QSlider *slider() const { return static_cast<QSlider *>(widget()); }
    // Looked up on each use: the interface may be made (when a screen reader
    // is running, by the form setting the slider's name) before the owner
    // attaches the unit.
    SliderUnit *unit() const { return SliderUnit::of(widget()); }
    double inUnit(int step) const { return unit() ? unit()->value(step) : double(step); }
};

class FilterTypeAccessible : public QAccessibleWidget {
public:
    explicit FilterTypeAccessible(CustomComboBox *box)
        : QAccessibleWidget(box, QAccessible::ComboBox)
    {
    }

    QString text(QAccessible::Text t) const override
    {
        if (t == QAccessible::Value)
            return static_cast<CustomComboBox *>(widget())->currentText();
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Mirrors the combo box's own flag, so a box the user cannot change is announced as
        // read-only.
        s.readOnly = static_cast<CustomComboBox *>(widget())->isReadOnly();
        return s;
    }

    QStringList actionNames() const override { return { showMenuAction() }; }
    void doAction(const QString &name) override
    {
        // The only action opens the popup through onClicked, which itself does nothing while the
        // box is read-only.
        if (name == showMenuAction())
            static_cast<CustomComboBox *>(widget())->onClicked();
    }
};

QAccessibleInterface *kitFactory(const QString &, QObject *object)
{
    // Qt's own factory comes first and answers for every QSlider, so only the
    // kit's own class reaches this one.
    if (auto *slider = qobject_cast<UnitSlider *>(object))
        return new UnitSliderAccessible(slider);
    if (auto *box = qobject_cast<CustomComboBox *>(object))
        return new FilterTypeAccessible(box);
    // Null leaves the object to the other installed factories or Qt's default interfaces.
    return nullptr;
}

} // namespace

void installAccessibleInterfaces()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    QAccessible::installFactory(kitFactory);
}
