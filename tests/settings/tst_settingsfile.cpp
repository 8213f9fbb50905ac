/*
 * Tests how the settings store copes with a bad settings file in the user's config folder. Each
 * case plants a file, link, FIFO, folder or sparse file at the settings path, builds a
 * SettingsStore, and checks the reported problem, the values read, and what lies on disk before
 * and after write(). init() wipes and recreates the settings folder before every slot, so each
 * case starts with no file. ProblemLog collects the messages the store passes to its problem
 * handler. FileSizeLimit, and a root-only tmpfs, make writes fail so the tests can show the old
 * file survives.
 */
#include "settings/settingsstore.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString settingsDir()
{
    // On Linux GenericConfigLocation follows XDG_CONFIG_HOME, so this folder, which init()
    // deletes, lies under whatever that variable names; initTestCase() stops when it is unset.
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/Veltrix/Veltrix Gaming Audio");
}

QString settingsPath()
{
    return settingsDir() + QStringLiteral("/Settings.xml");
}

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

bool writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    // Succeeds only when the file opens and every byte is written.
    return f.open(QIODevice::WriteOnly | QIODevice::Truncate) && f.write(bytes) == bytes.size();
}

// A well-formed file whose echo delay is 40, the value later tests expect to read back.
const QByteArray goodFile = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<device>\n"
                            "    <setting id=\"default\">\n        <echo>\n"
                            "            <delay>40</delay>\n        </echo>\n"
                            "    </setting>\n</device>\n";

QByteArray nested(int depth)
{
    // nested(2) gives <a><a></a></a> inside the setting element, so depth counts the extra levels
    // below it.
    return "<device><setting id=\"default\">" + QByteArray("<a>").repeated(depth)
        + QByteArray("</a>").repeated(depth) + "</setting></device>";
}

// What the test leaves at the settings path.
enum Kind { Bytes, Symlink, Fifo, Folder, Sparse };

// The type and size of whatever is at path, without following a link.
QString describe(const QString &path)
{
    struct stat st { };
    if (::lstat(QFile::encodeName(path).constData(), &st) != 0)
        return QStringLiteral("missing");
    // st_mode & S_IFMT keeps only the type bits, printed in octal: a regular file of 12 bytes
    // gives "mode 100000 size 12". A symlink shows its own type and the length of the path it
    // points to.
    return QStringLiteral("mode %1 size %2").arg(st.st_mode & S_IFMT, 0, 8).arg(st.st_size);
}

struct ProblemLog {
    QStringList messages;
    // The tests expect a problem found at load to reach the handler as soon as it is set, since
    // they count one message straight after attach().
    void attach(SettingsStore &store)
    {
        store.setProblemHandler([this](const QString &message) { messages.append(message); });
    }
};

// Sets a resource limit for the scope of a test and puts it back.
struct FileSizeLimit {
    rlimit saved {};
    // Only the soft limit is lowered, so the destructor can put the saved value back without
    // raising the hard limit.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &saved);
        ::signal(SIGXFSZ, SIG_IGN); // the write fails with EFBIG instead
        rlimit small = saved;
        small.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &small);
    }
    ~FileSizeLimit() { ::setrlimit(RLIMIT_FSIZE, &saved); }
};

} // namespace

// The settings file as a hostile or unlucky user leaves it: damaged,
// oversized, special, linked, on a full disk. Nothing may crash, hang or be
// lost, and the user is told in words.
class TestSettingsFile : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();

    void hostileFileIsRefusedAndKept_data();
    void hostileFileIsRefusedAndKept();
    void linkTargetIsNeverTouched();
    void failedWriteLeavesTheOldFile();
    void fullDiskLeavesTheOldFile();
    void staleTemporariesAreRemovedOnStart();

private:
    // Holds files that must lie outside the settings folder, such as link targets, so init() does
    // not delete them.
    QTemporaryDir m_scratch;
};

void TestSettingsFile::initTestCase()
{
    QVERIFY2(!qEnvironmentVariableIsEmpty("XDG_CONFIG_HOME"), "run through ctest");
    QVERIFY(m_scratch.isValid());
}

void TestSettingsFile::init()
{
    QDir dir(settingsDir());
    dir.removeRecursively();
    QVERIFY(QDir().mkpath(settingsDir()));
}

