// Time to send a 256 KiB image to the simulated boot loader over a
// pseudo-terminal, against the floor the protocol's own 5 ms pauses set on
// this machine: a bare thread that makes the same number of pauses with the
// same timer method and does nothing else, measured in the same run (a
// pause overshoots by a machine-dependent amount, sometimes by tens of
// milliseconds, so the nominal 5 ms times the count is no floor to judge a
// few per cent by).

#include "simulator/bootloader/simulatedbootloader.h"
#include "update/firmwaredownloader.h"
#include "update/precisewait.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTemporaryDir>
#include <QTextStream>
#include <QThread>

#include <cstdio>
#include <memory>

namespace {
void quietDebug(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type != QtDebugMsg)
        std::fprintf(stderr, "%s\n", qPrintable(message));
}
// Milliseconds that `pauses` waits of `pauseMs` take on a thread of their
// own with an event loop, as the downloader's pauses run on the GUI thread.
double barePausesMs(int pauses, int pauseMs)
{
    double elapsedMs = 0;
    std::unique_ptr<QThread> thread(QThread::create([&] {
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < pauses; ++i)
            processEventsFor(qint64(pauseMs) * 1000000);
        elapsedMs = clock.nsecsElapsed() / 1e6;
    }));
    thread->start();
    thread->wait();
    return elapsedMs;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    qInstallMessageHandler(quietDebug);

    const int size = 256 * 1024;
    QByteArray image(size, '\0');
    for (int i = 0; i < size; ++i)
        image[i] = char((i * 31 + (i >> 8)) & 0xFF);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.bin"));
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(image) != size)
        return 1;
    file.close();

    SimulatedBootLoader loader;
    const QString port = loader.start();
    if (port.isEmpty()) {
        std::fprintf(stderr, "no pseudo-terminal\n");
        return 1;
    }
    FirmwareDownloader downloader;
    downloader.setWatchdogMs(60000);
    if (downloader.loadImageFile(path) != FirmwareDownloader::Loaded)
        return 1;

    QEventLoop loop;
    bool ok = false;
    QObject::connect(&downloader, &FirmwareDownloader::finished, &loop, [&](bool success) {
        ok = success;
        loop.quit();
    });
    QElapsedTimer clock;
    clock.start();
    downloader.onSerialPortFound(port);
    loop.exec();
    const double sendMs = clock.nsecsElapsed() / 1e6;
    if (!ok || loader.receivedImage() != image) {
        std::fprintf(stderr, "transfer failed\n");
        return 1;
    }

    // One pause before each write after the first: "t", CR, "0", CR, the
    // header, every data block and the EOT.
    const int writes = 4 + 1 + downloader.packetCount() + 1;
    const double nominalMs = writes * double(FirmwareDownloader::WritePauseMs);
    const double floorMs = barePausesMs(writes, FirmwareDownloader::WritePauseMs);

    QTextStream out(stdout);
    out << QStringLiteral("firmware_send_256k: %1 ms\n").arg(sendMs, 0, 'f', 1);
    out << QStringLiteral("firmware_floor_256k: %1 ms\n").arg(floorMs, 0, 'f', 1);
    out << QStringLiteral("firmware_pauses: %1 pauses\n").arg(writes);
    out << QStringLiteral("firmware_floor_nominal: %1 ms\n").arg(nominalMs, 0, 'f', 1);
    out << QStringLiteral("firmware_pause_overshoot: %1 us\n")
               .arg((floorMs - nominalMs) * 1e3 / writes, 0, 'f', 1);
    // Goal: at most 3 % over the floor.
    out << QStringLiteral("firmware_overhead: %1 %\n")
               .arg((sendMs - floorMs) / floorMs * 100, 0, 'f', 2);
    return 0;
}
