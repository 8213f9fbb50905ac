// Fills the installed files that name the adapter's USB ids (the udev rule,
// the AppStream metainfo) from the model table and the boot loader's ids, at
// build time, so a new model row reaches them without anyone editing them.
//
//   veltrix-model-files TEMPLATE OUTPUT
//
// A line holding @HIDRAW_RULES@ or @MODALIASES@ becomes one line per model
// with a product id, indented like the placeholder; @BOOT_VENDOR@ and
// @BOOT_PRODUCT@ become the boot loader's ids in the rule's lower-case hex.

#include "device/devicemodels.h"
#include "device/registermap.h"
#include "update/firmwaredownloader.h"

#include <QFile>
#include <QSaveFile>
#include <QStringList>

#include <cstdio>

namespace {

QString hex4(quint16 id, bool upper)
{
    const QString text = QStringLiteral("%1").arg(id, 4, 16, QLatin1Char('0'));
    return upper ? text.toUpper() : text;
}

QStringList modelLines(const QString &placeholder)
{
    QStringList lines;
    for (const DeviceModel &model : DeviceModels::all()) {
        if (!model.productId)
            continue;
        if (placeholder == QLatin1String("@HIDRAW_RULES@"))
            lines.append(QStringLiteral("SUBSYSTEM==\"hidraw\", ATTRS{idVendor}==\"%1\", "
                                        "ATTRS{idProduct}==\"%2\", TAG+=\"uaccess\"")
                             .arg(hex4(DeviceId::Vendor, false), hex4(model.productId, false)));
        else
            lines.append(QStringLiteral("<modalias>usb:v%1p%2*</modalias>")
                             .arg(hex4(DeviceId::Vendor, true), hex4(model.productId, true)));
    }
    return lines;
}

QString fill(const QString &text)
{
    QStringList out;
    for (QString line : text.split(QLatin1Char('\n'))) {
        line.replace(QLatin1String("@BOOT_VENDOR@"), hex4(FirmwareDownloader::BootVendorId, false));
        line.replace(
            QLatin1String("@BOOT_PRODUCT@"), hex4(FirmwareDownloader::BootProductId, false));
        const QString trimmed = line.trimmed();
        if (trimmed != QLatin1String("@HIDRAW_RULES@")
            && trimmed != QLatin1String("@MODALIASES@")) {
            out.append(line);
            continue;
        }
        const QString indent = line.left(line.indexOf(trimmed));
        for (const QString &generated : modelLines(trimmed))
            out.append(indent + generated);
    }
    return out.join(QLatin1Char('\n'));
}

} // namespace

int main(int argc, char *argv[])
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: veltrix-model-files TEMPLATE OUTPUT\n");
        return 2;
    }
    QFile in(QFile::decodeName(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "veltrix-model-files: cannot read %s\n", argv[1]);
        return 1;
    }
    QSaveFile out(QFile::decodeName(argv[2]));
    if (!out.open(QIODevice::WriteOnly)
        || out.write(fill(QString::fromUtf8(in.readAll())).toUtf8()) < 0 || !out.commit()) {
        std::fprintf(stderr, "veltrix-model-files: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
