/*
 * Installs the build once into a temporary DESTDIR under the prefix /usr and then checks the
 * installed tree: manual pages, the desktop entry, the metainfo, the icons, the udev rule, and the
 * installed program's --version. Every case reads files under m_root, so initTestCase must succeed
 * first. programs() is the one list the cases check against: sorted file names in usr/bin.
 * External checkers (man, desktop-file-validate, appstreamcli) are looked up on PATH; when one is
 * missing, the case skips only the part that needs it.
 */
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QImageReader>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

namespace {
const char AppId[] = "com.veltrix.GamingAudio";

// exitCode stays -1 on a timeout or an abnormal exit, so every check for 0 fails then, with output
// giving the reason.
struct Run {
    int exitCode = -1;
    QString output; // standard output and error
};

Run run(const QString &program, const QStringList &arguments,
    const QProcessEnvironment &environment = QProcessEnvironment::systemEnvironment())
{
    QProcess process;
    process.setProcessEnvironment(environment);
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    Run result;
    // Sixty seconds; on a timeout the child is killed and reaped before returning, and output
    // holds the program and the QProcess error instead of what the program printed.
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        result.output = QStringLiteral("%1 did not finish: %2").arg(program, process.errorString());
        return result;
    }
    // After a crash the exit code means nothing, so -1 is kept.
    result.exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    // Because of MergedChannels this holds standard error too, so warnings searched for later can
    // come from either stream.
    result.output = QString::fromUtf8(process.readAll());
    return result;
}

QString readText(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}
} // namespace

// The build installed into a temporary DESTDIR under the prefix /usr, as a
// package would install it.
class tst_Install : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void programsHaveManualPages();
    void desktopEntryIsValid();
    void metainfoIsValid();
    void iconsAtEverySize_data();
    void iconsAtEverySize();
    void udevRuleIsInstalled();
    void installedProgramPrintsVersion();

private:
    QString usr(const QString &path) const
    {
        // Paths are given without a leading slash: usr("bin") gives <root>/usr/bin.
        return m_root.path() + QStringLiteral("/usr/") + path;
    }
    QStringList programs() const
    {
        // Sorting by name makes the list comparable with the literal list in initTestCase and the
        // sorted binaries in metainfoIsValid.
        return QDir(usr(QStringLiteral("bin"))).entryList(QDir::Files, QDir::Name);
    }

    // The temporary tree is removed when the test object is destroyed.
    QTemporaryDir m_root;
};

void tst_Install::initTestCase()
{
    QVERIFY(m_root.isValid());
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // With DESTDIR set, cmake --install writes under the temporary root instead of the real /usr.
    environment.insert(QStringLiteral("DESTDIR"), m_root.path());
    const Run install = run(QStringLiteral(CMAKE_COMMAND_PATH),
        { QStringLiteral("--install"), QStringLiteral(VELTRIX_BUILD_DIR),
            QStringLiteral("--prefix"), QStringLiteral("/usr") },
        environment);
    QVERIFY2(install.exitCode == 0, qPrintable(install.output));
    // Exactly these four programs: an extra or missing file in usr/bin fails here.
    QCOMPARE(programs(),
        QStringList({ QStringLiteral("veltrix-ctl"), QStringLiteral("veltrix-eq-curve"),
            QStringLiteral("veltrix-flash"), QStringLiteral("veltrix-gaming-audio") }));
}

void tst_Install::programsHaveManualPages()
{
    // When man is missing the loop still checks that each page exists; the skip comes after the
    // loop so those checks are not lost.
    const QString man = QStandardPaths::findExecutable(QStringLiteral("man"));
    for (const QString &program : programs()) {
        const QString page = usr(QStringLiteral("share/man/man1/%1.1.gz").arg(program));
        QVERIFY2(QFileInfo(page).isFile(), qPrintable(page));
        if (man.isEmpty())
            continue;
        // man's own check, as lintian runs it: no warnings from the
        // formatter, and the NAME line names the program.
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // A fixed locale and width keep the formatter's output and warnings the same on every
        // machine.
        environment.insert(QStringLiteral("LC_ALL"), QStringLiteral("C.UTF-8"));
        environment.insert(QStringLiteral("MANWIDTH"), QStringLiteral("80"));
        environment.insert(QStringLiteral("MAN_KEEP_STDERR"), QStringLiteral("1"));
        const Run check = run(man,
            { QStringLiteral("--warnings"), QStringLiteral("-E"), QStringLiteral("UTF-8"),
                QStringLiteral("-l"), QStringLiteral("-Tutf8"), QStringLiteral("-Z"), page },
            environment);
        QVERIFY2(check.exitCode == 0, qPrintable(check.output));
        QVERIFY2(!check.output.contains(QStringLiteral("warning")), qPrintable(check.output));
        // Rendering through cat gives plain text in which the NAME section can be matched.
        const Run text
            = run(man, { QStringLiteral("-l"), QStringLiteral("-P"), QStringLiteral("cat"), page },
                environment);
        // For veltrix-ctl this matches "NAME", whitespace, "veltrix-ctl", whitespace, a hyphen and
        // whitespace; the hyphens in these names are literal outside brackets.
        const QRegularExpression name(QStringLiteral("NAME\\s+%1\\s+-\\s").arg(program));
        QVERIFY2(text.output.contains(name), qPrintable(text.output));
    }
    if (man.isEmpty())
        QSKIP("man (man-db) is not installed: the pages' formatting was not checked");
}

