#include "device/syncthread.h"

#include "device/device.h"

SyncThread::SyncThread(Device *device)
    : m_device(device)
{
}

void SyncThread::run()
{
    while (!m_device->syncStopRequested()) {
        m_device->syncOnce();
        m_device->idlePause(); // returns at once when a stop is requested
    }
}
