/*
 * Checks the pieces behind automatic presets that work out names and rules. ProcessNames turns a
 * process's executable path and first argument into the keys that rules match against.
 * ProcessScanner walks a /proc tree, which is either the real one holding processes that
 * NamedProcesses starts or a temporary tree built by hand, and answers isRunning, programs,
 * lastRead and processCount from its last scan. AutoRules checks program names and rules, and
 * loads, serializes and sets aside the rules file. Each scanner check calls scan() first, because
 * every answer reflects the most recent scan.
 */
#include "autofixture.h"

#include "automation/autorule.h"
#include "platform/processnames.h"

#include <QtTest>

#include <time.h>
#include <unistd.h>

class tst_AutoRules : public QObject {
    Q_OBJECT

private slots:
    void namesOfAProcess_data();
    void namesOfAProcess();
    void scannerFindsProcessesByChosenNames();
    void scannerSeesALauncherBecomeTheGame();
    void scannerForgetsEndedProcessesAndOtherUsers();
    void scannerReadsOnlyNewProcesses();
    void firstScanRereadsOnlyYoungProcesses();
    void badProgramNamesAreRefused_data();
    void badProgramNamesAreRefused();
    void rulesFileRoundTrip();
    void damagedRulesFiles_data();
    void damagedRulesFiles();
};

void tst_AutoRules::namesOfAProcess_data()
{
    QTest::addColumn<QString>("exe");
    QTest::addColumn<QByteArray>("firstArgument");
    QTest::addColumn<QStringList>("keys");

    // Each row gives an exe link target and argv[0], and the expected keys show the rules. Each
    // contributes its basename, duplicates are dropped and a trailing ' (deleted)' is ignored. In
    // these rows, names ending in .exe in any case are lowercased, while other names keep their
    // case.
    QTest::newRow("plain") << "/usr/games/shooter" << QByteArray("shooter")
                           << QStringList { "shooter" };
    QTest::newRow("replaced binary")
        << "/opt/game/run (deleted)" << QByteArray("./run") << QStringList { "run" };
    // The executable here is the loader, so the game's name comes only from argv[0].
    // 'Z:\Games\Shooter\Shooter.exe' is cut at the last backslash to 'Shooter.exe' and then
    // lowercased to 'shooter.exe'.
    QTest::newRow("wine, backslashes")
        << "/usr/bin/wine64-preloader" << QByteArray("Z:\\Games\\Shooter\\Shooter.exe")
        << QStringList { "wine64-preloader", "shooter.exe" };
    QTest::newRow("proton, slashes") << "/home/u/proton/bin/wine" << QByteArray("C:/Games/Race.EXE")
                                     << QStringList { "wine", "race.exe" };
    QTest::newRow("launched under another name")
        << "/usr/bin/python3.11" << QByteArray("/opt/tool/Tool")
        << QStringList { "python3.11", "Tool" };
    QTest::newRow("case kept for other names")
        << "/usr/bin/Game" << QByteArray() << QStringList { "Game" };
    // With no exe link and no arguments, as for a kernel thread, the result is no keys at all
    // rather than one empty key.
    QTest::newRow("kernel thread") << QString() << QByteArray() << QStringList {};
}

void tst_AutoRules::namesOfAProcess()
{
    QFETCH(QString, exe);
    QFETCH(QByteArray, firstArgument);
    QFETCH(QStringList, keys);
    QCOMPARE(ProcessNames::keysOf(exe, firstArgument), keys);
    // A rule's name and a process's name meet in the same form.
    QCOMPARE(ProcessNames::key(QStringLiteral("SHOOTER.Exe")), QStringLiteral("shooter.exe"));
}

