#include "update/updatedialog.h"

#include "ui_updatedialog.h"

#include "device/device.h"
#include "driver/driverinstall.h"
#include "update/firmwaredownloader.h"
#include "update/firmwareimage.h"
#include "update/firmwarestatus.h"
#include "update/updatesettings.h"
#include "widgets/quitdialog.h"
#include "widgets/resourceloader.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFileInfo>
#include <QLocale>
#include <QProcess>
#include <QSerialPortInfo>

#include <algorithm>

namespace {
const QColor LineColour(QStringLiteral("#ff0000"));
const QColor TextColour(QStringLiteral("#b802ff"));
// The ring in the window's colours: the dialog's own picture shows through
// behind it, a dim track, and the accent for the part already sent.
const QColor RingTrack(28, 52, 82);
const QColor RingAccent(9, 198, 227);
} // namespace

UpdateDialog::UpdateDialog(QWidget *parent, Device *device)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowTitleHint)
    , ui(new Ui::UpdateDialog)
    , device(device)
{
    ui->setupUi(this);
    const qreal ratio = devicePixelRatioF();
    m_normalPixmap = loadPicture(QStringLiteral(":/image/normal.png"), ratio);
    m_loadingPixmap = loadPicture(QStringLiteral(":/image/loadding.png"), ratio);
    m_successPixmap = loadPicture(QStringLiteral(":/image/success.png"), ratio);
    m_failPixmap = loadPicture(QStringLiteral(":/image/fail.png"), ratio);

    QPalette palette = ui->statusView->palette();
    palette.setBrush(QPalette::Window, Qt::transparent);
    palette.setBrush(QPalette::Base, RingTrack);
    palette.setBrush(QPalette::Highlight, RingAccent);
    ui->statusView->setPalette(palette);
    ui->statusView->setDecimals(0);
    ui->statusView->setBarStyle(QRoundProgressBar::StyleLine);
    ui->statusView->setOutlineWidth(4.0);
    ui->statusView->setDataWidth(4.0);
    ui->statusView->setValue(0);
    ui->statusView->clearTextFormat();
    ui->statusView->setPixmap(m_normalPixmap);

    lastPath = UpdateSettings::lastFirmwarePath();

    m_downloader = new FirmwareDownloader(this);
    m_downloader->setBootRequest([this] { return this->device && this->device->enterBootMode(); });
    connect(m_downloader, &FirmwareDownloader::stateRequested, this, &UpdateDialog::setUpdateState);
    connect(m_downloader, &FirmwareDownloader::logLine, this, &UpdateDialog::appendLog);
    connect(m_downloader, &FirmwareDownloader::progressRangeChanged, this,
        [this](int maximum) { ui->statusView->setRange(0, maximum); });
    connect(m_downloader, &FirmwareDownloader::progressChanged, this,
        [this](int value) { ui->statusView->setValue(value); });

    connect(ui->closeBtn, &QPushButton::clicked, this, &UpdateDialog::onCloseClicked);

    m_installer = new QProcess(this);
    connect(m_installer, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished), this,
        [this](int exitCode, QProcess::ExitStatus status) {
            onInstallFinish(status == QProcess::NormalExit ? exitCode : -1);
        });
    // An installer that never starts (missing interpreter, elevation refused)
    // reports no exit code; without this the dialog would stay busy.
    connect(m_installer, &QProcess::errorOccurred, this, [this](QProcess::ProcessError error) {
        if (error != QProcess::FailedToStart)
            return;
        setStatus([] { return tr("The serial port driver's installer could not be started."); });
        setUpdateState(UpdateState::Failed);
    });

    ui->bootInf->hide();
}

UpdateDialog::~UpdateDialog()
{
    setWaitCursor(false);
    if (m_installer->state() != QProcess::NotRunning) {
        m_installer->disconnect(this);
        m_installer->kill();
        m_installer->waitForFinished(1000);
    }
    delete ui;
}

void UpdateDialog::setAppDir(const QString &dir)
{
    appDir = dir;
}

void UpdateDialog::setCheckDriver(bool check)
{
    checkDriver = check;
}

void UpdateDialog::setWaitCursor(bool on)
{
    // Paired pushes and pops only: a second Busy must not stack a cursor that
    // no later state would take off again.
    if (on == m_waitCursor)
        return;
    m_waitCursor = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void UpdateDialog::setUpdateState(int state)
{
    // Once the boot loader takes the image, nothing may interrupt it; the
    // close button only hides the window, so it stays usable.
    const bool unlocked = state != UpdateState::Downloading;
    ui->openBtn->setEnabled(unlocked);
    ui->updateBtn->setEnabled(unlocked);
    ui->statusView->setValue(0);
    switch (state) {
    case UpdateState::Busy:
        setWaitCursor(true);
        ui->statusView->setPixmap(m_normalPixmap);
        break;
    case UpdateState::Downloading:
        emit update(false);
        setWaitCursor(false);
        ui->statusView->setPixmap(m_loadingPixmap);
        break;
    case UpdateState::Success:
        emit update(true);
        setWaitCursor(false);
        ui->statusView->setPixmap(m_successPixmap);
        break;
    case UpdateState::Failed:
        emit update(true);
        setWaitCursor(false);
        ui->statusView->setPixmap(m_failPixmap);
        break;
    case UpdateState::Idle:
    default:
        setWaitCursor(false);
        ui->statusView->setPixmap(m_normalPixmap);
        break;
    }
    m_state = state;
}

void UpdateDialog::appendLog(const QString &line)
{
    ui->bootInf->setTextColor(LineColour);
    ui->bootInf->append(line);
    ui->bootInf->setTextColor(TextColour);
    setStatus([line] { return FirmwareStatus::describe(line); });
}

void UpdateDialog::setStatus(std::function<QString()> text)
{
    m_status = std::move(text);
    showStatus();
}

void UpdateDialog::showStatus()
{
    const QString text = m_status ? m_status() : QString();
    ui->statusLabel->setText(text);
    // Three short lines fit under the ring; the tool tip holds all of it.
    ui->statusLabel->setToolTip(text);
}

QString UpdateDialog::statusText() const
{
    return ui->statusLabel->text();
}

void UpdateDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        showStatus();
        if (m_confirmation) {
            m_confirmation->setWindowTitle(tr("Update firmware"));
            m_confirmation->setMessage(confirmationText());
        }
    }
    QDialog::changeEvent(event);
}

