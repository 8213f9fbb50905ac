#include "update/updatedialog.h"

// Interface stand-in; the dialog body follows.
UpdateDialog::UpdateDialog(QWidget *parent, Device *device)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::WindowTitleHint)
    , device(device)
{
}

UpdateDialog::~UpdateDialog() = default;

void UpdateDialog::setAppDir(const QString &dir)
{
    appDir = dir;
}
void UpdateDialog::setCheckDriver(bool check)
{
    checkDriver = check;
}
void UpdateDialog::onSerialPortFound(const QSerialPortInfo &) { }
void UpdateDialog::onSerialPortFound(const QString &) { }
void UpdateDialog::startBurning() { }
void UpdateDialog::setUpdateState(int state)
{
    m_state = state;
}
void UpdateDialog::onBootTimeout() { }
void UpdateDialog::onCloseClicked()
{
    hide();
}
void UpdateDialog::onInstallFinish(int) { }
void UpdateDialog::on_openBtn_clicked() { }
void UpdateDialog::on_updateBtn_clicked() { }
void UpdateDialog::appendLog(const QString &) { }
bool UpdateDialog::launchDriverInstaller()
{
    return false;
}