void tst_AutoRules::scannerFindsProcessesByChosenNames()
{
    NamedProcesses processes;
    ProcessScanner scanner;
    // This first scan runs before any copy starts, so the later isRunning results come from
    // processes the scanner saw appear.
    QVERIFY(scanner.scan());
    QVERIFY(!scanner.isRunning(QStringLiteral("RulesShooter")));

    QProcess *copy = processes.startCopy(QStringLiteral("RulesShooter"));
    processes.startAs(QStringLiteral("C:\\Games\\Vx\\RulesRacer.exe"));
    // QTRY repeats the scan until the new processes show up or 5 s pass. The racer is looked up by
    // its lowercased key, which comes from the Windows path passed to startAs as argv[0].
    QTRY_VERIFY_WITH_TIMEOUT(
        scanner.scan() && scanner.isRunning(QStringLiteral("RulesShooter")), 5000);
    QTRY_VERIFY_WITH_TIMEOUT(
        scanner.scan() && scanner.isRunning(QStringLiteral("rulesracer.exe")), 5000);
    QVERIFY(scanner.programs().contains(QStringLiteral("RulesShooter")));

    // One scan after the stop is enough: the ended process is gone at the next scan, while the
    // other process is still found.
    NamedProcesses::stop(copy);
    QVERIFY(scanner.scan());
    QVERIFY(!scanner.isRunning(QStringLiteral("RulesShooter")));
    QVERIFY(scanner.isRunning(QStringLiteral("rulesracer.exe")));
}

void tst_AutoRules::scannerSeesALauncherBecomeTheGame()
{
    NamedProcesses processes;
    ProcessScanner scanner;
    // The launcher starts under another name and only later becomes RulesLaunched, so the first
    // scan must not see that name yet.
    processes.startLauncherOf(QStringLiteral("RulesLaunched"), QStringLiteral("0.5"));
    QVERIFY(scanner.scan());
    QVERIFY(!scanner.isRunning(QStringLiteral("RulesLaunched")));
    // The same PID and /proc entry, another program after exec().
    QTRY_VERIFY_WITH_TIMEOUT(
        scanner.scan() && scanner.isRunning(QStringLiteral("RulesLaunched")), 3000);
}

void tst_AutoRules::scannerForgetsEndedProcessesAndOtherUsers()
{
    NamedProcesses processes;
    processes.startCopy(QStringLiteral("RulesMine"));
    // Another user's view of the same /proc: nothing of ours counts.
    ProcessScanner stranger(QStringLiteral("/proc"), ::getuid() + 4242);
    // The same /proc, read with the test's own uid, must find the copy. That shows the stranger
    // misses it only because of the uid filter.
    ProcessScanner own;
    QTRY_VERIFY_WITH_TIMEOUT(own.scan() && own.isRunning(QStringLiteral("RulesMine")), 5000);
    QVERIFY(stranger.scan());
    QVERIFY(!stranger.isRunning(QStringLiteral("RulesMine")));
    // Both the single lookup and the full list must leave the copy out.
    QVERIFY(stranger.programs().isEmpty()
        || !stranger.programs().contains(QStringLiteral("RulesMine")));
    // No /proc at all is a failed scan, not a crash.
    ProcessScanner nowhere(QStringLiteral("/nonexistent-proc"));
    // A root that cannot be read is reported through scan()'s return value.
    QVERIFY(!nowhere.scan());
}

