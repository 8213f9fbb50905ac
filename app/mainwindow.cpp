#include "app/mainwindow.h"

#include "automation/autopresets.h"
#include "ui_mainwindow.h"

#include "app/language.h"
#include "app/pollpacer.h"
#include "app/trayactions.h"
#include "app/windowpresets.h"
#include "automation/autopresets.h"
#include "control/adaptercontrol.h"
#include "dbus/adapterservice.h"

#include "device/device.h"
#include "device/devicemodels.h"
#include "frames/autopresetsdialog.h"
#include "frames/commonframe.h"
#include "frames/modelframes.h"
#include "frames/systemframe.h"
#include "platform/udevnotifier.h"
#include "settings/settingsstore.h"
#include "update/firmwaredownloader.h"
#include "update/updatedialog.h"
#include "widgets/afterfirstpaint.h"
#include "widgets/quitdialog.h"
#include "widgets/windowdrag.h"

#include <QAction>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QIcon>
#include <QMenu>
#include <QMessageBox>
#include <QMouseEvent>
#include <QSysInfo>
#include <QTextEdit>
#include <QTimer>

namespace {
// Qt rejects a style sheet that contains "border-image: *url();" as a whole,
// colour included, so the label styles clear the image with the plain form.
// For the same reason the form scopes the window's background to
// #MainWindow: the starred sheets of its children could not stop it from
// being painted again, squeezed, into every child.
const char OnlineStyle[] = "border-image: none;\ncolor: white;";
const char OfflineStyle[] = "border-image: none;\ncolor: gray;";

// A freshly plugged adapter's HID node needs a moment before it opens.
constexpr int ArrivalScanDelayMs = 200;

// Windows names its versions "7", "10"; other systems' version numbers
// (Debian "10", Fedora "37") mean nothing to the driver check or port search.
bool isWindows()
{
    return QSysInfo::kernelType() == QLatin1String("winnt");
}
} // namespace

MainWindow::MainWindow(QWidget *parent)
    : MainWindow(MainWindowEnvironment(), parent)
{
}

MainWindow::MainWindow(const MainWindowEnvironment &environment, QWidget *parent)
    : QMainWindow(parent)
    , ui(new Ui::MainWindow)
    , m_env(environment)
{
    setUp();
}

MainWindow::~MainWindow()
{
    // The store member outlives this body, so the frames go before it.
    discardFrames();
    delete updateDialog;
    delete m_autoDialog;
    delete trayMenu;
    // They answer from the Device, so they go before it.
    delete m_service;
    delete m_auto;
    delete m_control;
    delete device;
    delete ui;
}

void MainWindow::setUp()
{
    // Set before any child exists: changing a window's flags later re-polishes
    // its whole tree against the application style sheet, decoding every
    // picture of the frames again (a fifth of the start-up time).
    setWindowFlags(windowFlags() | Qt::FramelessWindowHint | Qt::WindowTitleHint);
    ui->setupUi(this);
    // The hidden debug view: nothing writes to it, so it is built only once
    // the window has painted.
    runAfterFirstPaint(this, [this] { createDebugView(); });

    device = m_env.transport ? new Device(m_env.transport) : new Device();
    connect(device, &Device::connectChanged, this, &MainWindow::onConnectChanged);
    connect(device, &Device::openFailedChanged, this, &MainWindow::onOpenFailedChanged);
    m_pacer = new PollPacer(device, this);
    m_presets = std::make_unique<WindowPresets>(this);
    m_control = new AdapterControl(
        device, [this] { return currentModel(); }, m_presets.get());
    setUpAutomaticPresets();

    deviceName = device->name();
    ui->devLabel->setText(deviceName);
    ui->devLabel->setStyleSheet(QString::fromLatin1(OfflineStyle));
    retranslate();

    device->scanDevice();
    registerDeviceNotifications();
}

void MainWindow::createDebugView()
{
    auto *debugInf = new QTextEdit(ui->centralwidget);
    debugInf->setObjectName(QStringLiteral("debugInf"));
    debugInf->setGeometry(190, 10, 471, 30);
    debugInf->hide();
}

