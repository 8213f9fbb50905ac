/*
 * Tests the driver helpers: matching Windows INF files by provider and display name, detecting the
 * serial driver and the udev rule under a substitute root, and choosing and starting the driver
 * installer. DriverEnvironment carries the root, kernel release, installer folders, elevator and
 * trusted owner, so each test builds a sandbox in a temporary folder instead of touching the real
 * system. The installer tests check that only a script no other user could change is accepted, and
 * that argv[0] and the current folder never choose it. main also serves as a helper that prints
 * the chosen installer when an environment variable asks for it.
 */
#include "driver/driverinstall.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

class tst_DriverInstall : public QObject {
    Q_OBJECT

private slots:
    void infMatching_data();
    void infMatching();
    void infText_data();
    void infText();
    void findsMatchingOemInf();
    void serialDriver_data();
    void serialDriver();
    void ruleInstalled_data();
    void ruleInstalled();
    void installerExitCodes_data();
    void installerExitCodes();
    void missingInstallerStartsNothing();
    void elevatorGetsInstallerAsOneArgument();
    void installerScriptIsValidShell();
    void installerMustBeSafeToRunAsRoot_data();
    void installerMustBeSafeToRunAsRoot();
    void foreignArgv0ChoosesNoInstaller_data();
    void foreignArgv0ChoosesNoInstaller();

private:
    // An environment whose installer comes from dir, owned by this user.
    static DriverEnvironment installerIn(const QString &dir);
    static bool writeFile(const QString &path, const QByteArray &data);
};

// Clearing the elevator makes the installer start directly, and trusting the current effective
// user lets files this test creates pass the owner check.
DriverEnvironment tst_DriverInstall::installerIn(const QString &dir)
{
    DriverEnvironment env;
    env.elevator.clear();
    env.installerDirs = QStringList { dir };
    env.trustedOwner = ::geteuid();
    return env;
}

// Parent folders are created first; success needs both the open and a write of every byte.
bool tst_DriverInstall::writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

// These rows read INF files kept with the tests; a missing file is a plain non-match rather than
// an error.
void tst_DriverInstall::infMatching_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("match");
    QTest::newRow("tokens and comments") << "oem3.inf" << true;
    QTest::newRow("right provider, other display name") << "oem1.inf" << false;
    QTest::newRow("other provider") << "OEM2.INF" << false;
    QTest::newRow("missing file") << "oem99.inf" << false;
}

void tst_DriverInstall::infMatching()
{
    QFETCH(QString, file);
    QFETCH(bool, match);
    const QString path = QStringLiteral(VELTRIX_INF_FIXTURES "/") + file;
    QCOMPARE(infMatches(path, DriverNames::provider(), DriverNames::displayName()), match);
}

// Rows pin the INF reading rules. Values compare case-sensitively, but section and key names do
// not. The first line of a repeated key wins, an unknown %token% stays literal, a trailing
// backslash joins the next line, and a quoted value keeps its semicolon and comma. A key outside
// any section counts for nothing, and both the provider and the display-name section are needed.
void tst_DriverInstall::infText_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("match");
    const QByteArray tail = "\n[ServiceInstall.nt]\nDisplayName=\"Virtual COM Driver\"\n";
    QTest::newRow("plain") << QByteArray("[Version]\nProvider=Veltrix") + tail << true;
    QTest::newRow("values compare case-sensitively")
        << QByteArray("[Version]\nProvider=veltrix") + tail << false;
    QTest::newRow("section and key names do not") << QByteArray(
        "[version]\nPROVIDER=Veltrix\n[serviceinstall.NT]\ndisplayname=Virtual COM Driver\n")
                                                  << true;
    QTest::newRow("first line of the key wins")
        << QByteArray("[Version]\nProvider=Other\nProvider=Veltrix") + tail << false;
    QTest::newRow("unknown token stays a token")
        << QByteArray("[Version]\nProvider=%Nope%") + tail << false;
    QTest::newRow("continued line") << QByteArray("[Version]\nProvider=\\\nVeltrix") + tail << true;
    QTest::newRow("quoted semicolon and comma")
        << QByteArray("[Version]\nProvider=\"Velt;rix, x\"") + tail << false;
    QTest::newRow("key outside any section") << QByteArray("Provider=Veltrix\n") + tail << false;
    QTest::newRow("empty file") << QByteArray() << false;
    QTest::newRow("no display name section")
        << QByteArray("[Version]\nProvider=Veltrix\n") << false;
    // The UTF-16 row starts with the byte-order mark FF FE and writes each character low byte
    // first, with CRLF line ends.
    QByteArray utf16("\xFF\xFE", 2);
    const QString text = QStringLiteral("[Version]\r\nProvider=Veltrix\r\n[ServiceInstall.nt]\r\n"
                                        "DisplayName=Virtual COM Driver\r\n");
    for (QChar c : text) {
        utf16.append(char(c.unicode() & 0xFF));
        utf16.append(char(c.unicode() >> 8));
    }
    QTest::newRow("UTF-16 with BOM") << utf16 << true;
}

