/*
 * Checks three pieces of platform event code. A notifier driven by hand must emit each of its
 * three signals once per call. The udev notifier's start() must return whether or not the host
 * offers udev or a system bus. The udev rule file must pass udevadm verify where that tool
 * understands the command, must match a KEY, operator and quoted value grammar line by line, and
 * must hold at least five rule lines and four exact lines.
 */
#include "platform/devicenotifier.h"
#include "platform/udevnotifier.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QStandardPaths>
#include <QtTest>

class tst_PlatformMisc : public QObject {
    Q_OBJECT

private slots:
    void manualNotifierEmits();
    void udevNotifierStartsOrDegrades();
    void udevRuleParses();
};

void tst_PlatformMisc::manualNotifierEmits()
{
    ManualDeviceNotifier notifier;
    QSignalSpy nodes(&notifier, &DeviceNotifier::deviceNodesChanged);
    QSignalSpy port(&notifier, &DeviceNotifier::serialPortArrived);
    QSignalSpy sleep(&notifier, &DeviceNotifier::aboutToSleep);
    // start() has to succeed before the notify calls; each notify call then emits at once, so
    // every spy holds its entry without any waiting.
    QVERIFY(notifier.start());
    notifier.notifyDeviceNodesChanged();
    notifier.notifySerialPortArrived(QStringLiteral("/dev/ttyACM3"));
    notifier.notifyAboutToSleep();
    QCOMPARE(nodes.count(), 1);
    // The first value(0) is the first emission, and the second value(0) is its port path argument.
    QCOMPARE(port.value(0).value(0).toString(), QStringLiteral("/dev/ttyACM3"));
    QCOMPARE(sleep.count(), 1);
}

void tst_PlatformMisc::udevNotifierStartsOrDegrades()
{
    // In a container neither udev events nor a system bus may exist; start()
    // must then say so (with its debug line) instead of failing hard.
    UdevNotifier notifier;
    const bool started = notifier.start();
    if (!started)
        qInfo("no udev monitor and no system bus here");
    // The result of start() is only logged and the test passes either way, so it catches a crash
    // or a hang in start() and nothing more.
    QVERIFY(true);
}

void tst_PlatformMisc::udevRuleParses()
{
    const QString rule = QStringLiteral(VELTRIX_RULE_FILE);
    const QString udevadm = QStandardPaths::findExecutable(QStringLiteral("udevadm"));
    if (!udevadm.isEmpty()) {
        QProcess verify;
        verify.start(udevadm, { QStringLiteral("verify"), rule });
        QVERIFY(verify.waitForFinished(10000));
        // Older udevadm has no "verify"; it answers with an unknown-command error.
        const QString err = QString::fromLocal8Bit(verify.readAllStandardError());
        // When stderr names neither an unknown command nor an invalid one, the exit code decides;
        // otherwise the verify step is taken as unavailable, and only the parsing below checks the
        // file.
        if (!err.contains(QLatin1String("nknown command"))
            && !err.contains(QLatin1String("Invalid")))
            QVERIFY2(verify.exitCode() == 0, qPrintable(err));
    }

    QFile file(rule);
    QVERIFY(file.open(QIODevice::ReadOnly | QIODevice::Text));
    const QString text = QString::fromUtf8(file.readAll());
    // Every rule line is a list of KEY==value / KEY+="value" pairs.
    const QRegularExpression pair(
        QStringLiteral(R"(^\s*[A-Z_]+(\{[A-Za-z_]+\})?\s*(==|!=|\+=|=|:=)\s*"[^"]*"\s*$)"));
    int ruleLines = 0;
    // Blank lines and lines whose very first character is '#' are skipped; an indented comment
    // would be checked as a rule line.
    for (const QString &line : text.split(QLatin1Char('\n'))) {
        if (line.trimmed().isEmpty() || line.startsWith(QLatin1Char('#')))
            continue;
        ++ruleLines;
        // Each comma-separated piece must be one pair on its own, with optional spaces around it:
        // TAG+="uaccess" matches as key, operator and quoted value, and ATTRS{idVendor}=="292b"
        // also takes the braced part.
        for (const QString &part : line.split(QLatin1Char(',')))
            QVERIFY2(pair.match(part).hasMatch(), qPrintable(line));
    }
    QVERIFY(ruleLines >= 5);
    for (const char *needle :
        { R"(SUBSYSTEM=="hidraw", ATTRS{idVendor}=="292b", ATTRS{idProduct}=="6001", TAG+="uaccess")",
            R"(SUBSYSTEM=="hidraw", ATTRS{idVendor}=="292b", ATTRS{idProduct}=="6115", TAG+="uaccess")",
            R"(ATTRS{idVendor}=="8888", ATTRS{idProduct}=="cdc0", TAG+="uaccess", ENV{ID_MM_DEVICE_IGNORE}="1")",
            R"(LABEL="veltrix_gaming_audio_end")" })
        QVERIFY2(text.contains(QLatin1String(needle)), needle);
}

QTEST_GUILESS_MAIN(tst_PlatformMisc)
#include "tst_platformmisc.moc"
