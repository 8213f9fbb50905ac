#include "platform/downloadlock.h"

#include <QFile>

#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Opens the lock file without following a link someone may have put in its
// place, and only when it is this user's regular file.
int openLockFile(int flags)
{
    const int fd = ::open(QFile::encodeName(DownloadLock::path()).constData(),
        flags | O_NOFOLLOW | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0)
        return -1;
    struct stat st { };
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::getuid()) {
        ::close(fd);
        return -1;
    }
    return fd;
}

} // namespace

DownloadLock::~DownloadLock()
{
    release();
}

QString DownloadLock::path()
{
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    if (!runtime.isEmpty())
        return QFile::decodeName(runtime) + QStringLiteral("/veltrix-gaming-audio.download");
    return QStringLiteral("/tmp/veltrix-gaming-audio-%1.download").arg(::getuid());
}

bool DownloadLock::isHeld()
{
    const int fd = openLockFile(O_RDONLY);
    if (fd < 0)
        return false;
    const bool held = ::flock(fd, LOCK_SH | LOCK_NB) != 0 && errno == EWOULDBLOCK;
    ::close(fd);
    return held;
}

bool DownloadLock::acquire()
{
    if (m_fd >= 0)
        return true;
    const int fd = openLockFile(O_RDWR | O_CREAT);
    if (fd < 0)
        return false;
    if (::flock(fd, LOCK_EX | LOCK_NB) != 0) {
        ::close(fd);
        return false;
    }
    m_fd = fd;
    return true;
}

void DownloadLock::release()
{
    if (m_fd >= 0) {
        // Closing the file lets the lock go; the file stays for the next one.
        ::close(m_fd);
        m_fd = -1;
    }
}
