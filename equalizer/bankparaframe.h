#pragma once

#include "equalizer/paraframe.h"

// What the ten-band and the five-band frames share beyond ParaFrame: the
// preset buttons. The two frames only build their forms.
class BankParaFrame : public ParaFrame {
    Q_OBJECT

public:
    void on_saveBtn_clicked() override;
    void on_gameBtn_clicked() override;
    void on_movieBtn_clicked() override;
    void on_musicBtn_clicked() override;
    void on_flatBtn_clicked() override;
    void on_recallBtn_clicked() override;

protected:
    using ParaFrame::ParaFrame;
};
