/*
 * Wires the shared headphone/3D form to a ClassicPanel, which does the work: switch and slider
 * slots forward to it, and device changes make it refresh. attachControls must run once the
 * subclass has built its form. Before that m_panel is null and every forwarding slot would
 * dereference it. Use and Default push a snapshot of the panel's values before loading, and Cancel
 * pops the latest one back.
 */
#include "frames/classicframe.h"

#include "device/device.h"
#include "widgets/dimbutton.h"
#include "widgets/eqbutton.h"
#include "widgets/sidebutton.h"
#include "widgets/switchbutton.h"

ClassicFrame::ClassicFrame(QWidget *parent, Device *device, SettingsStore *store)
    : CommonFrame(parent, device, store)
{
}

ClassicFrame::~ClassicFrame() = default;

void ClassicFrame::attachControls(const ClassicControls &controls, EqButton *eqBtn)
{
    // The panel keeps the controls, device and store for the frame's lifetime.
    m_panel = std::make_unique<ClassicPanel>(controls, device, store);

    // Switches also act when set with notification (use, cancel, default).
    connect(eqBtn, &EqButton::onDoubleClicked, this, &ClassicFrame::on_eqBtn_clicked);
    connect(
        controls.micSwBtn, &ImageButton::valueChanged, this, &ClassicFrame::on_micSwBtn_clicked);
    connect(controls.hdSwBtn, &ImageButton::valueChanged, this, &ClassicFrame::on_hdSwBtn_clicked);
    connect(controls.vcSwBtn, &ImageButton::valueChanged, this, &ClassicFrame::on_vcSwBtn_clicked);
    connect(controls.tdSwBtn, &ImageButton::valueChanged, this, &ClassicFrame::on_tdSwBtn_clicked);
    connect(controls.sideBtn, &ImageButton::valueChanged, this, &ClassicFrame::on_sideBtn_clicked);
    connect(controls.dimBtn, &ImageButton::valueChanged, this, &ClassicFrame::on_dimBtn_clicked);

    // This family of frames always opens the ten-band equalizer bank.
    eqWindow = createEqualizer(EqBank::TenBand);

    // Only these kinds count; onSettingChanged checks isWatched before refreshing.
    for (uint kind : ClassicPanel::watchedKinds())
        watch(kind);
    connect(device, &Device::settingChanged, this, &ClassicFrame::onSettingChanged);
    // Also refreshes when a queued write is accepted, because ClassicPanel::refresh leaves
    // registers with pending writes untouched.
    device->followAcceptedWrites(this, &ClassicFrame::onSettingChanged);
}

void ClassicFrame::setFrameDisabled(bool disabled)
{
    // Disabling closes the equalizer window; enabling does not reopen it.
    if (disabled)
        hideEqualizer(eqWindow);
    CommonFrame::setFrameDisabled(disabled);
}

void ClassicFrame::on_micSwBtn_clicked()
{
    m_panel->micSwitched();
}
void ClassicFrame::on_hdSwBtn_clicked()
{
    m_panel->hdSwitched();
}
void ClassicFrame::on_vcSwBtn_clicked()
{
    m_panel->vcSwitched();
}
void ClassicFrame::on_tdSwBtn_clicked()
{
    m_panel->tdSwitched();
}
void ClassicFrame::on_sideBtn_clicked()
{
    m_panel->sideSwitched();
}
void ClassicFrame::on_eqBtn_clicked()
{
    showEqualizer(eqWindow);
}
void ClassicFrame::on_dimBtn_clicked()
{
    m_panel->dimSwitched();
}

void ClassicFrame::on_useBtn_clicked()
{
    pushSnapshot(std::make_unique<ClassicPanel::Values>(m_panel->values()));
    m_panel->loadStored();
}

void ClassicFrame::on_saveBtn_clicked()
{
    m_panel->saveStored();
    // The store is written first, then the device is asked to save its defaults.
    device->saveDefaults();
}

void ClassicFrame::on_cancelBtn_clicked()
{
    // Does nothing when no snapshot is left. The cast holds because this frame pushes only
    // ClassicPanel::Values.
    if (const std::unique_ptr<Snapshot> last = popSnapshot())
        m_panel->restore(static_cast<const ClassicPanel::Values &>(*last));
}

void ClassicFrame::on_defaultBtn_clicked()
{
    pushSnapshot(std::make_unique<ClassicPanel::Values>(m_panel->values()));
    m_panel->loadDefaults();
}

void ClassicFrame::on_micSlider_valueChanged(int value)
{
    m_panel->micMoved(value);
}
void ClassicFrame::on_hdSlider_valueChanged(int value)
{
    m_panel->hdMoved(value);
}
void ClassicFrame::on_vcSlider_valueChanged(int value)
{
    m_panel->vcMoved(value);
}
void ClassicFrame::on_tdSlider_valueChanged(int value)
{
    m_panel->tdMoved(value);
}

void ClassicFrame::onSettingChanged(uint item)
{
    // A watched change re-reads every control, not just the changed one.
    if (isWatched(item))
        m_panel->refresh();
}
