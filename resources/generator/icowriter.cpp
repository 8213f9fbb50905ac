/*
 * Builds an icon file in which each given image is stored as a PNG, encoded at maximum
 * compression. The file is written as a 6-byte header, one 16-byte directory entry per image, then
 * the PNG data in the same order.
 */
#include "resources/generator/icowriter.h"

#include <QBuffer>
#include <QDataStream>

QByteArray icoFromImages(const QVector<QImage> &images)
{
    QVector<QByteArray> pngs;
    for (const QImage &image : images) {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        image.convertToFormat(QImage::Format_ARGB32).save(&buffer, "PNG", 0);
        pngs.append(png);
    }

    QByteArray out;
    QDataStream s(&out, QIODevice::WriteOnly);
    s.setByteOrder(QDataStream::LittleEndian);
    // The header holds a reserved zero, type 1 (icon) and the image count.
    s << quint16(0) << quint16(1) << quint16(images.size());
    // Seven images put the first PNG at 6 + 7 × 16 = 118 bytes.
    quint32 offset = 6 + 16 * quint32(images.size());
    for (int i = 0; i < images.size(); ++i) {
        // Width and height 0 mean 256 in the directory entry.
        s << quint8(images[i].width() >= 256 ? 0 : images[i].width())
          << quint8(images[i].height() >= 256 ? 0 : images[i].height()) << quint8(0) // colours
          << quint8(0) // reserved
          << quint16(1) // planes
          << quint16(32) // bits per pixel
          << quint32(pngs[i].size()) << offset;
        // Each entry's offset follows the previous PNG, matching the order in which the loop below
        // writes them.
        offset += quint32(pngs[i].size());
    }
    for (const QByteArray &png : pngs)
        s.writeRawData(png.constData(), png.size());
    return out;
}
