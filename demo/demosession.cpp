#include "demo/demosession.h"

#include "device/devicemodels.h"
#include "platform/devicenotifier.h"
#include "simulator/bootloader/simulatedbootloader.h"
#include "simulator/hiddevice/simulateddevice.h"
#include "update/firmwaredownloader.h"
#include "update/updatedialog.h"

#include <QTimer>

namespace {
// A real boot loader enumerates a moment after the adapter leaves the bus.
constexpr int PortArrivalDelayMs = 300;
// And the adapter comes back a moment after the boot loader is done.
constexpr int ReplugDelayMs = 800;

// A model without a product id of its own is shown on the first adapter of
// the table that synchronises; the window is told which frame to show.
quint16 simulatedProductId(const DeviceModel &model)
{
    if (model.productId)
        return model.productId;
    for (const DeviceModel &other : DeviceModels::all()) {
        if (other.productId && other.synchronises)
            return other.productId;
    }
    return 0;
}
} // namespace

std::unique_ptr<DemoSession> DemoSession::create(const Options &options)
{
    if (!DeviceModels::byCode(options.model))
        return nullptr;
    return std::unique_ptr<DemoSession>(new DemoSession(options));
}

DemoSession::DemoSession(const Options &options)
    : m_options(options)
    , m_device(std::make_unique<SimulatedDevice>(
          simulatedProductId(*DeviceModels::byCode(options.model))))
    , m_transport(std::make_unique<SimulatedTransport>(m_device.get()))
    , m_bootLoader(std::make_unique<SimulatedBootLoader>())
    , m_notifier(new ManualDeviceNotifier)
{
    if (options.wander)
        m_device->setWander(true);
    connect(m_device.get(), &SimulatedDevice::bootRequested, this, &DemoSession::onBootRequested);
    connect(m_bootLoader.get(), &SimulatedBootLoader::transferFinished, this,
        &DemoSession::onTransferFinished, Qt::QueuedConnection);
}

DemoSession::~DemoSession()
{
    m_bootLoader->stop();
    if (!m_notifierHandedOver)
        delete m_notifier;
}

MainWindowEnvironment DemoSession::environment()
{
    MainWindowEnvironment env;
    env.transport = m_transport.get();
    if (!m_notifierHandedOver) {
        env.notifier = m_notifier;
        m_notifierHandedOver = true;
    }
    if (!DeviceModels::byCode(m_options.model)->productId)
        env.modelOverride = m_options.model;
    SimulatedBootLoader *loader = m_bootLoader.get();
    env.isBootLoaderPort = [loader](const QString &portName) {
        return loader->isRunning() && portName == loader->portName();
    };
    // The simulated port needs no serial driver on this machine.
    env.checkDriver = false;
    env.updateDialogCreated = [loader](UpdateDialog *dialog) {
        dialog->downloader()->setPortFinder([loader] {
            return loader->isRunning() ? QStringList { loader->portName() } : QStringList();
        });
    };
    return env;
}

void DemoSession::onBootRequested()
{
    // The adapter has left the bus; the system would say so.
    QTimer::singleShot(0, m_notifier, [this] { m_notifier->notifyDeviceNodesChanged(); });
    m_bootLoader->stop();
    const QString port = m_bootLoader->start();
    if (port.isEmpty())
        return;
    QTimer::singleShot(PortArrivalDelayMs, m_notifier,
        [this, port] { m_notifier->notifySerialPortArrived(port); });
}

void DemoSession::onTransferFinished()
{
    QTimer::singleShot(ReplugDelayMs, this, [this] {
        m_bootLoader->stop();
        m_device->setPlugged(true);
        m_notifier->notifyDeviceNodesChanged();
    });
}