void TestSettingsFile::hostileFileIsRefusedAndKept_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("problem");

    const QString notXml = QStringLiteral("not well-formed XML");
    // Half of the good file, so the document ends before its closing tags.
    QTest::newRow("truncated") << int(Bytes) << goodFile.left(goodFile.size() / 2) << notXml;
    QByteArray binary;
    for (int i = 0; i < 512; ++i)
        binary.append(char(i * 37));
    QTest::newRow("binary") << int(Bytes) << binary << QStringLiteral("NUL");
    // One 4000-character entity used 50000 times would expand to 200000000 characters; the row
    // expects the store to refuse the document type instead.
    QTest::newRow("entity expansion")
        << int(Bytes)
        << QByteArray("<?xml version=\"1.0\"?><!DOCTYPE device [<!ENTITY a \"")
            + QByteArray(4000, 'a') + "\">]><device><setting id=\"default\"><echo><delay>"
            + QByteArray("&a;").repeated(50000) + "</delay></echo></setting></device>"
        << QStringLiteral("document type");
    QTest::newRow("100 000 levels") << int(Bytes) << nested(100000) << QStringLiteral("deeper");
    // Two depths, 7000 and 100000, both of which must be refused as too deep.
    QTest::newRow("7 000 levels") << int(Bytes) << nested(7000) << QStringLiteral("deeper");
    // The three-byte replacement puts a real NUL between 4 and 0. The literal is split in two so
    // the \0 escape does not swallow the following digit as part of one octal escape.
    QTest::newRow("NUL byte in a value") << int(Bytes)
                                         << QByteArray(goodFile).replace("40",
                                                QByteArray("4\0"
                                                           "0",
                                                    3))
                                         << QStringLiteral("NUL");
    QTest::newRow("NUL reference in a value")
        << int(Bytes) << QByteArray(goodFile).replace("40", "4&#0;0") << notXml;
    QTest::newRow("invalid UTF-8")
        << int(Bytes) << QByteArray(goodFile).replace("40", "4\xff\xfe") << QStringLiteral("UTF-8");
    QTest::newRow("symlink") << int(Symlink) << goodFile << QStringLiteral("symbolic link");
    QTest::newRow("FIFO") << int(Fifo) << QByteArray() << QStringLiteral("FIFO");
    QTest::newRow("folder") << int(Folder) << QByteArray() << QStringLiteral("folder");
    // A sparse file of 100000000 bytes, far above the 1 MiB the message names, that takes little
    // real disk space.
    QTest::newRow("100 MB") << int(Sparse) << QByteArray() << QStringLiteral("larger than 1 MiB");
}

void TestSettingsFile::hostileFileIsRefusedAndKept()
{
    QFETCH(int, kind);
    QFETCH(QByteArray, bytes);
    QFETCH(QString, problem);

    const QString path = settingsPath();
    const QString target = m_scratch.filePath(QStringLiteral("elsewhere.xml"));
    switch (kind) {
    case Bytes:
        QVERIFY(writeFile(path, bytes));
        break;
    case Symlink:
        QVERIFY(writeFile(target, bytes));
        QVERIFY(QFile::link(target, path));
        break;
    case Fifo:
        QCOMPARE(::mkfifo(QFile::encodeName(path).constData(), 0600), 0);
        break;
    case Folder:
        QVERIFY(QDir().mkpath(path + QStringLiteral("/inside")));
        break;
    case Sparse:
        QVERIFY(writeFile(path, QByteArray()));
        QVERIFY(QFile::resize(path, 100 * 1000 * 1000));
        break;
    }
    // The lstat description is taken before the store exists, then compared after load and again
    // after the old entry has been moved aside.
    const QString before = describe(path);

    // The store warns once on load, and this pattern marks that warning as expected.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^load: .* not used: ")));
    SettingsStore store(QStringLiteral("Settings.xml"), QStringLiteral("device"));
    QVERIFY2(
        store.document.loadProblem().contains(problem), qPrintable(store.document.loadProblem()));
    ProblemLog log;
    log.attach(store);
    // Exactly one message, and it names the .bad file the old content is moved to.
    QCOMPARE(log.messages.size(), 1);
    QVERIFY(log.messages.first().contains(QStringLiteral("Settings.xml.bad")));
    QCOMPARE(store.storedEchoDelay(), 0); // starts fresh
    // Nothing is touched before the first save.
    QCOMPARE(describe(path), before);
    if (kind == Bytes)
        QCOMPARE(readAll(path), bytes);

    store.storeEchoDelay(60);
    // The save moves the old entry unchanged to Settings.xml.bad and writes a new regular file.
    QVERIFY(store.write());
    QCOMPARE(log.messages.size(), 1);
    // The old thing is kept aside as it was, the new file is a regular one.
    QCOMPARE(describe(path + QStringLiteral(".bad")), before);
    if (kind == Bytes)
        QCOMPARE(readAll(path + QStringLiteral(".bad")), bytes);
    if (kind == Symlink)
        QCOMPARE(readAll(target), bytes);
    QVERIFY(QFileInfo(path).isFile() && !QFileInfo(path).isSymLink());
    SettingsStore again(QStringLiteral("Settings.xml"), QStringLiteral("device"));
    QVERIFY(again.document.loadProblem().isEmpty());
    QCOMPARE(again.storedEchoDelay(), 60);
}

