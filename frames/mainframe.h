#pragma once

#include "frames/classicpanel.h"
#include "frames/commonframe.h"

namespace Ui {
class MainFrame;
}
class Equalizer;

// The control frame of the default model: microphone, headphone, voice and
// 3D rows, sidetone and dim buttons, and the ten-band equalizer.
class MainFrame : public CommonFrame {
    Q_OBJECT

public:
    MainFrame(QWidget *parent, Device *device, SettingsStore *store);
    ~MainFrame() override;

    Equalizer *equalizer() const { return eqWindow; }
    void setFrameDisabled(bool disabled) override;

public slots:
    void on_micSwBtn_clicked();
    void on_hdSwBtn_clicked();
    void on_vcSwBtn_clicked();
    void on_tdSwBtn_clicked();
    void on_sideBtn_clicked();
    void on_eqBtn_clicked();
    void on_dimBtn_clicked();
    void on_useBtn_clicked() override;
    void on_saveBtn_clicked() override;
    void on_cancelBtn_clicked() override;
    void on_defaultBtn_clicked() override;
    void on_micSlider_valueChanged(int value);
    void on_hdSlider_valueChanged(int value);
    void on_vcSlider_valueChanged(int value);
    void on_tdSlider_valueChanged(int value);
    void onSettingChanged(uint item);

private:
    Ui::MainFrame *ui;
    Equalizer *eqWindow = nullptr;
    std::unique_ptr<ClassicPanel> m_panel;
};
