/*
 * Editor for the ten-band bank. setupUi must run before buildBands, which receives the ten band
 * frames in order; the destructor deletes the form object.
 */
#include "equalizer/eqparaframe.h"

#include "ui_eqparaframe.h"

#include "equalizer/eqbank.h"

EqParaFrame::EqParaFrame(QWidget *parent, Device *device, SettingsStore *store)
    : BankParaFrame(parent, device, store, EqBank::TenBand)
    , ui(new Ui::EqParaFrame)
{
    ui->setupUi(this);
    buildBands({ ui->band1Frame, ui->band2Frame, ui->band3Frame, ui->band4Frame, ui->band5Frame,
        ui->band6Frame, ui->band7Frame, ui->band8Frame, ui->band9Frame, ui->band10Frame });
}

EqParaFrame::~EqParaFrame()
{
    delete ui;
}
