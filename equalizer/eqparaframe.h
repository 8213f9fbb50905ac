#pragma once

#include "equalizer/paraframe.h"

namespace Ui {
class EqParaFrame;
}

// The band editors of the ten-band equalizer (bank 1).
class EqParaFrame : public ParaFrame {
    Q_OBJECT

public:
    EqParaFrame(QWidget *parent, Device *device, SettingsStore *store);
    ~EqParaFrame() override;

    void on_saveBtn_clicked() override;
    void on_gameBtn_clicked() override;
    void on_movieBtn_clicked() override;
    // The music preset has no values; its button does nothing.
    void on_musicBtn_clicked() override;
    void on_flatBtn_clicked() override;
    void on_recallBtn_clicked() override;

private:
    Ui::EqParaFrame *ui;
};
