// veltrix-bootloader-sim [--fault NAME] [--link PATH] [--out FILE]
//
// The simulated boot loader as a process of its own, so the host program and
// veltrix-flash meet it as they meet the real one: another process at the
// far end of a serial line, whose replies arrive whenever the line brings
// them. Prints the pseudo-terminal's path (or the link made to it) on a line
// of its own once it serves, writes the received image to FILE when the
// transfer completes, and runs until its standard input closes.

#include "simulator/bootloader/simulatedbootloader.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QMetaEnum>
#include <QSocketNotifier>

#include <cstdio>
#include <unistd.h>

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral("Simulated boot loader on a pseudo-terminal."));
    parser.addHelpOption();
    const QCommandLineOption faultOption(QStringLiteral("fault"),
        QStringLiteral("Fault to show (NoFault, NakData, Silent, SplitReplies, ShortBanner, "
                       "NoisyReplies, Vanish)."),
        QStringLiteral("NAME"), QStringLiteral("NoFault"));
    const QCommandLineOption linkOption(QStringLiteral("link"),
        QStringLiteral("Make PATH a symbolic link to the port, as udev's device nodes are."),
        QStringLiteral("PATH"));
    const QCommandLineOption outOption(QStringLiteral("out"),
        QStringLiteral("Write the received image to FILE."), QStringLiteral("FILE"));
    parser.addOptions({ faultOption, linkOption, outOption });
    parser.process(app);

    const QMetaEnum faults = QMetaEnum::fromType<SimulatedBootLoader::Fault>();
    bool known = false;
    const int fault = faults.keyToValue(qPrintable(parser.value(faultOption)), &known);
    if (!known) {
        std::fprintf(stderr, "unknown fault %s\n", qPrintable(parser.value(faultOption)));
        return 2;
    }

    SimulatedBootLoader loader;
    loader.setFault(SimulatedBootLoader::Fault(fault));
    QString port = loader.start();
    if (port.isEmpty()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    if (parser.isSet(linkOption)) {
        const QString link = parser.value(linkOption);
        QFile::remove(link);
        if (!QFile::link(port, link)) {
            std::fprintf(stderr, "cannot make the link %s\n", qPrintable(link));
            return 1;
        }
        port = link;
    }

    const QString out = parser.value(outOption);
    QObject::connect(
        &loader, &SimulatedBootLoader::transferFinished, &app,
        [&loader, out] {
            if (out.isEmpty())
                return;
            // Written beside and renamed, so a reader never sees half a file.
            QFile file(out + QStringLiteral(".part"));
            if (file.open(QIODevice::WriteOnly)) {
                file.write(loader.receivedImage());
                file.close();
                QFile::remove(out);
                file.rename(out);
            }
        },
        Qt::QueuedConnection);

    QSocketNotifier input(STDIN_FILENO, QSocketNotifier::Read);
    QObject::connect(&input, &QSocketNotifier::activated, &app, [&input] {
        char buffer[256];
        if (::read(STDIN_FILENO, buffer, sizeof buffer) <= 0) {
            input.setEnabled(false);
            QCoreApplication::quit();
        }
    });

    std::printf("%s\n", qPrintable(port));
    std::fflush(stdout);
    const int code = app.exec();
    if (parser.isSet(linkOption))
        QFile::remove(parser.value(linkOption));
    return code;
}