void tst_DriverInstall::infText()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, match);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("oem7.inf"));
    QVERIFY(writeFile(path, text));
    QCOMPARE(infMatches(path, DriverNames::provider(), DriverNames::displayName()), match);
}

void tst_DriverInstall::findsMatchingOemInf()
{
    // oem1 has the provider but the wrong display name; notoem.inf matches
    // but is not an OEM file; oem3 is the one.
    QCOMPARE(QFileInfo(findMatchingInf(QStringLiteral(VELTRIX_INF_FIXTURES))).fileName(),
        QStringLiteral("oem3.inf"));
    // A folder without OEM files yields an empty path.
    QTemporaryDir empty;
    QVERIFY(findMatchingInf(empty.path()).isEmpty());
}

// Each row writes one file under a fake root. The driver counts as present when the module is
// loaded (a sysfs entry or a /proc/modules line), built in, or listed in modules.dep for the given
// kernel release under lib or usr/lib. Names must match exactly, so cdc-wdm and cdc_acm_helper do
// not count.
void tst_DriverInstall::serialDriver_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<bool>("present");
    QTest::newRow("loaded (sysfs)") << "sys/module/cdc_acm/refcnt" << QByteArray("0\n") << true;
    QTest::newRow("loaded (proc)")
        << "proc/modules" << QByteArray("usbserial 1 0 - Live\ncdc_acm 40960 0 - Live 0x0\n")
        << true;
    QTest::newRow("built in") << "lib/modules/6.1.0-test/modules.builtin"
                              << QByteArray("kernel/drivers/usb/class/cdc-acm.ko\n") << true;
    QTest::newRow("available module")
        << "usr/lib/modules/6.1.0-test/modules.dep"
        << QByteArray("kernel/drivers/usb/class/cdc-acm.ko.xz:\n") << true;
    QTest::newRow("other modules only")
        << "lib/modules/6.1.0-test/modules.dep"
        << QByteArray("kernel/drivers/usb/class/cdc-wdm.ko: kernel/x/cdc_acm_helper.ko\n") << false;
    QTest::newRow("nothing") << "etc/hostname" << QByteArray("x\n") << false;
}

void tst_DriverInstall::serialDriver()
{
    QFETCH(QString, file);
    QFETCH(QByteArray, content);
    QFETCH(bool, present);
    QTemporaryDir root;
    QVERIFY(writeFile(root.filePath(file), content));
    DriverEnvironment env;
    env.root = root.path();
    // The kernel release must equal the folder name used in the module rows.
    env.kernelRelease = QStringLiteral("6.1.0-test");
    QCOMPARE(isDriverInfInstalled(env), present);
}

// The rule counts in /etc, /lib or /usr/local/lib. An /etc entry that links to /dev/null, or is an
// empty file, masks the same rule in /usr/lib.
void tst_DriverInstall::ruleInstalled_data()
{
    QTest::addColumn<QStringList>("files"); // "path=content", or "path->target" for a link
    QTest::addColumn<bool>("present");
    const QString rule = QStringLiteral("70-veltrix-gaming-audio.rules");
    QTest::newRow("etc") << QStringList { "etc/udev/rules.d/" + rule + "=x" } << true;
    QTest::newRow("lib") << QStringList { "lib/udev/rules.d/" + rule + "=x" } << true;
    QTest::newRow("usr/local") << QStringList { "usr/local/lib/udev/rules.d/" + rule + "=x" }
                               << true;
    QTest::newRow("masked by /etc") << QStringList { "usr/lib/udev/rules.d/" + rule + "=x",
        "etc/udev/rules.d/" + rule + "->/dev/null" }
                                    << false;
    QTest::newRow("emptied by /etc")
        << QStringList { "usr/lib/udev/rules.d/" + rule + "=x", "etc/udev/rules.d/" + rule + "=" }
        << false;
    QTest::newRow("other rule") << QStringList { "etc/udev/rules.d/69-other.rules=x" } << false;
    QTest::newRow("none") << QStringList() << false;
}

