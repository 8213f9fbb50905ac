#include "frames/mainframek8.h"

#include "device/device.h"
#include "device/registermap.h"
#include "frames/echodialog.h"
#include "settings/settingsstore.h"
#include "ui_mainframek8.h"
#include "widgets/quitdialog.h"
#include "widgets/usermoves.h"
#include "widgets/sliderunit.h"

#include <QEvent>

// The controls as shown, every field present; also what a preset loads.
struct MainFrameK8::Values : CommonFrame::Snapshot {
    PresetFields fields;
};

MainFrameK8::MainFrameK8(QWidget *parent, Device *device, SettingsStore *store)
    : CommonFrame(parent, device, store)
    , ui(new Ui::MainFrameK8)
{
    ui->setupUi(this);
    // The microphone slider moves in half-dB steps.
    SliderUnit::attach(
        ui->micSlider, SliderUnit::Unit::Decibel, 1, [](int step) { return step / 2.0; });
    SliderUnit::attach(ui->echoSlider, SliderUnit::Unit::None);
    SliderUnit::attach(ui->vcSlider, SliderUnit::Unit::None);

    connect(ui->eqBtn, &EqButton::onDoubleClicked, this, &MainFrameK8::on_eqBtn_clicked);
    connect(ui->micSwBtn, &ImageButton::valueChanged, this, &MainFrameK8::on_micSwBtn_clicked);
    connect(ui->echoSwBtn, &ImageButton::valueChanged, this, &MainFrameK8::on_echoSwBtn_clicked);
    connect(ui->vcSwBtn, &ImageButton::valueChanged, this, &MainFrameK8::on_vcSwBtn_clicked);
    sendUserMoves(ui->micSlider,
        [this](int position) { ui->micSlider->setSliderPosition(sendMicVolume(position)); });
    sendUserMoves(ui->echoSlider, [this](int position) { this->device->setEchoLevel(position); });
    sendUserMoves(ui->vcSlider, [this](int position) { this->device->setVoiceRatio(position); });

    echoDialog = new EchoDialog(this, device, store);
    makeFrameless(echoDialog);
    echoDialog->hide();
    // The equalizer window is made when first asked for: building it (plot,
    // pictures, its style) was a third of the start-up time, and its band
    // registers would be polled before anyone looks at them.

    for (uint kind : { SettingKind::MicOn, SettingKind::MicVolume, SettingKind::EchoEnable,
             SettingKind::EchoLevel, SettingKind::VoiceEnable, SettingKind::VoiceRatio })
        watch(kind);
    connect(device, &Device::settingChanged, this, &MainFrameK8::onSettingChanged);
    device->followAcceptedWrites(this, &MainFrameK8::onSettingChanged);
}

MainFrameK8::~MainFrameK8()
{
    delete ui;
}

void MainFrameK8::setFrameDisabled(bool disabled)
{
    if (disabled) {
        hideEqualizer(eqWindow);
        if (echoDialog->isVisible())
            echoDialog->hide();
    }
    CommonFrame::setFrameDisabled(disabled);
}

void MainFrameK8::on_micSwBtn_clicked()
{
    // The slider keeps showing the level while off: that is the level the
    // switch brings back, and the one a preset saved meanwhile keeps.
    const bool on = ui->micSwBtn->state();
    if (on)
        ui->micSlider->setValue(static_cast<int>(device->switchMicOn(true) * 2));
    else
        device->switchMicOff(ui->micSlider->value() / 2.0, true);
    ui->micSlider->setEnabled(on);
}

void MainFrameK8::on_echoSwBtn_clicked()
{
    ui->echoSlider->setEnabled(ui->echoSwBtn->state());
    device->setEchoEnabled(ui->echoSwBtn->state());
}

void MainFrameK8::on_vcSwBtn_clicked()
{
    ui->vcSlider->setEnabled(ui->vcSwBtn->state());
    device->setVoiceEnabled(ui->vcSwBtn->state());
}

void MainFrameK8::on_eqBtn_clicked()
{
    if (!eqWindow)
        eqWindow = createEqualizer(EqBank::FiveBand);
    showEqualizer(eqWindow);
}

void MainFrameK8::on_setBtn_clicked()
{
    echoDialog->show();
    echoDialog->raise();
    echoDialog->activateWindow();
}

void MainFrameK8::on_useBtn_clicked()
{
    pushSnapshot(std::make_unique<Values>(values()));
    apply(store->storedPreset(SettingsStore::MicUnit::HalfDb));
}

void MainFrameK8::on_saveBtn_clicked()
{
    store->storeMicMute(ui->micSwBtn->state());
    store->storeMicLevel(ui->micSlider->value(), SettingsStore::MicUnit::HalfDb);
    store->storeEchoEnable(ui->echoSwBtn->state());
    store->storeEchoLevel(ui->echoSlider->value());
    store->storeVoiceEnable(ui->vcSwBtn->state());
    store->storeVoiceRatio(ui->vcSlider->value());
    store->storeEchoLoopRatio(echoDialog->ratio());
    store->storeEchoDelay(echoDialog->delay());
    store->write();
}

QString MainFrameK8::defaultQuestion()
{
    return tr("     Are you sure you want to \r\n overwrite the default settings?");
}

void MainFrameK8::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        if (confirmDialog) {
            confirmDialog->setWindowTitle(tr("Default settings"));
            confirmDialog->setMessage(defaultQuestion());
        }
    }
    CommonFrame::changeEvent(event);
}

void MainFrameK8::on_cancelBtn_clicked()
{
    if (const std::unique_ptr<Snapshot> last = popSnapshot())
        apply(static_cast<const Values &>(*last).fields);
}

