#include "equalizer/eqparaframek8.h"

#include "ui_eqparaframek8.h"

#include "equalizer/eqbank.h"

EqParaFrameK8::EqParaFrameK8(QWidget *parent, Device *device, SettingsStore *store)
    : ParaFrame(parent, device, store, kEqFiveBandBank)
    , ui(new Ui::EqParaFrameK8)
{
    ui->setupUi(this);
    buildBands({ ui->band1Frame, ui->band2Frame, ui->band3Frame, ui->band4Frame, ui->band5Frame });
}

EqParaFrameK8::~EqParaFrameK8()
{
    delete ui;
}

void EqParaFrameK8::on_saveBtn_clicked()
{
    saveToStore();
}

void EqParaFrameK8::on_gameBtn_clicked()
{
    applyPreset(EqPresetKind::Game);
}

void EqParaFrameK8::on_movieBtn_clicked()
{
    applyPreset(EqPresetKind::Movie);
}

void EqParaFrameK8::on_musicBtn_clicked()
{
    applyPreset(EqPresetKind::Music);
}

void EqParaFrameK8::on_flatBtn_clicked()
{
    applyPreset(EqPresetKind::Flat);
}

void EqParaFrameK8::on_recallBtn_clicked()
{
    recallFromStore();
}
