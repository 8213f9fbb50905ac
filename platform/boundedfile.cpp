/*
 * Reads a file with POSIX calls into a buffer that grows under a size cap. Small helpers turn
 * errno values and file modes into a Result with a translated reason.
 */
#include "platform/boundedfile.h"

#include <QCoreApplication>
#include <QFile>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace BoundedFile {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("BoundedFile", text);
}

QString kindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return tr("a folder");
    if (S_ISFIFO(mode))
        return tr("a named pipe (FIFO)");
    if (S_ISCHR(mode) || S_ISBLK(mode))
        return tr("a device");
    if (S_ISSOCK(mode))
        return tr("a socket");
    if (S_ISLNK(mode))
        return tr("a symbolic link");
    return tr("not a regular file");
}

Result refused(Status status, const QString &reason)
{
    Result r;
    r.status = status;
    r.reason = reason;
    return r;
}

Result fromErrno(int error)
{
    if (error == ENOENT)
        return refused(Status::Missing, tr("it does not exist"));
    return refused(Status::Unreadable, QString::fromLocal8Bit(std::strerror(error)));
}

} // namespace

QString sizeText(qint64 bytes)
{
    // Uses the largest unit that divides the count exactly: 1048576 gives "1 MiB", 65536 gives "64
    // KiB", 1500 gives "1500 bytes".
    if (bytes >= (1 << 20) && bytes % (1 << 20) == 0)
        return QStringLiteral("%1 MiB").arg(bytes >> 20);
    if (bytes >= (1 << 10) && bytes % (1 << 10) == 0)
        return QStringLiteral("%1 KiB").arg(bytes >> 10);
    return QStringLiteral("%1 bytes").arg(bytes);
}

Result read(const QString &path, qint64 maxBytes, Links links)
{
    const QByteArray name = QFile::encodeName(path);
    // lstat reports a link as such before open. O_NOFOLLOW then makes open fail with ELOOP if the
    // last component has become a link, and that is mapped to the same refusal.
    if (links == Links::Refuse) {
        struct stat st { };
        if (::lstat(name.constData(), &st) != 0)
            return fromErrno(errno);
        if (S_ISLNK(st.st_mode))
            return refused(Status::NotRegular, tr("it is a symbolic link"));
    }

    // O_NONBLOCK: opening a FIFO without a writer returns at once instead of
    // waiting for one; it is refused right after by its type.
    int flags = O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC;
    if (links == Links::Refuse)
        flags |= O_NOFOLLOW;
    const int fd = ::open(name.constData(), flags);
    if (fd < 0) {
        if (errno == ELOOP && links == Links::Refuse)
            return refused(Status::NotRegular, tr("it is a symbolic link"));
        return fromErrno(errno);
    }
    // Closes the descriptor on every return after a successful open.
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer { fd };

    struct stat st { };
    if (::fstat(fd, &st) != 0)
        return fromErrno(errno);
    if (!S_ISREG(st.st_mode))
        return refused(Status::NotRegular, tr("it is %1").arg(kindOf(st.st_mode)));
    // Built once and used by all three cap checks.
    const QString tooLarge = tr("it is larger than %1").arg(sizeText(maxBytes));
    if (st.st_size > maxBytes)
        return refused(Status::TooLarge, tooLarge);

    // A regular file never blocks, so the flag changes nothing from here on;
    // the size may still change while reading, so the cap is checked again.
    QByteArray data;
    // One byte past the reported size lets the read that returns end of file happen without a
    // resize. With a cap of 100 and a size of 100, the buffer is 101, 100 bytes arrive, and the
    // next read returns 0.
    data.resize(int(st.st_size) + 1);
    qint64 used = 0;
    for (;;) {
        if (used == data.size()) {
            if (used > maxBytes)
                return refused(Status::TooLarge, tooLarge);
            // Doubles the buffer, to at least 4096 bytes but never past maxBytes + 1, so that one
            // byte beyond the cap is enough to detect growth.
            data.resize(int(qMin<qint64>(maxBytes + 1, qMax<qint64>(used * 2, 4096))));
        }
        const ssize_t n = ::read(fd, data.data() + used, size_t(data.size() - used));
        // A read interrupted by a signal is retried.
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fromErrno(errno);
        if (n == 0)
            break;
        used += n;
        if (used > maxBytes)
            return refused(Status::TooLarge, tooLarge);
    }
    // Drops the unused tail of the buffer.
    data.truncate(int(used));
    Result r;
    r.status = Status::Read;
    r.data = data;
    return r;
}

} // namespace BoundedFile
