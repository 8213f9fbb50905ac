#include "settings/atomicfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QRegularExpression>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace AtomicFile {

namespace {

QString errnoText(int error)
{
    return QString::fromLocal8Bit(std::strerror(error));
}

bool writeAll(int fd, const QByteArray &bytes)
{
    const char *p = bytes.constData();
    qint64 left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            if (n == 0)
                errno = ENOSPC;
            return false;
        }
        p += n;
        left -= n;
    }
    return true;
}

mode_t modeForNewFile()
{
    // The umask can only be read by setting it; the settings file is written
    // on the GUI thread, and no other thread of ours creates files.
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

// A failed write may leave the temporary behind; it must not stay.
Outcome fail(int fd, const QByteArray &temporary, QString *reason, const QString &what)
{
    const int error = errno;
    if (fd >= 0)
        ::close(fd);
    ::unlink(temporary.constData());
    *reason
        = QCoreApplication::translate("AtomicFile", "%1 failed: %2").arg(what, errnoText(error));
    return Outcome::Failed;
}

} // namespace

Outcome replace(const QString &path, const QByteArray &bytes, QString *reason)
{
    const QByteArray target = QFile::encodeName(path);
    struct stat old { };
    const bool exists = ::lstat(target.constData(), &old) == 0;
    if (exists && !S_ISREG(old.st_mode)) {
        *reason = S_ISLNK(old.st_mode)
            ? QCoreApplication::translate("AtomicFile", "it is a symbolic link")
            : QCoreApplication::translate("AtomicFile", "it is not a regular file");
        return Outcome::Refused;
    }

    QByteArray temporary = target + ".XXXXXX";
    const int fd = ::mkostemp(temporary.data(), O_CLOEXEC);
    if (fd < 0) {
        *reason = errnoText(errno);
        return Outcome::NotOpened;
    }
    if (::fchmod(fd, exists ? (old.st_mode & 07777) : modeForNewFile()) != 0)
        return fail(fd, temporary, reason, QStringLiteral("chmod"));
    if (!writeAll(fd, bytes))
        return fail(fd, temporary, reason, QStringLiteral("write"));
    // Without the flush a full disk (or a delayed allocation) shows only after
    // the rename, when the old file is already gone.
    if (::fsync(fd) != 0)
        return fail(fd, temporary, reason, QStringLiteral("fsync"));
    if (::close(fd) != 0)
        return fail(-1, temporary, reason, QStringLiteral("close"));
    if (::rename(temporary.constData(), target.constData()) != 0)
        return fail(-1, temporary, reason, QStringLiteral("rename"));

    // The rename itself lasts only once the folder is on the disk; the new
    // file is complete either way, so a failure here changes nothing.
    const int dir = ::open(QFile::encodeName(QFileInfo(path).absolutePath()).constData(),
        O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return Outcome::Written;
}

int removeStaleTemporaries(const QString &path)
{
    const QFileInfo file(path);
    const QRegularExpression pattern(
        QStringLiteral("^%1\\.[A-Za-z0-9]{6}$").arg(QRegularExpression::escape(file.fileName())));
    const QDir dir = file.absoluteDir();
    int removed = 0;
    const QStringList names = dir.entryList(QDir::Files | QDir::Hidden | QDir::System);
    for (const QString &name : names) {
        if (!pattern.match(name).hasMatch())
            continue;
        const QByteArray full = QFile::encodeName(dir.absoluteFilePath(name));
        struct stat st { };
        if (::lstat(full.constData(), &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid())
            continue;
        if (::unlink(full.constData()) == 0)
            ++removed;
    }
    return removed;
}

} // namespace AtomicFile