void tst_DriverInstall::ruleInstalled()
{
    QFETCH(QStringList, files);
    QFETCH(bool, present);
    QTemporaryDir root;
    // A spec containing '->' becomes a symbolic link to its target. Any other spec is split at the
    // first '=' into path and content, so 'path=' makes an empty file.
    for (const QString &spec : files) {
        if (spec.contains(QLatin1String("->"))) {
            const QString path = root.filePath(spec.section(QLatin1String("->"), 0, 0));
            QDir().mkpath(QFileInfo(path).absolutePath());
            QVERIFY(QFile::link(spec.section(QLatin1String("->"), 1), path));
        } else {
            QVERIFY(writeFile(root.filePath(spec.section(QLatin1Char('='), 0, 0)),
                spec.section(QLatin1Char('='), 1).toUtf8()));
        }
    }
    DriverEnvironment env;
    env.root = root.path();
    QCOMPARE(isDriverServicePresent(env), present);
}

// Exit code 126 must come back like any other code, and a folder with blanks must reach the script
// as one path.
void tst_DriverInstall::installerExitCodes_data()
{
    QTest::addColumn<QString>("appDir");
    QTest::addColumn<int>("exitCode");
    QTest::newRow("success") << "app" << 0;
    QTest::newRow("failure") << "app" << 3;
    QTest::newRow("blanks in the path") << "my apps/Veltrix Gaming Audio" << 0;
    QTest::newRow("blanks, refused") << "my apps/Veltrix Gaming Audio" << 126;
}

void tst_DriverInstall::installerExitCodes()
{
    QFETCH(QString, appDir);
    QFETCH(int, exitCode);
    QTemporaryDir root;
    const QString dir = root.filePath(appDir) + QStringLiteral("/driver");
    const QString installer = dir + QLatin1Char('/') + DriverNames::installerFileName();
    // The script writes its own $0 into a file named ran beside it, so the test can see the exact
    // path it was started with, then exits with the row's code.
    QVERIFY(writeFile(installer,
        QByteArray("#!/bin/sh\necho \"$0\" > \"$(dirname \"$0\")/ran\"\nexit ")
            + QByteArray::number(exitCode) + "\n"));
    // Owner-only permissions, 0700, let the script pass the installer trust check.
    QFile::setPermissions(installer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    const DriverEnvironment env = installerIn(dir);
    QProcess process;
    // The process runs asynchronously; the spy captures the exit code from finished while the test
    // waits up to ten seconds.
    QSignalSpy finished(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    QCOMPARE(driverInstallerPath(env), QDir::cleanPath(installer));
    QVERIFY(startDriverInstaller(&process, env));
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().first().toInt(), exitCode);
    QFile ran(QFileInfo(installer).absolutePath() + QStringLiteral("/ran"));
    QVERIFY(ran.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromLocal8Bit(ran.readAll()).trimmed(), QDir::cleanPath(installer));
}

void tst_DriverInstall::missingInstallerStartsNothing()
{
    QTemporaryDir root;
    const DriverEnvironment env = installerIn(root.path());
    QProcess process;
    QVERIFY(driverInstallerPath(env).isEmpty());
    QVERIFY(!startDriverInstaller(&process, env));
    QCOMPARE(process.state(), QProcess::NotRunning);
    // A folder of the installer's name is not an installer either.
    QVERIFY(QDir(root.path()).mkpath(DriverNames::installerFileName()));
    // ignoreMessage both hides the debug line containing "refused" and makes the test fail if that
    // line is not logged.
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("refused")));
    QVERIFY(!startDriverInstaller(&process, env));
}

