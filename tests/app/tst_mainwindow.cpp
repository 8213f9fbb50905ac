#include "app/mainwindow.h"
#include "control/adaptercontrol.h"
#include "control/presetbook.h"
#include "control/settingtable.h"
#include "device/device.h"
#include "device/devicemodels.h"
#include "device/registermap.h"
#include "frames/customlistview.h"
#include "frames/mainframe.h"
#include "frames/mainframek7.h"
#include "frames/mainframek8.h"
#include "frames/modelframes.h"
#include "frames/systemframe.h"
#include "platform/autostart.h"
#include "platform/devicenotifier.h"
#include "resources/resources.h"
#include "simulator/bootloader/simulatedbootloader.h"
#include "simulator/hiddevice/simulateddevice.h"
#include "update/firmwaredownloader.h"
#include "update/updatedialog.h"
#include "widgets/quitdialog.h"
#include "tests/formchild.h"

#include <QAction>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QMessageBox>
#include <QStandardPaths>
#include <QMenu>
#include <QTemporaryDir>
#include <QTimer>
#include <QPointer>
#include <QtTest>

#include <memory>
#include <utility>

// The window on a simulated adapter, driven by a hand-operated notifier; the
// window's quit records its exit code instead of ending the test.
struct Rig {
    explicit Rig(quint16 productId = SimulatedDevice::ProductK8, const QString &model = QString())
        : sim(productId)
        , transport(&sim)
        , notifier(new ManualDeviceNotifier)
    {
        // Some other HID device is always there (a keyboard): an empty HID
        // list means nothing to the device link.
        HidDeviceInfo keyboard;
        keyboard.vendorId = 0x046D;
        keyboard.productId = 0xC31C;
        transport.setExtraEntries({ keyboard });
        MainWindowEnvironment env;
        env.transport = &transport;
        env.notifier = notifier;
        env.modelOverride = model;
        env.checkDriver = false;
        env.exitProcess = [this](int code) { exitCodes.append(code); };
        env.trayAvailable = [this] { return trayAvailable; };
        window = std::make_unique<MainWindow>(env);
    }
    QLabel *label() const { return FORM_CHILD(QLabel, window, QStringLiteral("devLabel")); }
    void replug(bool plugged)
    {
        sim.setPlugged(plugged);
        notifier->notifyDeviceNodesChanged();
    }

    SimulatedDevice sim;
    SimulatedTransport transport;
    ManualDeviceNotifier *notifier; // owned by the window
    QList<int> exitCodes;
    bool trayAvailable = true;
    std::unique_ptr<MainWindow> window;
};

class tst_MainWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void buildsTheModelsFrame_data();
    void buildsTheModelsFrame();
    void everyModelWithControlsHasAFrame();
    void unplugHidesAndReplugRebuilds();
    void unplugClosesPresetList();
    void adapterThatCannotBeOpenedSaysWhy();
    void sleepClosesAndResumeReconnects();
    void arrivalWhileOfflineRescans();
    void trayClickShows();
    void trayQuickActions();
    void quitConfirmation();
    void trayQuitEndsWithoutAsking();
    void quitDuringDownloadAsksFirst();
    void minimisesWithoutTray();
    void hiddenInTheTrayPollsQuietly();
    void startsOfflineWithoutDevice();
    void emptyPanelSaysWhy();
    void dragMovesWindow();
    void settingsProblemsAreShownInWords();
};

void tst_MainWindow::initTestCase()
{
    initVeltrixResources();
}

void tst_MainWindow::buildsTheModelsFrame_data()
{
    QTest::addColumn<quint16>("productId");
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("frameClass"); // empty: no frames
    QTest::newRow("K8") << SimulatedDevice::ProductK8 << QString() << "MainFrameK8";
    QTest::newRow("Kn builds nothing") << SimulatedDevice::ProductKn << QString() << QString();
    QTest::newRow("K7") << SimulatedDevice::ProductK8 << "K7"
                        << "MainFrameK7";
    QTest::newRow("any other code") << SimulatedDevice::ProductK8 << "default"
                                    << "MainFrame";
}

