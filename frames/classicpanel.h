#pragma once

#include "frames/commonframe.h"

#include <QVector>

class Device;
class DimButton;
class QSlider;
class SettingsStore;
class SideButton;
class SwitchButton;

// The controls of the frames with headphone and 3D rows (MainFrame and
// MainFrameK7 differ only in where two rows sit), so both forms fill one of
// these and share the behaviour below.
struct ClassicControls {
    SwitchButton *micSwBtn = nullptr;
    QSlider *micSlider = nullptr;
    SideButton *sideBtn = nullptr;
    SwitchButton *hdSwBtn = nullptr;
    QSlider *hdSlider = nullptr;
    DimButton *dimBtn = nullptr;
    SwitchButton *vcSwBtn = nullptr;
    QSlider *vcSlider = nullptr;
    SwitchButton *tdSwBtn = nullptr;
    QSlider *tdSlider = nullptr;
};

template <class Form> ClassicControls classicControlsOf(Form *ui)
{
    ClassicControls c;
    c.micSwBtn = ui->micSwBtn;
    c.micSlider = ui->micSlider;
    c.sideBtn = ui->sideBtn;
    c.hdSwBtn = ui->hdSwBtn;
    c.hdSlider = ui->hdSlider;
    c.dimBtn = ui->dimBtn;
    c.vcSwBtn = ui->vcSwBtn;
    c.vcSlider = ui->vcSlider;
    c.tdSwBtn = ui->tdSwBtn;
    c.tdSlider = ui->tdSlider;
    return c;
}

// The control actions, the refresh and the preset operations of those two
// frames. Writes go straight to the device link; while a refresh runs,
// nothing is written, so a device report never echoes back to the device.
class ClassicPanel {
public:
    // What the controls show; also the frames' undo entry.
    struct Values : CommonFrame::Snapshot {
        bool micOn = false;
        double mic = 0;
        bool hdOn = false;
        double hd = 0;
        bool vcOn = false;
        double vc = 0;
        bool tdOn = false;
        double td = 0;
        bool side = false;
        bool dim = false;
    };

    ClassicPanel(const ClassicControls &controls, Device *device, SettingsStore *store);

    // The setting kinds whose reports the panel shows, in watch order.
    static const QVector<uint> &watchedKinds();

    void micSwitched();
    void hdSwitched();
    void vcSwitched();
    void tdSwitched();
    void sideSwitched();
    void dimSwitched();
    void micMoved(int value);
    void hdMoved(int value);
    void vcMoved(int value);
    void tdMoved(int value);

    void refresh();
    Values values() const;
    // Puts the values into the controls with notification, in cancel order.
    void restore(const Values &v);
    void loadStored();
    void saveStored();
    void loadDefaults();

private:
    void applyMic(bool on, int level);

    ClassicControls c;
    Device *device;
    SettingsStore *store;
    bool m_refreshing = false;
};