// A link made after the file was loaded is not followed by the save either.
void TestSettingsFile::linkTargetIsNeverTouched()
{
    // No settings file exists at load, since init() emptied the folder; the link appears only
    // after the store is built.
    SettingsStore store(QStringLiteral("Settings.xml"), QStringLiteral("device"));
    const QString target = m_scratch.filePath(QStringLiteral("victim"));
    QVERIFY(writeFile(target, "precious"));
    QVERIFY(QFile::link(target, settingsPath()));
    ProblemLog log;
    log.attach(store);
    store.storeEchoDelay(20);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("symbolic link")));
    // write() returns false and the link stays a link, so the save neither follows it nor replaces
    // it.
    QVERIFY(!store.write());
    QCOMPARE(readAll(target), QByteArray("precious"));
    QVERIFY(QFileInfo(settingsPath()).isSymLink());
    QCOMPARE(log.messages.size(), 1);
    QVERIFY(log.messages.first().contains(QStringLiteral("could not be saved")));
}

// A write that fails halfway (here: the file-size limit, as a quota or a
// full disk would) reports failure and leaves the old bytes and no temporary.
void TestSettingsFile::failedWriteLeavesTheOldFile()
{
    QVERIFY(writeFile(settingsPath(), goodFile));
    SettingsStore store(QStringLiteral("Settings.xml"), QStringLiteral("device"));
    ProblemLog log;
    log.attach(store);
    QCOMPARE(store.storedEchoDelay(), 40);
    for (int band = 0; band < 10; ++band)
        store.storeBandGain(band, -band);
    {
        // 64 bytes is less than the good file, so any complete new file goes over the limit. The
        // limit is lifted when the block ends, before the second write.
        FileSizeLimit limit(64);
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not replaced")));
        QVERIFY(!store.write());
    }
    QCOMPARE(readAll(settingsPath()), goodFile);
    // Hidden files are listed too, so no temporary file may remain beside the settings file.
    QCOMPARE(QDir(settingsDir()).entryList(QDir::Files | QDir::Hidden),
        QStringList { QStringLiteral("Settings.xml") });
    QCOMPARE(log.messages.size(), 1);
    QVERIFY(log.messages.first().contains(QStringLiteral("could not be saved")));
    // The values stay in memory and the next save, with room again, keeps them.
    QVERIFY(store.write());
    SettingsStore again(QStringLiteral("Settings.xml"), QStringLiteral("device"));
    QCOMPARE(again.storedBandGain(9), -9.0);
}

