#pragma once

#include <QList>
#include <QString>

#include <sys/types.h>

// Finding and ending other running copies of this program, so that a newly
// started instance replaces the running one.
namespace Instances {

// The installed executable's name.
inline QString programName()
{
    return QStringLiteral("veltrix-gaming-audio");
}

// The product's display name; an executable of exactly that name (a renamed
// copy) counts as an instance too.
inline QString displayName()
{
    return QStringLiteral("Veltrix Gaming Audio");
}

// True when an executable file name (the base name of /proc/<pid>/exe) is
// one of our program: exactly `programName` or the display name, also with
// the kernel's " (deleted)" suffix (left when the binary was replaced by a
// new install while it ran). Nothing that merely starts with one of them
// matches: the demo, an uninstaller or another product of the family shares
// the prefix.
bool isInstanceName(const QString &exeBaseName, const QString &programName);

// Process ids under `procRoot` whose executable matches `programName`, that
// belong to `uid` and share this process's XDG_RUNTIME_DIR (where the
// download lock lives), leaving out `ownPid`. Processes whose executable cannot be
// read (other users' processes, kernel threads) are left out.
QList<qint64> findOtherInstances(
    const QString &procRoot, const QString &programName, qint64 ownPid, uid_t uid);

// Sends SIGTERM to every other instance of `programName` that this user runs
// and returns how many were signalled. Each process is pinned with a pidfd
// before it is checked again and signalled through that pidfd, so a process
// id that was reused since the scan is never hit. An instance that holds the
// download lock (a firmware update runs in it) is never ended; `downloading`
// then counts it. Runs before QApplication exists, so it uses nothing that
// needs one.
int endOtherInstances(const QString &programName = programName(), int *downloading = nullptr);

// Whether the process behind `pidfd` (whose id is `pid`) still runs
// `programName` as user `uid`.
bool isStillInstance(
    int pidfd, qint64 pid, const QString &procRoot, const QString &programName, uid_t uid);

} // namespace Instances