void MainWindow::registerDeviceNotifications()
{
    osVersion = QSysInfo::productVersion();
    m_notifier = m_env.notifier ? m_env.notifier : new UdevNotifier;
    m_env.notifier = nullptr;
    m_notifier->setParent(this);
    connect(
        m_notifier, &DeviceNotifier::deviceNodesChanged, this, &MainWindow::onDeviceNodesChanged);
    connect(m_notifier, &DeviceNotifier::deviceInterfaceArrived, this,
        &MainWindow::onDeviceInterfaceArrived);
    connect(m_notifier, &DeviceNotifier::serialPortArrived, this, &MainWindow::onSerialPortArrived);
    connect(m_notifier, &DeviceNotifier::aboutToSleep, this, &MainWindow::onAboutToSleep);
    connect(m_notifier, &DeviceNotifier::resumed, this, &MainWindow::onResumed);
    // The notifier writes its own debug line for each source it could not
    // register; the program goes on either way.
    m_notifier->start();
}

QString MainWindow::currentModel() const
{
    return m_env.modelOverride.isEmpty() ? device->model() : m_env.modelOverride;
}

void MainWindow::discardFrames()
{
    delete controlFrame;
    controlFrame = nullptr;
    delete presetFrame;
    presetFrame = nullptr;
}

void MainWindow::onConnectChanged(bool onlined)
{
    if (!onlined) {
        ui->devLabel->setStyleSheet(QString::fromLatin1(OfflineStyle));
        if (m_openProblem)
            m_openProblem->close();
        if (controlFrame) {
            controlFrame->setFrameDisabled(true);
            controlFrame->hide();
        }
        if (presetFrame)
            presetFrame->hide();
        setPanelNote(PanelNote::NoAdapter);
        return;
    }

    // Frames hold the store by plain pointer: they go first.
    discardFrames();
    store.reset();
    deviceName = device->name();
    ui->devLabel->setText(deviceName);
    // Plugged in but closed to us: controls would show values nothing
    // reaches, so there are none, and the window says why and what helps.
    if (device->isOpenFailed()) {
        ui->devLabel->setStyleSheet(QString::fromLatin1(OfflineStyle));
        setPanelNote(PanelNote::CannotOpen);
        showOpenProblem();
        return;
    }
    if (m_openProblem)
        m_openProblem->close();
    ui->devLabel->setStyleSheet(QString::fromLatin1(OnlineStyle));
    buildFrames();
}

void MainWindow::onOpenFailedChanged(bool)
{
    // The adapter stayed plugged in and could now be opened, or no longer:
    // as a new connection.
    onConnectChanged(true);
}

QString MainWindow::openProblemText()
{
    return tr("The adapter is plugged in, but this program cannot open it. If another program "
              "is using the adapter, close that program. Otherwise install this program's udev "
              "rule (70-veltrix-gaming-audio.rules, see the README), then unplug the adapter "
              "and plug it in again.");
}

void MainWindow::showOpenProblem()
{
    if (!m_openProblem) {
        m_openProblem = new QMessageBox(
            QMessageBox::Warning, deviceName, openProblemText(), QMessageBox::Ok, this);
        m_openProblem->setObjectName(QStringLiteral("openProblem"));
        m_openProblem->setAttribute(Qt::WA_DeleteOnClose);
        m_openProblem->setModal(false);
    }
    m_openProblem->show();
}