void tst_Install::desktopEntryIsValid()
{
    const QString entry = usr(QStringLiteral("share/applications/%1.desktop").arg(AppId));
    QVERIFY2(QFileInfo(entry).isFile(), qPrintable(entry));
    const QString text = readText(entry);
    // It starts an installed program and shows an installed icon.
    const QRegularExpressionMatch exec
        = QRegularExpression(QStringLiteral("^Exec=(\\S+)$"), QRegularExpression::MultilineOption)
              .match(text);
    QVERIFY(exec.hasMatch());
    QVERIFY(programs().contains(exec.captured(1)));
    // The newlines on both sides require the key to be a whole line with exactly this value.
    QVERIFY(text.contains(QStringLiteral("\nIcon=%1\n").arg(AppId)));
    QVERIFY(text.contains(
        QStringLiteral("\nCategories=AudioVideo;Audio;Settings;HardwareSettings;\n")));

    const QString validator
        = QStandardPaths::findExecutable(QStringLiteral("desktop-file-validate"));
    if (validator.isEmpty())
        QSKIP("desktop-file-validate (desktop-file-utils) is not installed");
    // Hints (such as two main categories) are advice; errors and warnings fail.
    const Run check = run(validator, { entry });
    QVERIFY2(check.exitCode == 0, qPrintable(check.output));
    QVERIFY2(!check.output.contains(QStringLiteral("error:"))
            && !check.output.contains(QStringLiteral("warning:")),
        qPrintable(check.output));
}

void tst_Install::metainfoIsValid()
{
    const QString metainfo = usr(QStringLiteral("share/metainfo/%1.metainfo.xml").arg(AppId));
    QVERIFY2(QFileInfo(metainfo).isFile(), qPrintable(metainfo));
    const QString text = readText(metainfo);
    QVERIFY(text.contains(
        QStringLiteral("<launchable type=\"desktop-id\">%1.desktop</launchable>").arg(AppId)));
    // Only the opening of the tag is matched, so attributes or children may follow.
    QVERIFY(text.contains(QStringLiteral("<content_rating type=\"oars-1.1\"")));
    // The newest release is this version.
    const QRegularExpressionMatch release
        = QRegularExpression(QStringLiteral("<release version=\"([^\"]+)\"")).match(text);
    QVERIFY(release.hasMatch());
    QCOMPARE(release.captured(1), QStringLiteral(VELTRIX_VERSION));
    // Every program it names is installed.
    QStringList binaries;
    // Every <binary> value is collected and sorted before the comparison, so their order in the
    // file does not matter, but a duplicate or an extra name fails.
    for (auto it = QRegularExpression(QStringLiteral("<binary>([^<]+)</binary>")).globalMatch(text);
         it.hasNext();)
        binaries << it.next().captured(1);
    binaries.sort();
    QCOMPARE(binaries, programs());

    const QString appstream = QStandardPaths::findExecutable(QStringLiteral("appstreamcli"));
    if (appstream.isEmpty())
        QSKIP("appstreamcli (appstream) is not installed");
    const Run check
        = run(appstream, { QStringLiteral("validate"), QStringLiteral("--no-net"), metainfo });
    QVERIFY2(check.exitCode == 0, qPrintable(check.output));
}

void tst_Install::iconsAtEverySize_data()
{
    QTest::addColumn<int>("size");
    for (int size : { 16, 24, 32, 48, 64, 128, 256 })
        QTest::newRow(qPrintable(QString::number(size))) << size;
}

void tst_Install::iconsAtEverySize()
{
    QFETCH(int, size);
    const QString icon
        = usr(QStringLiteral("share/icons/hicolor/%1x%1/apps/%2.png").arg(size).arg(AppId));
    QImageReader reader(icon);
    QVERIFY2(reader.canRead(), qPrintable(icon));
    // The size the file declares must equal the row's size, so an image of another size in this
    // folder fails.
    QCOMPARE(reader.size(), QSize(size, size));
    const QString svg = usr(QStringLiteral("share/icons/hicolor/scalable/apps/%1.svg").arg(AppId));
    // Checked in every row: the scalable icon must at least contain an svg element.
    QVERIFY(readText(svg).contains(QStringLiteral("<svg")));
}

void tst_Install::udevRuleIsInstalled()
{
    const QString rule = usr(QStringLiteral("lib/udev/rules.d/70-veltrix-gaming-audio.rules"));
    // The rule must add the uaccess tag.
    QVERIFY(readText(rule).contains(QStringLiteral("TAG+=\"uaccess\"")));
}

void tst_Install::installedProgramPrintsVersion()
{
    // No display and no bus: --version needs neither.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // QT_QPA_PLATFORM is removed too, so no platform is chosen for the program; it fails if
    // --version needs a display or a session bus.
    for (const char *name :
        { "DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "DBUS_SESSION_BUS_ADDRESS" })
        environment.remove(QLatin1String(name));
    const Run version = run(usr(QStringLiteral("bin/veltrix-gaming-audio")),
        { QStringLiteral("--version") }, environment);
    QVERIFY2(version.exitCode == 0, qPrintable(version.output));
    QVERIFY2(version.output.contains(QStringLiteral(VELTRIX_VERSION)), qPrintable(version.output));
}

QTEST_GUILESS_MAIN(tst_Install)
#include "tst_install.moc"
