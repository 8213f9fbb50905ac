/*
 * Each preset and store button's slot hands straight to the inherited applyPreset, saveToStore or
 * recallFromStore, so both band frames share these without overriding them.
 */
#include "equalizer/bankparaframe.h"

void BankParaFrame::on_saveBtn_clicked()
{
    saveToStore();
}

void BankParaFrame::on_gameBtn_clicked()
{
    // Each preset button passes only its own EqPresetKind.
    applyPreset(EqPresetKind::Game);
}

void BankParaFrame::on_movieBtn_clicked()
{
    applyPreset(EqPresetKind::Movie);
}

void BankParaFrame::on_musicBtn_clicked()
{
    applyPreset(EqPresetKind::Music);
}

void BankParaFrame::on_flatBtn_clicked()
{
    applyPreset(EqPresetKind::Flat);
}

void BankParaFrame::on_recallBtn_clicked()
{
    recallFromStore();
}
