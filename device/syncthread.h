#pragma once

#include <QThread>

class SyncEngine;

// Runs one step of the Device's synchronisation after another until it is
// marked to end. Between steps it pauses (20 ms by default) unless writes are
// pending; a write queued during the pause ends it at once.
class SyncThread : public QThread {
    Q_OBJECT

public:
    explicit SyncThread(SyncEngine *engine);

protected:
    void run() override;

private:
    SyncEngine *m_engine;
};
