#pragma once

#include "frames/classicframe.h"

namespace Ui {
class MainFrameK7;
}

// The control frame of model K7: the rows of MainFrame with voice and 3D
// trading places.
class MainFrameK7 : public ClassicFrame {
    Q_OBJECT

public:
    MainFrameK7(QWidget *parent, Device *device, SettingsStore *store);
    ~MainFrameK7() override;

protected:
    void changeEvent(QEvent *event) override;

private:
    Ui::MainFrameK7 *ui;
};
