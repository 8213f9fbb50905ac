#include "app/commandline.h"
#include "app/mainwindow.h"
#include "app/startup.h"
#include "dbus/activation.h"
#include "device/device.h"
#include "platform/instances.h"
#include "platform/logcategories.h"
#include "platform/terminationsignals.h"

#include <QApplication>
#include <QDBusConnection>

#include <cstdio>

namespace {
// A second start shows the running program's window and ends.
int activateRunningProgram(const QDBusConnection &bus)
{
    QString error;
    if (Activation::activateRunning(bus, &error))
        return 0;
    std::fprintf(stderr, "veltrix-gaming-audio: another instance runs but did not answer: %s\n",
        qPrintable(error));
    return 1;
}
} // namespace

int main(int argc, char *argv[])
{
    // Before anything else: help and version print and end without a
    // display, without another instance or the adapter being touched.
    CommandLine::Options options;
    const int parsed = CommandLine::parse(argc, argv, &options);
    if (parsed >= 0)
        return parsed;

    Startup::beforeApplication();
    QApplication app(argc, argv);
    // The debug lines print as written; QT_LOGGING_RULES picks the areas.
    Logging::useBareMessages();
    // Wayland compositors and the desktop's task switcher find the menu
    // entry, and with it the icon and name, by this id.
    QGuiApplication::setDesktopFileName(QStringLiteral("com.veltrix.GamingAudio"));
    // With a session bus the running program is asked to come forward, so a
    // second start never ends it (nor a firmware download it runs). Without
    // one a new start replaces the running instance, unless that one is
    // updating the adapter's firmware.
    const QDBusConnection bus = QDBusConnection::sessionBus();
    if (bus.isConnected()) {
        if (Activation::isRunning(bus))
            return activateRunningProgram(bus);
    } else {
        int downloading = 0;
        Instances::endOtherInstances(Instances::programName(), &downloading);
        if (downloading > 0) {
            std::fprintf(stderr,
                "veltrix-gaming-audio: another instance is updating the adapter's firmware; "
                "start again when it has finished\n");
            return 1;
        }
    }

    Startup::applyLook(&app);
    Startup::applyLanguage();
    MainWindow window;
    Startup::prepareMainWindow(&window, window.deviceLink()->name());
    window.setAppDir(Startup::appDirFromArgv0(
        QString::fromLocal8Bit(argv[0]), QCoreApplication::applicationDirPath()));
    // Another start may have claimed the name since the check above.
    if (bus.isConnected() && !window.publishOn(bus))
        return activateRunningProgram(bus);
    // A termination request (logout, kill) quits the way the window does.
    TerminationSignals termination;
    QObject::connect(&termination, &TerminationSignals::received, &window,
        [&window](int) { window.on_quit_clicked(); });
    if (options.hidden)
        window.startHidden();
    else
        window.show();
    return app.exec();
}
