#pragma once

#include <QObject>
#include <QSlider>
#include <QString>

#include <functional>

// The kit's slider: a QSlider of its own class, so that the accessible
// interface of installAccessibleInterfaces() is chosen for it before the one
// Qt has for every QSlider.
class UnitSlider : public QSlider {
    Q_OBJECT

public:
    explicit UnitSlider(QWidget *parent = nullptr);
};

// What a slider's steps mean to the user: "-12.5 dB" rather than step -25.
// Attached to a slider, it keeps the slider's tooltip on the value in that
// unit, shows it beside the handle while the value moves under the mouse or
// the keyboard, and is what assistive technology reads as the value (see
// installAccessibleInterfaces()).
class SliderUnit : public QObject {
    Q_OBJECT

public:
    enum class Unit { None, Decibel, Millisecond };
    using Convert = std::function<double(int step)>;

    // The slider takes ownership. Without a conversion a step is one unit.
    // Assistive technology reads the unit on a UnitSlider.
    static SliderUnit *attach(QSlider *slider, Unit unit, int decimals = 0, Convert convert = {});
    // Null when none is attached.
    static SliderUnit *of(const QObject *slider);

    double value(int step) const;
    // The value with its unit, in the user's language: "-12.5 dB".
    QString text(int step) const;
    // The step whose value lies nearest to value.
    int stepFor(double value) const;

private:
    SliderUnit(QSlider *slider, Unit unit, int decimals, Convert convert);
    void onValueChanged(int step);
    bool eventFilter(QObject *watched, QEvent *event) override;

    QSlider *m_slider;
    Unit m_unit;
    int m_decimals;
    Convert m_convert;
};
