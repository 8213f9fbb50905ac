/*
 * Checks the per-user login entry written by Autostart at entryPath() below XDG_CONFIG_HOME: what
 * isEnabled reports is read from that file, setEnabled writes or removes it, and execValue builds
 * its quoted Exec line. init removes any entry, file or folder, before each case, so cases do not
 * depend on one another. writeEntry and readEntry touch the file directly, to plant entries that
 * another program could have written and to inspect what setEnabled wrote. Failing writes must
 * name the path in the error and leave the file system as it was.
 */
#include "platform/autostart.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// The login start lives in one file; what the program shows is what that
// file says, and a failed write leaves it as it was.
class tst_Autostart : public QObject {
    Q_OBJECT

private slots:
    void init();
    void writtenAndRemoved();
    void stateIsReadBackFromTheFile_data();
    void stateIsReadBackFromTheFile();
    void execQuotesWhatNeedsIt_data();
    void execQuotesWhatNeedsIt();
    void writtenEntryIsValid();
    void failedWriteSaysWhyAndKeepsTheState();

private:
    // QVERIFY inside this helper returns only from the helper; the failure is still recorded.
    static void writeEntry(const QByteArray &text)
    {
        QDir().mkpath(QFileInfo(Autostart::entryPath()).path());
        QFile file(Autostart::entryPath());
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(text);
    }
    static QString readEntry()
    {
        QFile file(Autostart::entryPath());
        // A missing file reads as empty, so the startsWith check fails instead of reading garbage.
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
    }
};

void tst_Autostart::init()
{
    // CTest points XDG_CONFIG_HOME into the build tree; each case starts
    // without an entry.
    QVERIFY(Autostart::entryPath().startsWith(qEnvironmentVariable("XDG_CONFIG_HOME")));
    QVERIFY(Autostart::entryPath().endsWith(
        QStringLiteral("/autostart/com.veltrix.GamingAudio.desktop")));
    const QFileInfo entry(Autostart::entryPath());
    // The last case leaves a folder at the entry path, which QFile::remove would not delete.
    if (entry.isDir())
        QDir(entry.filePath()).removeRecursively();
    else
        QFile::remove(entry.filePath());
    const QFileInfo folder(entry.path());
    // A file left in place of the autostart folder would block every later write.
    if (folder.isFile())
        QFile::remove(folder.filePath());
}

void tst_Autostart::writtenAndRemoved()
{
    QString error;
    QVERIFY(!Autostart::isEnabled());
    QVERIFY(Autostart::setEnabled(true, QStringLiteral("/usr/bin/veltrix-gaming-audio"), &error));
    QVERIFY(Autostart::isEnabled());
    const QString text = readEntry();
    QVERIFY(text.startsWith(QStringLiteral("[Desktop Entry]\n")));
    // Exec gets --hidden, so a login start begins without showing the window.
    QVERIFY(text.contains(QStringLiteral("\nExec=/usr/bin/veltrix-gaming-audio --hidden\n")));
    QVERIFY(text.contains(QStringLiteral("\nType=Application\n")));

    // On twice and off twice are no errors.
    QVERIFY(Autostart::setEnabled(true, QStringLiteral("/usr/bin/veltrix-gaming-audio"), &error));
    // The program path is needed only for switching on; switching off takes an empty one.
    QVERIFY(Autostart::setEnabled(false, QString(), &error));
    QVERIFY(!QFileInfo::exists(Autostart::entryPath()));
    QVERIFY(!Autostart::isEnabled());
    QVERIFY(Autostart::setEnabled(false, QString(), &error));
    // Repeated on and off calls all succeed and leave error empty.
    QVERIFY(error.isEmpty());
}

void tst_Autostart::stateIsReadBackFromTheFile_data()
{
    QTest::addColumn<QByteArray>("entry");
    QTest::addColumn<bool>("enabled");
    // Each row appends its lines after this text, so they land in the [Desktop Entry] group unless
    // a new group header comes first.
    const QByteArray base = "[Desktop Entry]\nType=Application\nName=X\nExec=x --hidden\n";
    QTest::newRow("plain entry") << base << true;
    // What GNOME's and KDE's settings pages write to switch an entry off.
    QTest::newRow("hidden") << base + "Hidden=true\n" << false;
    // Spaces around = are allowed and must still switch the entry off.
    QTest::newRow("hidden, spaced") << base + "Hidden = true\n" << false;
    QTest::newRow("GNOME disabled") << base + "X-GNOME-Autostart-enabled=false\n" << false;
    QTest::newRow("GNOME enabled") << base + "X-GNOME-Autostart-enabled=true\n" << true;
    QTest::newRow("hidden=false") << base + "Hidden=false\n" << true;
    // Keys of another group say nothing about the entry.
    QTest::newRow("hidden in an action group") << base + "[Desktop Action quit]\nHidden=true\n"
                                               << true;
    // An empty entry writes no file at all (see the test), which must read as off.
    QTest::newRow("no entry") << QByteArray() << false;
}

