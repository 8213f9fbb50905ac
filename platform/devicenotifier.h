#pragma once

#include <QObject>
#include <QString>

// What the operating system tells the main window about devices and power.
// The main window reacts to these the same way whatever produces them: the
// udev/logind notifier in the real program, a hand-driven one in the demo
// and the tests.
class DeviceNotifier : public QObject {
    Q_OBJECT

public:
    using QObject::QObject;

    // Starts listening. Returns false when no source could be registered;
    // the program then goes on and only notices devices through explicit
    // rescans.
    virtual bool start() = 0;

signals:
    // Some device node appeared or went away (also the only sign of removal).
    void deviceNodesChanged();
    // A USB device (HID interface) arrived.
    void deviceInterfaceArrived();
    // A serial port arrived; `portName` is its device node, e.g. "/dev/ttyACM0".
    void serialPortArrived(const QString &portName);
    // The system is about to suspend; the device handle should be let go.
    void aboutToSleep();
    // The system has woken up.
    void resumed();
};

// A notifier that reports only what its owner tells it to. The demo uses it
// to announce its simulated boot loader; tests drive the window with it.
class ManualDeviceNotifier : public DeviceNotifier {
    Q_OBJECT

public:
    using DeviceNotifier::DeviceNotifier;

    bool start() override
    {
        m_started = true;
        return true;
    }
    bool isStarted() const { return m_started; }

    void notifyDeviceNodesChanged() { emit deviceNodesChanged(); }
    void notifyDeviceInterfaceArrived() { emit deviceInterfaceArrived(); }
    void notifySerialPortArrived(const QString &portName) { emit serialPortArrived(portName); }
    void notifyAboutToSleep() { emit aboutToSleep(); }
    void notifyResumed() { emit resumed(); }

private:
    bool m_started = false;
};
