#include "platform/instances.h"

#include <QDir>
#include <QFile>

#include <csignal>
#include <sys/stat.h>
#include <unistd.h>

namespace Instances {

bool isInstanceName(const QString &exeBaseName, const QString &programName)
{
    if (!programName.isEmpty()
        && (exeBaseName == programName || exeBaseName == programName + QLatin1String(" (deleted)")))
        return true;
    return exeBaseName.startsWith(displayName());
}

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
        struct stat st { };
        if (::stat(QFile::encodeName(dir).constData(), &st) != 0 || st.st_uid != uid)
            continue;
        // readlink rather than comm: comm is cut to 15 characters and could
        // not tell the program from the demo.
        const QString target = QFile::symLinkTarget(dir + QLatin1String("/exe"));
        if (target.isEmpty())
            continue;
        const QString base = target.mid(target.lastIndexOf(QLatin1Char('/')) + 1);
        if (isInstanceName(base, programName))
            found.append(pid);
    }
    return found;
}

int endOtherInstances(const QString &programName)
{
    int ended = 0;
    const QList<qint64> pids
        = findOtherInstances(QStringLiteral("/proc"), programName, qint64(::getpid()), ::getuid());
    for (qint64 pid : pids) {
        if (::kill(pid_t(pid), SIGTERM) == 0)
            ++ended;
    }
    return ended;
}

} // namespace Instances
