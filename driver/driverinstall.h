#pragma once

#include <QString>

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
};

// The environment of the running system; the elevator is left empty when
// the program already runs as root.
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
// Relative to the program's directory; the second is the installed layout
// (bin/ beside share/).
inline QString installerPath()
{
    return QStringLiteral("driver/install-udev-rule.sh");
}
inline QString installedInstallerPath()
{
    return QStringLiteral("../share/veltrix-gaming-audio/driver/install-udev-rule.sh");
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

// Full path of the installer under `appDir` (the program's directory with a
// trailing separator); empty when no installer file is there.
QString driverInstallerPath(const QString &appDir);

// Starts the installer in `process` without a shell: through the
// environment's elevator when one is set, else directly. Returns false when
// there is no installer (nothing is started). The caller watches the
// process's finished() for the exit code (0: the driver is ready) and
// errorOccurred() for an installer that could not be started.
bool startDriverInstaller(QProcess *process, const QString &appDir,
    const DriverEnvironment &env = systemDriverEnvironment());