void tst_MainWindow::buildsTheModelsFrame()
{
    QFETCH(quint16, productId);
    QFETCH(QString, model);
    QFETCH(QString, frameClass);
    Rig rig(productId, model);
    QVERIFY(rig.window->deviceLink()->isOnline());
    QCOMPARE(rig.label()->text(), QStringLiteral("Veltrix Gaming Audio"));
    QCOMPARE(rig.label()->styleSheet(), QStringLiteral("border-image: none;\ncolor: white;"));
    // The style takes effect (a sheet Qt cannot parse would leave the text black).
    rig.label()->ensurePolished();
    QCOMPARE(rig.label()->palette().color(QPalette::WindowText), QColor(Qt::white));
    QCoreApplication::processEvents();
    if (frameClass.isEmpty()) {
        QVERIFY(!rig.window->currentControlFrame());
        QVERIFY(!rig.window->currentPresetFrame());
        QVERIFY(!rig.window->settingsStore());
        // The header stays usable.
        QMetaObject::invokeMethod(rig.window.get(), "on_updateBtn_clicked");
        QVERIFY(rig.window->currentUpdateDialog());
        QVERIFY(rig.window->currentUpdateDialog()->isVisible());
        return;
    }
    CommonFrame *frame = rig.window->currentControlFrame();
    QVERIFY(frame);
    QCOMPARE(QString::fromLatin1(frame->metaObject()->className()), frameClass);
    QVERIFY(frame->isVisibleTo(rig.window.get()));
    QCOMPARE(frame->parentWidget()->objectName(), QStringLiteral("mainFrame"));
    QVERIFY(rig.window->currentPresetFrame());
    QCOMPARE(rig.window->currentPresetFrame()->parentWidget()->objectName(),
        QStringLiteral("systemFrame"));
    QVERIFY(rig.window->settingsStore());
}

// The frame map falls back to the default frame for codes it does not know,
// so a table row without a frame would show the wrong controls silently.
void tst_MainWindow::everyModelWithControlsHasAFrame()
{
    QStringList withControls;
    for (const DeviceModel &model : DeviceModels::all()) {
        if (model.hasControls)
            withControls.append(model.codeText());
    }
    QStringList framed = ModelFrames::codes();
    withControls.sort();
    framed.sort();
    QCOMPARE(framed, withControls);
}

void tst_MainWindow::unplugHidesAndReplugRebuilds()
{
    Rig rig;
    QCoreApplication::processEvents();
    QPointer<CommonFrame> firstFrame = rig.window->currentControlFrame();
    QPointer<SystemFrame> firstBar = rig.window->currentPresetFrame();
    QVERIFY(firstFrame && firstBar);

    rig.replug(false);
    QVERIFY(!rig.window->deviceLink()->isOnline());
    QCOMPARE(rig.label()->styleSheet(), QStringLiteral("border-image: none;\ncolor: gray;"));
    rig.label()->ensurePolished();
    QCOMPARE(rig.label()->palette().color(QPalette::WindowText), QColor(QStringLiteral("gray")));
    // Kept, but disabled and hidden until the next connection.
    QVERIFY(firstFrame && firstBar);
    QVERIFY(!firstFrame->isEnabled());
    QVERIFY(firstFrame->isHidden());
    QVERIFY(firstBar->isHidden());

    rig.replug(true);
    QCOMPARE(rig.label()->styleSheet(), QStringLiteral("border-image: none;\ncolor: white;"));
    QCoreApplication::processEvents();
    QVERIFY(!firstFrame);
    QVERIFY(!firstBar);
    QVERIFY(rig.window->currentControlFrame());
    QVERIFY(rig.window->currentControlFrame()->isEnabled());
    QVERIFY(rig.window->currentPresetFrame());
}

void tst_MainWindow::unplugClosesPresetList()
{
    Rig rig;
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    SystemFrame *bar = rig.window->currentPresetFrame();
    QVERIFY(bar);
    bar->onCustomClicked();
    QVERIFY(bar->presets()->isVisible());

    rig.replug(false);
    QVERIFY(!bar->presets()->isVisible());
}

