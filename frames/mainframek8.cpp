#include "frames/mainframek8.h"

#include "device/device.h"
#include "device/registermap.h"
#include "frames/echodialog.h"
#include "settings/settingsstore.h"
#include "ui_mainframek8.h"
#include "widgets/quitdialog.h"

namespace {
// What the microphone switch sends when turned off, in dB.
constexpr double MicOffVolume = -51.0;

const QString DefaultQuestion
    = QStringLiteral("     Are you sure you want to \r\n overwrite the default settings?");
} // namespace

struct MainFrameK8::Values : CommonFrame::Snapshot {
    bool micOn = false;
    double mic = 0;
    bool echoOn = false;
    int echo = 0;
    bool vcOn = false;
    double vc = 0;
    int loopRatio = 0;
    int delay = 0;
};

MainFrameK8::MainFrameK8(QWidget *parent, Device *device, SettingsStore *store)
    : CommonFrame(parent, device, store)
    , ui(new Ui::MainFrameK8)
{
    ui->setupUi(this);

    connect(ui->eqBtn, &EqButton::onDoubleClicked, this, &MainFrameK8::on_eqBtn_clicked);
    connect(ui->micSwBtn, &ImageButton::valueChanged, this, &MainFrameK8::on_micSwBtn_clicked);
    connect(ui->echoSwBtn, &ImageButton::valueChanged, this, &MainFrameK8::on_echoSwBtn_clicked);
    connect(ui->vcSwBtn, &ImageButton::valueChanged, this, &MainFrameK8::on_vcSwBtn_clicked);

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
    const bool on = ui->micSwBtn->state();
    if (!on) {
        device->setMicVolumeFine(MicOffVolume, nullptr);
        ui->micSlider->setValue(ui->micSlider->minimum());
    }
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
        eqWindow = createEqualizer(0);
    showEqualizer(eqWindow);
}

void MainFrameK8::on_setBtn_clicked()
{
    echoDialog->show();
    echoDialog->raise();
}

void MainFrameK8::on_useBtn_clicked()
{
    pushSnapshot(std::make_unique<Values>(values()));
    Values v;
    v.micOn = store->storedMicMute();
    v.mic = static_cast<int>(store->storedMicVolume());
    v.echoOn = store->storedEchoEnable();
    v.echo = store->storedEchoLevel();
    v.vcOn = store->storedVoiceEnable();
    v.vc = store->storedVoiceRatio();
    v.loopRatio = store->storedEchoLoopRatio();
    v.delay = store->storedEchoDelay();
    apply(v);
}

void MainFrameK8::on_saveBtn_clicked()
{
    store->storeMicMute(ui->micSwBtn->state());
    store->storeMicVolume(ui->micSlider->value());
    store->storeEchoEnable(ui->echoSwBtn->state());
    store->storeEchoLevel(ui->echoSlider->value());
    store->storeVoiceEnable(ui->vcSwBtn->state());
    store->storeVoiceRatio(ui->vcSlider->value());
    store->storeEchoLoopRatio(echoDialog->ratio());
    store->storeEchoDelay(echoDialog->delay());
    store->write();
}

void MainFrameK8::on_cancelBtn_clicked()
{
    if (const std::unique_ptr<Snapshot> last = popSnapshot())
        apply(static_cast<const Values &>(*last));
}

void MainFrameK8::on_defaultBtn_clicked()
{
    // Only asks whether the device should keep its current settings; no
    // control changes, so there is nothing to undo.
    if (!confirmDialog) {
        confirmDialog = new QuitDialog(this, DefaultQuestion);
        makeFrameless(confirmDialog);
        connect(confirmDialog, &QuitDialog::okButtonClicked, this,
            &MainFrameK8::on_save_default_clicked);
    }
    confirmDialog->show();
    confirmDialog->raise();
}

void MainFrameK8::on_micSlider_valueChanged(int value)
{
    if (ui->micSwBtn->state() && micPressed)
        sendMicVolume(value);
}

void MainFrameK8::on_echoSlider_valueChanged(int value)
{
    if (echoPressed)
        device->setEchoLevel(value);
}

void MainFrameK8::on_vcSlider_valueChanged(int value)
{
    if (vcPressed)
        device->setVoiceRatio(value);
}

void MainFrameK8::onSettingChanged(uint item)
{
    if (!isWatched(item))
        return;
    // A report arriving while the user drags must not be echoed as a write.
    const bool held[] = { micPressed, echoPressed, vcPressed };
    micPressed = echoPressed = vcPressed = false;

    const int mic = static_cast<int>(device->micVolumeFine() * 2);
    const bool micOn = mic >= ui->micSlider->minimum();
    ui->micSwBtn->setState(micOn, false);
    ui->micSlider->setEnabled(micOn);
    ui->micSlider->setValue(mic);
    const bool echo = device->isEchoEnabled();
    ui->echoSwBtn->setState(echo, false);
    ui->echoSlider->setValue(device->echoLevel());
    const bool voice = device->isVoiceEnabled();
    ui->vcSwBtn->setState(voice, false);
    ui->vcSlider->setValue(device->voiceRatio());
    ui->echoSlider->setEnabled(echo);
    ui->vcSlider->setEnabled(voice);

    micPressed = held[0];
    echoPressed = held[1];
    vcPressed = held[2];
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
    v.micOn = ui->micSwBtn->state();
    v.mic = ui->micSlider->value();
    v.echoOn = ui->echoSwBtn->state();
    v.echo = ui->echoSlider->value();
    v.vcOn = ui->vcSwBtn->state();
    v.vc = ui->vcSlider->value();
    v.loopRatio = echoDialog->ratio();
    v.delay = echoDialog->delay();
    return v;
}

void MainFrameK8::apply(const Values &v)
{
    ui->micSwBtn->setState(v.micOn, true);
    ui->micSlider->setValue(static_cast<int>(v.mic));
    ui->echoSwBtn->setState(v.echoOn, true);
    ui->echoSlider->setValue(v.echo);
    ui->vcSwBtn->setState(v.vcOn, true);
    ui->vcSlider->setValue(static_cast<int>(v.vc));
    echoDialog->setRatio(v.loopRatio);
    echoDialog->setDelay(v.delay);

    // No slider was held, so none of the values above reached the device;
    // send what the controls now show so the preset really applies.
    if (ui->micSwBtn->state())
        sendMicVolume(ui->micSlider->value());
    device->setEchoLevel(ui->echoSlider->value());
    device->setVoiceRatio(ui->vcSlider->value());
    device->setEchoLoopRatio(echoDialog->ratio());
    device->setEchoDelay(echoDialog->delay());
}

void MainFrameK8::sendMicVolume(int sliderValue)
{
    double applied = sliderValue / 2.0;
    device->setMicVolumeFine(sliderValue / 2.0, &applied);
    // Snap to the step the device took; the slot must not run again for it.
    const QSignalBlocker blocker(ui->micSlider);
    ui->micSlider->setValue(static_cast<int>(applied * 2));
}
