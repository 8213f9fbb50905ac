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

// The product's display name; executables named after it (for example a
// renamed copy "Veltrix Gaming Audio") count as instances too.
inline QString displayName()
{
    return QStringLiteral("Veltrix Gaming Audio");
}

// True when an executable file name (the base name of /proc/<pid>/exe) is
// one of our program: exactly `programName` (also with the kernel's
// " (deleted)" suffix, left when the binary was replaced by a new install),
// or anything starting with the display name. A prefix match on
// `programName` is deliberately not used: it would catch the demo
// ("veltrix-gaming-audio-demo") and other tools that share the prefix.
bool isInstanceName(const QString &exeBaseName, const QString &programName);

// Process ids under `procRoot` whose executable matches `programName`, that
// belong to `uid`, leaving out `ownPid`. Processes whose executable cannot be
// read (other users' processes, kernel threads) are left out.
QList<qint64> findOtherInstances(
    const QString &procRoot, const QString &programName, qint64 ownPid, uid_t uid);

// Sends SIGTERM to every other instance of `programName` that this user runs
// and returns how many were signalled. Runs before QApplication exists, so
// it uses nothing that needs one.
int endOtherInstances(const QString &programName = programName());

} // namespace Instances
