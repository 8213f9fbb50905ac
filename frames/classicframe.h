#pragma once

#include "frames/classicpanel.h"
#include "frames/commonframe.h"

class EqButton;
class Equalizer;

// The frames with headphone and 3D rows, MainFrame and MainFrameK7: their
// forms differ only in where two rows sit, so everything but building the
// form lives here. The slots are found by name on either form.
class ClassicFrame : public CommonFrame {
    Q_OBJECT

public:
    ~ClassicFrame() override;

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

protected:
    ClassicFrame(QWidget *parent, Device *device, SettingsStore *store);
    // Called by the subclass once its form is built: the switches' own
    // connections, the equalizer window and the device watch.
    template <class Form> void attach(Form *ui)
    {
        attachControls(classicControlsOf(ui), ui->eqBtn);
    }

private:
    void attachControls(const ClassicControls &controls, EqButton *eqBtn);

    Equalizer *eqWindow = nullptr;
    std::unique_ptr<ClassicPanel> m_panel;
};
