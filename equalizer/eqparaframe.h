#pragma once

#include "equalizer/bankparaframe.h"

namespace Ui {
class EqParaFrame;
}

// The band editors of the ten-band equalizer (bank 1).
class EqParaFrame : public BankParaFrame {
    Q_OBJECT

public:
    EqParaFrame(QWidget *parent, Device *device, SettingsStore *store);
    ~EqParaFrame() override;

private:
    Ui::EqParaFrame *ui;
};
