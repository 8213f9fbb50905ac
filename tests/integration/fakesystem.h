#pragma once

#include <QDir>
#include <QFile>
#include <QProcessEnvironment>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

// The devices a test makes up for the libudev and hidapi stand-ins (see
// tests/standins), and a driver fixture root with the CDC-ACM driver built
// in and the program's udev rule installed. Everything lives in a temporary
// folder; the programs find it through the environment.
class FakeSystem {
public:
    static constexpr const char *Keyboard = "device 046d c31c 0 Keyboard";
    static constexpr const char *AdapterK8 = "device 292b 6115 3 Veltrix_K8";

    FakeSystem()
    {
        QDir(m_dir.path()).mkpath(QStringLiteral("udev"));
        QDir(m_dir.path()).mkpath(QStringLiteral("hid"));
        QDir(m_dir.path()).mkpath(QStringLiteral("dev"));
        ::mkfifo(QFile::encodeName(udevDir() + QStringLiteral("/events")).constData(), 0600);
        m_events = ::open(QFile::encodeName(udevDir() + QStringLiteral("/events")).constData(),
            O_RDWR | O_NONBLOCK | O_CLOEXEC);
        writeFile(udevDir() + QStringLiteral("/ports"), QByteArray());
        setHidDevices({});

        utsname name {};
        ::uname(&name);
        const QString modules
            = driverRoot() + QStringLiteral("/lib/modules/") + QString::fromLocal8Bit(name.release);
        QDir().mkpath(modules);
        writeFile(
            modules + QStringLiteral("/modules.builtin"), "kernel/drivers/usb/class/cdc-acm.ko\n");
        QDir().mkpath(driverRoot() + QStringLiteral("/etc/udev/rules.d"));
        writeFile(driverRoot() + QStringLiteral("/etc/udev/rules.d/70-veltrix-gaming-audio.rules"),
            "# fixture\n");
    }
    ~FakeSystem()
    {
        if (m_events >= 0)
            ::close(m_events);
    }

    QString path() const { return m_dir.path(); }
    QString udevDir() const { return m_dir.filePath(QStringLiteral("udev")); }
    QString hidDir() const { return m_dir.filePath(QStringLiteral("hid")); }
    QString driverRoot() const { return m_dir.filePath(QStringLiteral("root")); }
    // Where the boot loader's port shows up, as udev's /dev/ttyACM0 would.
    QString bootPortNode() const { return m_dir.filePath(QStringLiteral("dev/ttyACM0")); }

    // The HID interfaces listed, in order (lines as in the stand-in's control file).
    void setHidDevices(const QStringList &lines, const QStringList &flags = {})
    {
        writeFile(hidDir() + QStringLiteral("/hid"),
            (lines + flags).join(QLatin1Char('\n')).toUtf8() + '\n');
    }
    QByteArray hidControl() const { return readFile(hidDir() + QStringLiteral("/hid")); }
    // Whether the adapter got the boot request.
    bool booted() const { return QFile::exists(hidDir() + QStringLiteral("/booted")); }

    void setPorts(const QStringList &lines)
    {
        writeFile(
            udevDir() + QStringLiteral("/ports"), lines.join(QLatin1Char('\n')).toUtf8() + '\n');
    }
    // The boot loader's port with its USB ids, listed for enumeration.
    void listBootPort()
    {
        setPorts({ QStringLiteral("ttyACM0 ") + bootPortNode() + QStringLiteral(" 8888 cdc0") });
    }

    // One kernel event: "add tty - /dev/ttyACM0", "remove hidraw - /dev/hidraw1".
    bool sendEvent(const QString &action, const QString &subsystem, const QString &devtype,
        const QString &node)
    {
        const QByteArray line
            = QStringLiteral("%1 %2 %3 %4\n")
                  .arg(action, subsystem, devtype.isEmpty() ? QStringLiteral("-") : devtype,
                      node.isEmpty() ? QStringLiteral("-") : node)
                  .toUtf8();
        return ::write(m_events, line.constData(), size_t(line.size())) == line.size();
    }

    // For a program of the test's: the stand-ins preloaded and pointed here.
    QProcessEnvironment environment() const
    {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(VELTRIX_PRELOAD));
        env.insert(QStringLiteral("VELTRIX_FAKE_UDEV"), udevDir());
        env.insert(QStringLiteral("VELTRIX_FAKE_HID"), hidDir());
        env.insert(QStringLiteral("VELTRIX_DRIVER_ROOT"), driverRoot());
        return env;
    }
    // The same for the test's own process, whose LD_PRELOAD CTest set.
    void applyHere() const
    {
        qputenv("VELTRIX_FAKE_UDEV", QFile::encodeName(udevDir()));
        qputenv("VELTRIX_FAKE_HID", QFile::encodeName(hidDir()));
        qputenv("VELTRIX_DRIVER_ROOT", QFile::encodeName(driverRoot()));
    }

private:
    // Written beside and renamed: the stand-ins read while it changes.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile file(path + QStringLiteral(".new"));
        if (!file.open(QIODevice::WriteOnly))
            return;
        file.write(bytes);
        file.close();
        ::rename(
            QFile::encodeName(file.fileName()).constData(), QFile::encodeName(path).constData());
    }
    static QByteArray readFile(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    QTemporaryDir m_dir;
    int m_events = -1;
};
