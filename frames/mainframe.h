#pragma once

#include "frames/classicframe.h"

namespace Ui {
class MainFrame;
}

// The control frame of the default model: microphone, headphone, voice and
// 3D rows, sidetone and dim buttons, and the ten-band equalizer.
class MainFrame : public ClassicFrame {
    Q_OBJECT

public:
    MainFrame(QWidget *parent, Device *device, SettingsStore *store);
    ~MainFrame() override;

protected:
    void changeEvent(QEvent *event) override;

private:
    Ui::MainFrame *ui;
};