void tst_MainWindow::adapterThatCannotBeOpenedSaysWhy()
{
    Rig rig;
    rig.sim.setOpenRefused(true);
    rig.replug(false);
    rig.replug(true);
    QVERIFY(rig.window->deviceLink()->isOnline());
    // No controls that would do nothing, a gray label, and the reason.
    QVERIFY(!rig.window->currentControlFrame());
    QVERIFY(!rig.window->currentPresetFrame());
    QCOMPARE(rig.label()->styleSheet(), QStringLiteral("border-image: none;\ncolor: gray;"));
    auto *box = rig.window->findChild<QMessageBox *>(QStringLiteral("openProblem"));
    QVERIFY(box && box->isVisible());
    QVERIFY(box->text().contains(QStringLiteral("udev rule")));
    QVERIFY(box->text().contains(QStringLiteral("close that program")));

    // The rule installed (or the other program closed): the next node change
    // finds it openable and the controls come.
    rig.sim.setOpenRefused(false);
    rig.notifier->notifyDeviceNodesChanged();
    QVERIFY(rig.window->currentControlFrame());
    QVERIFY(rig.window->currentPresetFrame());
    QCOMPARE(rig.label()->styleSheet(), QStringLiteral("border-image: none;\ncolor: white;"));
    QTRY_VERIFY(!rig.window->findChild<QMessageBox *>(QStringLiteral("openProblem")));
}

void tst_MainWindow::sleepClosesAndResumeReconnects()
{
    Rig rig;
    QCoreApplication::processEvents();
    QPointer<CommonFrame> before = rig.window->currentControlFrame();
    rig.notifier->notifyAboutToSleep();
    QVERIFY(!rig.window->deviceLink()->isOnline());
    QVERIFY(before && before->isHidden());
    rig.notifier->notifyResumed();
    QVERIFY(rig.window->deviceLink()->isOnline());
    QCoreApplication::processEvents();
    QVERIFY(!before);
    QVERIFY(rig.window->currentControlFrame());
}

void tst_MainWindow::arrivalWhileOfflineRescans()
{
    Rig rig;
    rig.replug(false);
    rig.sim.setPlugged(true);
    rig.notifier->notifyDeviceInterfaceArrived();
    // Not at once: the node gets a moment to settle.
    QVERIFY(!rig.window->deviceLink()->isOnline());
    QTRY_VERIFY_WITH_TIMEOUT(rig.window->deviceLink()->isOnline(), 5000);
    // A report like the one for an online device leaves the connection alone.
    QTRY_VERIFY(rig.window->currentControlFrame());
    QPointer<CommonFrame> frame = rig.window->currentControlFrame();
    rig.notifier->notifyDeviceInterfaceArrived();
    QTest::qWait(300);
    QVERIFY(frame);
}

void tst_MainWindow::trayClickShows()
{
    Rig rig;
    rig.window->show();
    QMetaObject::invokeMethod(rig.window.get(), "on_minBtn_clicked");
    QVERIFY(!rig.window->isVisible());
    QSystemTrayIcon *tray = rig.window->systemTrayIcon();
    QVERIFY(tray);
    QVERIFY(tray->isVisible());
    QCOMPARE(tray->toolTip(), QStringLiteral("Veltrix Gaming Audio"));
    const QList<QAction *> actions = rig.window->systemTrayMenu()->actions();
    QCOMPARE(actions.first()->text(), QStringLiteral("Launch Veltrix Gaming Audio"));
    QCOMPARE(actions.last()->text(), QStringLiteral("Quit"));
    bool automatic = false;
    for (const QAction *action : actions)
        automatic |= action->text() == QStringLiteral("Automatic presets…");
    QVERIFY(automatic);

    // Through the icon's own signal, as the tray host reports it: a context
    // request leaves the window hidden, a click (all KDE and GNOME send) or
    // a double click brings it back.
    emit tray->activated(QSystemTrayIcon::Context);
    QVERIFY(!rig.window->isVisible());
    emit tray->activated(QSystemTrayIcon::Trigger);
    QVERIFY(rig.window->isVisible());
    QVERIFY(tray->isVisible());
    QMetaObject::invokeMethod(rig.window.get(), "on_minBtn_clicked");
    QVERIFY(!rig.window->isVisible());
    emit tray->activated(QSystemTrayIcon::DoubleClick);
    QVERIFY(rig.window->isVisible());

    // Minimising again reuses the tray; the launch action shows the window.
    QMetaObject::invokeMethod(rig.window.get(), "on_minBtn_clicked");
    QCOMPARE(rig.window->systemTrayIcon(), tray);
    actions.first()->trigger();
    QVERIFY(rig.window->isVisible());
    QVERIFY(rig.exitCodes.isEmpty());
}