// Runs inside the device's connection report, with its connection lock held:
// only calls that the device allows there (model, getters, watchSetting).
void MainWindow::buildFrames()
{
    const QString model = currentModel();
    const DeviceModel *row = DeviceModels::byCode(model);
    if (row && !row->hasControls) {
        setPanelNote(PanelNote::NoControls);
        return;
    }
    setPanelNote(PanelNote::None);

    store
        = std::make_unique<SettingsStore>(QStringLiteral("Settings.xml"), QStringLiteral("device"));
    store->setProblemHandler([this](const QString &message) { showSettingsProblem(message); });
    controlFrame = ModelFrames::create(model, ui->mainFrame, device, store.get());
    controlFrame->show();

    presetFrame = new SystemFrame(ui->systemFrame);
    presetFrame->show();
    presetFrame->setStore(store.get());
    connect(
        presetFrame, &SystemFrame::useButtonClicked, controlFrame, &CommonFrame::on_useBtn_clicked);
    connect(presetFrame, &SystemFrame::saveButtonClicked, controlFrame,
        &CommonFrame::on_saveBtn_clicked);
    connect(presetFrame, &SystemFrame::cancelButtonClicked, controlFrame,
        &CommonFrame::on_cancelBtn_clicked);
    connect(presetFrame, &SystemFrame::defaultButtonClicked, controlFrame,
        &CommonFrame::on_defaultBtn_clicked);
    if (m_control) {
        connect(
            presetFrame, &SystemFrame::presetsChanged, m_control, &AdapterControl::presetsChanged);
        connect(presetFrame, &SystemFrame::nameRefused, this, &MainWindow::showSettingsProblem);
        m_control->presetsChanged();
    }
    orderTitleRowLast();
}

void MainWindow::orderTitleRowLast()
{
    QWidget *last = nullptr;
    const auto children = presetFrame->findChildren<QWidget *>();
    for (QWidget *child : children) {
        if (child->focusPolicy() & Qt::TabFocus)
            last = child;
    }
    if (!last)
        return;
    QWidget *order[]
        = { last, ui->autoBtn, ui->updateBtn, ui->languageBtn, ui->minBtn, ui->closeBtn };
    for (size_t i = 1; i < sizeof order / sizeof *order; ++i)
        setTabOrder(order[i - 1], order[i]);
}

void MainWindow::setPanelNote(PanelNote note)
{
    m_panelNote = note;
    switch (note) {
    case PanelNote::None:
        ui->panelNote->clear();
        break;
    case PanelNote::NoAdapter:
        ui->panelNote->setText(tr("No adapter connected.\nPlug in the adapter; its controls appear "
                                  "here."));
        break;
    case PanelNote::CannotOpen:
        ui->panelNote->setText(openProblemText());
        break;
    case PanelNote::NoControls:
        ui->panelNote->setText(tr("This adapter has no controls here; its firmware can still be "
                                  "updated."));
        break;
    }
    ui->panelNote->setVisible(note != PanelNote::None);
}

bool MainWindow::publishOn(const QDBusConnection &bus)
{
    if (m_service)
        return true;
    m_auto->setBus(bus);
    m_service = new AdapterService(m_control, [this] { activate(); });
    m_service->setAutomaticPresets(m_auto);
    if (m_service->registerOn(bus)) {
        connect(m_service, &AdapterService::listeningChanged, m_pacer, &PollPacer::setListening);
        connect(m_service, &AdapterService::clientAsked, m_pacer, &PollPacer::onReaderAsked);
        return true;
    }
    delete m_service;
    m_service = nullptr;
    return false;
}

void MainWindow::activate()
{
    if (isMinimized())
        showNormal();
    else
        show();
    raise();
    activateWindow();
}

QMessageBox *MainWindow::settingsProblemBox() const
{
    return m_settingsProblem;
}

// Not modal: a save fails in the middle of the user's work, which goes on;
// a second problem replaces the text of the message still open.
void MainWindow::showSettingsProblem(const QString &message)
{
    if (!m_settingsProblem) {
        m_settingsProblem
            = new QMessageBox(QMessageBox::Warning, deviceName, message, QMessageBox::Ok, this);
        m_settingsProblem->setAttribute(Qt::WA_DeleteOnClose);
        m_settingsProblem->setModal(false);
    }
    m_settingsProblem->setText(message);
    m_settingsProblem->show();
}