// A /proc of the test's own, whose entries stay put: a real one changes with
// whatever else the machine runs.
void tst_AutoRules::scannerReadsOnlyNewProcesses()
{
    QTemporaryDir proc;
    // Each process directory holds an exe symlink and a cmdline file of NUL-separated arguments.
    // The links dangle because nothing exists at their targets, so names come from the target text
    // alone.
    auto addProcess = [&proc](int pid, const QString &exe, const QByteArray &cmdline) {
        const QString dir = proc.filePath(QString::number(pid));
        QDir().mkpath(dir);
        QFile::link(exe, dir + QStringLiteral("/exe"));
        QFile file(dir + QStringLiteral("/cmdline"));
        file.open(QIODevice::WriteOnly);
        file.write(cmdline);
    };
    // The explicit lengths keep the embedded NULs. 'RulesShooter' is 12 bytes, plus a NUL, plus
    // '-fast' (5), plus a NUL, making 19. 'C:\RulesRacer.exe' is 17 bytes plus a NUL, making 18.
    // Only the first argument feeds the names.
    addProcess(
        100, QStringLiteral("/usr/games/RulesShooter"), QByteArray("RulesShooter\0-fast\0", 19));
    addProcess(200, QStringLiteral("/usr/bin/wine"), QByteArray("C:\\RulesRacer.exe\0", 18));
    // 'self' is not a number, so it is not a process. That is why lastRead below is 2, not 3.
    QDir().mkpath(proc.filePath(QStringLiteral("self")));

    // The rereading window is 0, so after the first scan only entries not seen before are read, as
    // the second scan's lastRead of 0 shows.
    ProcessScanner scanner(proc.path(), ::getuid(), 0);
    QVERIFY(scanner.scan());
    QCOMPARE(scanner.lastRead(), 2);
    // Two processes yield three names, listed in case-insensitive order. 'rulesracer.exe' comes
    // before 'RulesShooter' because r sorts before s after 'rules'; a case-sensitive order would
    // reverse them.
    QCOMPARE(scanner.programs(),
        (QStringList { QStringLiteral("rulesracer.exe"), QStringLiteral("RulesShooter"),
            QStringLiteral("wine") }));
    QVERIFY(scanner.scan());
    QCOMPARE(scanner.lastRead(), 0);

    // A new process under a freed PID is a new entry: read again.
    // (Made before the old one goes, so the file system cannot hand the
    // freed inode number straight back.)
    addProcess(1000, QStringLiteral("/usr/bin/RulesChat"), QByteArray("RulesChat", 9));
    QDir(proc.filePath(QStringLiteral("100"))).removeRecursively();
    QVERIFY(QDir(proc.path()).rename(QStringLiteral("1000"), QStringLiteral("100")));
    QVERIFY(scanner.scan());
    // Only the replaced entry is read. The scanner told it apart from the old '100', although the
    // directory name, and so the PID, is the same.
    QCOMPARE(scanner.lastRead(), 1);
    QVERIFY(!scanner.isRunning(QStringLiteral("RulesShooter")));
    QVERIFY(scanner.isRunning(QStringLiteral("RulesChat")));

    QDir(proc.filePath(QStringLiteral("200"))).removeRecursively();
    QVERIFY(scanner.scan());
    // Removing the directory drops the process and both of its names, wine and rulesracer.exe, at
    // the next scan.
    QCOMPARE(scanner.processCount(), 1);
    QVERIFY(!scanner.isRunning(QStringLiteral("rulesracer.exe")));
    QVERIFY(!scanner.isRunning(QStringLiteral("wine")));
}

