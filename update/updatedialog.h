#pragma once

#include "update/updatestate.h"

#include <QDialog>
#include <QPixmap>
#include <QString>

#include <functional>

class Device;
class FirmwareDownloader;
class QProcess;
class QSerialPortInfo;
class QuitDialog;

namespace Ui {
class UpdateDialog;
}

// The firmware update window: loads an image file, checks the serial driver,
// hands the device over to its boot loader and shows the download's progress.
// The protocol itself runs in FirmwareDownloader; this class is its face.
class UpdateDialog : public QDialog {
    Q_OBJECT

public:
    UpdateDialog(QWidget *parent, Device *device);
    ~UpdateDialog() override;

    // The signal below hides QWidget::update() otherwise.
    using QDialog::update;

    void setAppDir(const QString &dir);
    void setCheckDriver(bool check);

    // Called by the main window when a port with the boot loader's ids appears.
    void onSerialPortFound(const QSerialPortInfo &info);
    // Same, by port name or device path (a pseudo-terminal has no USB ids).
    void onSerialPortFound(const QString &portName);

    void startBurning();
    // An UpdateState; any other value shows as Idle.
    void setUpdateState(int state);
    int updateState() const { return m_state; }

    // The open button's work after the file dialog: remembers the path and
    // loads the image.
    void loadFile(const QString &path);

    // Escape and the window's own close go the way of the close button.
    void reject() override;

    // The engine, exposed so callers (the demo, tests) can inject port
    // discovery and timeouts.
    FirmwareDownloader *downloader() const { return m_downloader; }

    // What the status line under the ring says now.
    QString statusText() const;
    // The question asked before a download (file, size, chip type, do not
    // unplug); created on the first update with an image, null before.
    QuitDialog *confirmation() const { return m_confirmation; }

signals:
    void update(bool finished);

public slots:
    void onBootTimeout();
    void onCloseClicked();
    void onInstallFinish(int exitcode);
    void on_openBtn_clicked();
    void on_updateBtn_clicked();

protected:
    void changeEvent(QEvent *event) override;

private:
    void appendLog(const QString &line);
    // The status line's text, kept as a way to make it so that a language
    // switch can say it again in the new language.
    void setStatus(std::function<QString()> text);
    void showStatus();
    void askToStart();
    void beginUpdate();
    QString confirmationText() const;
    bool driverReady() const;
    bool launchDriverInstaller();
    void setWaitCursor(bool on);

    Ui::UpdateDialog *ui = nullptr;
    QString appDir;
    QString lastPath;
    QString filePath;
    FirmwareDownloader *m_downloader = nullptr;
    QProcess *m_installer = nullptr;
    QuitDialog *m_confirmation = nullptr;
    std::function<QString()> m_status;
    QPixmap m_normalPixmap;
    QPixmap m_loadingPixmap;
    QPixmap m_successPixmap;
    QPixmap m_failPixmap;
    Device *device = nullptr;
    int m_state = UpdateState::Idle;
    bool checkDriver = true;
    bool m_waitCursor = false;
};
