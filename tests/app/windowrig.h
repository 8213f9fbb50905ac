/*
 * Builds a main window wired to a simulated device and a manually driven device notifier, so tests
 * can open its windows the way a user's button clicks do. The window gets an environment that
 * skips the driver check, records exit codes instead of ending the process, and answers the tray
 * question with a fixed value.
 */
#pragma once

#include "app/mainwindow.h"
#include "frames/autopresetsdialog.h"
#include "frames/mainframe.h"
#include "frames/mainframek8.h"
#include "platform/devicenotifier.h"
#include "simulator/hiddevice/simulateddevice.h"
#include "update/updatedialog.h"

#include <QString>

#include <memory>

// The main window on a simulated adapter of the given model, for tests that
// open its windows the way a user's clicks do.
struct WindowRig {
    // The simulated device is always the K8 product; the model the window presents comes from
    // modelOverride.
    explicit WindowRig(const QString &model, bool trayAvailable = false)
        : sim(SimulatedDevice::ProductK8)
        , transport(&sim)
    {
        MainWindowEnvironment env;
        env.transport = &transport;
        env.notifier = new ManualDeviceNotifier;
        env.modelOverride = model;
        env.checkDriver = false;
        // The lambda captures this, so the rig must outlive the window; window is declared last
        // and so is destroyed first.
        env.exitProcess = [this](int code) { exitCodes.append(code); };
        env.trayAvailable = [trayAvailable] { return trayAvailable; };
        window = std::make_unique<MainWindow>(env);
    }

    template <class Frame> Frame *frame() const
    {
        // qobject_cast yields null when the current control frame is of another class, which open
        // uses to tell the models apart.
        return qobject_cast<Frame *>(window->currentControlFrame());
    }

    // Opens one of the windows ("main", "echo", "equalizer", "quit",
    // "defaults", "update", "automatic") through the button that opens it;
    // null when the model has no such window.
    QWidget *open(const QString &which)
    {
        MainWindow *main = window.get();
        auto *k8 = frame<MainFrameK8>();
        auto *classic = frame<MainFrame>();
        if (which == QLatin1String("main"))
            return main;
        if (which == QLatin1String("quit")) {
            // invokeMethod on an object of this thread calls the slot directly, so the window it
            // opens can be read straight afterwards.
            QMetaObject::invokeMethod(main, "on_closeBtn_clicked");
            return main->currentQuitDialog();
        }
        if (which == QLatin1String("update")) {
            QMetaObject::invokeMethod(main, "on_updateBtn_clicked");
            return main->currentUpdateDialog();
        }
        if (which == QLatin1String("automatic")) {
            QMetaObject::invokeMethod(main, "on_autoBtn_clicked");
            return main->autoPresetsDialog();
        }
        if (which == QLatin1String("echo") && k8) {
            QMetaObject::invokeMethod(k8, "on_setBtn_clicked");
            return k8->echo();
        }
        if (which == QLatin1String("defaults") && k8) {
            QMetaObject::invokeMethod(k8, "on_defaultBtn_clicked");
            return k8->defaultConfirmation();
        }
        if (which == QLatin1String("equalizer") && (k8 || classic)) {
            QMetaObject::invokeMethod(
                k8 ? static_cast<QObject *>(k8) : classic, "on_eqBtn_clicked");
            // The casts give each conditional operator a common type across the two frame classes.
            return k8 ? static_cast<QWidget *>(k8->equalizer()) : classic->equalizer();
        }
        return nullptr;
    }

    // Declared before transport, which holds its address, and before window, so both exist when
    // the window is built and outlive it.
    SimulatedDevice sim;
    SimulatedTransport transport;
    QList<int> exitCodes;
    std::unique_ptr<MainWindow> window;
};
