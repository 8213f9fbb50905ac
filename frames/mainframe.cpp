#include "frames/mainframe.h"

#include "device/device.h"
#include "ui_mainframe.h"

MainFrame::MainFrame(QWidget *parent, Device *device, SettingsStore *store)
    : CommonFrame(parent, device, store)
    , ui(new Ui::MainFrame)
{
    ui->setupUi(this);
    m_panel = std::make_unique<ClassicPanel>(classicControlsOf(ui), device, store);

    // Switches also act when set with notification (use, cancel, default).
    connect(ui->eqBtn, &EqButton::onDoubleClicked, this, &MainFrame::on_eqBtn_clicked);
    connect(ui->micSwBtn, &ImageButton::valueChanged, this, &MainFrame::on_micSwBtn_clicked);
    connect(ui->hdSwBtn, &ImageButton::valueChanged, this, &MainFrame::on_hdSwBtn_clicked);
    connect(ui->vcSwBtn, &ImageButton::valueChanged, this, &MainFrame::on_vcSwBtn_clicked);
    connect(ui->tdSwBtn, &ImageButton::valueChanged, this, &MainFrame::on_tdSwBtn_clicked);
    connect(ui->sideBtn, &ImageButton::valueChanged, this, &MainFrame::on_sideBtn_clicked);
    connect(ui->dimBtn, &ImageButton::valueChanged, this, &MainFrame::on_dimBtn_clicked);

    eqWindow = createEqualizer(1);

    for (uint kind : ClassicPanel::watchedKinds())
        watch(kind);
    connect(device, &Device::settingChanged, this, &MainFrame::onSettingChanged);
    device->followAcceptedWrites(this, &MainFrame::onSettingChanged);
}

MainFrame::~MainFrame()
{
    delete ui;
}

void MainFrame::setFrameDisabled(bool disabled)
{
    if (disabled)
        hideEqualizer(eqWindow);
    CommonFrame::setFrameDisabled(disabled);
}

void MainFrame::on_micSwBtn_clicked()
{
    m_panel->micSwitched();
}
void MainFrame::on_hdSwBtn_clicked()
{
    m_panel->hdSwitched();
}
void MainFrame::on_vcSwBtn_clicked()
{
    m_panel->vcSwitched();
}
void MainFrame::on_tdSwBtn_clicked()
{
    m_panel->tdSwitched();
}
void MainFrame::on_sideBtn_clicked()
{
    m_panel->sideSwitched();
}
void MainFrame::on_eqBtn_clicked()
{
    showEqualizer(eqWindow);
}
void MainFrame::on_dimBtn_clicked()
{
    m_panel->dimSwitched();
}

void MainFrame::on_useBtn_clicked()
{
    pushSnapshot(std::make_unique<ClassicPanel::Values>(m_panel->values()));
    m_panel->loadStored();
}

void MainFrame::on_saveBtn_clicked()
{
    m_panel->saveStored();
    device->saveDefaults();
}

void MainFrame::on_cancelBtn_clicked()
{
    if (const std::unique_ptr<Snapshot> last = popSnapshot())
        m_panel->restore(static_cast<const ClassicPanel::Values &>(*last));
}

void MainFrame::on_defaultBtn_clicked()
{
    pushSnapshot(std::make_unique<ClassicPanel::Values>(m_panel->values()));
    m_panel->loadDefaults();
}

void MainFrame::on_micSlider_valueChanged(int value)
{
    m_panel->micMoved(value);
}
void MainFrame::on_hdSlider_valueChanged(int value)
{
    m_panel->hdMoved(value);
}
void MainFrame::on_vcSlider_valueChanged(int value)
{
    m_panel->vcMoved(value);
}
void MainFrame::on_tdSlider_valueChanged(int value)
{
    m_panel->tdMoved(value);
}

void MainFrame::onSettingChanged(uint item)
{
    if (isWatched(item))
        m_panel->refresh();
}