void MainWindow::setUpAutomaticPresets()
{
    m_auto = new AutoPresets(m_control);
    // Without a notification service a tray message may go nowhere or pop
    // up as a window of its own: off unless the user turns it on.
    QDBusConnectionInterface *bus = QDBusConnection::sessionBus().interface();
    m_auto->setDefaultNotify(
        bus && bus->isServiceRegistered(QStringLiteral("org.freedesktop.Notifications")));
    connect(m_auto, &AutoPresets::switched, this,
        [this](const QString &preset, const QString &program) {
            notifyAutomatic(tr("Preset \"%1\" for %2").arg(preset, program));
        });
    connect(m_auto, &AutoPresets::returned, this, [this](const QString &preset, bool kept) {
        notifyAutomatic(
            kept ? tr("Your own changes are kept") : tr("Back to preset \"%1\"").arg(preset));
    });
    connect(m_auto, &AutoPresets::problem, this, &MainWindow::showSettingsProblem);
    m_auto->load();
    if (!m_auto->loadProblem().isEmpty())
        showSettingsProblem(m_auto->loadProblem());
}

void MainWindow::notifyAutomatic(const QString &message)
{
    if (m_auto->notificationsOn() && trayIcon && trayIcon->isVisible())
        trayIcon->showMessage(tr("Automatic presets"), message, QSystemTrayIcon::Information, 4000);
}

void MainWindow::onUpdate(bool finished)
{
    m_updating = !finished;
    // A new start without a session bus ends running instances, but never
    // one that holds this.
    if (m_updating)
        m_downloadLock.acquire();
    else
        m_downloadLock.release();
}

void MainWindow::onSystemTrayActivated(QSystemTrayIcon::ActivationReason reason)
{
    // KDE's and GNOME's tray hosts report a click as Trigger and never send a
    // double click; other hosts send both.
    if (reason == QSystemTrayIcon::Trigger || reason == QSystemTrayIcon::DoubleClick)
        activate();
}

void MainWindow::onShowMainWindow()
{
    activate();
}

bool MainWindow::isUpdateUnderWay() const
{
    // From the hand-off on, the adapter sits in its boot loader until the
    // image is in.
    return m_updating || (updateDialog && updateDialog->downloader()->isPortWaiting());
}

void MainWindow::onQuitApplication()
{
    // The tray's Quit ends at once, unless that would break off an update.
    if (isUpdateUnderWay()) {
        askToQuit();
        return;
    }
    quitNow();
}

void MainWindow::quitNow()
{
    // The dialog, menu and actions may be the very objects whose signal got
    // us here: they are released once that signal has returned.
    if (updateDialog) {
        FirmwareDownloader *downloader = updateDialog->downloader();
        const bool inStep = downloader->isInStep();
        downloader->stop();
        updateDialog->hide();
        // A download step in its pause is further up the stack, inside the
        // serial port's own signal: the event loop of that pause would run
        // a deferred delete under its feet. The window's end takes the
        // dialog then, once the stack has unwound.
        if (!inStep)
            updateDialog->deleteLater();
        updateDialog = nullptr;
    }
    discardFrames();
    if (trayMenu) {
        trayMenu->deleteLater();
        trayMenu = nullptr;
    }
    if (quitDialog) {
        quitDialog->hide();
        quitDialog->deleteLater();
        quitDialog = nullptr;
    }
    if (trayIcon) {
        trayIcon->hide();
        trayIcon->deleteLater();
        trayIcon = nullptr;
    }
    if (launchAction) {
        launchAction->deleteLater();
        launchAction = nullptr;
    }
    if (quitAction) {
        quitAction->deleteLater();
        quitAction = nullptr;
    }
    if (autoAction) {
        autoAction->deleteLater();
        autoAction = nullptr;
    }
    if (m_autoDialog) {
        m_autoDialog->hide();
        m_autoDialog->deleteLater();
        m_autoDialog = nullptr;
    }
    // The bus object and the control answer from the Device: they go first.
    delete m_service;
    m_service = nullptr;
    delete m_auto;
    m_auto = nullptr;
    delete m_control;
    m_control = nullptr;
    // Stops the sync thread and closes the handle.
    delete device;
    device = nullptr;
    store.reset();

    if (m_env.exitProcess)
        m_env.exitProcess(0);
    else
        QCoreApplication::exit(0);
}

