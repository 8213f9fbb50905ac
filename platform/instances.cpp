#include "platform/instances.h"

#include <QDir>
#include <QFile>

#include "platform/downloadlock.h"

#include <csignal>
#include <poll.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace Instances {

bool isInstanceName(const QString &exeBaseName, const QString &programName)
{
    const QLatin1String deleted(" (deleted)");
    const QString name
        = exeBaseName.endsWith(deleted) ? exeBaseName.chopped(deleted.size()) : exeBaseName;
    return !name.isEmpty() && (name == programName || name == displayName());
}

namespace {

QString exeBaseName(const QString &processDir)
{
    // readlink rather than comm: comm is cut to 15 characters and could
    // not tell the program from the demo.
    const QString target = QFile::symLinkTarget(processDir + QLatin1String("/exe"));
    return target.mid(target.lastIndexOf(QLatin1Char('/')) + 1);
}

bool ownedBy(const QString &processDir, uid_t uid)
{
    struct stat st { };
    return ::stat(QFile::encodeName(processDir).constData(), &st) == 0 && st.st_uid == uid;
}

// The value of `name` in a process's environment as it started, or null when
// it has none (an empty value is not null).
QByteArray environmentValue(const QString &processDir, const QByteArray &name)
{
    QFile environ(processDir + QLatin1String("/environ"));
    if (!environ.open(QIODevice::ReadOnly))
        return QByteArray();
    const QByteArray prefix = name + '=';
    for (const QByteArray &entry : environ.readAll().split('\0')) {
        if (entry.startsWith(prefix)) {
            const QByteArray value = entry.mid(prefix.size());
            return value.isNull() ? QByteArray("") : value;
        }
    }
    return QByteArray();
}

// Only an instance in the same runtime folder can be known not to be
// downloading (the download lock lives there); one of another login of the
// same user is none of this start's business.
bool sharesRuntimeDir(const QString &processDir)
{
    const QByteArray own = qgetenv("XDG_RUNTIME_DIR");
    const QByteArray other = environmentValue(processDir, "XDG_RUNTIME_DIR");
    return own.isEmpty() ? other.isEmpty() : other == own;
}

int pidfdOpen(qint64 pid)
{
    return int(::syscall(SYS_pidfd_open, pid_t(pid), 0u));
}

bool pidfdSignal(int pidfd, int signal)
{
    return ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0u) == 0;
}

} // namespace

QList<qint64> findOtherInstances(
    const QString &procRoot, const QString &programName, qint64 ownPid, uid_t uid)
{
    QList<qint64> found;
    const QDir proc(procRoot);
    const QStringList entries = proc.entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString &entry : entries) {
        bool isPid = false;
        const qint64 pid = entry.toLongLong(&isPid);
        if (!isPid || pid <= 0 || pid == ownPid)
            continue;
        const QString dir = proc.filePath(entry);
        if (ownedBy(dir, uid) && isInstanceName(exeBaseName(dir), programName)
            && sharesRuntimeDir(dir))
            found.append(pid);
    }
    return found;
}

bool isStillInstance(
    int pidfd, qint64 pid, const QString &procRoot, const QString &programName, uid_t uid)
{
    // The pidfd holds on to the process it was opened for; while that one
    // still runs, /proc/<pid> is that very process. Once it has ended the
    // signal would fail anyway, whatever /proc/<pid> shows by then.
    pollfd ended { pidfd, POLLIN, 0 };
    if (::poll(&ended, 1, 0) != 0)
        return false;
    const QString dir = procRoot + QLatin1Char('/') + QString::number(pid);
    return ownedBy(dir, uid) && isInstanceName(exeBaseName(dir), programName)
        && sharesRuntimeDir(dir);
}

int endOtherInstances(const QString &programName, int *downloading)
{
    const QString procRoot = QStringLiteral("/proc");
    const uid_t uid = ::getuid();
    const bool updateRuns = DownloadLock::isHeld();
    int ended = 0;
    int spared = 0;
    const QList<qint64> pids = findOtherInstances(procRoot, programName, qint64(::getpid()), uid);
    for (qint64 pid : pids) {
        if (updateRuns) {
            // Which instance updates is not known; none is ended.
            ++spared;
            continue;
        }
        const int pidfd = pidfdOpen(pid);
        if (pidfd < 0)
            continue; // gone already, or a kernel without pidfds: left alone
        if (isStillInstance(pidfd, pid, procRoot, programName, uid) && pidfdSignal(pidfd, SIGTERM))
            ++ended;
        ::close(pidfd);
    }
    if (downloading)
        *downloading = spared;
    return ended;
}

} // namespace Instances
