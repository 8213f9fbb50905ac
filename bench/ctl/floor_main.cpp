// The floor of bench_ctl: the least a Qt program can do to reach the running
// program, one D-Bus call (a property read) and an exit.
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusMessage>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QDBusMessage call = QDBusMessage::createMethodCall(QStringLiteral("com.veltrix.GamingAudio"),
        QStringLiteral("/com/veltrix/GamingAudio/Adapter"),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("Get"));
    call << QStringLiteral("com.veltrix.GamingAudio.Adapter") << QStringLiteral("MicVolume");
    const QDBusMessage reply = QDBusConnection::sessionBus().call(call);
    return reply.type() == QDBusMessage::ReplyMessage ? 0 : 1;
}
