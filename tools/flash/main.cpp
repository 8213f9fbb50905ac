// veltrix-flash [--port DEVICE] FILE.bin
//
// Recovery flasher: sends a raw or shelled firmware file to the adapter's
// boot loader with the same engine as the update dialog. Without --port it
// uses a boot-loader port that is already there, or switches the adapter
// over HID and waits for one.

#include "device/device.h"
#include "update/firmwaredownloader.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFileInfo>
#include <QTimer>

#include <cstdio>

namespace {

void quietDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // The engine's debug stream repeats its log lines; those are shown below.
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}

void drawProgress(int value, int maximum)
{
    constexpr int width = 40;
    const int filled = maximum > 0 ? value * width / maximum : width;
    std::fprintf(stderr, "\r[%s%s] %d/%d", QByteArray(filled, '#').constData(),
        QByteArray(width - filled, ' ').constData(), value, maximum);
    std::fflush(stderr);
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCoreApplication::setApplicationName(QStringLiteral("veltrix-flash"));
    qInstallMessageHandler(quietDebug);

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Send a firmware image to the Veltrix adapter's boot loader."));
    parser.addHelpOption();
    const QCommandLineOption portOption(QStringLiteral("port"),
        QStringLiteral("Boot-loader serial port to use."), QStringLiteral("DEVICE"));
    parser.addOption(portOption);
    const QCommandLineOption watchdogOption(QStringLiteral("watchdog"),
        QStringLiteral("Time the whole transfer may take, in ms (default 10000)."),
        QStringLiteral("MS"));
    parser.addOption(watchdogOption);
    parser.addPositionalArgument(QStringLiteral("FILE.bin"), QStringLiteral("Firmware image."));
    parser.process(app);
    if (parser.positionalArguments().size() != 1)
        parser.showHelp(2);
    const QString path = parser.positionalArguments().first();

    FirmwareDownloader downloader;
    if (parser.isSet(watchdogOption)) {
        bool ok = false;
        const int ms = parser.value(watchdogOption).toInt(&ok);
        if (!ok || ms <= 0) {
            std::fprintf(stderr, "--watchdog takes a positive number of milliseconds\n");
            return 2;
        }
        downloader.setWatchdogMs(ms);
    }
    QString lastLine;
    int maximum = 0;
    bool progressShown = false;
    QObject::connect(&downloader, &FirmwareDownloader::logLine, [&](const QString &line) {
        lastLine = line;
        // Block lines would scroll the progress bar away.
        if (line.startsWith(QStringLiteral("[信息]  当前发送")))
            return;
        if (progressShown) {
            std::fputc('\n', stderr);
            progressShown = false;
        }
        std::fprintf(stderr, "%s\n", qPrintable(line));
    });
    QObject::connect(
        &downloader, &FirmwareDownloader::progressRangeChanged, [&](int max) { maximum = max; });
    QObject::connect(&downloader, &FirmwareDownloader::progressChanged, [&](int value) {
        drawProgress(value, maximum);
        progressShown = true;
    });

    switch (downloader.loadImageFile(path)) {
    case FirmwareDownloader::NotOpened:
        std::fprintf(stderr, "%s: cannot read\n", qPrintable(path));
        return 2;
    case FirmwareDownloader::Refused:
        return 2;
    case FirmwareDownloader::Loaded:
        break;
    }

    const QString port = parser.value(portOption);
    if (!port.isEmpty()) {
        if (!QFileInfo::exists(port)) {
            std::fprintf(stderr, "%s: no such port\n", qPrintable(port));
            return 2;
        }
        downloader.setPortFinder([port] { return QStringList { port }; });
    }

    // The HID side is only needed when no boot loader is waiting already.
    Device *device = nullptr;
    downloader.setBootRequest([&]() {
        if (!device) {
            device = new Device(&app);
            device->scanDevice();
        }
        return device->enterBootMode();
    });

    // No system notifications here: look for the port while the hand-off waits.
    QTimer poll;
    poll.setInterval(250);
    QObject::connect(&poll, &QTimer::timeout, [&]() {
        if (!downloader.isPortWaiting())
            return;
        const QString found = downloader.findBootPort();
        if (!found.isEmpty())
            downloader.onSerialPortFound(found);
    });
    poll.start();

    int status = 1;
    QObject::connect(&downloader, &FirmwareDownloader::finished, [&](bool success) {
        if (progressShown)
            std::fputc('\n', stderr);
        status = success ? 0 : 1;
        if (!success)
            std::fprintf(stdout, "%s\n", qPrintable(lastLine));
        QCoreApplication::exit(status);
    });
    QTimer::singleShot(0, &downloader, &FirmwareDownloader::startBurning);
    app.exec();
    return status;
}
