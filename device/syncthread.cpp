#include "device/syncthread.h"

#include "device/device.h"

namespace {
// Pause between two steps when no write is pending. A poll costs one round
// trip per watched register; polling back to back would keep the adapter's
// HID endpoint (and a CPU core) busy for nothing, while a much longer pause
// makes changes made on the device itself show late. A queued write ends the
// pause at once, so it does not add to the latency of user changes.
constexpr int IdlePauseMs = 20;
}

SyncThread::SyncThread(Device *device)
    : m_device(device)
{
}

void SyncThread::run()
{
    while (!m_device->syncStopRequested()) {
        m_device->syncOnce();
        if (m_device->syncStopRequested())
            break;
        m_device->idlePause(IdlePauseMs);
    }
}