void MainFrameK8::on_defaultBtn_clicked()
{
    // Only asks whether the device should keep its current settings; no
    // control changes, so there is nothing to undo.
    if (!confirmDialog) {
        confirmDialog = new QuitDialog(this, defaultQuestion());
        confirmDialog->setWindowTitle(tr("Default settings"));
        makeFrameless(confirmDialog);
        connect(confirmDialog, &QuitDialog::okButtonClicked, this,
            &MainFrameK8::on_save_default_clicked);
    }
    confirmDialog->show();
    confirmDialog->raise();
    confirmDialog->activateWindow();
}

// A value alone does not say who moved the slider; the user's moves reach
// the device through sendUserMoves, so these write nothing.
void MainFrameK8::on_micSlider_valueChanged(int value)
{
    // While switched off the slider holds the level to come back to.
    if (!ui->micSwBtn->state())
        device->keepMicLevel(value / 2.0);
}

void MainFrameK8::on_echoSlider_valueChanged(int) { }

void MainFrameK8::on_vcSlider_valueChanged(int) { }

void MainFrameK8::onSettingChanged(uint item)
{
    if (!isWatched(item))
        return;
    // Values set here write nothing (only user moves do). A slider the user
    // holds stays under the mouse: the report may predate the drag. A
    // control whose register still has a write queued keeps the user's
    // value: the cache holds the word from before it until the write is
    // taken, and its acceptance refreshes the control again.
    const auto settled = [this](uint reg) { return !device->isWriteQueued(reg); };
    if (settled(Register::MicVolume)) {
        const bool micOn = !device->isMicOff(true);
        ui->micSwBtn->setState(micOn, false);
        if (!micPressed) {
            ui->micSlider->setValue(static_cast<int>(
                (micOn ? device->micVolumeFine() : device->micLevelToRestore()) * 2));
        }
    }
    if (settled(Register::Echo))
        ui->echoSwBtn->setState(device->isEchoEnabled(), false);
    if (!echoPressed && settled(Register::EchoLevel))
        ui->echoSlider->setValue(device->echoLevel());
    if (settled(Register::Voice)) {
        ui->vcSwBtn->setState(device->isVoiceEnabled(), false);
        if (!vcPressed)
            ui->vcSlider->setValue(device->voiceRatio());
    }
    ui->micSlider->setEnabled(ui->micSwBtn->state());
    ui->echoSlider->setEnabled(ui->echoSwBtn->state());
    ui->vcSlider->setEnabled(ui->vcSwBtn->state());
}

void MainFrameK8::on_save_default_clicked()
{
    confirmDialog->hide();
    device->saveDefaults();
}

void MainFrameK8::on_micSlider_sliderPressed()
{
    micPressed = true;
}
void MainFrameK8::on_micSlider_sliderReleased()
{
    micPressed = false;
}
void MainFrameK8::on_echoSlider_sliderPressed()
{
    echoPressed = true;
}
void MainFrameK8::on_echoSlider_sliderReleased()
{
    echoPressed = false;
}
void MainFrameK8::on_vcSlider_sliderPressed()
{
    vcPressed = true;
}
void MainFrameK8::on_vcSlider_sliderReleased()
{
    vcPressed = false;
}

MainFrameK8::Values MainFrameK8::values() const
{
    Values v;
    PresetFields &p = v.fields;
    p.micOn = ui->micSwBtn->state();
    p.micDb = ui->micSlider->value() / 2.0;
    p.echoOn = ui->echoSwBtn->state();
    p.echoLevel = ui->echoSlider->value();
    p.voiceOn = ui->vcSwBtn->state();
    p.voiceRatio = ui->vcSlider->value();
    p.echoLoopRatio = echoDialog->ratio();
    p.echoDelay = echoDialog->delay();
    return v;
}

void MainFrameK8::apply(const PresetFields &p)
{
    // The controls change without notification and each value the preset
    // holds is sent once; what it does not hold stays as the adapter has it.
    if (p.micOn || p.micDb) {
        const bool on = p.micOn.value_or(ui->micSwBtn->state());
        const int level = p.micDb ? static_cast<int>(*p.micDb * 2) : ui->micSlider->value();
        ui->micSwBtn->setState(on, false);
        ui->micSlider->setEnabled(on);
        if (on) {
            ui->micSlider->setValue(sendMicVolume(level));
        } else {
            ui->micSlider->setValue(level);
            device->switchMicOff(ui->micSlider->value() / 2.0, true);
        }
    }
    if (p.echoOn) {
        ui->echoSwBtn->setState(*p.echoOn, false);
        ui->echoSlider->setEnabled(*p.echoOn);
        device->setEchoEnabled(*p.echoOn);
    }
    if (p.echoLevel) {
        ui->echoSlider->setValue(*p.echoLevel);
        device->setEchoLevel(ui->echoSlider->value());
    }
    if (p.voiceOn) {
        ui->vcSwBtn->setState(*p.voiceOn, false);
        ui->vcSlider->setEnabled(*p.voiceOn);
        device->setVoiceEnabled(*p.voiceOn);
    }
    if (p.voiceRatio) {
        ui->vcSlider->setValue(*p.voiceRatio);
        device->setVoiceRatio(ui->vcSlider->value());
    }
    if (p.echoLoopRatio) {
        echoDialog->setRatio(*p.echoLoopRatio);
        device->setEchoLoopRatio(echoDialog->ratio());
    }
    if (p.echoDelay) {
        echoDialog->setDelay(*p.echoDelay);
        device->setEchoDelay(echoDialog->delay());
    }
}

int MainFrameK8::sendMicVolume(int sliderValue)
{
    double applied = sliderValue / 2.0;
    device->setMicVolumeFine(sliderValue / 2.0, &applied);
    return static_cast<int>(applied * 2);
}
