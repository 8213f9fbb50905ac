#include "platform/processnames.h"

#include <QFile>

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <ctime>

namespace {

// Enough for any path the kernel gives as the executable, and for a first
// argument; a longer one is cut, which only ever hides its file name.
constexpr int NameBuffer = 4096;
// A path below /proc: a PID (at most a file name) and a file in its folder.
constexpr int PathBuffer = NAME_MAX + 16;

// Since boot, as the kernel counts a process's start time (sleep included).
qint64 nowMs()
{
    timespec t {};
    ::clock_gettime(CLOCK_BOOTTIME, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

QString lastElement(const QString &path)
{
    const int slash
        = std::max(path.lastIndexOf(QLatin1Char('/')), path.lastIndexOf(QLatin1Char('\\')));
    return path.mid(slash + 1);
}

// Reads the start of a file relative to dirFd without blocking, at most
// NameBuffer bytes; empty when it cannot be read.
QByteArray readStart(int dirFd, const char *path)
{
    const int fd = ::openat(dirFd, path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return {};
    char buffer[NameBuffer];
    ssize_t got;
    do {
        got = ::read(fd, buffer, sizeof buffer);
    } while (got < 0 && errno == EINTR);
    ::close(fd);
    return got > 0 ? QByteArray(buffer, int(got)) : QByteArray();
}

QString readLinkAt(int dirFd, const char *path)
{
    char buffer[NameBuffer];
    const ssize_t n = ::readlinkat(dirFd, path, buffer, sizeof buffer);
    if (n <= 0)
        return {};
    return QFile::decodeName(QByteArray(buffer, int(n)));
}

// When the process started, in ms since boot (the 22nd field of its stat
// line, in clock ticks); -1 when it cannot be read.
qint64 startMs(int dirFd, const char *pidName)
{
    char path[PathBuffer];
    std::snprintf(path, sizeof path, "%s/stat", pidName);
    const QByteArray stat = readStart(dirFd, path);
    // The name may hold spaces and brackets; the fields follow the last ')'.
    const int close = stat.lastIndexOf(')');
    if (close < 0)
        return -1;
    const QList<QByteArray> fields = stat.mid(close + 2).split(' ');
    // Fields from the third (state) on: the start time is the 22nd.
    bool ok = false;
    const qint64 ticks = fields.value(22 - 3).toLongLong(&ok);
    static const long ticksPerSecond = ::sysconf(_SC_CLK_TCK);
    if (!ok || ticksPerSecond <= 0)
        return -1;
    return ticks * 1000 / ticksPerSecond;
}

QStringList keysAt(int dirFd, const char *pidName)
{
    char path[PathBuffer];
    std::snprintf(path, sizeof path, "%s/exe", pidName);
    const QString exe = readLinkAt(dirFd, path);
    std::snprintf(path, sizeof path, "%s/cmdline", pidName);
    const QByteArray cmdline = readStart(dirFd, path);
    // Kernel threads have neither.
    if (exe.isEmpty() && cmdline.isEmpty())
        return {};
    const int end = cmdline.indexOf('\0');
    return ProcessNames::keysOf(exe, end < 0 ? cmdline : cmdline.left(end));
}

// The PID a /proc entry names, or -1 for any other entry.
int pidOf(const char *name)
{
    int pid = 0;
    for (const char *c = name; *c; ++c) {
        if (*c < '0' || *c > '9' || pid > 100000000)
            return -1;
        pid = pid * 10 + (*c - '0');
    }
    return *name ? pid : -1;
}

} // namespace

namespace ProcessNames {

QString key(const QString &name)
{
    return name.endsWith(QLatin1String(".exe"), Qt::CaseInsensitive) ? name.toLower() : name;
}

QStringList keysOf(const QString &exeTarget, const QByteArray &firstArgument)
{
    QStringList keys;
    QString exe = exeTarget;
    if (exe.endsWith(QLatin1String(" (deleted)")))
        exe.chop(10);
    const QString exeName = lastElement(exe);
    if (!exeName.isEmpty())
        keys.append(key(exeName));
    const QString argName = lastElement(QString::fromLocal8Bit(firstArgument));
    if (!argName.isEmpty()) {
        const QString argKey = key(argName);
        if (!keys.contains(argKey))
            keys.append(argKey);
    }
    return keys;
}

QStringList keysOfPid(const QString &procRoot, qint64 pid)
{
    const int dirFd
        = ::open(QFile::encodeName(procRoot).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd < 0)
        return {};
    const QStringList keys = keysAt(dirFd, QByteArray::number(pid).constData());
    ::close(dirFd);
    return keys;
}

} // namespace ProcessNames

ProcessScanner::ProcessScanner(const QString &procRoot, uid_t uid, qint64 youngMs)
    : m_root(QFile::encodeName(procRoot))
    , m_uid(uid)
    , m_youngMs(youngMs)
{
}

ProcessScanner::~ProcessScanner() = default;

bool ProcessScanner::scan()
{
    DIR *dir = ::opendir(m_root.constData());
    if (!dir)
        return false;
    const int dirFd = ::dirfd(dir);
    ++m_round;
    m_lastRead = 0;
    const qint64 now = nowMs();
    while (const dirent *entry = ::readdir(dir)) {
        const int pid = pidOf(entry->d_name);
        if (pid <= 0)
            continue;
        auto found = m_seen.find(pid);
        if (found != m_seen.end() && found->inode == quint64(entry->d_ino)) {
            found->round = m_round;
            if (found->own && found->youngUntil > now) {
                // A launcher often exec()s the game moments after it
                // starts, which keeps the PID and entry but not the names.
                ++m_lastRead;
                const QStringList keys = keysAt(dirFd, entry->d_name);
                if (keys != found->keys) {
                    count(found->keys, -1);
                    found->keys = keys;
                    count(keys, 1);
                }
            }
            continue;
        }
        if (found != m_seen.end()) {
            if (found->own)
                count(found->keys, -1);
            m_seen.erase(found);
        }
        Entry e;
        e.inode = entry->d_ino;
        e.round = m_round;
        struct stat st { };
        e.own = ::fstatat(dirFd, entry->d_name, &st, 0) == 0 && st.st_uid == m_uid;
        if (e.own) {
            ++m_lastRead;
            e.keys = keysAt(dirFd, entry->d_name);
            // A process new since the last scan started moments ago. The
            // first scan meets every process, mostly old ones: reading them
            // all again for a while would cost more than all later scans,
            // so there each is young by its own start time (without one it
            // counts as just started).
            e.youngUntil = now + m_youngMs;
            if (m_round == 1 && m_youngMs > 0) {
                const qint64 started = startMs(dirFd, entry->d_name);
                if (started >= 0 && started <= now)
                    e.youngUntil = started + m_youngMs;
            }
            count(e.keys, 1);
        }
        m_seen.insert(pid, e);
    }
    ::closedir(dir);
    for (auto it = m_seen.begin(); it != m_seen.end();) {
        if (it->round == m_round) {
            ++it;
            continue;
        }
        if (it->own)
            count(it->keys, -1);
        it = m_seen.erase(it);
    }
    return true;
}

QStringList ProcessScanner::programs() const
{
    QStringList names = m_running.keys();
    names.sort(Qt::CaseInsensitive);
    return names;
}

void ProcessScanner::count(const QStringList &keys, int delta)
{
    for (const QString &k : keys) {
        int &n = m_running[k];
        n += delta;
        if (n <= 0)
            m_running.remove(k);
    }
}
