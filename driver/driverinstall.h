#pragma once

#include <QString>
#include <QStringList>

class QProcess;

// Whether the boot loader's serial port will work, and the installer that
// makes it work. On Linux the kernel's CDC-ACM driver (module "cdc_acm")
// stands in for the virtual COM driver, and the program's udev rule (which
// opens the port to the user at the seat and keeps ModemManager away)
// stands in for the installed driver service.
//
// Filesystem locations are read under `root`, so tests run against fixtures.
struct DriverEnvironment {
    QString root = QStringLiteral("/");
    // Empty: the running kernel's release (uname).
    QString kernelRelease;
    // Runs the installer with the rights to write the rule. Empty: run the
    // installer directly (already root, or a test).
    QString elevator = QStringLiteral("pkexec");
    // Folders the installer is taken from, in order; see driverInstallerPath().
    QStringList installerDirs;
    // Who must own the installer and its folders (root; tests use their own).
    uint trustedOwner = 0;
};

// The environment of the running system: the elevator is left empty when
// the program already runs as root; the installer comes from the install
// prefix's share/veltrix-gaming-audio/driver, then from the "driver" folder
// beside the running executable (/proc/self/exe, never argv[0], which
// whoever starts the program chooses).
DriverEnvironment systemDriverEnvironment();

// Names the checks look for.
namespace DriverNames {
inline QString provider()
{
    return QStringLiteral("Veltrix");
}
inline QString displayName()
{
    return QStringLiteral("Virtual COM Driver");
}
inline QString kernelModule()
{
    return QStringLiteral("cdc_acm");
}
inline QString ruleFileName()
{
    return QStringLiteral("70-veltrix-gaming-audio.rules");
}
inline QString installerFileName()
{
    return QStringLiteral("install-udev-rule.sh");
}
} // namespace DriverNames

// The serial driver is usable: cdc_acm is loaded, built in, or available as
// a module of the running kernel.
bool isDriverInfInstalled(const DriverEnvironment &env = systemDriverEnvironment());

// The program's udev rule is installed (/etc, /run, /usr/local/lib, /usr/lib
// or /lib udev rules folders).
bool isDriverServicePresent(const DriverEnvironment &env = systemDriverEnvironment());

// INF text matching, kept for driver packages that ship an INF file (and for
// any port to a system that uses them): the provider must be the expected
// provider in section "Version", key "Provider", and the display name the
// expected one in section "ServiceInstall.nt", key "DisplayName". String
// tokens (%Name%) are resolved through the "Strings" section.
bool infMatches(const QString &infFile, const QString &provider, const QString &displayName);

// The first file in `infDir` named OEM*.INF (any case) for which infMatches
// holds with the expected names; empty when none.
QString findMatchingInf(const QString &infDir);

// Why the installer at `script` must not be run with root's rights, in words;
// empty when it may. The elevator runs it as root, so nobody but the trusted
// owner (or root) may be able to change it: it must be a regular file, not a
// link, owned by them and writable by no one else, in a folder of the same
// kind; the folders above may also be root's shared sticky ones (/tmp).
QString installerTrustProblem(const QString &script, uint trustedOwner);

// Full path of the first installer in the environment's installer folders
// that passes installerTrustProblem(); empty when there is none. A refused
// one is named in a debug line.
QString driverInstallerPath(const DriverEnvironment &env = systemDriverEnvironment());

// Starts the installer in `process` without a shell: through the
// environment's elevator when one is set, else directly. Returns false when
// there is no installer (nothing is started). The caller watches the
// process's finished() for the exit code (0: the driver is ready) and
// errorOccurred() for an installer that could not be started.
bool startDriverInstaller(
    QProcess *process, const DriverEnvironment &env = systemDriverEnvironment());