void UpdateDialog::onSerialPortFound(const QSerialPortInfo &info)
{
    m_downloader->onSerialPortFound(info);
}

void UpdateDialog::onSerialPortFound(const QString &portName)
{
    m_downloader->onSerialPortFound(portName);
}

void UpdateDialog::startBurning()
{
    m_downloader->startBurning();
}

void UpdateDialog::onBootTimeout()
{
    m_downloader->onBootTimeout();
}

void UpdateDialog::onCloseClicked()
{
    // A download under way goes on, and showing the window again shows its
    // progress; its end still reaches the main window.
    hide();
    if (m_state != UpdateState::Downloading)
        setUpdateState(UpdateState::Idle);
}

void UpdateDialog::reject()
{
    onCloseClicked();
}

void UpdateDialog::onInstallFinish(int exitcode)
{
    if (exitcode == 0) {
        startBurning();
        return;
    }
    setStatus([exitcode] {
        return tr("The serial port driver was not installed (the installer ended with code %1).")
            .arg(exitcode);
    });
    setUpdateState(UpdateState::Failed);
}

void UpdateDialog::on_openBtn_clicked()
{
    loadFile(QFileDialog::getOpenFileName(this, tr("Open File"), lastPath, tr("Bin File(*.bin)")));
}

void UpdateDialog::loadFile(const QString &path)
{
    filePath = path;
    if (path.isEmpty())
        return;
    if (path != lastPath)
        UpdateSettings::setLastFirmwarePath(path);
    // A file that could not be opened leaves the loaded one as it was. A
    // refused one unloads it: the name goes, and the status line says why.
    switch (m_downloader->loadImageFile(path)) {
    case FirmwareDownloader::NotOpened:
        break;
    case FirmwareDownloader::Loaded:
        ui->fileLabel->setText(QFileInfo(path).fileName());
        break;
    case FirmwareDownloader::Refused:
        ui->fileLabel->clear();
        break;
    }
}

void UpdateDialog::on_updateBtn_clicked()
{
    // Without an image the download engine says so itself.
    if (m_downloader->image().isEmpty())
        beginUpdate();
    else
        askToStart();
}

void UpdateDialog::askToStart()
{
    if (!m_confirmation) {
        m_confirmation = new QuitDialog(this);
        m_confirmation->setObjectName(QStringLiteral("updateConfirmation"));
        m_confirmation->setWindowFlags(
            m_confirmation->windowFlags() | Qt::FramelessWindowHint | Qt::WindowTitleHint);
        connect(m_confirmation, &QuitDialog::okButtonClicked, this, [this] {
            m_confirmation->hide();
            beginUpdate();
        });
    }
    m_confirmation->setWindowTitle(tr("Update firmware"));
    m_confirmation->setMessage(confirmationText());
    m_confirmation->show();
}

QString UpdateDialog::confirmationText() const
{
    const QByteArray &image = m_downloader->image();
    QString chip = FirmwareImage::chipType(image);
    // Bytes that are no text mean the file has no chip type field.
    const bool readable
        = std::all_of(chip.cbegin(), chip.cend(), [](QChar c) { return c.isPrint(); });
    if (chip.isEmpty() || !readable)
        chip = tr("unknown");
    return tr("Install %1 (%2 bytes, chip type %3)? Do not unplug the adapter until the "
              "update has finished.")
        .arg(
            QFileInfo(m_downloader->filePath()).fileName(), QLocale().toString(image.size()), chip);
}

void UpdateDialog::beginUpdate()
{
    setUpdateState(UpdateState::Busy);
    if (!checkDriver || driverReady()) {
        startBurning();
        return;
    }
    if (!launchDriverInstaller()) {
        setStatus([] { return tr("The serial port driver's installer could not be started."); });
        setUpdateState(UpdateState::Failed);
    }
}

bool UpdateDialog::driverReady() const
{
    return isDriverInfInstalled() && isDriverServicePresent();
}

bool UpdateDialog::launchDriverInstaller()
{
    // Pressing update again while the installer runs waits for that one.
    if (m_installer->state() != QProcess::NotRunning)
        return true;
    return startDriverInstaller(m_installer);
}
