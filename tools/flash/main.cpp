// veltrix-flash [--port DEVICE] FILE.bin
//
// Recovery flasher: sends a raw or shelled firmware file to the adapter's
// boot loader with the same engine as the update dialog. Without --port it
// uses a boot-loader port that is already there, or switches the adapter
// over HID and waits for one.

#include "device/device.h"
#include "update/firmwaredownloader.h"
#include "update/firmwareimage.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QFile>
#include <QTimer>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Every way the tool ends, one code per kind of outcome; --help prints this
// table, and scripts rely on the numbers.
enum ExitCode {
    Flashed = 0,
    TransferFailed = 1,
    UsageError = 2,
    FileUnreadable = 3,
    FileRefused = 4,
    NotASerialPort = 5,
    NoBootLoader = 6,
};

const char *const ExitCodeTable = "Exit codes:\n"
                                  "  0  flashed: the boot loader confirmed the whole image\n"
                                  "  1  the transfer failed: the boot loader stopped answering or "
                                  "broke off\n"
                                  "  2  wrong command line\n"
                                  "  3  the firmware file cannot be read (missing, no "
                                  "permission)\n"
                                  "  4  the firmware file was refused: not a regular file, "
                                  "larger than 16 MiB, or a shelled file cut short\n"
                                  "  5  --port names no serial port\n"
                                  "  6  no boot loader: the adapter could not be switched over "
                                  "HID, or no boot-loader port came up\n"
                                  "On failure the last line on standard output says why.";

static_assert(FirmwareImage::MaxFileBytes == 16 << 20, "the exit-code table names the size cap");

// The engine's failure lines that mean no boot loader was reached at all.
bool isNoBootLoaderLine(const QString &line)
{
    return line == QLatin1String("[错误信息]  切换串口失败,HID通信可能未打开")
        || line == QLatin1String("[错误信息]  升级失败,未找到可用串口")
        || line == QLatin1String("[错误信息]  升级失败,串口无法打开");
}

// Why path is no serial port, or empty when it is one. Opened without
// blocking and without becoming its controlling terminal, as a check only.
QString serialPortProblem(const QString &path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat st { };
    if (::stat(name.constData(), &st) != 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    if (!S_ISCHR(st.st_mode))
        return QStringLiteral("not a character device");
    const int fd = ::open(name.constData(), O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return QString::fromLocal8Bit(std::strerror(errno));
    const bool terminal = ::isatty(fd);
    ::close(fd);
    return terminal ? QString() : QStringLiteral("not a terminal device");
}

int finish(ExitCode code, const QString &line)
{
    std::fprintf(stdout, "%s\n", qPrintable(line));
    return code;
}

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
        QStringLiteral("Send a firmware image to the Veltrix adapter's boot loader.\n\n")
        + QLatin1String(ExitCodeTable));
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
        parser.showHelp(UsageError);
    const QString path = parser.positionalArguments().first();

    FirmwareDownloader downloader;
    if (parser.isSet(watchdogOption)) {
        bool ok = false;
        const int ms = parser.value(watchdogOption).toInt(&ok);
        if (!ok || ms <= 0)
            return finish(
                UsageError, QStringLiteral("--watchdog takes a positive number of milliseconds"));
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

    // The port first: a wrong one is a mistake on the command line, and
    // nothing should be read or switched before it is known.
    const QString port = parser.value(portOption);
    if (parser.isSet(portOption)) {
        const QString problem = serialPortProblem(port);
        if (!problem.isEmpty())
            return finish(NotASerialPort, port + QStringLiteral(": not a serial port: ") + problem);
        downloader.setPortFinder([port] { return QStringList { port }; });
    }

    switch (downloader.loadImageFile(path)) {
    case FirmwareDownloader::NotOpened:
        return finish(FileUnreadable, path + QStringLiteral(": cannot read"));
    case FirmwareDownloader::Refused:
        return finish(FileRefused, lastLine);
    case FirmwareDownloader::Loaded:
        break;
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

    int status = TransferFailed;
    QObject::connect(&downloader, &FirmwareDownloader::finished, [&](bool success) {
        if (progressShown)
            std::fputc('\n', stderr);
        if (success)
            status = Flashed;
        else
            status = finish(isNoBootLoaderLine(lastLine) ? NoBootLoader : TransferFailed, lastLine);
        QCoreApplication::exit(status);
    });
    QTimer::singleShot(0, &downloader, &FirmwareDownloader::startBurning);
    app.exec();
    return status;
}
