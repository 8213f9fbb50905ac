#include "device/syncthread.h"

#include "device/syncengine.h"

SyncThread::SyncThread(SyncEngine *engine)
    : m_engine(engine)
{
}

void SyncThread::run()
{
    while (!m_engine->syncStopRequested()) {
        m_engine->syncOnce();
        m_engine->idlePause(); // returns at once when a stop is requested
    }
}
