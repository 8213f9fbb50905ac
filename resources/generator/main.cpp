// Paints every picture of the program's resources and writes resources.qrc.
//
//   veltrix_resource_generator <resources folder>          write the files
//   veltrix_resource_generator <resources folder> --list   print the picture table
//
// The pictures are drawn with the bundled font, so font/make-font.sh runs
// first. Run with QT_QPA_PLATFORM=offscreen on a machine without a display.
// The output depends only on this code, the font and the Qt/zlib versions.

#include "resources/generator/icowriter.h"
#include "resources/generator/paint.h"
#include "resources/generator/pictures.h"

#include <QDir>
#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QTextStream>

#include <cstdio>

namespace {

bool writeFile(const QString &path, const QByteArray &data)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(data) != data.size()) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

bool savePng(const QImage &image, const QString &path)
{
    // Straight alpha and the strongest compression; the same pixels always give
    // the same bytes.
    if (!image.convertToFormat(QImage::Format_ARGB32).save(path, "PNG", 0)) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// The name Qt looks for on a screen of the given density: "x.png",
// "x@2x.png".
QString scaledName(const QString &name, int scale)
{
    if (scale == 1)
        return name;
    const int dot = name.lastIndexOf(QLatin1Char('.'));
    return name.left(dot) + QStringLiteral("@%1x").arg(scale) + name.mid(dot);
}

const int Scales[] = { 1, 2 };

// The full-window backgrounds are decoded before the first window shows.
// At 1x they are stored as binary PPM, uncompressed in the program, under
// their .png resource names (Qt reads the format from the content): that
// decodes in about a tenth of a PNG's time. They are opaque, so nothing is
// lost. At 2x, four times larger, they stay PNG.
bool isStoredRaw(const Picture &picture, int scale)
{
    return scale == 1 && picture.width >= 900 && picture.height >= 700;
}

// "x.png" -> "x.ppm", the file that holds a raw picture.
QString rawName(const QString &name)
{
    return name.left(name.lastIndexOf(QLatin1Char('.'))) + QStringLiteral(".ppm");
}

bool isOpaque(const QImage &image)
{
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < argb.height(); ++y) {
        const auto *line = reinterpret_cast<const QRgb *>(argb.constScanLine(y));
        for (int x = 0; x < argb.width(); ++x) {
            if (qAlpha(line[x]) != 255)
                return false;
        }
    }
    return true;
}

bool savePpm(const QImage &image, const QString &path)
{
    if (!isOpaque(image)) {
        std::fprintf(stderr, "%s is not opaque; PPM has no alpha\n", qPrintable(path));
        return false;
    }
    if (!image.convertToFormat(QImage::Format_RGB32).save(path, "PPM")) {
        std::fprintf(stderr, "cannot write %s\n", qPrintable(path));
        return false;
    }
    return true;
}

// A resource entry: the file under its resource name, uncompressed when the
// picture is stored raw (compressed, it would have to be inflated before
// decoding).
QString qrcEntry(const QString &alias, const QString &file, bool raw)
{
    if (!raw && alias == file)
        return QStringLiteral("<file>%1</file>").arg(file);
    return QStringLiteral("<file alias=\"%1\"%2>%3</file>")
        .arg(alias, raw ? QStringLiteral(" compression-algorithm=\"none\"") : QString(), file);
}

QByteArray qrcText(const QDir &root, const QVector<Picture> &pictures)
{
    QStringList files;
    QStringList raw;
    QStringList chinese;
    for (const Picture &picture : pictures) {
        for (int scale : Scales) {
            const QString name = QStringLiteral("image/") + scaledName(picture.name, scale);
            const bool isRaw = isStoredRaw(picture, scale);
            (isRaw ? raw : files) << qrcEntry(name, isRaw ? rawName(name) : name, isRaw);
            if (picture.paintChinese) {
                const QString file = QStringLiteral("image/zh/") + scaledName(picture.name, scale);
                chinese << qrcEntry(name, isRaw ? rawName(file) : file, isRaw);
            }
        }
    }
    files << qrcEntry(QStringLiteral("image/logo.ico"), QStringLiteral("image/logo.ico"), false);
    const QStringList sheets = QDir(root.filePath(QStringLiteral("qss")))
                                   .entryList({ QStringLiteral("*.qss") }, QDir::Files, QDir::Name);
    for (const QString &sheet : sheets)
        files << qrcEntry(QStringLiteral("qss/") + sheet, QStringLiteral("qss/") + sheet, false);
    files << qrcEntry(QStringLiteral("font/SourceHanSansCN-Normal.ttf"),
        QStringLiteral("font/SourceHanSansCN-Normal.ttf"), false);
    files.sort();
    raw.sort();
    chinese.sort();

    QByteArray out;
    QTextStream s(&out);
    s << "<!-- Written by resources/generator; edit the generator, not this file. -->\n"
      << "<RCC>\n    <qresource prefix=\"/\">\n";
    for (const QString &entry : files + raw)
        s << "        " << entry << "\n";
    s << "    </qresource>\n";
    // The pictures with words under the same names again, for a Chinese
    // default locale: Qt's resource lookup picks them itself.
    s << "    <qresource prefix=\"/\" lang=\"zh\">\n";
    for (const QString &entry : qAsConst(chinese))
        s << "        " << entry << "\n";
    s << "    </qresource>\n</RCC>\n";
    s.flush();
    return out;
}