// The first scan meets every process at once: only those that started
// moments ago (by their stat line's start time) are read again at the next
// scans, to see a launcher become the game; the old ones would cost the
// whole first scan again at each. Without a start time a process counts as
// just started.
void tst_AutoRules::firstScanRereadsOnlyYoungProcesses()
{
    QTemporaryDir proc;
    timespec boot {};
    ::clock_gettime(CLOCK_BOOTTIME, &boot);
    const qint64 ticks = ::sysconf(_SC_CLK_TCK);
    // This is the current time in clock ticks since boot, the unit of the stat start-time field.
    // Multiplying before dividing keeps the sub-second ticks. For example, 1000 s plus 500000000
    // ns at 100 ticks a second gives 100000 + 50 = 100050.
    const qint64 nowTicks = qint64(boot.tv_sec) * ticks + qint64(boot.tv_nsec) * ticks / 1000000000;
    auto addProcess = [&proc](int pid, const QString &name, qint64 startTicks) {
        const QString dir = proc.filePath(QString::number(pid));
        QDir().mkpath(dir);
        QFile::link(QStringLiteral("/usr/bin/") + name, dir + QStringLiteral("/exe"));
        QFile cmdline(dir + QStringLiteral("/cmdline"));
        cmdline.open(QIODevice::WriteOnly);
        cmdline.write(name.toUtf8() + '\0');
        // A negative start leaves out the stat file, which makes a process with no start time.
        if (startTicks < 0)
            return;
        // A name with a space and a bracket, as the kernel shows it.
        QFile stat(dir + QStringLiteral("/stat"));
        stat.open(QIODevice::WriteOnly);
        // The line has the pid, then a name in parentheses that contains ') b', then 19 fields,
        // then the start time. A reader that ended the name at the first ')' would take every
        // later field from the wrong place.
        stat.write(QByteArray::number(pid)
            + " (a) b) S 1 1 1 0 -1 4194560 100 0 0 0 3 1 0 0 20 0 1 0 "
            + QByteArray::number(startTicks) + " 8192000 200 18446744073709551615\n");
    };
    // Tick 1 falls moments after boot, so RulesOld is old. RulesNew starts now, and RulesUnknown
    // has no stat file.
    addProcess(100, QStringLiteral("RulesOld"), 1);
    addProcess(200, QStringLiteral("RulesNew"), nowTicks);
    addProcess(300, QStringLiteral("RulesUnknown"), -1);

    ProcessScanner scanner(proc.path(), ::getuid(), 60000);
    QVERIFY(scanner.scan());
    // All three are new to the first scan. The second scan rereads RulesNew, which is young, and
    // RulesUnknown, which has no start time, but not RulesOld, which gives 2.
    QCOMPARE(scanner.lastRead(), 3);
    QVERIFY(scanner.scan());
    QCOMPARE(scanner.lastRead(), 2);
    // Skipping the reread of RulesOld does not drop it: it still counts as running.
    QVERIFY(scanner.isRunning(QStringLiteral("RulesOld")));
}

void tst_AutoRules::badProgramNamesAreRefused_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("accepted");
    // A name is accepted only when it is a bare, nonblank program name, with no path separator of
    // either kind and no leading or trailing whitespace. Inner spaces and non-Latin letters are
    // allowed.
    QTest::newRow("empty") << "" << false;
    QTest::newRow("blank") << "  \t" << false;
    QTest::newRow("unix path") << "/usr/bin/game" << false;
    QTest::newRow("windows path") << "C:\\Games\\Game.exe" << false;
    QTest::newRow("surrounding space") << " game " << false;
    QTest::newRow("file name") << "Shooter.exe" << true;
    QTest::newRow("inner space") << "Veltrix Game" << true;
    QTest::newRow("non-latin") << QString::fromUtf8("游戏") << true;
}

void tst_AutoRules::badProgramNamesAreRefused()
{
    QFETCH(QString, name);
    QFETCH(bool, accepted);
    // An empty problem string means the name is accepted.
    QCOMPARE(AutoRules::programProblem(name).isEmpty(), accepted);
    // When the named preset exists, a Running rule must be judged exactly as programProblem judges
    // its name.
    const AutoRule rule { AutoRule::Trigger::Running, name, QStringLiteral("Custom1"), true };
    QCOMPARE(AutoRules::ruleProblem(rule, { QStringLiteral("Custom1") }).isEmpty(), accepted);
    // A preset that is not there is refused whatever the name.
    QVERIFY(!AutoRules::ruleProblem(rule, { QStringLiteral("Custom2") }).isEmpty());
    // GameMode rules need no program.
    const AutoRule gameMode { AutoRule::Trigger::GameMode, name, QStringLiteral("Custom1"), true };
    QVERIFY(AutoRules::ruleProblem(gameMode, { QStringLiteral("Custom1") }).isEmpty());
}

