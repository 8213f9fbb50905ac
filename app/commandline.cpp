/*
 * Turns argv into Options before any application object exists, using QCommandLineParser. Qt's own
 * options are registered but hidden, so the parser accepts them without error and QApplication can
 * still read them from argv later. parse returns 2 after printing a complaint, 0 after printing
 * the version or help, and -1 when the program should run.
 */
#include "app/commandline.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QStringList>

#include <cstdio>

namespace {

// Options that QApplication itself takes ("-style fusion", "-platform
// offscreen", ...): known here, so they pass on to it, but not shown.
QList<QCommandLineOption> qtOptions()
{
    QList<QCommandLineOption> options;
    const char *const withValue[] = { "platform", "platformpluginpath", "platformtheme", "plugin",
        "qwindowgeometry", "qwindowicon", "qwindowtitle", "session", "style", "stylesheet",
        "display", "geometry", "qmljsdebugger" };
    // Each of these takes a value ("-style fusion"); the flags below take none.
    for (const char *name : withValue) {
        QCommandLineOption option(QString::fromLatin1(name), QString(), QStringLiteral("value"));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        options << option;
    }
    const char *const flags[] = { "reverse", "widgetcount", "nograb", "dograb", "sync" };
    for (const char *name : flags) {
        QCommandLineOption option(QString::fromLatin1(name));
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        options << option;
    }
    return options;
}

} // namespace

namespace CommandLine {

int parse(int argc, char *argv[], Options *options)
{
    QStringList arguments;
    // argv[0] stays in the list because QCommandLineParser::parse treats the first entry as the
    // program name and skips it.
    for (int i = 0; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);

    QCommandLineParser parser;
    // Qt's own options are written with one dash.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    parser.setApplicationDescription(
        QStringLiteral("Control panel for the Veltrix USB gaming-audio adapter."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    const QCommandLineOption hidden(QStringLiteral("hidden"),
        QStringLiteral("Start in the system tray without showing the window (minimised where "
                       "the desktop has no tray)."));
    parser.addOption(hidden);
    parser.addOptions(qtOptions());

    const QString program = QStringLiteral("veltrix-gaming-audio");
    // Any option not registered makes parse fail, which is why Qt's options are added above.
    if (!parser.parse(arguments)) {
        std::fprintf(stderr, "%s: %s\nTry '%s --help'.\n", qPrintable(program),
            qPrintable(parser.errorText()), qPrintable(program));
        return 2;
    }
    // For example, "veltrix-gaming-audio foo" prints "unexpected argument 'foo'" and exits with 2.
    if (!parser.positionalArguments().isEmpty()) {
        std::fprintf(stderr, "%s: unexpected argument '%s'\nTry '%s --help'.\n",
            qPrintable(program), qPrintable(parser.positionalArguments().first()),
            qPrintable(program));
        return 2;
    }
    // Version is checked before help, so giving both prints only the version.
    if (parser.isSet(version)) {
        std::printf("%s %s\n", qPrintable(program), VELTRIX_VERSION);
        return 0;
    }
    if (parser.isSet(help)) {
        // The help text names the program from the application object; a
        // core one needs no display.
        QCoreApplication::setApplicationName(program);
        // This object lives only until the return, so it is gone before main builds its
        // QApplication.
        QCoreApplication core(argc, argv);
        std::fputs(qPrintable(parser.helpText()), stdout);
        return 0;
    }
    // options is written only on this path.
    options->hidden = parser.isSet(hidden);
    return -1;
}

} // namespace CommandLine
