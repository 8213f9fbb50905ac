#pragma once

#include "platform/devicenotifier.h"

class QSocketNotifier;
class QTimer;
struct udev;
struct udev_monitor;

// Kernel device events through a libudev monitor (hidraw, usb and tty) and
// suspend/resume through logind's PrepareForSleep signal on the system bus.
// Either source may be missing (no udev in a container, no system bus): the
// other still works, and each failure writes one debug line.
class UdevNotifier : public DeviceNotifier {
    Q_OBJECT

public:
    explicit UdevNotifier(QObject *parent = nullptr);
    ~UdevNotifier() override;

    bool start() override;

private slots:
    // Connected by name through QtDBus, which only offers string connections.
    void onPrepareForSleep(bool start);

private:
    bool startUdev();
    bool startLogind();
    // A delay lock makes logind wait (briefly) until the adapter has been
    // let go before the system sleeps; it is taken again after each wake.
    void takeSleepDelayLock();
    void releaseSleepDelayLock();
    void readUdevEvents();

    udev *m_udev = nullptr;
    udev_monitor *m_monitor = nullptr;
    QSocketNotifier *m_socketNotifier = nullptr;
    // One plug-in produces a burst of kernel events (usb device, interfaces,
    // hidraw, tty); they are folded into one deviceNodesChanged.
    QTimer *m_nodesChangedTimer = nullptr;
    int m_sleepLockFd = -1;
};
