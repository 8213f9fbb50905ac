#pragma once

#include "platform/downloadlock.h"

#include <QMainWindow>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QSystemTrayIcon>

#include <functional>
#include <memory>

namespace Ui {
class MainWindow;
}

class AdapterControl;
class AdapterService;
class AutoPresetsDialog;
class AutoPresets;
class CommonFrame;
class Device;
class QDBusConnection;
class WindowPresets;
class DeviceNotifier;
class HidTransport;
class PollPacer;
class QAction;
class QMenu;
class QMessageBox;
class QuitDialog;
class SettingsStore;
class SystemFrame;
class UpdateDialog;

// What the window needs from outside. The real program uses the defaults
// (hidapi, udev and logind, the running system); the demo and the tests put
// a simulated adapter and a hand-driven notifier here.
struct MainWindowEnvironment {
    // The HID transport the Device uses; not owned, must outlive the window.
    // Null: hidapi.
    HidTransport *transport = nullptr;
    // Taken over by the window. Null: the udev/logind notifier.
    DeviceNotifier *notifier = nullptr;
    // Model code used instead of the device's own when not empty (the demo
    // shows every frame on its one simulated adapter).
    QString modelOverride;
    // Whether a newly announced serial port is the boot loader's. Null:
    // FirmwareDownloader::isUsableBootLoaderPort.
    std::function<bool(const QString &portName)> isBootLoaderPort;
    // Whether the update dialog checks the serial driver first.
    bool checkDriver = true;
    // Ends the program after quit. Null: leave the event loop with the code.
    std::function<void(int code)> exitProcess;
    // Whether the desktop shows tray icons. Null: ask the desktop.
    std::function<bool()> trayAvailable;
    // What the tray's "start at login" entry starts (with --hidden). Empty:
    // this executable.
    QString autostartProgram;
    // Called once with the update dialog right after it is made.
    std::function<void(UpdateDialog *)> updateDialogCreated;
};

// The program's one top-level window: device label, update button, the
// model's control frame and the preset bar, tray and quit confirmation.
class MainWindow : public QMainWindow {
    Q_OBJECT

public:
    explicit MainWindow(QWidget *parent = nullptr);
    MainWindow(const MainWindowEnvironment &environment, QWidget *parent = nullptr);
    ~MainWindow() override;

    void setAppDir(const QString &dir) { appDir = dir; }
    QString applicationDir() const { return appDir; }

    Device *deviceLink() const { return device; }
    CommonFrame *currentControlFrame() const { return controlFrame; }
    SystemFrame *currentPresetFrame() const { return presetFrame; }
    SettingsStore *settingsStore() const { return store.get(); }
    UpdateDialog *currentUpdateDialog() const { return updateDialog; }
    QuitDialog *currentQuitDialog() const { return quitDialog; }
    // The automatic presets editor, once opened; null before.
    AutoPresetsDialog *autoPresetsDialog() const { return m_autoDialog; }
    QSystemTrayIcon *systemTrayIcon() const { return trayIcon; }
    QMenu *systemTrayMenu() const { return trayMenu; }
    bool isUpdateRunning() const { return m_updating; }
    // A firmware update has handed the adapter over and not yet ended.
    bool isUpdateUnderWay() const;
    // What scripts see of the adapter; lives as long as the window.
    AdapterControl *adapterControl() const { return m_control; }
    // The automatic presets; live as long as the window.
    AutoPresets *automaticPresets() const { return m_auto; }

    // Puts the adapter object on the bus under the program's name; false when
    // the name is taken (another instance) or the bus is not there.
    bool publishOn(const QDBusConnection &bus);
    // Shows and raises the window, from the tray too (a second start).
    void activate();
    // Starts in the tray instead of showing the window (--hidden).
    void startHidden();
    // The open message about the settings file (it could not be read or
    // written), or null.
    QMessageBox *settingsProblemBox() const;

public slots:
    void onConnectChanged(bool onlined);
    void onUpdate(bool finished);
    void onSystemTrayActivated(QSystemTrayIcon::ActivationReason reason);
    void onShowMainWindow();
    void onQuitApplication();
    void on_updateBtn_clicked();
    void on_minBtn_clicked();
    void on_closeBtn_clicked();
    void on_quit_clicked();
    void on_languageBtn_clicked();
    void on_autoBtn_clicked();
    // Opens the automatic presets editor (header button, tray menu).
    void showAutoPresets();

protected:
    void changeEvent(QEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;
    void mouseMoveEvent(QMouseEvent *event) override;

private:
    void setUp();
    // Texts set in code, which the form's retranslation does not know.
    void retranslate();
    void registerDeviceNotifications();
    void createDebugView();
    QString currentModel() const;
    void discardFrames();
    void buildFrames();
    void onDeviceNodesChanged();
    void onDeviceInterfaceArrived();
    void onSerialPortArrived(const QString &portName);
    void onAboutToSleep();
    void onResumed();
    void showSettingsProblem(const QString &message);
    void askToQuit();
    QString quitQuestion() const;
    void quitNow();
    void onOpenFailedChanged(bool failed);
    void showOpenProblem();
    static QString openProblemText();
    // What the empty panel says when no control frame is shown.
    enum class PanelNote { None, NoAdapter, CannotOpen, NoControls };
    void setPanelNote(PanelNote note);
    // The title row after the frames' controls, so Tab starts on the controls.
    void orderTitleRowLast();
    void setUpAutomaticPresets();
    // A short tray message, when the tray icon shows and the user wants them.
    void notifyAutomatic(const QString &message);

    Ui::MainWindow *ui;
    MainWindowEnvironment m_env;
    CommonFrame *controlFrame = nullptr;
    SystemFrame *presetFrame = nullptr;
    UpdateDialog *updateDialog = nullptr;
    QuitDialog *quitDialog = nullptr;
    QSystemTrayIcon *trayIcon = nullptr;
    QMenu *trayMenu = nullptr;
    QAction *launchAction = nullptr;
    QAction *quitAction = nullptr;
    QAction *autoAction = nullptr;
    AutoPresetsDialog *m_autoDialog = nullptr;
    Device *device = nullptr;
    std::unique_ptr<SettingsStore> store;
    std::unique_ptr<WindowPresets> m_presets;
    AdapterControl *m_control = nullptr;
    AutoPresets *m_auto = nullptr;
    AdapterService *m_service = nullptr;
    PollPacer *m_pacer = nullptr;
    DeviceNotifier *m_notifier = nullptr;
    QString appDir;
    QString osVersion;
    QString deviceName;
    bool dragging = false;
    QPoint pressPos;
    QPoint pressWindowPos;
    bool m_updating = false;
    DownloadLock m_downloadLock;
    PanelNote m_panelNote = PanelNote::NoAdapter;
    QPointer<QMessageBox> m_settingsProblem;
    // Says why the adapter that is plugged in does nothing, and the fix.
    QPointer<QMessageBox> m_openProblem;
};
