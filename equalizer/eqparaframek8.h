#pragma once

#include "equalizer/paraframe.h"

namespace Ui {
class EqParaFrameK8;
}

// The band editors of the five-band equalizer of model K8 (bank 0).
class EqParaFrameK8 : public ParaFrame {
    Q_OBJECT

public:
    EqParaFrameK8(QWidget *parent, Device *device, SettingsStore *store);
    ~EqParaFrameK8() override;

    void on_saveBtn_clicked() override;
    void on_gameBtn_clicked() override;
    void on_movieBtn_clicked() override;
    // The music preset has no values; its button does nothing.
    void on_musicBtn_clicked() override;
    void on_flatBtn_clicked() override;
    void on_recallBtn_clicked() override;

private:
    Ui::EqParaFrameK8 *ui;
};