void MainWindow::on_updateBtn_clicked()
{
    if (updateDialog) {
        updateDialog->show();
        updateDialog->raise();
        updateDialog->activateWindow();
        return;
    }
    updateDialog = new UpdateDialog(this, device);
    if (!m_env.checkDriver || (isWindows() && osVersion.contains(QLatin1String("10"))))
        updateDialog->setCheckDriver(false);
    updateDialog->setAppDir(appDir);
    updateDialog->setWindowFlags(
        updateDialog->windowFlags() | Qt::FramelessWindowHint | Qt::WindowTitleHint);
    // QWidget::update() overloads the name; the signal is the bool one.
    connect(updateDialog, QOverload<bool>::of(&UpdateDialog::update), this, &MainWindow::onUpdate);
    if (m_env.updateDialogCreated)
        m_env.updateDialogCreated(updateDialog);
    updateDialog->show();
    updateDialog->raise();
    updateDialog->activateWindow();
}

void MainWindow::startHidden()
{
    // The same as the minimise button: into the tray, or minimised where the
    // desktop has none (a window never shown would be out of reach there).
    on_minBtn_clicked();
}

void MainWindow::on_minBtn_clicked()
{
    // Many Linux desktops have no notification area: hiding the window there
    // would leave no way back to it, so it is minimised instead.
    const bool trayAvailable
        = m_env.trayAvailable ? m_env.trayAvailable() : QSystemTrayIcon::isSystemTrayAvailable();
    if (!trayAvailable) {
        showMinimized();
        return;
    }
    hide();
    if (!trayIcon) {
        launchAction = new QAction(tr("Launch %1").arg(deviceName), this);
        connect(launchAction, &QAction::triggered, this, &MainWindow::onShowMainWindow);
        quitAction = new QAction(tr("Quit"), this);
        connect(quitAction, &QAction::triggered, this, &MainWindow::onQuitApplication);
        autoAction = new QAction(tr("Automatic presets…"), this);
        autoAction->setObjectName(QStringLiteral("autoPresetsAction"));
        connect(autoAction, &QAction::triggered, this, &MainWindow::showAutoPresets);
        trayMenu = new QMenu;
        trayMenu->addAction(launchAction);
        trayMenu->addAction(autoAction);
        trayMenu->addAction(quitAction);
        trayMenu->setStyleSheet(QStringLiteral("border-image: none;\n"));
        trayIcon = new QSystemTrayIcon(QIcon(QStringLiteral(":/image/logo.ico")), this);
        trayIcon->setToolTip(deviceName);
        trayIcon->setContextMenu(trayMenu);
        connect(trayIcon, &QSystemTrayIcon::activated, this, &MainWindow::onSystemTrayActivated);
        // The window is hidden while the menu is used: a failed quick action
        // is told in a tray message.
        const QString program = m_env.autostartProgram.isEmpty()
            ? QCoreApplication::applicationFilePath()
            : m_env.autostartProgram;
        auto *quick = new TrayActions(m_control, program, trayMenu, quitAction);
        connect(quick, &TrayActions::problem, trayIcon, [this](const QString &message) {
            trayIcon->showMessage(deviceName, message, QSystemTrayIcon::Warning);
        });
    }
    trayIcon->setVisible(true);
}

void MainWindow::on_closeBtn_clicked()
{
    askToQuit();
}

void MainWindow::askToQuit()
{
    if (!quitDialog) {
        quitDialog = new QuitDialog(this);
        quitDialog->setWindowFlags(
            quitDialog->windowFlags() | Qt::FramelessWindowHint | Qt::WindowTitleHint);
        connect(quitDialog, &QuitDialog::okButtonClicked, this, &MainWindow::on_quit_clicked);
    }
    quitDialog->setWindowTitle(tr("Quit"));
    quitDialog->setMessage(quitQuestion());
    quitDialog->show();
    quitDialog->raise();
    quitDialog->activateWindow();
}

