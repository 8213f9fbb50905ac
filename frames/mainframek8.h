#pragma once

#include "frames/commonframe.h"
#include "settings/presetfields.h"

namespace Ui {
class MainFrameK8;
}
class EchoDialog;
class Equalizer;
class QuitDialog;

// The control frame of model K8: microphone, echo and voice rows, the echo
// dialog and the five-band equalizer (made on demand). Every move the user
// makes on a slider (mouse, wheel, keyboard) is written; values the program
// sets (device reports, presets, undo) are not, so a report never echoes.
class MainFrameK8 : public CommonFrame {
    Q_OBJECT

public:
    MainFrameK8(QWidget *parent, Device *device, SettingsStore *store);
    ~MainFrameK8() override;

    // Null until the equalizer window was first asked for.
    Equalizer *equalizer() const { return eqWindow; }
    EchoDialog *echo() const { return echoDialog; }
    // Null until the default button was first pressed.
    QuitDialog *defaultConfirmation() const { return confirmDialog; }
    void setFrameDisabled(bool disabled) override;

public slots:
    void on_micSwBtn_clicked();
    void on_echoSwBtn_clicked();
    void on_vcSwBtn_clicked();
    void on_eqBtn_clicked();
    void on_setBtn_clicked();
    void on_useBtn_clicked() override;
    void on_saveBtn_clicked() override;
    void on_cancelBtn_clicked() override;
    void on_defaultBtn_clicked() override;
    void on_micSlider_valueChanged(int value);
    void on_echoSlider_valueChanged(int value);
    void on_vcSlider_valueChanged(int value);
    void onSettingChanged(uint item);
    void on_save_default_clicked();
    void on_micSlider_sliderPressed();
    void on_micSlider_sliderReleased();
    void on_echoSlider_sliderPressed();
    void on_echoSlider_sliderReleased();
    void on_vcSlider_sliderPressed();
    void on_vcSlider_sliderReleased();

protected:
    void changeEvent(QEvent *event) override;

private:
    struct Values;

    static QString defaultQuestion();

    Values values() const;
    // Shows the fields the preset holds and sends each once.
    void apply(const PresetFields &p);
    // Writes the slider's half-dB value; returns the slider value of the step
    // the device took.
    int sendMicVolume(int sliderValue);

    Ui::MainFrameK8 *ui;
    EchoDialog *echoDialog = nullptr;
    Equalizer *eqWindow = nullptr;
    QuitDialog *confirmDialog = nullptr;
    bool micPressed = false;
    bool echoPressed = false;
    bool vcPressed = false;
};