// Paints one picture at one scale and stores it at path (a ".png" name; a
// raw picture goes to the ".ppm" beside it).
bool save(
    const Picture &picture, const std::function<QImage()> &painter, const QString &path, int scale)
{
    const QImage image = painter();
    if (image.width() != picture.width * scale || image.height() != picture.height * scale) {
        std::fprintf(stderr, "%s painted at the wrong size\n", qPrintable(path));
        return false;
    }
    return isStoredRaw(picture, scale) ? savePpm(image, rawName(path)) : savePng(image, path);
}

void printTable(const QVector<Picture> &pictures)
{
    QTextStream out(stdout);
    out << "| name | size | shown by | Chinese |\n|---|---|---|---|\n";
    for (const Picture &picture : pictures)
        out << "| " << picture.name << " | " << picture.width << " x " << picture.height << " | "
            << picture.shownBy << " | " << (picture.paintChinese ? "zh/" : "") << " |\n";
    out << "| logo.ico | 16, 24, 32, 48, 64, 128, 256 | window and tray icon | |\n";
}

} // namespace

int main(int argc, char *argv[])
{
    QGuiApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() < 2) {
        std::fprintf(stderr, "usage: %s <resources folder> [--list]\n", argv[0]);
        return 2;
    }
    const QDir root(args.at(1));

    const QString fontPath = root.filePath(QStringLiteral("font/SourceHanSansCN-Normal.ttf"));
    const int fontId = QFontDatabase::addApplicationFont(fontPath);
    const QStringList families = QFontDatabase::applicationFontFamilies(fontId);
    if (fontId < 0 || families.isEmpty()) {
        std::fprintf(
            stderr, "cannot load %s (run font/make-font.sh first)\n", qPrintable(fontPath));
        return 1;
    }
    paint::setFontFamily(families.first());

    const QVector<Picture> pictures = pictureCatalogue();
    if (args.contains(QStringLiteral("--list"))) {
        printTable(pictures);
        return 0;
    }

    if (!root.mkpath(QStringLiteral("image/zh")))
        return 1;
    bool ok = true;
    for (int scale : Scales) {
        paint::setScale(scale);
        for (const Picture &picture : pictures) {
            const QString name = scaledName(picture.name, scale);
            ok = save(picture, picture.paint, root.filePath(QStringLiteral("image/") + name), scale)
                && ok;
            if (picture.paintChinese)
                ok = save(picture, picture.paintChinese,
                         root.filePath(QStringLiteral("image/zh/") + name), scale)
                    && ok;
        }
    }
    // The icon file carries its own sizes.
    paint::setScale(1);

    // The same logo pictures serve as the window and tray icon and, installed
    // into the hicolor theme, as the desktop entry's icon.
    QVector<QImage> icons;
    for (int size : { 16, 24, 32, 48, 64, 128, 256 }) {
        icons.append(paintLogo(size, size));
        const QString dir = QStringLiteral("icons/hicolor/%1x%1/apps").arg(size);
        ok = root.mkpath(dir)
            && savePng(
                icons.last(), root.filePath(dir + QStringLiteral("/com.veltrix.GamingAudio.png")))
            && ok;
    }
    ok = writeFile(root.filePath(QStringLiteral("image/logo.ico")), icoFromImages(icons)) && ok;
    ok = writeFile(root.filePath(QStringLiteral("resources.qrc")), qrcText(root, pictures)) && ok;
    return ok ? 0 : 1;
}
