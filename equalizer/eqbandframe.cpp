/*
 * Wraps the designer-built band editor: each getter reads and each setter writes one child
 * control, and the notify flag goes to that control unchanged. The controls' accessible names and
 * tooltips carry the band number the button holds, and are rebuilt whenever that number or the
 * language changes. The constructor builds the Ui object and the destructor deletes it; the
 * widgets themselves are the frame's children.
 */
#include "equalizer/eqbandframe.h"

#include "ui_eqbandframe.h"

#include "widgets/bandbutton.h"
#include "widgets/customcombobox.h"
#include "widgets/customspinbox.h"

#include <QEvent>
#include <QLineEdit>

EqBandFrame::EqBandFrame(QWidget *parent)
    : QFrame(parent)
    , ui(new Ui::EqBandFrame)
{
    ui->setupUi(this);
}

EqBandFrame::~EqBandFrame()
{
    // Only the generated Ui holder is freed here; QFrame's destructor deletes the child widgets it
    // set up.
    delete ui;
}

bool EqBandFrame::isEnabled() const
{
    return ui->bandButton->state();
}

int EqBandFrame::type() const
{
    return ui->typeBox->current();
}

double EqBandFrame::gain() const
{
    return ui->gainBox->value();
}

int EqBandFrame::freq() const
{
    return static_cast<int>(ui->freqBox->value());
}

double EqBandFrame::q() const
{
    return ui->qBox->value();
}

double EqBandFrame::freqMinimum() const
{
    return ui->freqBox->minimum();
}

double EqBandFrame::freqMaximum() const
{
    return ui->freqBox->maximum();
}

void EqBandFrame::setEnabled(bool on, bool notify)
{
    ui->bandButton->setState(on, notify);
}

void EqBandFrame::setType(int code, bool notify)
{
    ui->typeBox->setValue(code, notify);
}

void EqBandFrame::setGain(double gain, bool notify)
{
    ui->gainBox->setValue(gain, notify);
}

void EqBandFrame::setFreq(int freq, bool notify)
{
    ui->freqBox->setValue(freq, notify);
}

void EqBandFrame::setQ(double q, bool notify)
{
    ui->qBox->setValue(q, notify);
}

void EqBandFrame::setFreqMinimum(double minimum)
{
    // Keeps the current maximum, so the minimum and maximum can be moved one at a time.
    ui->freqBox->setRange(minimum, ui->freqBox->maximum());
}

void EqBandFrame::setFreqMaximum(double maximum)
{
    ui->freqBox->setRange(ui->freqBox->minimum(), maximum);
}

void EqBandFrame::setBand(int number, bool on)
{
    ui->bandButton->setBand(number, on);
    // Renames after numbering, so every label carries the new band number.
    nameControls();
}

void EqBandFrame::changeEvent(QEvent *event)
{
    // Rebuilds the tr() names in the new language before the base class handles the event.
    if (event->type() == QEvent::LanguageChange)
        nameControls();
    QFrame::changeEvent(event);
}

void EqBandFrame::nameControls()
{
    const int band = ui->bandButton->band();
    // A button that setBand has not yet numbered has no band to name the controls after.
    if (band < 1)
        return;
    ui->bandButton->setAccessibleName(tr("Band %1").arg(band));
    ui->bandButton->setToolTip(tr("Band %1 on/off").arg(band));
    ui->typeBox->setAccessibleName(tr("Band %1 filter type").arg(band));
    ui->typeBox->setToolTip(tr("Band %1 filter type").arg(band));
    // One table for the three spin boxes, so each gets the same name on the box, its field and the
    // field's tooltip.
    const struct {
        CustomSpinBox *box;
        QString name;
    } boxes[] = {
        { ui->gainBox, tr("Band %1 gain in dB").arg(band) },
        { ui->freqBox, tr("Band %1 frequency in Hz").arg(band) },
        { ui->qBox, tr("Band %1 Q").arg(band) },
    };
    // The field is what takes focus and what a screen reader reads.
    for (const auto &entry : boxes) {
        entry.box->setAccessibleName(entry.name);
        entry.box->valueEdit->setAccessibleName(entry.name);
        entry.box->valueEdit->setToolTip(entry.name);
    }
}

void EqBandFrame::addType(int code)
{
    ui->typeBox->addItem(code);
}

void EqBandFrame::setGainRange(double minimum, double maximum)
{
    ui->gainBox->setRange(minimum, maximum);
}

void EqBandFrame::setGainStep(double step)
{
    ui->gainBox->setSingleStep(step);
}

void EqBandFrame::setGainDecimals(int decimals)
{
    ui->gainBox->setDecimals(decimals);
}

void EqBandFrame::setFreqStep(double step)
{
    ui->freqBox->setSingleStep(step);
}

void EqBandFrame::setFreqDecimals(int decimals)
{
    ui->freqBox->setDecimals(decimals);
}

void EqBandFrame::setQRange(double minimum, double maximum)
{
    ui->qBox->setRange(minimum, maximum);
}

void EqBandFrame::setQStep(double step)
{
    ui->qBox->setSingleStep(step);
}

void EqBandFrame::setQDecimals(int decimals)
{
    ui->qBox->setDecimals(decimals);
}

void EqBandFrame::setReadOnly(bool readOnly)
{
    // The band button stays usable, so a locked band can still be switched on and off.
    ui->typeBox->setReadOnly(readOnly);
    ui->gainBox->setReadOnly(readOnly);
    ui->freqBox->setReadOnly(readOnly);
    ui->qBox->setReadOnly(readOnly);
}

bool EqBandFrame::isReadOnly() const
{
    // Reading the gain box alone is enough because setReadOnly always sets all four entries
    // together.
    return ui->gainBox->isReadOnly();
}

BandButton *EqBandFrame::bandButton() const
{
    return ui->bandButton;
}

CustomComboBox *EqBandFrame::typeBox() const
{
    return ui->typeBox;
}

CustomSpinBox *EqBandFrame::gainBox() const
{
    return ui->gainBox;
}

CustomSpinBox *EqBandFrame::freqBox() const
{
    return ui->freqBox;
}

CustomSpinBox *EqBandFrame::qBox() const
{
    return ui->qBox;
}