void tst_MainWindow::trayQuickActions()
{
    Rig rig;
    QVERIFY(rig.window->deviceLink()->isOnline());
    QMetaObject::invokeMethod(rig.window.get(), "on_minBtn_clicked");
    QMenu *menu = rig.window->systemTrayMenu();
    QVERIFY(menu);
    auto action
        = [menu](const char *name) { return menu->findChild<QAction *>(QLatin1String(name)); };
    QAction *mute = action("micMuteAction");
    QAction *autostart = action("autostartAction");
    QVERIFY(mute && autostart);
    QVERIFY(menu->actions().contains(mute));
    QVERIFY(menu->actions().contains(autostart));

    // The microphone's mute, as the adapter has it.
    AdapterControl *control = rig.window->adapterControl();
    const SettingSpec *muteSpec
        = SettingTable::find(QStringLiteral("K8"), QStringLiteral("mic-mute"));
    QVERIFY(muteSpec);
    auto muted = [&] { return control->value(*muteSpec).toBool(); };
    QTRY_VERIFY(control->isFresh());
    const bool before = muted();
    emit menu->aboutToShow();
    QVERIFY(mute->isEnabled());
    QCOMPARE(mute->isChecked(), before);
    mute->trigger();
    QTRY_COMPARE(muted(), !before);
    mute->setChecked(before); // whatever the menu showed, the adapter decides
    emit menu->aboutToShow();
    QCOMPARE(mute->isChecked(), !before);
    mute->trigger();
    QTRY_COMPARE(muted(), before);

    // The presets under their names, the current one checked; one saved
    // earlier loads from the menu.
    PresetBook *book = control->presets();
    const QStringList names = book->names();
    QCOMPARE(names.size(), 3);
    bool saved = false;
    for (const QString &name : { names.at(1), names.at(0) }) {
        saved = false;
        control->savePreset(name, [&saved](const AdapterControl::Outcome &o) { saved = o.ok(); });
        QTRY_VERIFY(saved);
    }
    emit menu->aboutToShow();
    QAction *second = action("presetAction2");
    QVERIFY(second);
    QCOMPARE(second->text(), names.at(1));
    QVERIFY(action("presetAction1")->isChecked());
    QVERIFY(!second->isChecked());
    QVERIFY(second->isEnabled());
    second->trigger();
    QTRY_COMPARE(book->current(), names.at(1));
    emit menu->aboutToShow();
    QVERIFY(second->isChecked());
    QVERIFY(!action("presetAction1")->isChecked());

    // Start at login: the entry is written and removed, and the check mark
    // follows the file, removed by hand too.
    const QString entry = Autostart::entryPath();
    QFile::remove(entry);
    emit menu->aboutToShow();
    QVERIFY(!autostart->isChecked());
    autostart->trigger();
    QVERIFY(autostart->isChecked());
    QFile file(entry);
    QVERIFY(file.open(QIODevice::ReadOnly));
    QVERIFY(QString::fromUtf8(file.readAll())
                .contains(QStringLiteral("Exec=") + QCoreApplication::applicationFilePath()
                    + QStringLiteral(" --hidden\n")));
    file.close();
    QVERIFY(QFile::remove(entry));
    emit menu->aboutToShow();
    QVERIFY(!autostart->isChecked());
    autostart->trigger();
    QVERIFY(QFileInfo::exists(entry));
    autostart->trigger();
    QVERIFY(!autostart->isChecked());
    QVERIFY(!QFileInfo::exists(entry));
}

