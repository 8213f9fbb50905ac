/*
 * Device connects the program to the adapter, mostly by forwarding to the SyncEngine it builds on
 * the given transport. The engine holds the write queue, the register cache, the watch list and
 * the connection state. Device itself keeps discovery, the single-shot timer that starts
 * synchronisation, and the OnlyChanges count it passes on with each register change. The path runs
 * from scanDevice, which enumerates and asks the engine to reconnect, to the timer arming, and
 * then to onSyncTimeout, which starts the engine's sync.
 */
#include "device/device.h"

#include "device/devicemodels.h"
#include "device/syncengine.h"

#include <QTimer>

#include <algorithm>

Device::Device(HidTransport *transport, QObject *parent)
    : QObject(parent)
    , m_transport(transport)
    , m_engine(std::make_unique<SyncEngine>(this, transport))
{
    // Single-shot, so one discovery arms one start; a later scanDevice calls start again, which
    // restarts a timer that is still running.
    syncTimer = new QTimer(this);
    syncTimer->setSingleShot(true);
    connect(syncTimer, &QTimer::timeout, this, &Device::onSyncTimeout);
}

Device::~Device() = default;

Device::Outcome Device::exchange(uint command, uint item, uint value)
{
    return m_engine->exchange(command, item, value);
}

bool Device::transact(uint command, uint item, uint value)
{
    // Refused and LinkFault both become false; callers that need the reason use exchange().
    return exchange(command, item, value) == Outcome::Done;
}

quint32 Device::registerValue(uint item) const
{
    return m_engine->registerValue(item);
}

bool Device::enterBootMode()
{
    return transact(Command::EnterBoot, 0, 0);
}

bool Device::saveDefaults()
{
    return transact(Command::StoreDefaults, 0, 0);
}

void Device::modifyRegister(uint item, quint32 keepMask, quint32 bits)
{
    // Any live OnlyChanges guard turns on the comparison; nested guards only raise the count.
    m_engine->modifyRegister(item, keepMask, bits, m_onlyChanges > 0);
}

void Device::queueWrite(uint item, uint value)
{
    m_engine->queueWrite(item, value);
}

bool Device::hasPendingWrites() const
{
    return m_engine->pendingWriteCount() > 0;
}

int Device::pendingWriteCount() const
{
    return m_engine->pendingWriteCount();
}

QVector<QPair<uint, quint32>> Device::queuedWrites() const
{
    return m_engine->queuedWrites();
}

bool Device::isWriteQueued(uint item) const
{
    return m_engine->isWriteQueued(item);
}

quint64 Device::lastWriteSerial() const
{
    return m_engine->lastWriteSerial();
}

uint Device::watchSetting(uint kind, uint band)
{
    const uint item = registerOfKind(kind, band);
    // registerOfKind gives InvalidItem (far above Count) for a band outside its bank, so this one
    // check covers it and nothing is watched.
    if (item >= Register::Count)
        return InvalidItem;
    m_engine->watch(item);
    return item;
}

void Device::syncOnce()
{
    m_engine->syncOnce();
}

void Device::scanDevice()
{
    // An empty list is an answer too: on a machine whose only HID device is
    // the adapter, its leaving empties the list.
    const QVector<HidDeviceInfo> list = m_transport->enumerate();
    // The first entry with the vendor id and a product id from the model table wins; other
    // vendors' devices and unknown products are skipped.
    const auto adapter = std::find_if(list.cbegin(), list.cend(), [](const HidDeviceInfo &entry) {
        return entry.vendorId == DeviceId::Vendor && DeviceModels::byProductId(entry.productId);
    });
    const bool found = adapter != list.cend();
    // With no match, a null model and an empty info tell the engine that the adapter is gone.
    const HidDeviceInfo match = found ? *adapter : HidDeviceInfo {};
    const DeviceModel *model = found ? DeviceModels::byProductId(match.productId) : nullptr;
    // The sync start is armed only when the engine's reconnect returns true.
    if (m_engine->reconnect(model, match))
        syncTimer->start(m_syncStartDelay);
}

void Device::closeDevice()
{
    m_engine->close();
}

void Device::onSyncTimeout()
{
    m_engine->startSync();
}

bool Device::isOnline() const
{
    return m_engine->isOnline();
}

bool Device::isOpenFailed() const
{
    return m_engine->isOpenFailed();
}

QString Device::model() const
{
    return m_engine->model();
}

QString Device::name() const
{
    return QStringLiteral("Veltrix Gaming Audio");
}

HidDeviceInfo Device::info() const
{
    return m_engine->info();
}

void Device::setSyncStartDelay(int milliseconds)
{
    // Negative values clamp to zero, for example -5 becomes 0, so the sync timer fires on the next
    // event loop turn.
    m_syncStartDelay = qMax(0, milliseconds);
}

int Device::syncStartDelay() const
{
    return m_syncStartDelay;
}

void Device::setIdlePause(int milliseconds)
{
    m_engine->setIdlePause(milliseconds);
}

void Device::setPollPace(PollPace pace)
{
    // Only Quiet sets the engine quiet; Live clears it.
    m_engine->setQuiet(pace == PollPace::Quiet);
}

Device::PollPace Device::pollPace() const
{
    return m_engine->isQuiet() ? PollPace::Quiet : PollPace::Live;
}

void Device::setQuietPause(int milliseconds)
{
    m_engine->setQuietPause(milliseconds);
}

void Device::pollNow()
{
    m_engine->pollNow();
}

QThread *Device::syncThread() const
{
    return m_engine->thread();
}

bool Device::isSynchronising() const
{
    return m_engine->isSynchronising();
}