QString MainWindow::quitQuestion() const
{
    if (isUpdateUnderWay())
        return tr("An update is running; quitting now leaves the adapter in its boot loader. "
                  "Quit anyway?");
    return tr("Are you sure you want to quit?");
}

void MainWindow::on_quit_clicked()
{
    quitNow();
}

void MainWindow::on_languageBtn_clicked()
{
    const QString language = Language::other(Language::current());
    if (Language::install(language))
        Language::store(language);
}

void MainWindow::on_autoBtn_clicked()
{
    showAutoPresets();
}

void MainWindow::showAutoPresets()
{
    if (!m_auto)
        return;
    if (!m_autoDialog)
        m_autoDialog = new AutoPresetsDialog(m_auto, this);
    // From the tray the main window may be hidden; the editor stands alone.
    m_autoDialog->setWindowFlag(Qt::Window);
    m_autoDialog->show();
    m_autoDialog->raise();
    m_autoDialog->activateWindow();
}

void MainWindow::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        retranslate();
        if (quitDialog)
            quitDialog->setMessage(quitQuestion());
    }
    QMainWindow::changeEvent(event);
}

void MainWindow::retranslate()
{
    // The form's retranslation empties the label, which shows no form text.
    ui->devLabel->setText(deviceName);
    if (m_openProblem)
        m_openProblem->setText(openProblemText());
    const QString next = Language::nativeName(Language::other(Language::current()));
    ui->languageBtn->setToolTip(tr("Switch the language to %1").arg(next));
    ui->languageBtn->setAccessibleName(tr("Language"));
    setPanelNote(m_panelNote);
    if (quitDialog)
        quitDialog->setWindowTitle(tr("Quit"));
    ui->autoBtn->setToolTip(tr("Automatic presets: the adapter follows the game"));
    ui->autoBtn->setAccessibleName(tr("Automatic presets"));
    if (autoAction)
        autoAction->setText(tr("Automatic presets…"));
    if (launchAction)
        launchAction->setText(tr("Launch %1").arg(deviceName));
    if (quitAction)
        quitAction->setText(tr("Quit"));
}

void MainWindow::onDeviceNodesChanged()
{
    // Serial ports are announced by their own arrival event here, so no
    // port list is walked on node changes (as Windows 7 needed).
    if (device)
        device->scanDevice();
}

void MainWindow::onDeviceInterfaceArrived()
{
    if (!device || device->isOnline())
        return;
    // Waited on a timer rather than in a sleep, so the window stays live.
    QTimer::singleShot(ArrivalScanDelayMs, this, [this] {
        if (device && !device->isOnline())
            device->scanDevice();
    });
}

void MainWindow::onSerialPortArrived(const QString &portName)
{
    if (!updateDialog)
        return;
    const bool bootPort = m_env.isBootLoaderPort
        ? m_env.isBootLoaderPort(portName)
        : FirmwareDownloader::isUsableBootLoaderPort(portName);
    if (bootPort)
        updateDialog->onSerialPortFound(portName);
}

void MainWindow::onAboutToSleep()
{
    if (device)
        device->closeDevice();
}

void MainWindow::onResumed()
{
    if (device)
        device->scanDevice();
}

void MainWindow::mousePressEvent(QMouseEvent *event)
{
    WindowDrag::press(this, event, dragging, pressPos, pressWindowPos);
    QMainWindow::mousePressEvent(event);
}

void MainWindow::mouseMoveEvent(QMouseEvent *event)
{
    WindowDrag::move(this, event, dragging, pressPos, pressWindowPos);
    QMainWindow::mouseMoveEvent(event);
}

void MainWindow::mouseReleaseEvent(QMouseEvent *event)
{
    WindowDrag::release(event, dragging);
    QMainWindow::mouseReleaseEvent(event);
}