void tst_MainWindow::quitConfirmation()
{
    Rig rig;
    QMetaObject::invokeMethod(rig.window.get(), "on_closeBtn_clicked");
    QPointer<QuitDialog> dialog = rig.window->currentQuitDialog();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    QCOMPARE(dialog->message(), QStringLiteral("Are you sure you want to quit?"));
    QVERIFY(dialog->windowFlags().testFlag(Qt::FramelessWindowHint));

    // Cancel and close keep the program running; the dialog is reused.
    QVERIFY(QMetaObject::invokeMethod(dialog, "on_cancelBtn_clicked"));
    QVERIFY(!dialog->isVisible());
    QMetaObject::invokeMethod(rig.window.get(), "on_closeBtn_clicked");
    QCOMPARE(rig.window->currentQuitDialog(), dialog.data());
    QVERIFY(QMetaObject::invokeMethod(dialog, "on_closeBtn_clicked"));
    QVERIFY(rig.exitCodes.isEmpty());
    QVERIFY(rig.window->deviceLink());

    // OK ends with code 0, after letting go of everything.
    QMetaObject::invokeMethod(rig.window.get(), "on_closeBtn_clicked");
    QVERIFY(QMetaObject::invokeMethod(dialog, "on_okBtn_clicked"));
    QCOMPARE(rig.exitCodes, QList<int> { 0 });
    QVERIFY(!rig.window->deviceLink());
    QVERIFY(!rig.window->currentControlFrame());
    QVERIFY(!rig.window->settingsStore());
    QTRY_VERIFY(!dialog);
    // Late notifications after quitting find nothing to act on.
    rig.notifier->notifyDeviceNodesChanged();
    rig.notifier->notifyResumed();
}

void tst_MainWindow::trayQuitEndsWithoutAsking()
{
    Rig rig;
    QMetaObject::invokeMethod(rig.window.get(), "on_minBtn_clicked");
    QPointer<QMenu> menu = rig.window->systemTrayMenu();
    menu->actions().last()->trigger();
    QCOMPARE(rig.exitCodes, QList<int> { 0 });
    QVERIFY(!rig.window->currentQuitDialog());
    QVERIFY(!rig.window->systemTrayIcon());
    QTRY_VERIFY(!menu);
}