void tst_Autostart::stateIsReadBackFromTheFile()
{
    QFETCH(QByteArray, entry);
    QFETCH(bool, enabled);
    if (!entry.isEmpty())
        writeEntry(entry);
    QCOMPARE(Autostart::isEnabled(), enabled);

    // Switching off removes whatever entry is there.
    QString error;
    // Switching off must succeed on entries it did not write, including ones already marked off.
    QVERIFY(Autostart::setEnabled(false, QString(), &error));
    QVERIFY(!Autostart::isEnabled());
}

void tst_Autostart::execQuotesWhatNeedsIt_data()
{
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("exec"); // empty: refused
    QTest::newRow("plain") << "/usr/bin/veltrix-gaming-audio"
                           << "/usr/bin/veltrix-gaming-audio --hidden";
    QTest::newRow("blank") << "/opt/Veltrix Audio/veltrix-gaming-audio"
                           << "\"/opt/Veltrix Audio/veltrix-gaming-audio\" --hidden";
    // % starts field codes in Exec, so it is doubled.
    QTest::newRow("percent") << "/opt/100%/v"
                             << "/opt/100%%/v --hidden";
    // Inside quotes $, `, " and \ get a backslash, which the string escape
    // then doubles.
    QTest::newRow("dollar") << "/home/a$b/v"
                            << "\"/home/a\\\\$b/v\" --hidden";
    QTest::newRow("quote and backslash") << "/x/\"q\\/v"
                                         << "\"/x/\\\\\"q\\\\\\\\/v\" --hidden";
    // Non-ASCII characters need no quoting and stay as they are.
    QTest::newRow("non-ASCII") << "/home/张/v"
                               << "/home/张/v --hidden";
    // Line breaks and tabs are refused, not escaped.
    QTest::newRow("line break") << "/x/a\nb" << QString();
    QTest::newRow("tab") << "/x/a\tb" << QString();
}

void tst_Autostart::execQuotesWhatNeedsIt()
{
    QFETCH(QString, program);
    QFETCH(QString, exec);
    QCOMPARE(Autostart::execValue(program), exec);
    // Refused programs go on to show that setEnabled refuses them too, names the program in the
    // error, and writes no file.
    if (!exec.isEmpty())
        return;
    QString error;
    QVERIFY(!Autostart::setEnabled(true, program, &error));
    QVERIFY(error.contains(program));
    QVERIFY(!QFileInfo::exists(Autostart::entryPath()));
}

void tst_Autostart::writtenEntryIsValid()
{
    const QString validator
        = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        QSKIP("desktop-file-validate (desktop-file-utils) is not installed");
    QString error;
    // A space and a $ force both quoting and escaping, so the validator sees the hardest accepted
    // case.
    QVERIFY(Autostart::setEnabled(true, QStringLiteral("/opt/Veltrix $Audio/v"), &error));
    QProcess check;
    check.start(validator, { Autostart::entryPath() });
    QVERIFY(check.waitForFinished(30000));
    const QString output = QString::fromUtf8(check.readAllStandardOutput());
    // Only standard output is read; a non-zero exit or any "error" in it fails.
    QVERIFY2(
        check.exitCode() == 0 && !output.contains(QStringLiteral("error")), qPrintable(output));
}

void tst_Autostart::failedWriteSaysWhyAndKeepsTheState()
{
    // A file where the autostart folder should be.
    const QString folder = QFileInfo(Autostart::entryPath()).path();
    // Any real folder is cleared first so a plain file can take its path.
    QDir(folder).removeRecursively();
    QFile blocker(folder);
    QVERIFY(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    QString error;
    // The folder cannot be created while a file holds its path; the error must name that folder.
    QVERIFY(!Autostart::setEnabled(true, QStringLiteral("/usr/bin/veltrix-gaming-audio"), &error));
    QVERIFY2(error.contains(folder), qPrintable(error));
    QVERIFY(!Autostart::isEnabled());
    // The failed write must not delete the blocking file.
    QVERIFY(QFileInfo(folder).isFile());
    QFile::remove(folder);

    // A folder where the entry should be: never taken for an entry, and not
    // removed as one.
    QVERIFY(QDir().mkpath(Autostart::entryPath()));
    QVERIFY(!Autostart::isEnabled());
    error.clear();
    // Switching off fails instead of reporting success, names the path, and leaves the folder;
    // init removes it before the next case.
    QVERIFY(!Autostart::setEnabled(false, QString(), &error));
    QVERIFY2(error.contains(Autostart::entryPath()), qPrintable(error));
    QVERIFY(QFileInfo(Autostart::entryPath()).isDir());
}

QTEST_GUILESS_MAIN(tst_Autostart)
#include "tst_autostart.moc"
