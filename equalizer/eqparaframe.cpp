#include "equalizer/eqparaframe.h"

#include "ui_eqparaframe.h"

#include "equalizer/eqbank.h"

EqParaFrame::EqParaFrame(QWidget *parent, Device *device, SettingsStore *store)
    : ParaFrame(parent, device, store, kEqTenBandBank)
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

void EqParaFrame::on_saveBtn_clicked()
{
    saveToStore();
}

void EqParaFrame::on_gameBtn_clicked()
{
    applyPreset(EqPresetKind::Game);
}

void EqParaFrame::on_movieBtn_clicked()
{
    applyPreset(EqPresetKind::Movie);
}

void EqParaFrame::on_musicBtn_clicked()
{
    applyPreset(EqPresetKind::Music);
}

void EqParaFrame::on_flatBtn_clicked()
{
    applyPreset(EqPresetKind::Flat);
}

void EqParaFrame::on_recallBtn_clicked()
{
    recallFromStore();
}
