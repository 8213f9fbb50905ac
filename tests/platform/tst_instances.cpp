#include "platform/downloadlock.h"
#include "platform/instances.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/syscall.h>
#include <unistd.h>

class tst_Instances : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void matchesNames_data();
    void matchesNames();
    void endsAnotherInstanceOnly();
    void leavesOwnProcessAndOtherUsers();
    void pidfdPinsTheProcess();
    void sparesAnInstanceThatDownloads();

private:
    QTemporaryDir m_runtime;
};

// Every test runs in a runtime folder of its own: ending "other instances"
// must never reach the user's real program, nor the program another test
// started at the same time.
void tst_Instances::initTestCase()
{
    QVERIFY(m_runtime.isValid());
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

void tst_Instances::matchesNames_data()
{
    QTest::addColumn<QString>("exe");
    QTest::addColumn<bool>("match");
    QTest::newRow("program") << "veltrix-gaming-audio" << true;
    QTest::newRow("replaced binary") << "veltrix-gaming-audio (deleted)" << true;
    QTest::newRow("display name") << "Veltrix Gaming Audio" << true;
    QTest::newRow("replaced renamed copy") << "Veltrix Gaming Audio (deleted)" << true;
    // Look-alikes that only start with one of the names are other programs.
    QTest::newRow("display name with suffix") << "Veltrix Gaming Audio.exe" << false;
    QTest::newRow("uninstaller") << "Veltrix Gaming Audio Uninstaller" << false;
    QTest::newRow("player") << "Veltrix Gaming Audio Audiophile Player" << false;
    QTest::newRow("program with suffix") << "veltrix-gaming-audio-uninstall" << false;
    QTest::newRow("backup copy") << "veltrix-gaming-audio.bak" << false;
    QTest::newRow("suffix alone") << " (deleted)" << false;
    QTest::newRow("deleted look-alike") << "veltrix-gaming-audio-demo (deleted)" << false;
    QTest::newRow("demo") << "veltrix-gaming-audio-demo" << false;
    QTest::newRow("bench") << "bench_startup" << false;
    QTest::newRow("shorter") << "veltrix-gaming" << false;
    QTest::newRow("other case") << "VELTRIX-GAMING-AUDIO" << false;
    QTest::newRow("empty") << "" << false;
}

void tst_Instances::matchesNames()
{
    QFETCH(QString, exe);
    QFETCH(bool, match);
    QCOMPARE(Instances::isInstanceName(exe, Instances::programName()), match);
}

// A copy of `sleep` under the program's name stands in for a running instance.
static bool startFakeInstance(const QTemporaryDir &dir, QProcess *process)
{
    const QString exe = dir.filePath(Instances::programName());
    if (!QFile::copy(QStringLiteral("/bin/sleep"), exe))
        return false;
    QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    process->start(exe, { QStringLiteral("30") });
    return process->waitForStarted(5000);
}

void tst_Instances::endsAnotherInstanceOnly()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess instance;
    QVERIFY(startFakeInstance(dir, &instance));
    QProcess bystander; // same user, other program
    bystander.start(QStringLiteral("/bin/sleep"), { QStringLiteral("30") });
    QVERIFY(bystander.waitForStarted(5000));

    // The same program in another login's runtime folder: its download
    // lock is out of sight, so it is not ours to end.
    QTemporaryDir elsewhere;
    QProcess otherLogin;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), elsewhere.path());
    otherLogin.setProcessEnvironment(env);
    otherLogin.start(dir.filePath(Instances::programName()), { QStringLiteral("30") });
    QVERIFY(otherLogin.waitForStarted(5000));

    const QList<qint64> found = Instances::findOtherInstances(
        QStringLiteral("/proc"), Instances::programName(), qint64(::getpid()), ::getuid());
    QVERIFY(found.contains(instance.processId()));
    QVERIFY(!found.contains(bystander.processId()));
    QVERIFY(!found.contains(otherLogin.processId()));

    QVERIFY(Instances::endOtherInstances() >= 1);
    QVERIFY(instance.waitForFinished(5000));
    QCOMPARE(instance.exitStatus(), QProcess::CrashExit); // ended by SIGTERM
    QCOMPARE(bystander.state(), QProcess::Running);
    QCOMPARE(otherLogin.state(), QProcess::Running);
    bystander.kill();
    bystander.waitForFinished(5000);
    otherLogin.kill();
    otherLogin.waitForFinished(5000);
}

