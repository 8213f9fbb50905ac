#include "driver/driverinstall.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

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

private:
    static bool writeFile(const QString &path, const QByteArray &data);
};

bool tst_DriverInstall::writeFile(const QString &path, const QByteArray &data)
{
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly) && file.write(data) == data.size();
}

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
    QTemporaryDir empty;
    QVERIFY(findMatchingInf(empty.path()).isEmpty());
}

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
    env.kernelRelease = QStringLiteral("6.1.0-test");
    QCOMPARE(isDriverInfInstalled(env), present);
}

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
    const QString dir = root.filePath(appDir) + QLatin1Char('/');
    const QString installer = dir + DriverNames::installerPath();
    QVERIFY(writeFile(installer,
        QByteArray("#!/bin/sh\necho \"$0\" > \"$(dirname \"$0\")/ran\"\nexit ")
            + QByteArray::number(exitCode) + "\n"));
    QFile::setPermissions(installer, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    DriverEnvironment env;
    env.elevator.clear();
    QProcess process;
    QSignalSpy finished(&process, QOverload<int, QProcess::ExitStatus>::of(&QProcess::finished));
    QCOMPARE(driverInstallerPath(dir), QDir::cleanPath(installer));
    QVERIFY(startDriverInstaller(&process, dir, env));
    QVERIFY(finished.wait(10000));
    QCOMPARE(finished.first().first().toInt(), exitCode);
    QFile ran(QFileInfo(installer).absolutePath() + QStringLiteral("/ran"));
    QVERIFY(ran.open(QIODevice::ReadOnly));
    QCOMPARE(QString::fromLocal8Bit(ran.readAll()).trimmed(), QDir::cleanPath(installer));
}

void tst_DriverInstall::missingInstallerStartsNothing()
{
    QTemporaryDir root;
    DriverEnvironment env;
    env.elevator.clear();
    QProcess process;
    QVERIFY(driverInstallerPath(root.path() + QLatin1Char('/')).isEmpty());
    QVERIFY(!startDriverInstaller(&process, root.path() + QLatin1Char('/'), env));
    QCOMPARE(process.state(), QProcess::NotRunning);
    // A folder of the installer's name is not an installer either.
    QVERIFY(QDir(root.path()).mkpath(DriverNames::installerPath()));
    QVERIFY(!startDriverInstaller(&process, root.path() + QLatin1Char('/'), env));
}

void tst_DriverInstall::elevatorGetsInstallerAsOneArgument()
{
    // The installed layout (bin/ beside share/) is found too; the elevator
    // receives the installer path as a single argument.
    QTemporaryDir root;
    const QString bin = root.filePath(QStringLiteral("pre fix/bin")) + QLatin1Char('/');
    QVERIFY(QDir().mkpath(bin));
    const QString installer = root.filePath(
        QStringLiteral("pre fix/share/veltrix-gaming-audio/driver/install-udev-rule.sh"));
    QVERIFY(writeFile(installer, "#!/bin/sh\nexit 0\n"));
    const QString elevator = root.filePath(QStringLiteral("fake pkexec"));
    QVERIFY(writeFile(elevator, "#!/bin/sh\n[ $# -eq 1 ] && [ -f \"$1\" ] && exit 0\nexit 9\n"));
    QFile::setPermissions(elevator, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    DriverEnvironment env;
    env.elevator = elevator;
    QProcess process;
    QVERIFY(startDriverInstaller(&process, bin, env));
    QVERIFY(process.waitForFinished(10000));
    QCOMPARE(process.exitCode(), 0);
}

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

QTEST_GUILESS_MAIN(tst_DriverInstall)
#include "tst_driverinstall.moc"
