#pragma once

#include <QFrame>

namespace Ui {
class EqBandFrame;
}

class BandButton;
class CustomComboBox;
class CustomSpinBox;

// One band's editor: the numbered on/off button and the type, gain,
// frequency and Q entries. Setters take a notify flag: true makes the control
// emit valueChanged() as a user edit would, false only changes what is shown.
//
// isEnabled()/setEnabled(bool, bool) are the band's on/off state and hide
// QWidget's enabled state on purpose; reach that one through a QWidget pointer.
class EqBandFrame : public QFrame {
    Q_OBJECT

public:
    explicit EqBandFrame(QWidget *parent = nullptr);
    ~EqBandFrame() override;

    bool isEnabled() const;
    int type() const;
    double gain() const;
    // The spin value truncated toward zero.
    int freq() const;
    double q() const;
    double freqMinimum() const;
    double freqMaximum() const;

    void setEnabled(bool on, bool notify);
    void setType(int code, bool notify);
    void setGain(double gain, bool notify);
    void setFreq(int freq, bool notify);
    void setQ(double q, bool notify);
    void setFreqMinimum(double minimum);
    void setFreqMaximum(double maximum);

    // Gives the button its number (1-based) and state; emits nothing.
    void setBand(int number, bool on);
    // Offers one more filter type in the chooser.
    void addType(int code);

    void setGainRange(double minimum, double maximum);
    void setGainStep(double step);
    void setGainDecimals(int decimals);
    void setFreqStep(double step);
    void setFreqDecimals(int decimals);
    void setQRange(double minimum, double maximum);
    void setQStep(double step);
    void setQDecimals(int decimals);

    // Locks or unlocks the type, gain, frequency and Q entries together.
    void setReadOnly(bool readOnly);
    bool isReadOnly() const;

    BandButton *bandButton() const;
    CustomComboBox *typeBox() const;
    CustomSpinBox *gainBox() const;
    CustomSpinBox *freqBox() const;
    CustomSpinBox *qBox() const;

protected:
    void changeEvent(QEvent *event) override;

private:
    // Names each control after the band, for tooltips and screen readers.
    void nameControls();

    Ui::EqBandFrame *ui;
};
