#pragma once

#include <QString>

// Marks that a firmware download runs in this process, so that a new start
// of the program, which ends a running instance when it cannot reach it over
// the session bus, leaves that one alone. An advisory lock (flock) on a file
// of the user's runtime folder: it goes with the process however the process
// ends, so a crash never leaves a stale mark.
class DownloadLock {
public:
    DownloadLock() = default;
    ~DownloadLock();
    DownloadLock(const DownloadLock &) = delete;
    DownloadLock &operator=(const DownloadLock &) = delete;

    // $XDG_RUNTIME_DIR/veltrix-gaming-audio.download, or a file of this
    // user's own in /tmp when there is no runtime folder.
    static QString path();
    // Whether some process holds the lock now.
    static bool isHeld();

    // Takes the lock; false when the file cannot be used (a link, someone
    // else's file) or another process holds it.
    bool acquire();
    void release();
    bool isAcquired() const { return m_fd >= 0; }

private:
    int m_fd = -1;
};
