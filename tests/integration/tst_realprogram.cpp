// veltrix-gaming-audio itself, as a process: its command line, what a new
// start does to a running instance, and hot-plug seen on its bus object,
// with libudev and hidapi replaced by the preloaded stand-ins.

#include "tests/integration/fakesystem.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QDBusInterface>
#include <QDBusReply>
#include <QProcess>
#include <QtTest>

namespace {

const QString Program = QStringLiteral(VELTRIX_PROGRAM_PATH);
const QString Service = QStringLiteral("com.veltrix.GamingAudio");
const QString Path = QStringLiteral("/com/veltrix/GamingAudio/Adapter");
const QString Interface = QStringLiteral("com.veltrix.GamingAudio.Adapter");

struct Run {
    int exitCode = -1;
    QByteArray out;
    QByteArray err;
};

Run runProgram(const QStringList &arguments, const QProcessEnvironment &env)
{
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(Program, arguments);
    Run run;
    if (!program.waitForStarted(10000) || !program.waitForFinished(30000)) {
        program.kill();
        program.waitForFinished();
        return run;
    }
    if (program.exitStatus() == QProcess::NormalExit)
        run.exitCode = program.exitCode();
    run.out = program.readAllStandardOutput();
    run.err = program.readAllStandardError();
    return run;
}

// A copy of `sleep` under the program's name stands in for a running
// instance of the same user.
bool startFakeInstance(const QString &dir, QProcess *process)
{
    // In the test's own runtime folder, like the program the test starts:
    // starts of the program elsewhere (other tests) leave it alone.
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir);
    process->setProcessEnvironment(env);
    const QString exe = dir + QStringLiteral("/veltrix-gaming-audio");
    if (!QFile::exists(exe) && !QFile::copy(QStringLiteral("/bin/sleep"), exe))
        return false;
    QFile::setPermissions(exe, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    process->start(exe, { QStringLiteral("60") });
    return process->waitForStarted(5000);
}

// No session bus: a new start falls back to ending the running instance.
QProcessEnvironment withoutBus(QProcessEnvironment env, const QString &runtimeDir)
{
    env.insert(
        QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtimeDir);
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    return env;
}

// A session bus of the test's own.
class PrivateBus {
public:
    PrivateBus()
    {
        m_daemon.start(QStringLiteral("dbus-daemon"),
            { QStringLiteral("--session"), QStringLiteral("--nofork"),
                QStringLiteral("--print-address=1") });
        if (!m_daemon.waitForStarted(10000))
            return;
        while (!m_daemon.canReadLine() && m_daemon.waitForReadyRead(10000)) { }
        m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    }
    ~PrivateBus()
    {
        QDBusConnection::disconnectFromBus(QStringLiteral("veltrix-realprogram"));
        m_daemon.terminate();
        m_daemon.waitForFinished(10000);
    }
    QString address() const { return m_address; }
    QDBusConnection connection() const
    {
        return QDBusConnection::connectToBus(m_address, QStringLiteral("veltrix-realprogram"));
    }

private:
    QProcess m_daemon;
    QString m_address;
};

} // namespace

class TestRealProgram : public QObject {
    Q_OBJECT

private slots:
    void commandLine_data();
    void commandLine();
    void newStartSparesADownload();
    void hotPlugOnTheBus();
};

// Help and version print and end without a display, and touch no running
// instance; a wrong option is refused the same way.
void TestRealProgram::commandLine_data()
{
    QTest::addColumn<QStringList>("arguments");
    QTest::addColumn<int>("exitCode");
    QTest::addColumn<QByteArray>("out");
    QTest::addColumn<QByteArray>("err");
    QTest::newRow("--version") << QStringList { QStringLiteral("--version") } << 0
                               << QByteArray("veltrix-gaming-audio 1.") << QByteArray();
    QTest::newRow("--help") << QStringList { QStringLiteral("--help") } << 0
                            << QByteArray("--hidden") << QByteArray();
    QTest::newRow("-h") << QStringList { QStringLiteral("-h") } << 0 << QByteArray("--version")
                        << QByteArray();
    QTest::newRow("unknown option") << QStringList { QStringLiteral("--hiden") } << 2
                                    << QByteArray() << QByteArray("Unknown option 'hiden'");
    QTest::newRow("stray argument") << QStringList { QStringLiteral("file.bin") } << 2
                                    << QByteArray() << QByteArray("unexpected argument 'file.bin'");
}

