#pragma once

#include "app/mainwindow.h"

#include <QObject>
#include <QString>

#include <memory>

class ManualDeviceNotifier;
class SimulatedBootLoader;
class SimulatedDevice;
class SimulatedTransport;

// The program on a simulated adapter: the adapter answers like the real one,
// and its boot request brings up a simulated boot loader on a pseudo-terminal
// whose arrival is announced like a plugged-in port, so a firmware update
// runs end to end. Built for the demo program and its tests.
class DemoSession : public QObject {
    Q_OBJECT

public:
    struct Options {
        // A model code of the model table (DeviceModels::codes()).
        QString model = QStringLiteral("K8");
        bool wander = false;
    };

    // Null when the model is not in the model table.
    static std::unique_ptr<DemoSession> create(const Options &options);
    ~DemoSession() override;

    // The environment to build the main window with. Its notifier is handed
    // over once; call this once.
    MainWindowEnvironment environment();

    SimulatedDevice *device() const { return m_device.get(); }
    SimulatedBootLoader *bootLoader() const { return m_bootLoader.get(); }
    ManualDeviceNotifier *notifier() const { return m_notifier; }

private:
    explicit DemoSession(const Options &options);
    void onBootRequested();
    void onTransferFinished();

    Options m_options;
    std::unique_ptr<SimulatedDevice> m_device;
    std::unique_ptr<SimulatedTransport> m_transport;
    std::unique_ptr<SimulatedBootLoader> m_bootLoader;
    // Owned by the window once environment() has been called.
    ManualDeviceNotifier *m_notifier;
    bool m_notifierHandedOver = false;
};