// While an update runs, Quit (tray or close button) asks first; confirmed
// from inside a download step's pause, quitting frees nothing that step
// still uses (AddressSanitizer watches).
void tst_MainWindow::quitDuringDownloadAsksFirst()
{
    Rig rig;
    SimulatedBootLoader loader;
    loader.setFault(SimulatedBootLoader::SplitReplies);
    const QString port = loader.start();
    QVERIFY(!port.isEmpty());
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("fw.bin"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(QByteArray(300 * 1024, '\x5a'));
    file.close();

    QMetaObject::invokeMethod(rig.window.get(), "on_updateBtn_clicked");
    UpdateDialog *dialog = rig.window->currentUpdateDialog();
    QVERIFY(dialog);
    dialog->loadFile(path);
    FirmwareDownloader *downloader = dialog->downloader();
    downloader->setPortFinder([port] { return QStringList { port }; });
    dialog->startBurning();
    QTRY_VERIFY(downloader->blocksSent() > 2);
    QVERIFY(rig.window->isUpdateRunning());

    QMetaObject::invokeMethod(rig.window.get(), "on_minBtn_clicked");
    rig.window->systemTrayMenu()->actions().last()->trigger();
    QVERIFY(rig.exitCodes.isEmpty());
    QuitDialog *question = rig.window->currentQuitDialog();
    QVERIFY(question);
    QVERIFY(question->isVisible());
    QVERIFY(question->message().contains(QStringLiteral("boot loader")));

    QTimer inPause;
    inPause.setInterval(0);
    connect(&inPause, &QTimer::timeout, question, [&] {
        if (!downloader->isInStep())
            return;
        inPause.stop();
        QVERIFY(QMetaObject::invokeMethod(question, "on_okBtn_clicked"));
    });
    inPause.start();
    QTRY_COMPARE(rig.exitCodes, QList<int> { 0 });
    QVERIFY(!rig.window->currentUpdateDialog());
    // The step unwinds and nothing more goes out.
    const int blocks = loader.blocksReceived();
    QTest::qWait(200);
    QCOMPARE(loader.blocksReceived(), blocks);
    QVERIFY(!loader.transferComplete());

    // Without an update the question is the plain one again.
    Rig quiet;
    QMetaObject::invokeMethod(quiet.window.get(), "on_closeBtn_clicked");
    QCOMPARE(quiet.window->currentQuitDialog()->message(),
        QStringLiteral("Are you sure you want to quit?"));
}

void tst_MainWindow::minimisesWithoutTray()
{
    Rig rig;
    rig.trayAvailable = false;
    rig.window->show();
    QMetaObject::invokeMethod(rig.window.get(), "on_minBtn_clicked");
    QVERIFY(rig.window->isVisible());
    QVERIFY(rig.window->isMinimized());
    QVERIFY(!rig.window->systemTrayIcon());
}

// Hidden in the tray the link polls at the quiet pace; any window of the
// program on screen (the main one, a dialog) brings the live pace back, and
// showing the window polls at once. Both pauses are far longer than the
// test, so a poll seen here is one the show asked for.
void tst_MainWindow::hiddenInTheTrayPollsQuietly()
{
    Rig rig;
    Device *device = rig.window->deviceLink();
    device->setIdlePause(24 * 3600 * 1000);
    device->setQuietPause(24 * 3600 * 1000);
    auto reads = [&rig] {
        int n = 0;
        for (const SimulatedDevice::Request &r : rig.sim.requests())
            n += r.command == Command::Read;
        return n;
    };
    rig.window->show();
    QTRY_VERIFY(reads() > 0);
    QCOMPARE(device->pollPace(), Device::PollPace::Live);

    QMetaObject::invokeMethod(rig.window.get(), "on_minBtn_clicked");
    QTRY_COMPARE(device->pollPace(), Device::PollPace::Quiet);
    QMetaObject::invokeMethod(rig.window.get(), "on_closeBtn_clicked");
    QTRY_COMPARE(device->pollPace(), Device::PollPace::Live);
    QVERIFY(QMetaObject::invokeMethod(rig.window->currentQuitDialog(), "on_cancelBtn_clicked"));
    QTRY_COMPARE(device->pollPace(), Device::PollPace::Quiet);

    int last = -1;
    QTRY_VERIFY([&] {
        const int now = reads();
        return std::exchange(last, now) == now;
    }());
    rig.window->onSystemTrayActivated(QSystemTrayIcon::DoubleClick);
    QCOMPARE(device->pollPace(), Device::PollPace::Live);
    QTRY_VERIFY(reads() > last);
}

void tst_MainWindow::startsOfflineWithoutDevice()
{
    SimulatedDevice sim;
    sim.setPlugged(false);
    SimulatedTransport transport(&sim);
    auto *notifier = new ManualDeviceNotifier;
    MainWindowEnvironment env;
    env.transport = &transport;
    env.notifier = notifier;
    MainWindow window(env);
    QVERIFY(notifier->isStarted());
    QVERIFY(!window.deviceLink()->isOnline());
    auto *label = FORM_CHILD(QLabel, &window, QStringLiteral("devLabel"));
    QCOMPARE(label->text(), QStringLiteral("Veltrix Gaming Audio"));
    QCOMPARE(label->styleSheet(), QStringLiteral("border-image: none;\ncolor: gray;"));
    // The language switch works without an adapter, like the update button.
    QVERIFY(FORM_CHILD(QWidget, &window, QStringLiteral("languageBtn"))->isVisibleTo(&window));
    // The debug view is built hidden once the window has painted.
    QVERIFY(!window.findChild<QWidget *>(QStringLiteral("debugInf")));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(window.findChild<QWidget *>(QStringLiteral("debugInf")));
    QVERIFY(!window.findChild<QWidget *>(QStringLiteral("debugInf"))->isVisibleTo(&window));
    QCoreApplication::processEvents();
    QVERIFY(!window.currentControlFrame());
}

// With no controls to show, the panel says in words what is the case, and
// says it again when the adapter leaves.
void tst_MainWindow::emptyPanelSaysWhy()
{
    const auto note = [](const Rig &rig) {
        auto *label = rig.window->findChild<QLabel *>(QStringLiteral("panelNote"));
        return label->isVisibleTo(rig.window.get()) ? label->text() : QString();
    };
    Rig kn(SimulatedDevice::ProductKn);
    QVERIFY(kn.window->deviceLink()->isOnline());
    QVERIFY(note(kn).contains(QLatin1String("firmware can still be updated")));
    kn.replug(false);
    QVERIFY(note(kn).startsWith(QLatin1String("No adapter connected")));

    Rig k8;
    QVERIFY(note(k8).isEmpty());
    k8.replug(false);
    QVERIFY(note(k8).startsWith(QLatin1String("No adapter connected")));
    QVERIFY(!k8.window->currentControlFrame()->isVisibleTo(k8.window.get()));
    k8.replug(true);
    QVERIFY(note(k8).isEmpty());
}

void tst_MainWindow::dragMovesWindow()
{
    Rig rig;
    rig.window->move(100, 100);
    rig.window->show();
    QVERIFY(QTest::qWaitForWindowExposed(rig.window.get()));
    const QPoint start = rig.window->frameGeometry().topLeft();
    const QPoint inside(450, 20);
    QMouseEvent press(QEvent::MouseButtonPress, inside, rig.window->mapToGlobal(inside),
        Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rig.window.get(), &press);
    const QPoint to = inside + QPoint(30, 40);
    QMouseEvent move(QEvent::MouseMove, to, rig.window->mapToGlobal(inside) + QPoint(30, 40),
        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rig.window.get(), &move);
    QCOMPARE(rig.window->frameGeometry().topLeft(), start + QPoint(30, 40));
    QMouseEvent release(QEvent::MouseButtonRelease, to, rig.window->mapToGlobal(to), Qt::LeftButton,
        Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(rig.window.get(), &release);
    // Moves after the release leave the window where it is.
    QMouseEvent after(QEvent::MouseMove, to, rig.window->mapToGlobal(to) + QPoint(50, 50),
        Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(rig.window.get(), &after);
    QCOMPARE(rig.window->frameGeometry().topLeft(), start + QPoint(30, 40));
}

// A damaged settings file and a failed save both reach the user as a
// message in the window, and the window goes on working.
void tst_MainWindow::settingsProblemsAreShownInWords()
{
    const QString dir = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Veltrix/Veltrix Gaming Audio");
    QDir(dir).removeRecursively();
    QVERIFY(QDir().mkpath(dir));
    const QString path = dir + QStringLiteral("/Settings.xml");
    {
        QFile damaged(path);
        QVERIFY(damaged.open(QIODevice::WriteOnly));
        damaged.write("<device><setting id=\"default\"><echo>");
    }
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^load: .* not used: ")));
    Rig rig;
    QMessageBox *box = rig.window->settingsProblemBox();
    QVERIFY(box);
    QVERIFY(box->isVisible());
    QVERIFY(!box->isModal());
    QVERIFY2(box->text().contains(QStringLiteral("Settings.xml.bad")), qPrintable(box->text()));

    // The save first keeps the damaged file aside, then writes a new one.
    QVERIFY(rig.window->currentControlFrame());
    QMetaObject::invokeMethod(rig.window->currentControlFrame(), "on_saveBtn_clicked");
    QVERIFY(QFileInfo(path + QStringLiteral(".bad")).isFile());
    QVERIFY(QFileInfo(path).isFile());

    // A save that cannot replace the file says so in the same message.
    const QString victim = dir + QStringLiteral("/victim");
    QVERIFY(QFile::rename(path, victim));
    QVERIFY(QFile::link(victim, path));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("symbolic link")));
    QMetaObject::invokeMethod(rig.window->currentControlFrame(), "on_saveBtn_clicked");
    QCOMPARE(rig.window->settingsProblemBox(), box);
    QVERIFY2(box->text().contains(QStringLiteral("could not be saved")), qPrintable(box->text()));
    QVERIFY(QFileInfo(path).isSymLink());
    QDir(dir).removeRecursively();
}

QTEST_MAIN(tst_MainWindow)
#include "tst_mainwindow.moc"
