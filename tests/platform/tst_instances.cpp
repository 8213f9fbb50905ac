#include "platform/instances.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

class tst_Instances : public QObject {
    Q_OBJECT

private slots:
    void matchesNames_data();
    void matchesNames();
    void endsAnotherInstanceOnly();
    void leavesOwnProcessAndOtherUsers();
};

void tst_Instances::matchesNames_data()
{
    QTest::addColumn<QString>("exe");
    QTest::addColumn<bool>("match");
    QTest::newRow("program") << "veltrix-gaming-audio" << true;
    QTest::newRow("replaced binary") << "veltrix-gaming-audio (deleted)" << true;
    QTest::newRow("display name") << "Veltrix Gaming Audio" << true;
    QTest::newRow("display name with suffix") << "Veltrix Gaming Audio.exe" << true;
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

    const QList<qint64> found = Instances::findOtherInstances(
        QStringLiteral("/proc"), Instances::programName(), qint64(::getpid()), ::getuid());
    QVERIFY(found.contains(instance.processId()));
    QVERIFY(!found.contains(bystander.processId()));

    QVERIFY(Instances::endOtherInstances() >= 1);
    QVERIFY(instance.waitForFinished(5000));
    QCOMPARE(instance.exitStatus(), QProcess::CrashExit); // ended by SIGTERM
    QCOMPARE(bystander.state(), QProcess::Running);
    bystander.kill();
    bystander.waitForFinished(5000);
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

QTEST_GUILESS_MAIN(tst_Instances)
#include "tst_instances.moc"