void tst_DriverInstall::elevatorGetsInstallerAsOneArgument()
{
    // The elevator receives the installer path as a single argument, blanks
    // and all; a folder that holds no installer is passed over.
    QTemporaryDir root;
    const QString installer = root.filePath(
        QStringLiteral("pre fix/share/veltrix-gaming-audio/driver/install-udev-rule.sh"));
    QVERIFY(writeFile(installer, "#!/bin/sh\nexit 0\n"));
    const QString elevator = root.filePath(QStringLiteral("fake pkexec"));
    // The fake elevator exits 0 only when given exactly one argument that names an existing
    // regular file; otherwise it exits 9.
    QVERIFY(writeFile(elevator, "#!/bin/sh\n[ $# -eq 1 ] && [ -f \"$1\" ] && exit 0\nexit 9\n"));
    QFile::setPermissions(elevator, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    // The first installer folder does not exist and is passed over. The second holds the script,
    // which needs no execute bit because the elevator only tests it with -f.
    DriverEnvironment env = installerIn(root.filePath(QStringLiteral("nothing here")));
    env.installerDirs << QFileInfo(installer).absolutePath();
    env.elevator = elevator;
    QProcess process;
    QVERIFY(startDriverInstaller(&process, env));
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 0);
}

// sh -n parses the script without running it.
void tst_DriverInstall::installerScriptIsValidShell()
{
    QProcess sh;
    sh.start(QStringLiteral("/bin/sh"),
        { QStringLiteral("-n"), QStringLiteral(VELTRIX_INSTALLER_SCRIPT) });
    QVERIFY(sh.waitForFinished(10000));
    QCOMPARE(sh.exitCode(), 0);
    // Run as an ordinary user it refuses before touching anything.
    if (::geteuid() != 0) {
        QProcess run;
        run.start(QStringLiteral(VELTRIX_INSTALLER_SCRIPT), QStringList());
        QVERIFY(run.waitForFinished(10000));
        QVERIFY(run.exitCode() != 0);
    }
}

void tst_DriverInstall::installerMustBeSafeToRunAsRoot_data()
{
    // change says what is done to an otherwise safe installer; problem is a phrase the trust
    // message must contain.
    QTest::addColumn<QString>("change"); // what is done to a safe installer
    QTest::addColumn<QString>("problem"); // empty: accepted
    QTest::newRow("safe") << QString() << QString();
    QTest::newRow("script writable by the group") << "script 0775"
                                                  << "others may change it";
    QTest::newRow("script writable by anyone") << "script 0757"
                                               << "others may change it";
    QTest::newRow("folder writable by anyone") << "folder 0777"
                                               << "others may change";
    QTest::newRow("folder sticky and writable") << "folder 1777"
                                                << "others may change";
    QTest::newRow("folder above writable") << "above 0777"
                                           << "others may change";
    QTest::newRow("script is a link") << "link"
                                      << "link";
    QTest::newRow("another owner") << "owner"
                                   << "belongs to user";
}

// The installer runs as root through the elevator: anything another user
// could have changed is refused.
void tst_DriverInstall::installerMustBeSafeToRunAsRoot()
{
    QFETCH(QString, change);
    QFETCH(QString, problem);
    QTemporaryDir root;
    const QString above = root.filePath(QStringLiteral("prefix"));
    const QString dir = above + QStringLiteral("/driver");
    QString script = dir + QLatin1Char('/') + DriverNames::installerFileName();
    QVERIFY(writeFile(script, "#!/bin/sh\nexit 0\n"));
    const auto mode = [](const QString &path, mode_t bits) {
        return ::chmod(QFile::encodeName(path).constData(), bits) == 0;
    };
    // Every level is set to 0755 first, so the starting tree is safe whatever the umask or the
    // temporary folder's mode, and only the row's change can make it unsafe.
    QVERIFY(mode(root.path(), 0755) && mode(above, 0755) && mode(dir, 0755) && mode(script, 0755));
    DriverEnvironment env = installerIn(dir);
    if (change == QLatin1String("script 0775"))
        QVERIFY(mode(script, 0775));
    else if (change == QLatin1String("script 0757"))
        QVERIFY(mode(script, 0757));
    else if (change == QLatin1String("folder 0777"))
        QVERIFY(mode(dir, 0777));
    else if (change == QLatin1String("folder 1777"))
        QVERIFY(mode(dir, 01777));
    else if (change == QLatin1String("above 0777"))
        QVERIFY(mode(above, 0777));
    else if (change == QLatin1String("link")) {
        // The script is moved elsewhere, and a symbolic link takes its place.
        const QString real = root.filePath(QStringLiteral("real.sh"));
        QVERIFY(QFile::rename(script, real));
        QVERIFY(QFile::link(real, script));
    } else if (change == QLatin1String("owner")) {
        // Only root can give the script another owner; without root the test is skipped after the
        // trusted uid has been shifted.
        env.trustedOwner = ::geteuid() + 1; // as if the files were someone else's
        if (::geteuid() == 0)
            QVERIFY(::chown(QFile::encodeName(script).constData(), 65534, 65534) == 0);
        else
            QSKIP("files of another owner need root; the owner check is covered as root");
    }

    // A problem must be reported exactly when one is expected, its text must contain the expected
    // phrase, and driverInstallerPath must return empty for any unsafe script.
    QCOMPARE(installerTrustProblem(script, env.trustedOwner).isEmpty(), problem.isEmpty());
    QVERIFY2(installerTrustProblem(script, env.trustedOwner).contains(problem),
        qPrintable(installerTrustProblem(script, env.trustedOwner)));
    // A rejected installer logs a debug line containing "refused", which must be expected before
    // driverInstallerPath runs.
    if (!problem.isEmpty())
        QTest::ignoreMessage(QtDebugMsg, QRegularExpression(QStringLiteral("refused")));
    QCOMPARE(driverInstallerPath(env).isEmpty(), !problem.isEmpty());
}

