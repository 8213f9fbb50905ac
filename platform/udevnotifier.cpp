#include "platform/udevnotifier.h"

#include "platform/logcategories.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusUnixFileDescriptor>
#include <QSocketNotifier>
#include <QTimer>

#include <libudev.h>
#include <unistd.h>

namespace {
// Long enough to gather the events of one plug-in, short enough that the
// label follows the plug at once.
constexpr int NodesChangedDelayMs = 100;

QString fromUdev(const char *text)
{
    return text ? QString::fromUtf8(text) : QString();
}
} // namespace

UdevNotifier::UdevNotifier(QObject *parent)
    : DeviceNotifier(parent)
    , m_nodesChangedTimer(new QTimer(this))
{
    m_nodesChangedTimer->setSingleShot(true);
    m_nodesChangedTimer->setInterval(NodesChangedDelayMs);
    connect(m_nodesChangedTimer, &QTimer::timeout, this, &DeviceNotifier::deviceNodesChanged);
}

UdevNotifier::~UdevNotifier()
{
    releaseSleepDelayLock();
    // Before the monitor closes the socket the notifier watches.
    delete m_socketNotifier;
    if (m_monitor)
        udev_monitor_unref(m_monitor);
    if (m_udev)
        udev_unref(m_udev);
}

bool UdevNotifier::start()
{
    // Both sources are tried; either failure is reported on its own.
    const bool udevOk = startUdev();
    if (!udevOk)
        qCDebug(lcPlatform) << "注册失败";
    const bool logindOk = startLogind();
    if (!logindOk)
        qCDebug(lcPlatform) << "注册失败";
    return udevOk || logindOk;
}

bool UdevNotifier::startUdev()
{
    if (m_monitor)
        return true;
    m_udev = udev_new();
    if (!m_udev)
        return false;
    m_monitor = udev_monitor_new_from_netlink(m_udev, "udev");
    if (!m_monitor)
        return false;
    const char *subsystems[] = { "hidraw", "usb", "tty" };
    for (const char *subsystem : subsystems) {
        if (udev_monitor_filter_add_match_subsystem_devtype(m_monitor, subsystem, nullptr) < 0)
            return false;
    }
    if (udev_monitor_enable_receiving(m_monitor) < 0)
        return false;
    const int fd = udev_monitor_get_fd(m_monitor);
    if (fd < 0)
        return false;
    m_socketNotifier = new QSocketNotifier(fd, QSocketNotifier::Read);
    connect(m_socketNotifier, &QSocketNotifier::activated, this, &UdevNotifier::readUdevEvents);
    return true;
}

bool UdevNotifier::startLogind()
{
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected())
        return false;
    if (!bus.connect(QStringLiteral("org.freedesktop.login1"),
            QStringLiteral("/org/freedesktop/login1"),
            QStringLiteral("org.freedesktop.login1.Manager"), QStringLiteral("PrepareForSleep"),
            this, SLOT(onPrepareForSleep(bool))))
        return false;
    takeSleepDelayLock();
    return true;
}

void UdevNotifier::takeSleepDelayLock()
{
    if (m_sleepLockFd >= 0)
        return;
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.login1"),
        QStringLiteral("/org/freedesktop/login1"), QStringLiteral("org.freedesktop.login1.Manager"),
        QStringLiteral("Inhibit"));
    call << QStringLiteral("sleep") << QStringLiteral("Veltrix Gaming Audio")
         << QStringLiteral("Closing the audio adapter") << QStringLiteral("delay");
    // Asynchronous: a slow bus must not hold up start-up or wake-up.
    auto *watcher = new QDBusPendingCallWatcher(QDBusConnection::systemBus().asyncCall(call), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this](QDBusPendingCallWatcher *finished) {
            finished->deleteLater();
            const QDBusPendingReply<QDBusUnixFileDescriptor> reply = *finished;
            if (reply.isError() || !reply.value().isValid() || m_sleepLockFd >= 0)
                return; // sleep then simply does not wait for us
            m_sleepLockFd = ::dup(reply.value().fileDescriptor());
        });
}

void UdevNotifier::releaseSleepDelayLock()
{
    if (m_sleepLockFd >= 0) {
        ::close(m_sleepLockFd);
        m_sleepLockFd = -1;
    }
}

void UdevNotifier::onPrepareForSleep(bool start)
{
    if (start) {
        emit aboutToSleep();
        // The receivers ran directly: the adapter is closed, sleep may go on.
        releaseSleepDelayLock();
    } else {
        takeSleepDelayLock();
        emit resumed();
    }
}

void UdevNotifier::readUdevEvents()
{
    // The socket is non-blocking: drain everything that is queued.
    while (udev_device *dev = udev_monitor_receive_device(m_monitor)) {
        const QString action = fromUdev(udev_device_get_action(dev));
        const QString subsystem = fromUdev(udev_device_get_subsystem(dev));
        const QString devtype = fromUdev(udev_device_get_devtype(dev));
        const QString node = fromUdev(udev_device_get_devnode(dev));
        udev_device_unref(dev);

        // A hidraw "change" is what re-triggering udev after installing the
        // program's rule sends: a node we could not open may open now.
        if (action == QLatin1String("add") || action == QLatin1String("remove")
            || (action == QLatin1String("change") && subsystem == QLatin1String("hidraw")))
            m_nodesChangedTimer->start();
        if (action != QLatin1String("add"))
            continue;
        if (subsystem == QLatin1String("hidraw")
            || (subsystem == QLatin1String("usb") && devtype == QLatin1String("usb_device")))
            emit deviceInterfaceArrived();
        else if (subsystem == QLatin1String("tty") && !node.isEmpty())
            emit serialPortArrived(node);
    }
}
