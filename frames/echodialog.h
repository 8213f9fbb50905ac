#pragma once

#include <QDialog>
#include <QList>
#include <QPoint>

namespace Ui {
class EchoDialog;
}
class Device;
class SettingsStore;

// The echo loop ratio and delay of model K8. Like its frame, it writes every
// move the user makes on a slider (mouse, wheel, keyboard) and nothing the
// program sets, and follows the device's reports even while hidden. Dragged
// by pressing anywhere on it.
class EchoDialog : public QDialog {
    Q_OBJECT

public:
    EchoDialog(QWidget *parent, Device *device, SettingsStore *store);
    ~EchoDialog() override;

    int ratio() const;
    int delay() const;
    // Ignored outside the slider's current range; neither writes the device.
    void setRatio(int value);
    void setDelay(int value);

public slots:
    void on_closeBtn_clicked();
    void on_ratioSlider_valueChanged(int value);
    void on_delaySlider_valueChanged(int value);
    void onSettingChanged(uint item);
    void on_ratioSlider_sliderPressed();
    void on_ratioSlider_sliderReleased();
    void on_delaySlider_sliderPressed();
    void on_delaySlider_sliderReleased();

protected:
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    Ui::EchoDialog *ui;
    Device *device;
    SettingsStore *store;
    QList<uint> watchedItems;
    QPoint pressPos;
    QPoint startTopLeft;
    bool dragging = false;
    bool ratioPressed = false;
    bool delayPressed = false;
};