void TestRealProgram::commandLine()
{
    QFETCH(QStringList, arguments);
    QFETCH(int, exitCode);
    QFETCH(QByteArray, out);
    QFETCH(QByteArray, err);
    QTemporaryDir dir;
    QProcess instance;
    QVERIFY(startFakeInstance(dir.path(), &instance));

    QProcessEnvironment env = withoutBus(QProcessEnvironment::systemEnvironment(), dir.path());
    // A display the program would need, if it made a window.
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
    env.remove(QStringLiteral("DISPLAY"));
    env.remove(QStringLiteral("WAYLAND_DISPLAY"));
    const Run run = runProgram(arguments, env);
    QCOMPARE(run.exitCode, exitCode);
    QVERIFY2(run.out.contains(out), run.out.constData());
    QVERIFY2(run.err.contains(err), run.err.constData());
    QTest::qWait(100);
    QCOMPARE(instance.state(), QProcess::Running);
    instance.kill();
    instance.waitForFinished();
}

// Without a session bus a new start ends the running instance, but never
// one that is downloading firmware: then it says so and ends itself.
void TestRealProgram::newStartSparesADownload()
{
    QTemporaryDir dir;
    FakeSystem system;
    QProcess instance;
    QVERIFY(startFakeInstance(dir.path(), &instance));
    QProcess holder; // the download lock, held as a downloading instance holds it
    holder.start(QStringLiteral("sh"),
        { QStringLiteral("-c"), QStringLiteral("exec 9>\"$0\" && flock -n 9 && exec sleep 60"),
            dir.path() + QStringLiteral("/veltrix-gaming-audio.download") });
    QVERIFY(holder.waitForStarted(5000));
    QTest::qWait(200);

    const QProcessEnvironment env = withoutBus(system.environment(), dir.path());
    const Run refused = runProgram({}, env);
    QCOMPARE(refused.exitCode, 1);
    QVERIFY2(refused.err.contains("updating the adapter's firmware"), refused.err.constData());
    QCOMPARE(instance.state(), QProcess::Running);

    // Once the download is over, a new start replaces the instance.
    holder.kill();
    holder.waitForFinished();
    QProcess program;
    program.setProcessEnvironment(env);
    program.start(Program, QStringList());
    QVERIFY(program.waitForStarted(10000));
    QVERIFY(instance.waitForFinished(20000));
    QCOMPARE(program.state(), QProcess::Running);
    program.terminate();
    QVERIFY(program.waitForFinished(20000));
}

// The adapter absent at start, arriving, leaving as the only HID device and
// arriving again, as the program's bus object reports it.
void TestRealProgram::hotPlugOnTheBus()
{
    PrivateBus bus;
    QVERIFY(!bus.address().isEmpty());
    FakeSystem system;
    system.setHidDevices({});
    QTemporaryDir dir;
    QProcessEnvironment env = system.environment();
    env.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), bus.address());
    env.insert(QStringLiteral("DBUS_SYSTEM_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent"));
    env.insert(QStringLiteral("XDG_CONFIG_HOME"), dir.path());
    // Out of reach of any test that ends "other instances" meanwhile.
    env.insert(QStringLiteral("XDG_RUNTIME_DIR"), dir.path());
    env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    QProcess program;
    program.setProcessEnvironment(env);
    program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    program.start(Program, QStringList());
    QVERIFY(program.waitForStarted(10000));

    QDBusConnection connection = bus.connection();
    QTRY_VERIFY_WITH_TIMEOUT(connection.interface()->isServiceRegistered(Service), 20000);
    QDBusInterface live(Service, Path, Interface, connection);
    QVERIFY(live.isValid());
    QVERIFY(!live.property("Online").toBool());

    const auto plug = [&system](const QStringList &devices, const QString &action) {
        system.setHidDevices(devices);
        system.sendEvent(
            action, QStringLiteral("hidraw"), QString(), QStringLiteral("/dev/hidraw0"));
    };
    plug({ FakeSystem::AdapterK8 }, QStringLiteral("add"));
    QTRY_VERIFY_WITH_TIMEOUT(live.property("Online").toBool(), 10000);
    QCOMPARE(live.property("Model").toString(), QStringLiteral("K8"));
    plug({}, QStringLiteral("remove"));
    QTRY_VERIFY_WITH_TIMEOUT(!live.property("Online").toBool(), 10000);
    plug({ FakeSystem::Keyboard, FakeSystem::AdapterK8 }, QStringLiteral("add"));
    QTRY_VERIFY_WITH_TIMEOUT(live.property("Online").toBool(), 10000);

    // A termination request quits the program its own way, with code 0.
    QElapsedTimer quitting;
    quitting.start();
    program.terminate();
    QVERIFY(program.waitForFinished(20000));
    qInfo("quit after SIGTERM: %lld ms", quitting.elapsed());
    QCOMPARE(program.exitStatus(), QProcess::NormalExit);
    QCOMPARE(program.exitCode(), 0);
}

QTEST_GUILESS_MAIN(TestRealProgram)
#include "tst_realprogram.moc"