void tst_DriverInstall::foreignArgv0ChoosesNoInstaller_data()
{
    // %1 is replaced by the planted folder, giving an absolute argv[0]; the other rows are
    // relative to the working folder, which is also the planted one.
    QTest::addColumn<QString>("argv0");
    QTest::newRow("absolute") << "%1/veltrix-gaming-audio";
    QTest::newRow("relative to the current folder") << "veltrix-gaming-audio";
    QTest::newRow("relative with a folder") << "./bin/veltrix-gaming-audio";
}

// Whoever starts the program chooses argv[0] and the current folder; an
// installer placed beside either must never be the one the program runs.
void tst_DriverInstall::foreignArgv0ChoosesNoInstaller()
{
    QFETCH(QString, argv0);
    QTemporaryDir planted;
    // Installers are planted in each folder a program path could point at, with owner read and
    // execute bits so their permissions would pass; any rejection must come from where they are.
    for (const QString &place : { QStringLiteral("driver"), QStringLiteral("bin/driver"),
             QStringLiteral("share/veltrix-gaming-audio/driver") }) {
        const QString script
            = planted.filePath(place) + QLatin1Char('/') + DriverNames::installerFileName();
        QVERIFY(writeFile(script, "#!/bin/sh\nexit 0\n"));
        QFile::setPermissions(script, QFile::ReadOwner | QFile::ExeOwner);
    }
    QProcess child;
    child.setWorkingDirectory(planted.path());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("TST_DRIVER_PRINT_INSTALLER"), QStringLiteral("1"));
    child.setProcessEnvironment(environment);
    // bash takes the word bash as its $0, so $1 is the chosen argv[0] and $2 is this test binary,
    // which exec -a starts under that name.
    child.start(QStringLiteral("/bin/bash"),
        { QStringLiteral("-c"), QStringLiteral("exec -a \"$1\" \"$2\""), QStringLiteral("bash"),
            argv0.arg(planted.path()), QCoreApplication::applicationFilePath() });
    QVERIFY(child.waitForFinished(30000));
    QCOMPARE(child.exitCode(), 0);
    const QString chosen = QString::fromLocal8Bit(child.readAllStandardOutput()).trimmed();
    QVERIFY2(chosen.startsWith(QLatin1String("installer:")), qPrintable(chosen));
    // The child must name some installer, and none inside the planted folder.
    QVERIFY2(!chosen.contains(planted.path()), qPrintable(chosen));
}

// Run with TST_DRIVER_PRINT_INSTALLER set, the test program only prints the
// installer the running system would choose (for the argv[0] test above).
int main(int argc, char *argv[])
{
    // The application object exists before either branch. With the variable set, the program
    // prints the path driverInstallerPath() returns when called without an environment and exits 0
    // without running any test.
    QCoreApplication app(argc, argv);
    if (qEnvironmentVariableIsSet("TST_DRIVER_PRINT_INSTALLER")) {
        std::printf("installer:%s\n", qPrintable(driverInstallerPath()));
        return 0;
    }
    tst_DriverInstall test;
    return QTest::qExec(&test, argc, argv);
}
#include "tst_driverinstall.moc"