void TestSettingsFile::fullDiskLeavesTheOldFile()
{
    if (::geteuid() != 0)
        QSKIP("needs root to mount a small tmpfs; the injected failure above covers the rest");
    QTemporaryDir home;
    QVERIFY(home.isValid());
    if (::mount("tmpfs", QFile::encodeName(home.path()).constData(), "tmpfs", 0, "size=128k") != 0)
        QSKIP("this machine does not allow mounting a tmpfs");
    // Destructors run in reverse order: Restore puts XDG_CONFIG_HOME back first, then Unmount
    // detaches the tmpfs, which works even while files are still open.
    struct Unmount {
        QByteArray path;
        ~Unmount() { ::umount2(path.constData(), MNT_DETACH); }
    } unmount { QFile::encodeName(home.path()) };
    const QByteArray savedHome = qgetenv("XDG_CONFIG_HOME");
    // With XDG_CONFIG_HOME pointing at the 128 KiB tmpfs, the store's file lands there, and
    // document.fileName gives its path.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    struct Restore {
        QByteArray value;
        ~Restore() { qputenv("XDG_CONFIG_HOME", value); }
    } restore { savedHome };

    SettingsStore store(QStringLiteral("Settings.xml"), QStringLiteral("device"));
    store.storeEchoDelay(40);
    QVERIFY(store.write());
    const QByteArray before = readAll(store.document.fileName);
    QVERIFY(!before.isEmpty());

    // Fill the disk to the last byte.
    QFile filler(home.filePath(QStringLiteral("filler")));
    QVERIFY(filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered));
    const QByteArray chunk(4096, 'x');
    // 4096-byte chunks first, then single bytes, each until a write fails. Unbuffered sends every
    // write straight to the file system, so no free space is left afterwards.
    while (filler.write(chunk) == chunk.size()) { }
    while (filler.write("x", 1) == 1) { }
    filler.close();

    ProblemLog log;
    log.attach(store);
    for (int band = 0; band < 10; ++band)
        store.storeBandFreq(band, 1000 + band);
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("not replaced")));
    QVERIFY(!store.write());
    QCOMPARE(readAll(store.document.fileName), before);
    QCOMPARE(log.messages.size(), 1);
    QCOMPARE(QDir(QFileInfo(store.document.fileName).path()).entryList(QDir::Files | QDir::Hidden),
        QStringList { QStringLiteral("Settings.xml") });

    // Removing the filler frees space; the values stored while the disk was full are still in
    // memory and get saved now.
    QVERIFY(QFile::remove(filler.fileName()));
    QVERIFY(store.write());
    SettingsStore again(QStringLiteral("Settings.xml"), QStringLiteral("device"));
    QCOMPARE(again.storedBandFreq(9), 1009.0);
    QCOMPARE(again.storedEchoDelay(), 40);
}

void TestSettingsFile::staleTemporariesAreRemovedOnStart()
{
    const QDir dir(settingsDir());
    QVERIFY(writeFile(settingsPath(), goodFile));
    // Stale temporaries are the settings name, a dot, and exactly six letters or digits; these two
    // must be gone once the store has started.
    const QStringList stale { QStringLiteral("Settings.xml.Ab3dE9"),
        QStringLiteral("Settings.xml.000000") };
    // Each kept name breaks that pattern: five or seven characters, another base name, other
    // characters, or a .bad name.
    const QStringList kept { QStringLiteral("Settings.xml.bad"),
        QStringLiteral("Settings.xml.bad.1"), QStringLiteral("Settings.xml.Ab3dE"),
        QStringLiteral("Settings.xml.Ab3dE9x"), QStringLiteral("Other.xml.Ab3dE9"),
        QStringLiteral("Settings.xml.a-b_c!") };
    for (const QString &name : stale + kept)
        QVERIFY(writeFile(dir.filePath(name), "left over"));
    const QString target = m_scratch.filePath(QStringLiteral("linked"));
    QVERIFY(writeFile(target, "not ours"));
    // This link has a six-character suffix that fits the pattern, yet it must stay a link and its
    // target must keep its bytes.
    QVERIFY(QFile::link(target, dir.filePath(QStringLiteral("Settings.xml.LnK123"))));

    SettingsStore store(QStringLiteral("Settings.xml"), QStringLiteral("device"));
    QCOMPARE(store.storedEchoDelay(), 40);
    for (const QString &name : stale)
        QVERIFY2(!QFileInfo::exists(dir.filePath(name)), qPrintable(name));
    for (const QString &name : kept)
        QCOMPARE(readAll(dir.filePath(name)), QByteArray("left over"));
    QVERIFY(QFileInfo(dir.filePath(QStringLiteral("Settings.xml.LnK123"))).isSymLink());
    QCOMPARE(readAll(target), QByteArray("not ours"));
}

QTEST_GUILESS_MAIN(TestSettingsFile)
#include "tst_settingsfile.moc"
