#pragma once

#include "equalizer/bankparaframe.h"

namespace Ui {
class EqParaFrameK8;
}

// The band editors of the five-band equalizer of model K8 (bank 0).
class EqParaFrameK8 : public BankParaFrame {
    Q_OBJECT

public:
    EqParaFrameK8(QWidget *parent, Device *device, SettingsStore *store);
    ~EqParaFrameK8() override;

private:
    Ui::EqParaFrameK8 *ui;
};
