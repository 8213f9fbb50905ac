/*
 * Runs the program on a simulated adapter instead of hardware. It reads the model, wander and two
 * benchmark options, builds a DemoSession for that model, and builds the main window from the
 * session's environment. It then tries to publish the window on the session bus, shows it and runs
 * the event loop. A benchmark option, when set, schedules its report or quit for the first turn of
 * that loop.
 */
#include "app/mainwindow.h"
#include "app/startup.h"
#include "demo/demosession.h"
#include "demo/shownreport.h"
#include "device/device.h"
#include "device/devicemodels.h"
#include "platform/logcategories.h"

#include <QApplication>
#include <QCommandLineParser>
#include <QDBusConnection>
#include <QElapsedTimer>

#include <cstdio>

int main(int argc, char *argv[])
{
    // Started before QApplication exists, so the shown_ms the report prints includes building the
    // application object.
    QElapsedTimer sinceStart;
    sinceStart.start();
    // No instance ending here: the demo must never end a running program.
    Startup::beforeApplication();
    QApplication app(argc, argv);
    Logging::useBareMessages();
    QCoreApplication::setApplicationName(QStringLiteral("veltrix-gaming-audio-demo"));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Veltrix Gaming Audio on a simulated adapter (no hardware needed)."));
    parser.addHelpOption();
    const QCommandLineOption modelOption(QStringLiteral("model"),
        QStringLiteral("Adapter model: %1 (K8 when not given).")
            .arg(DeviceModels::codes().join(QStringLiteral(", "))),
        QStringLiteral("model"), QStringLiteral("K8"));
    const QCommandLineOption wanderOption(QStringLiteral("wander"),
        QStringLiteral("Let the adapter change values by itself now and then."));
    const QCommandLineOption benchOption(QStringLiteral("bench-exit-after-show"),
        QStringLiteral(
            "Print the start-up time and resident memory once the window is shown, then quit."));
    parser.addOption(modelOption);
    parser.addOption(wanderOption);
    parser.addOption(benchOption);
    const QCommandLineOption quitBenchOption(QStringLiteral("bench-quit-after-show"),
        QStringLiteral("Once the window is shown, print the moment and quit as the quit "
                       "confirmation does."));
    parser.addOption(quitBenchOption);
    // QCommandLineParser::process ends the program itself for --help and for unknown options, so
    // nothing below runs in those cases.
    parser.process(app);

    DemoSession::Options options;
    options.model = parser.value(modelOption);
    options.wander = parser.isSet(wanderOption);
    // Without --model the option's default "K8" is used; create gives null only for a code not in
    // the model table, which ends the program with exit code 2.
    std::unique_ptr<DemoSession> session = DemoSession::create(options);
    if (!session) {
        std::fprintf(stderr, "unknown model \"%s\": use %s\n", qPrintable(options.model),
            qPrintable(DeviceModels::codes().join(QStringLiteral(", "))));
        return 2;
    }

    Startup::applyLook(&app);
    Startup::applyLanguage();
    // environment() hands its notifier over only once, so this must stay its only call.
    MainWindow window(session->environment());
    Startup::prepareMainWindow(&window, window.deviceLink()->name());
    window.setAppDir(Startup::appDirFromArgv0(
        QString::fromLocal8Bit(argv[0]), QCoreApplication::applicationDirPath()));
    // Scripts reach the demo like the program, unless the program (or another
    // demo) already answers on the bus.
    if (!window.publishOn(QDBusConnection::sessionBus()))
        std::fprintf(stderr,
            "not on the session bus: it is missing or another instance holds "
            "the name\n");
    window.show();

    // Checked after show() so the zero-delay timer fires once the loop has painted the window;
    // when both bench options are set, only the first one applies.
    if (parser.isSet(benchOption))
        ShownReport::printAndQuitOnceShown(sinceStart);
    else if (parser.isSet(quitBenchOption))
        ShownReport::quitOnceShown([&window] { window.on_quit_clicked(); });
    return app.exec();
}
