#pragma once

#include <QByteArray>
#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

#include <sys/types.h>
#include <unistd.h>

// The names a running program answers to, and the user's processes by those
// names. A program is known by its executable's file name; a Windows program
// run through Wine or Proton has the loader as executable and its own path
// ("Z:\Games\Shooter\Shooter.exe") as first argument, so the last element of
// the first argument, after either '/' or '\', counts too.
namespace ProcessNames {

// The form names are compared in: ".exe" names ignore case (Windows file
// names do), every other name is compared exactly.
QString key(const QString &name);

// The names of a process: the file name of its executable (without the
// kernel's " (deleted)" mark) and the last path element of its first
// argument, each once, as keys.
QStringList keysOf(const QString &exeTarget, const QByteArray &firstArgument);

// The names of one process under procRoot as keys; empty when it is gone or
// cannot be read.
QStringList keysOfPid(const QString &procRoot, qint64 pid);

} // namespace ProcessNames

// The processes of one user under /proc, read incrementally: a process seen
// before is known by its PID and the inode of its /proc entry (a new process
// that takes a freed PID gets a new one), so a scan reads only the folder
// listing plus the few files of processes that are new since the last scan.
// Not thread-safe; the watcher keeps one on its own thread.
class ProcessScanner {
public:
    // youngMs: how long after its start a process's names are read again at
    // each scan, to see a launcher exec() the game.
    explicit ProcessScanner(const QString &procRoot = QStringLiteral("/proc"),
        uid_t uid = ::getuid(), qint64 youngMs = 5000);
    ~ProcessScanner();

    // Re-reads the process list. Returns false when procRoot cannot be read.
    bool scan();
    // Whether a process of the user answers to the key.
    bool isRunning(const QString &key) const { return m_running.contains(key); }
    // Every name (as a key) of the user's processes, sorted, each once.
    QStringList programs() const;
    // How many processes the last scan had to read (benchmarks).
    int lastRead() const { return m_lastRead; }
    int processCount() const { return m_seen.size(); }

private:
    struct Entry {
        quint64 inode = 0;
        quint32 round = 0;
        bool own = false;
        qint64 youngUntil = 0; // until then the names are read at each scan
        QStringList keys;
    };
    void count(const QStringList &keys, int delta);

    QByteArray m_root;
    uid_t m_uid;
    qint64 m_youngMs;
    quint32 m_round = 0;
    int m_lastRead = 0;
    QHash<int, Entry> m_seen;
    // Key -> how many of the user's processes answer to it.
    QHash<QString, int> m_running;
};
