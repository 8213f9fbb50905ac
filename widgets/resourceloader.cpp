/*
 * Reads style sheets, registers fonts and picks picture variants from resource paths, logging
 * failures to the lcStyle debug category.
 */
#include "widgets/resourceloader.h"

#include "platform/logcategories.h"

#include <QByteArray>
#include <QFile>
#include <QFontDatabase>
#include <QStringList>

bool loadTextFile(const QString &path, QString *text)
{
    // Cleared first so that a failed open leaves the output empty.
    if (text)
        text->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcStyle) << "Open failed";
        return false;
    }
    qCDebug(lcStyle) << "open success";
    QByteArray bytes = file.readAll();
    file.close();
    // Some style files were saved with a trailing NUL; nothing after it is text.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    if (text)
        *text = QString::fromUtf8(bytes);
    return true;
}

bool loadFontFile(const QString &path, QString *family)
{
    if (family)
        family->clear();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        qCDebug(lcStyle) << "Open font file error";
        return false;
    }
    const QByteArray data = file.readAll();
    file.close();
    // A negative id means the data was not a usable font; that and an id without families both
    // return false.
    const int id = QFontDatabase::addApplicationFontFromData(data);
    const QStringList families
        = id < 0 ? QStringList() : QFontDatabase::applicationFontFamilies(id);
    if (families.isEmpty()) {
        qCDebug(lcStyle) << "add font data error";
        return false;
    }
    if (family)
        *family = families.first();
    return true;
}

QPixmap loadPicture(const QString &path, qreal devicePixelRatio)
{
    const int dot = path.lastIndexOf(QLatin1Char('.'));
    if (devicePixelRatio > 1.0 && dot > 0) {
        QPixmap sharp(path.left(dot) + QStringLiteral("@2x") + path.mid(dot));
        if (!sharp.isNull()) {
            sharp.setDevicePixelRatio(2.0);
            return sharp;
        }
    }
    // A missing variant or a density of 1 or less falls back to the plain picture.
    return QPixmap(path);
}