void tst_AutoRules::rulesFileRoundTrip()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rules.json"));
    AutoRules::File file;
    QString reason;
    // The directory is fresh, so the result is Missing rather than Damaged for a file that does
    // not exist yet.
    QCOMPARE(AutoRules::load(path, &file, &reason), AutoRules::LoadStatus::Missing);

    // enabled and notify are set here so that the comparison after loading covers them as well as
    // the rules.
    file.enabled = false;
    file.notify = 0;
    // The rules mix all three triggers, one disabled rule, a program name with a space and
    // non-Latin letters, and an empty program for GameMode. Each of these must survive serialize
    // and load unchanged.
    file.rules = { { AutoRule::Trigger::Running, QString::fromUtf8("Shooter 游戏.exe"),
                       QStringLiteral("Shooter"), true },
        { AutoRule::Trigger::Front, QStringLiteral("music"), QStringLiteral("Music"), false },
        { AutoRule::Trigger::GameMode, QString(), QStringLiteral("Chat"), true } };
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(AutoRules::serialize(file));
    out.close();

    AutoRules::File back;
    QCOMPARE(AutoRules::load(path, &back, &reason), AutoRules::LoadStatus::Loaded);
    QCOMPARE(back.rules, file.rules);
    QCOMPARE(back.enabled, false);
    QCOMPARE(back.notify, 0);
}

void tst_AutoRules::damagedRulesFiles_data()
{
    QTest::addColumn<QByteArray>("content");
    // Each row fails a different check: JSON cut short, a top level that is not an object, a
    // schema other than 1, an unknown trigger, a program that is a path, a rule without a preset,
    // and bytes that are not JSON text.
    QTest::newRow("cut short") << QByteArray("{\"schema\":1,\"rules\":[{\"trigger\":");
    QTest::newRow("not an object") << QByteArray("[1,2]");
    QTest::newRow("other schema") << QByteArray("{\"schema\":7,\"rules\":[]}");
    QTest::newRow("unknown trigger") << QByteArray(
        "{\"schema\":1,\"rules\":[{\"trigger\":\"moon\",\"program\":\"a\",\"preset\":\"b\"}]}");
    QTest::newRow("path as program")
        << QByteArray("{\"schema\":1,\"rules\":[{\"trigger\":\"running\",\"program\":\"/bin/"
                      "a\",\"preset\":\"b\"}]}");
    QTest::newRow("no preset") << QByteArray(
        "{\"schema\":1,\"rules\":[{\"trigger\":\"running\",\"program\":\"a\"}]}");
    QTest::newRow("binary") << QByteArray("\x00\xff\xfe", 3);
}

void tst_AutoRules::damagedRulesFiles()
{
    QFETCH(QByteArray, content);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("rules.json"));
    QFile out(path);
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(content);
    out.close();
    AutoRules::File file;
    QString reason;
    // A damaged file is reported with a reason and leaves file.rules empty, so no partial list is
    // kept.
    QCOMPARE(AutoRules::load(path, &file, &reason), AutoRules::LoadStatus::Damaged);
    QVERIFY(!reason.isEmpty());
    QVERIFY(file.rules.isEmpty());

    // Kept aside, never overwritten: a second damaged file gets its own name.
    QCOMPARE(AutoRules::keepAside(path), path + QStringLiteral(".bad"));
    QVERIFY(out.open(QIODevice::WriteOnly));
    out.write(content);
    out.close();
    // The second call finds .bad already taken and picks .bad.1 instead.
    QCOMPARE(AutoRules::keepAside(path), path + QStringLiteral(".bad.1"));
    QFile bad(path + QStringLiteral(".bad"));
    QVERIFY(bad.open(QIODevice::ReadOnly));
    // The first set-aside copy still holds the original bytes.
    QCOMPARE(bad.readAll(), content);
}

QTEST_GUILESS_MAIN(tst_AutoRules)
#include "tst_autorules.moc"
