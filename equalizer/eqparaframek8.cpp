/*
 * Five-band counterpart: setupUi runs first so buildBands gets the five band frames in order; the
 * destructor deletes the form object.
 */
#include "equalizer/eqparaframek8.h"

#include "ui_eqparaframek8.h"

#include "equalizer/eqbank.h"

EqParaFrameK8::EqParaFrameK8(QWidget *parent, Device *device, SettingsStore *store)
    : BankParaFrame(parent, device, store, EqBank::FiveBand)
    , ui(new Ui::EqParaFrameK8)
{
    ui->setupUi(this);
    buildBands({ ui->band1Frame, ui->band2Frame, ui->band3Frame, ui->band4Frame, ui->band5Frame });
}

EqParaFrameK8::~EqParaFrameK8()
{
    delete ui;
}
