#include "frames/mainframek7.h"

#include "device/device.h"
#include "ui_mainframek7.h"

MainFrameK7::MainFrameK7(QWidget *parent, Device *device, SettingsStore *store)
    : CommonFrame(parent, device, store)
    , ui(new Ui::MainFrameK7)
{
    ui->setupUi(this);
    m_panel = std::make_unique<ClassicPanel>(classicControlsOf(ui), device, store);

    // Switches also act when set with notification (use, cancel, default).
    connect(ui->eqBtn, &EqButton::onDoubleClicked, this, &MainFrameK7::on_eqBtn_clicked);
    connect(ui->micSwBtn, &ImageButton::valueChanged, this, &MainFrameK7::on_micSwBtn_clicked);
    connect(ui->hdSwBtn, &ImageButton::valueChanged, this, &MainFrameK7::on_hdSwBtn_clicked);
    connect(ui->vcSwBtn, &ImageButton::valueChanged, this, &MainFrameK7::on_vcSwBtn_clicked);
    connect(ui->tdSwBtn, &ImageButton::valueChanged, this, &MainFrameK7::on_tdSwBtn_clicked);
    connect(ui->sideBtn, &ImageButton::valueChanged, this, &MainFrameK7::on_sideBtn_clicked);
    connect(ui->dimBtn, &ImageButton::valueChanged, this, &MainFrameK7::on_dimBtn_clicked);

    eqWindow = createEqualizer(1);

    for (uint kind : ClassicPanel::watchedKinds())
        watch(kind);
    connect(device, &Device::settingChanged, this, &MainFrameK7::onSettingChanged);
    device->followAcceptedWrites(this, &MainFrameK7::onSettingChanged);
}

MainFrameK7::~MainFrameK7()
{
    delete ui;
}

void MainFrameK7::setFrameDisabled(bool disabled)
{
    if (disabled)
        hideEqualizer(eqWindow);
    CommonFrame::setFrameDisabled(disabled);
}

void MainFrameK7::on_micSwBtn_clicked()
{
    m_panel->micSwitched();
}
void MainFrameK7::on_hdSwBtn_clicked()
{
    m_panel->hdSwitched();
}
void MainFrameK7::on_vcSwBtn_clicked()
{
    m_panel->vcSwitched();
}
void MainFrameK7::on_tdSwBtn_clicked()
{
    m_panel->tdSwitched();
}
void MainFrameK7::on_sideBtn_clicked()
{
    m_panel->sideSwitched();
}
void MainFrameK7::on_eqBtn_clicked()
{
    showEqualizer(eqWindow);
}
void MainFrameK7::on_dimBtn_clicked()
{
    m_panel->dimSwitched();
}

void MainFrameK7::on_useBtn_clicked()
{
    pushSnapshot(std::make_unique<ClassicPanel::Values>(m_panel->values()));
    m_panel->loadStored();
}

void MainFrameK7::on_saveBtn_clicked()
{
    m_panel->saveStored();
    device->saveDefaults();
}

void MainFrameK7::on_cancelBtn_clicked()
{
    if (const std::unique_ptr<Snapshot> last = popSnapshot())
        m_panel->restore(static_cast<const ClassicPanel::Values &>(*last));
}

void MainFrameK7::on_defaultBtn_clicked()
{
    pushSnapshot(std::make_unique<ClassicPanel::Values>(m_panel->values()));
    m_panel->loadDefaults();
}

void MainFrameK7::on_micSlider_valueChanged(int value)
{
    m_panel->micMoved(value);
}
void MainFrameK7::on_hdSlider_valueChanged(int value)
{
    m_panel->hdMoved(value);
}
void MainFrameK7::on_vcSlider_valueChanged(int value)
{
    m_panel->vcMoved(value);
}
void MainFrameK7::on_tdSlider_valueChanged(int value)
{
    m_panel->tdMoved(value);
}

void MainFrameK7::onSettingChanged(uint item)
{
    if (isWatched(item))
        m_panel->refresh();
}