void tst_Instances::leavesOwnProcessAndOtherUsers()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    QProcess instance;
    QVERIFY(startFakeInstance(dir, &instance));

    // Own process: the test itself matches by its own executable name but is
    // never listed.
    const QString ownName
        = QFileInfo(QFile::symLinkTarget(QStringLiteral("/proc/self/exe"))).fileName();
    QVERIFY(!Instances::findOtherInstances(
        QStringLiteral("/proc"), ownName, qint64(::getpid()), ::getuid())
                 .contains(qint64(::getpid())));
    // Another user's processes: asking for a uid that does not own the
    // instance finds nothing of it.
    QVERIFY(!Instances::findOtherInstances(
        QStringLiteral("/proc"), Instances::programName(), qint64(::getpid()), ::getuid() + 1)
                 .contains(instance.processId()));
    // A missing /proc finds nothing and does not fail.
    QVERIFY(Instances::findOtherInstances(
        dir.filePath(QStringLiteral("none")), Instances::programName(), 0, ::getuid())
                .isEmpty());
    instance.kill();
    instance.waitForFinished(5000);
}

// The check after pinning looks at the pinned process: once it has ended,
// the same id (whatever runs under it by then) is never taken for it.
void tst_Instances::pidfdPinsTheProcess()
{
    QTemporaryDir dir;
    QProcess instance;
    QVERIFY(startFakeInstance(dir, &instance));
    const qint64 pid = instance.processId();
    const int pidfd = int(::syscall(SYS_pidfd_open, pid_t(pid), 0u));
    if (pidfd < 0)
        QSKIP("this kernel has no pidfd_open");
    QVERIFY(Instances::isStillInstance(
        pidfd, pid, QStringLiteral("/proc"), Instances::programName(), ::getuid()));
    // Another program's name is not ours, pinned or not.
    QVERIFY(!Instances::isStillInstance(
        pidfd, pid, QStringLiteral("/proc"), QStringLiteral("sleep"), ::getuid()));
    instance.kill();
    QVERIFY(instance.waitForFinished(5000));
    QVERIFY(!Instances::isStillInstance(
        pidfd, pid, QStringLiteral("/proc"), Instances::programName(), ::getuid()));
    ::close(pidfd);
}

// While an instance holds the download lock, a new start ends no instance
// and says how many it spared.
void tst_Instances::sparesAnInstanceThatDownloads()
{
    QTemporaryDir runtime;
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runtime.path()));
    QTemporaryDir dir;
    QProcess instance;
    QVERIFY(startFakeInstance(dir, &instance));

    // The lock is taken by another process, as a downloading instance would.
    QProcess holder;
    holder.start(QStringLiteral("sh"),
        { QStringLiteral("-c"), QStringLiteral("exec 9>\"$0\" && flock -n 9 && exec sleep 30"),
            DownloadLock::path() });
    QVERIFY(holder.waitForStarted(5000));
    QTRY_VERIFY(DownloadLock::isHeld());
    DownloadLock own;
    QVERIFY(!own.acquire());

    int downloading = -1;
    QCOMPARE(Instances::endOtherInstances(Instances::programName(), &downloading), 0);
    QVERIFY(downloading >= 1);
    QTest::qWait(200);
    QCOMPARE(instance.state(), QProcess::Running);

    // Once the download is over, the instance is ended as before.
    holder.kill();
    QVERIFY(holder.waitForFinished(5000));
    QTRY_VERIFY(!DownloadLock::isHeld());
    QVERIFY(own.acquire());
    own.release();
    QVERIFY(Instances::endOtherInstances(Instances::programName(), &downloading) >= 1);
    QCOMPARE(downloading, 0);
    QVERIFY(instance.waitForFinished(5000));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(m_runtime.path()));
}

QTEST_GUILESS_MAIN(tst_Instances)
#include "tst_instances.moc"
