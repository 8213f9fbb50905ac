#include "frames/echodialog.h"

#include "device/device.h"
#include "device/registermap.h"
#include "ui_echodialog.h"
#include "widgets/usermoves.h"
#include "widgets/sliderunit.h"
#include "widgets/windowdrag.h"

#include <QEvent>
#include <QMouseEvent>

namespace {
// The device keeps the delay in 2 ms units, so only even values exist.
int evenDelay(int value)
{
    return value & ~1;
}
} // namespace

EchoDialog::EchoDialog(QWidget *parent, Device *device, SettingsStore *store)
    // Frameless from the start: adding the flags once the form exists would
    // re-polish it, decoding its background picture for a window that may
    // never be shown.
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowTitleHint)
    , ui(new Ui::EchoDialog)
    , device(device)
    , store(store)
{
    ui->setupUi(this);
    SliderUnit::attach(ui->ratioSlider, SliderUnit::Unit::Decibel);
    SliderUnit::attach(ui->delaySlider, SliderUnit::Unit::Millisecond, 0, evenDelay);
    ui->dbvLabel->setText(QString::number(ui->ratioSlider->minimum()));
    ui->msvLabel->setText(QString::number(ui->delaySlider->minimum()));

    sendUserMoves(ui->ratioSlider, [device](int position) { device->setEchoLoopRatio(position); });
    sendUserMoves(
        ui->delaySlider, [device](int position) { device->setEchoDelay(evenDelay(position)); });

    for (uint kind : { SettingKind::EchoLoopRatio, SettingKind::EchoDelay }) {
        const uint item = device->watchSetting(kind, 0);
        if (item != Device::InvalidItem && !watchedItems.contains(item))
            watchedItems.append(item);
    }
    connect(device, &Device::settingChanged, this, &EchoDialog::onSettingChanged);
    device->followAcceptedWrites(this, &EchoDialog::onSettingChanged);
}

EchoDialog::~EchoDialog()
{
    delete ui;
}

int EchoDialog::ratio() const
{
    return ui->ratioSlider->value();
}

int EchoDialog::delay() const
{
    return ui->delaySlider->value();
}

void EchoDialog::setRatio(int value)
{
    if (value >= ui->ratioSlider->minimum() && value <= ui->ratioSlider->maximum())
        ui->ratioSlider->setValue(value);
}

void EchoDialog::setDelay(int value)
{
    if (value >= ui->delaySlider->minimum() && value <= ui->delaySlider->maximum())
        ui->delaySlider->setValue(value);
}

void EchoDialog::on_closeBtn_clicked()
{
    hide();
}

// The labels follow every value; the user's moves reach the device through
// sendUserMoves, so a report or a preset is never written back.
void EchoDialog::on_ratioSlider_valueChanged(int value)
{
    ui->dbvLabel->setText(QString::number(value));
}

void EchoDialog::on_delaySlider_valueChanged(int value)
{
    ui->msvLabel->setText(QString::number(evenDelay(value)));
}

void EchoDialog::onSettingChanged(uint item)
{
    if (!watchedItems.contains(item))
        return;
    // A slider the user holds stays under the mouse: the report may predate
    // the drag.
    if (!ratioPressed)
        ui->ratioSlider->setValue(device->echoLoopRatio());
    const int limit = device->echoDelayLimit();
    if (limit > 0)
        ui->delaySlider->setMaximum(limit);
    if (!delayPressed)
        ui->delaySlider->setValue(device->echoDelay());
}

void EchoDialog::on_ratioSlider_sliderPressed()
{
    ratioPressed = true;
}
void EchoDialog::on_ratioSlider_sliderReleased()
{
    ratioPressed = false;
}
void EchoDialog::on_delaySlider_sliderPressed()
{
    delayPressed = true;
}
void EchoDialog::on_delaySlider_sliderReleased()
{
    delayPressed = false;
}

void EchoDialog::showEvent(QShowEvent *event)
{
    // The background goes on at the first show: Qt polishes a hidden child
    // window together with its frame, which would decode this 900 x 700
    // picture (5 MiB) at start-up for a dialog that may never be opened.
    if (styleSheet().isEmpty())
        setStyleSheet(QStringLiteral("#EchoDialog { border-image: url(:/image/eq_bg.png); }"));
    QDialog::showEvent(event);
}

void EchoDialog::mousePressEvent(QMouseEvent *event)
{
    WindowDrag::press(this, event, dragging, pressPos, startTopLeft);
    QDialog::mousePressEvent(event);
}

void EchoDialog::mouseMoveEvent(QMouseEvent *event)
{
    WindowDrag::move(this, event, dragging, pressPos, startTopLeft);
    QDialog::mouseMoveEvent(event);
}

void EchoDialog::mouseReleaseEvent(QMouseEvent *event)
{
    WindowDrag::release(event, dragging);
    QDialog::mouseReleaseEvent(event);
}

void EchoDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QDialog::changeEvent(event);
}
