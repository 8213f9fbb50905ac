#pragma once

#include <QThread>

class Device;

// Runs Device::syncOnce() in a loop until the Device marks it to end. Between
// steps it pauses (20 ms by default) unless writes are pending; a write queued during the
// pause ends it at once.
class SyncThread : public QThread {
    Q_OBJECT

public:
    explicit SyncThread(Device *device);

protected:
    void run() override;

private:
    Device *m_device;
};
