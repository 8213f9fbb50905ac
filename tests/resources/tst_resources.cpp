/*
 * Loads every compiled-in picture, style sheet, icon, font and translation and checks it against
 * the geometry and text the windows rely on. Data-driven slots feed a name table to picture() and
 * a list of .ts files to translations(). Helpers in the anonymous namespace parse .ts XML into
 * Message records and pull placeholders out of text. initTestCase() registers the resources before
 * any slot opens a ':/' path. picture() switches the default locale to reach the Chinese variants
 * and then sets it back, and translationsFollowTheSources() runs lupdate only on a copy of the
 * Chinese .ts file.
 */
#include "resources/resources.h"

#include <QFile>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QIcon>
#include <QImageReader>
#include <QPixmap>
#include <QProcess>
#include <QRawFont>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTranslator>
#include <QXmlStreamReader>
#include <QtTest>

// Every picture, sheet and the font the windows name must be compiled in and
// load at the size of the widget that shows it.
class TestResources : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initVeltrixResources(); }

    void picture_data();
    void picture();
    void bandPictures_data();
    void bandPictures();
    void windowIcon();
    void stateSheets_data();
    void stateSheets();
    void bandSheetsAreTemplates();
    void applicationSheet();
    void sheetsNameOnlyCompiledInPictures();
    void font();
    void translations_data();
    void translations();
    void translationsFollowTheSources();
};

namespace {

// One message element of a .ts file, carrying the name of its enclosing context; unfinished
// mirrors the type attribute of its translation element.
struct Message {
    QString context;
    QString source;
    QStringList translations; // one per plural form
    bool unfinished = false;
};

// The text of the current element. Linguist writes a control character such
// as a carriage return as <byte value="xd"/>.
QString readText(QXmlStreamReader &xml)
{
    QString text;
    // depth counts open elements starting from the one the reader stands on, so the loop stops
    // right after that element's end tag. Child elements, such as byte or plural forms, add their
    // text instead of ending the read.
    int depth = 1;
    while (depth > 0 && !xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::Characters:
            text += xml.text();
            break;
        case QXmlStreamReader::StartElement:
            ++depth;
            if (xml.name() == QLatin1String("byte")) {
                bool ok = false;
                // The value attribute has an 'x' before the hex digits, and mid(1) drops it: "xd"
                // becomes "d", which parses as 13. A value that fails to parse adds nothing.
                const uint code = xml.attributes()
                                      .value(QLatin1String("value"))
                                      .toString()
                                      .mid(1)
                                      .toUInt(&ok, 16);
                if (ok)
                    text += QChar(code);
            }
            break;
        case QXmlStreamReader::EndElement:
            --depth;
            break;
        default:
            break;
        }
    }
    return text;
}

// Returns the messages of the .ts file at path and stores the TS element's language attribute in
// *language. An unreadable file or any XML error gives an empty vector, and *language is left as
// it was when no TS element is read.
QVector<Message> readTs(const QString &path, QString *language)
{
    QVector<Message> messages;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return messages;
    QXmlStreamReader xml(&file);
    QString context;
    // readNextStartElement() would read on past the document's end, which is
    // an error that empties the result.
    while (xml.readNext() != QXmlStreamReader::Invalid && !xml.atEnd()) {
        if (!xml.isStartElement())
            continue;
        if (xml.name() == QLatin1String("TS")) {
            *language = xml.attributes().value(QLatin1String("language")).toString();
        } else if (xml.name() == QLatin1String("name")) {
            // readElementText() consumes the name up to its end tag; that context then labels
            // every message until the next name element.
            context = xml.readElementText();
        } else if (xml.name() == QLatin1String("message")) {
            // Each message element opens a record, and the source and translation elements that
            // follow fill it through last().
            messages.append(Message { context, {}, {}, false });
        } else if (xml.name() == QLatin1String("source")) {
            messages.last().source = readText(xml);
        } else if (xml.name() == QLatin1String("translation")) {
            const auto type = xml.attributes().value(QLatin1String("type"));
            // A later translation element in the same message overwrites this flag, so it reflects
            // the last one.
            messages.last().unfinished = type == QLatin1String("unfinished");
            // Plural forms are child elements; their texts run together here,
            // which is all the checks below need.
            messages.last().translations.append(readText(xml));
        }
    }
    if (xml.hasError())
        messages.clear();
    return messages;
}

QSet<QString> placeholders(const QString &text)
{
    // Matches %1, %L1 and %n: for "Saved %L2 of %n" the set is {%L2, %n}. As a set, order and
    // repeats do not count, so a translation may move a placeholder or use it twice.
    static const QRegularExpression marker(QStringLiteral("%(L?\\d+|n)"));
    QSet<QString> found;
    auto it = marker.globalMatch(text);
    while (it.hasNext())
        found.insert(it.next().captured(0));
    return found;
}

} // namespace

void TestResources::picture_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QSize>("size");
    QTest::addColumn<bool>("words");
    // words: the picture carries words, so it has a Chinese twin.
    const struct {
        const char *name;
        int w, h;
        bool words;
    } table[] = {
        // Windows.
        { "main_bg.png", 900, 700, true },
        { "eq_bg.png", 900, 700, true },
        { "update_bg.png", 376, 155, false },
        { "logo.png", 68, 72, false },
        // Main control frames.
        { "sw_on.png", 66, 36, true },
        { "sw_off.png", 66, 36, true },
        { "side_on.png", 44, 44, false },
        { "side_off.png", 44, 44, false },
        { "dim_on.png", 44, 44, true },
        { "dim_off.png", 44, 44, true },
        { "eq_on.png", 30, 25, false },
        { "eq_off.png", 30, 25, false },
        { "set.png", 54, 54, false },
        { "mic.png", 46, 24, true },
        { "headset.png", 108, 24, true },
        { "voice.png", 72, 24, true },
        { "3d.png", 136, 30, true },
        { "echo.png", 67, 17, true },
        // Echo dialog.
        { "loop_ratio.png", 84, 18, true },
        { "delay.png", 47, 21, true },
        { "db.png", 22, 17, false },
        { "ms.png", 24, 14, false },
        { "vbg.png", 71, 50, false },
        // Equalizer window.
        { "type.png", 43, 20, true },
        { "gain.png", 43, 15, true },
        { "freq.png", 43, 17, true },
        { "q.png", 43, 17, false },
        { "up.png", 16, 14, false },
        { "down.png", 16, 14, false },
        { "preset.png", 56, 15, true },
        { "gaming.png", 72, 34, true },
        { "movie.png", 72, 34, true },
        { "music.png", 72, 34, true },
        { "flat.png", 72, 34, true },
        { "save.png", 72, 34, true },
        { "recall.png", 72, 34, true },
        // Preset bar.
        { "use.png", 36, 15, true },
        { "save_small.png", 36, 15, true },
        { "cancel.png", 48, 15, true },
        { "default.png", 65, 15, true },
        { "custom_bg.png", 197, 102, false },
        // Title bars and dialogs.
        { "min.png", 35, 24, false },
        { "max.png", 35, 24, false },
        { "close.png", 40, 24, false },
        { "update.png", 72, 30, true },
        { "language.png", 72, 30, true },
        { "auto.png", 72, 30, true },
        { "open.png", 62, 22, true },
        { "yes.png", 62, 22, true },
        { "no.png", 62, 22, true },
        { "file.png", 32, 27, false },
        { "file_bg.png", 259, 29, false },
        { "normal.png", 33, 33, false },
        { "loadding.png", 33, 33, false },
        { "success.png", 33, 33, false },
        { "fail.png", 33, 33, false },
    };
    // The file name is also the row tag, so a failure names the picture.
    for (const auto &row : table)
        QTest::newRow(row.name) << QString::fromLatin1(row.name) << QSize(row.w, row.h)
                                << row.words;
}

void TestResources::picture()
{
    QFETCH(QString, name);
    QFETCH(QSize, size);
    QFETCH(bool, words);
    const QPixmap pixmap(QStringLiteral(":/image/") + name);
    QVERIFY2(!pixmap.isNull(), qPrintable(name));
    QCOMPARE(pixmap.size(), size);
    // The variant for screens of twice the density, painted, not scaled up.
    const QString sharpName = name.chopped(4) + QStringLiteral("@2x.png");
    const QImage sharp(QStringLiteral(":/image/") + sharpName);
    QVERIFY2(!sharp.isNull(), qPrintable(sharpName));
    QCOMPARE(sharp.size(), size * 2);
    // The normal picture is upscaled to the @2x size and format; the @2x file must differ from
    // that enlargement, so a plain scaled copy fails.
    const QImage enlarged = pixmap.toImage().convertToFormat(sharp.format()).scaled(sharp.size());
    QVERIFY2(sharp != enlarged, qPrintable(sharpName));

    // Under a Chinese default locale the same names give the Chinese twins:
    // the same size (the forms have fixed geometry), other words. Pictures
    // without words stay the same.
    const QImage english(QStringLiteral(":/image/") + name);
    // The locale is set just before the two Chinese loads and restored right after them, before
    // any QCOMPARE can return early and leave later rows under the Chinese locale.
    QLocale::setDefault(QLocale(QLocale::Chinese, QLocale::China));
    const QImage chinese(QStringLiteral(":/image/") + name);
    const QImage chineseSharp(QStringLiteral(":/image/") + sharpName);
    QLocale::setDefault(QLocale::system());
    QCOMPARE(chinese.size(), size);
    QCOMPARE(chineseSharp.size(), size * 2);
    // For rows with words the Chinese and English pictures must differ, and for rows without words
    // they must be identical, so a missing twin and an unneeded differing one both fail.
    QCOMPARE(chinese != english, words);
    QCOMPARE(chineseSharp != sharp, words);
}

void TestResources::bandPictures_data()
{
    QTest::addColumn<QString>("pattern");
    QTest::newRow("band button") << QStringLiteral(":/image/b%1_%2.png");
    QTest::newRow("plot marker") << QStringLiteral(":/image/n%1_%2.png");
}

void TestResources::bandPictures()
{
    QFETCH(QString, pattern);
    // Bands run from 1 to 10, so the pattern gives ":/image/b3_on.png" for band 3; the check after
    // the loop makes sure no band 11 exists.
    for (int band = 1; band <= 10; ++band) {
        const QImage on(pattern.arg(band).arg(QStringLiteral("on")));
        const QImage off(pattern.arg(band).arg(QStringLiteral("off")));
        QCOMPARE(on.size(), QSize(30, 30));
        QCOMPARE(off.size(), QSize(30, 30));
        // The two states must be told apart at a glance, not only by a pixel.
        QVERIFY(on != off);
    }
    QVERIFY(!QFile::exists(pattern.arg(11).arg(QStringLiteral("on"))));
}

void TestResources::windowIcon()
{
    // An .ico file holds several images: the do/while reads the first one before asking for the
    // next, and every image must be square.
    QImageReader reader(QStringLiteral(":/image/logo.ico"));
    QCOMPARE(reader.format(), QByteArray("ico"));
    QList<int> sizes;
    do {
        const QImage image = reader.read();
        QVERIFY2(!image.isNull(), qPrintable(reader.errorString()));
        QCOMPARE(image.width(), image.height());
        sizes << image.width();
    } while (reader.jumpToNextImage());
    // Tray (16, 24), title bar (32) and task switcher (48, 256) each get their own.
    for (int size : { 16, 24, 32, 48, 256 })
        QVERIFY2(sizes.contains(size), qPrintable(QString::number(size)));
    QVERIFY(!QIcon(QStringLiteral(":/image/logo.ico")).isNull());
}

// An unreadable path gives an empty string, so callers fail on the content checks rather than on
// opening.
static QString readResource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    return QString::fromUtf8(file.readAll());
}

void TestResources::stateSheets_data()
{
    QTest::addColumn<QString>("sheet");
    QTest::addColumn<QString>("picture");
    QTest::newRow("switch on") << "switch_on"
                               << "sw_on.png";
    QTest::newRow("switch off") << "switch_off"
                                << "sw_off.png";
    QTest::newRow("side on") << "side_on"
                             << "side_on.png";
    QTest::newRow("side off") << "side_off"
                              << "side_off.png";
    QTest::newRow("set on") << "set_on"
                            << "set.png";
    QTest::newRow("set off") << "set_off"
                             << "set.png";
    QTest::newRow("dim on") << "dim_on"
                            << "dim_on.png";
    QTest::newRow("dim off") << "dim_off"
                             << "dim_off.png";
    QTest::newRow("eq on") << "eq_on"
                           << "eq_on.png";
    QTest::newRow("eq off") << "eq_off"
                            << "eq_off.png";
}

void TestResources::stateSheets()
{
    QFETCH(QString, sheet);
    QFETCH(QString, picture);
    // Each state sheet must begin with a QPushButton rule and point at its picture; set_on and
    // set_off share set.png.
    const QString text = readResource(QStringLiteral(":/qss/%1.qss").arg(sheet));
    QVERIFY(text.startsWith(QStringLiteral("QPushButton{")));
    QVERIFY2(text.contains(QStringLiteral("url(:/image/%1)").arg(picture)), qPrintable(text));
}

void TestResources::bandSheetsAreTemplates()
{
    // The band button formats these with its number, printf style: exactly one
    // %d and no other conversion.
    const QStringList states = { QStringLiteral("on"), QStringLiteral("off") };
    for (const QString &state : states) {
        const QString text = readResource(QStringLiteral(":/qss/band_%1.qss").arg(state));
        // Only one '%' may appear in the whole text, because asprintf would read any other one as
        // a conversion with no argument behind it.
        QCOMPARE(text.count(QLatin1Char('%')), 1);
        QVERIFY(text.contains(QStringLiteral("url(:/image/b%d_%1.png)").arg(state)));
        // With 7 as the argument, the template's b%d_on.png becomes b7_on.png, and that picture
        // must be compiled in.
        const QString formatted = QString::asprintf(text.toLatin1().constData(), 7);
        QVERIFY(QFile::exists(QStringLiteral(":/image/b7_%1.png").arg(state)));
        QVERIFY(formatted.contains(QStringLiteral("url(:/image/b7_%1.png)").arg(state)));
    }
}

void TestResources::applicationSheet()
{
    const QString text = readResource(QStringLiteral(":/qss/stylesheet.qss"));
    QVERIFY(!text.isEmpty());
    const char *rules[] = {
        "SwitchButton {\n    border-image: url(:/image/sw_off.png);\n    border-style: inset;",
        "SideButton {\n    border-image: url(:/image/side_off.png);\n    border-style: inset;",
        "EqButton {\n    border-image: url(:/image/eq_off.png);\n    border-style: inset;",
        "DimButton {\n    border-image: url(:/image/dim_off.png);\n    border-style: inset;",
        "SetButton {\n    border-image: url(:/image/set.png);\n    border-style: inset;",
        "FuncButton#useBtn { border-image: url(:/image/use.png); }",
        "FuncButton#saveBtn { border-image: url(:/image/save.png); }",
        "FuncButton#cancelBtn { border-image: url(:/image/cancel.png); }",
        "FuncButton#defaultBtn { border-image: url(:/image/default.png); }",
        "FuncButton#gameBtn { border-image: url(:/image/gaming.png); }",
        "FuncButton#movieBtn { border-image: url(:/image/movie.png); }",
        "FuncButton#musicBtn { border-image: url(:/image/music.png); }",
        "FuncButton#flatBtn { border-image: url(:/image/flat.png); }",
        "FuncButton#recallBtn { border-image: url(:/image/recall.png); }",
        "FuncButton#updateBtn { border-image: url(:/image/update.png); }",
        "FuncButton#languageBtn { border-image: url(:/image/language.png); }",
        "SysButton#minBtn { border-image: url(:/image/min.png); }",
        "SysButton#maxBtn { border-image: url(:/image/max.png); }",
        "SysButton#closeBtn { border-image: url(:/image/close.png); }",
        "FuncButton:pressed {\n    background-color: rgba(127, 127, 127, 100);",
        "SysButton:pressed {\n    background-color: rgba(127, 127, 127, 100);",
        "QLineEdit#valueEdit {\n    font-size: 14px;\n    color: rgb(173, 201, 225);\n"
        "    background-color: black;\n    border: none;",
        "QMenu {\n    background-color: #0B1623;\n    border: 1px solid white;",
    };
    // Each rule must appear as an exact substring, spaces and line breaks included, so
    // reformatting the sheet breaks these checks.
    for (const char *rule : rules)
        QVERIFY2(text.contains(QString::fromLatin1(rule)), rule);
    // Balanced braces: one stray brace silently drops every rule after it.
    QCOMPARE(text.count(QLatin1Char('{')), text.count(QLatin1Char('}')));
}

void TestResources::sheetsNameOnlyCompiledInPictures()
{
    const QStringList sheets = { QStringLiteral("stylesheet"), QStringLiteral("switch_on"),
        QStringLiteral("switch_off"), QStringLiteral("side_on"), QStringLiteral("side_off"),
        QStringLiteral("set_on"), QStringLiteral("set_off"), QStringLiteral("dim_on"),
        QStringLiteral("dim_off"), QStringLiteral("eq_on"), QStringLiteral("eq_off") };
    // captured(1) is the text between the parentheses, for example ":/image/sw_on.png".
    const QRegularExpression url(QStringLiteral("url\\(([^)]*)\\)"));
    for (const QString &sheet : sheets) {
        const QString text = readResource(QStringLiteral(":/qss/%1.qss").arg(sheet));
        auto it = url.globalMatch(text);
        while (it.hasNext()) {
            const QString path = it.next().captured(1);
            // A null QPixmap means the path does not load as a compiled-in picture.
            QVERIFY2(!QPixmap(path).isNull(), qPrintable(sheet + QStringLiteral(": ") + path));
        }
    }
}

void TestResources::font()
{
    QFile file(QStringLiteral(":/font/SourceHanSansCN-Normal.ttf"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray data = file.readAll();
    // The file must stay under 2 * 1024 * 1024 = 2097152 bytes.
    QVERIFY(data.size() < 2 * 1024 * 1024);
    const int id = QFontDatabase::addApplicationFontFromData(data);
    // A negative id means Qt could not use the data as a font.
    QVERIFY2(id >= 0, "add font data error");
    const QStringList families = QFontDatabase::applicationFontFamilies(id);
    QVERIFY(!families.isEmpty());

    // The update log is Chinese: every character of its lines must be in this
    // file itself (not found through a system fallback), or the log shows
    // empty boxes on a machine without CJK fonts.
    const QRawFont font(data, 14);
    QVERIFY(font.isValid());
    QVERIFY(!font.supportsCharacter(QChar(0x9F8D))); // a subset, not the whole face
    const QString lines = QStringLiteral(
        "[信息]  开始烧录 切换串口中...... 识别到串口,时间为 当前发送： 第 包 升级总共用时 ： "
        "升级成功!!!!!!! [错误信息]  请先打开正确程序文件 切换串口失败,HID通信可能未打开 "
        "升级失败,串口数据中断 升级失败,未找到可用串口 [程序文件]  bin文件为加壳文件 "
        "bin文件为原始文件 bin文件大小为 : 总包数为 ： 芯片类型 : 注册失败");
    for (const QChar c : lines)
        QVERIFY2(font.supportsCharacter(c), qPrintable(QString(c)));
    // The 95 printable ASCII characters, from space (32) to tilde (126), must be covered as well.
    for (char c = ' '; c <= '~'; ++c)
        QVERIFY2(font.supportsCharacter(QLatin1Char(c)), qPrintable(QString(QLatin1Char(c))));
}

void TestResources::translations_data()
{
    QTest::addColumn<QString>("file");
    // The directory comes from a build-time macro, so the rows are the .ts files of the source
    // tree, while the compiled translations are checked separately through the ':/i18n/'
    // resources.
    const QDir dir(QStringLiteral(VELTRIX_TRANSLATIONS_DIR));
    const QStringList files = dir.entryList({ QStringLiteral("veltrix_*.ts") }, QDir::Files);
    // Both languages must be present; then every .ts file found becomes a row named after itself.
    QVERIFY(files.contains(QStringLiteral("veltrix_en.ts")));
    QVERIFY(files.contains(QStringLiteral("veltrix_zh_CN.ts")));
    for (const QString &file : files)
        QTest::newRow(qPrintable(file)) << dir.filePath(file);
}

// Every translation is finished, keeps the placeholders of its source, is
// compiled in, and every character it shows is in the bundled font, so the
// window never shows an empty box on a system without CJK fonts.
void TestResources::translations()
{
    QFETCH(QString, file);
    QString language;
    const QVector<Message> messages = readTs(file, &language);
    QVERIFY2(!language.isEmpty(), qPrintable(file));
    // The English file only holds plural forms; the Chinese one every text.
    if (language.startsWith(QLatin1String("zh")))
        QVERIFY(messages.size() > 100);

    QTranslator compiledIn;
    // completeBaseName() drops ".ts" and mid(8) drops the eight-character prefix before the
    // language, so the zh_CN file loads the compiled translation under ':/i18n/' ending in _zh_CN.
    QVERIFY(compiledIn.load(
        QStringLiteral(":/i18n/veltrix_") + QFileInfo(file).completeBaseName().mid(8)));

    QFile fontFile(QStringLiteral(":/font/SourceHanSansCN-Normal.ttf"));
    QVERIFY(fontFile.open(QIODevice::ReadOnly));
    const QRawFont font(fontFile.readAll(), 14);
    QVERIFY(font.isValid());

    for (const Message &message : messages) {
        const QString where = message.context + QStringLiteral(": ") + message.source;
        QVERIFY2(!message.unfinished, qPrintable(QStringLiteral("untranslated: ") + where));
        for (const QString &text : message.translations) {
            QVERIFY2(!text.isEmpty(), qPrintable(QStringLiteral("empty: ") + where));
            // The sets are compared per translation; for plural messages the forms are joined into
            // one text, so each placeholder counts once however many forms use it.
            QCOMPARE(placeholders(text), placeholders(message.source));
            for (const QChar c : text) {
                // Whitespace is skipped, so spaces and line breaks need not be in the font.
                if (c.isSpace())
                    continue;
                QVERIFY2(font.supportsCharacter(c),
                    qPrintable(
                        QStringLiteral("not in the font: ") + c + QStringLiteral(" in ") + where));
            }
        }
        // Messages with %n are plural: their lookup needs a count, and their joined forms would
        // not match. Every other message must come out of the compiled file exactly as the .ts
        // file has it.
        if (!message.translations.isEmpty() && !message.source.contains(QLatin1String("%n")))
            QCOMPARE(compiledIn.translate(
                         message.context.toUtf8().constData(), message.source.toUtf8().constData()),
                message.translations.first());
    }
}

// Every text of a tr() call or a form is in the translations: the scan the
// translations_update target runs finds nothing to add to them, and nothing
// they hold that the program no longer shows.
void TestResources::translationsFollowTheSources()
{
    // Only a copy in a temporary folder is updated, so the file in the source tree stays as it is
    // whatever lupdate writes.
    const QString original = QStringLiteral(VELTRIX_TRANSLATIONS_DIR "/veltrix_zh_CN.ts");
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString copy = dir.filePath(QStringLiteral("veltrix_zh_CN.ts"));
    QVERIFY(QFile::copy(original, copy));

    // -no-obsolete drops texts the sources no longer contain, and -locations none keeps source
    // positions out, so the copy ends up holding exactly the texts a fresh scan finds.
    QStringList arguments
        = { QStringLiteral("-silent"), QStringLiteral("-I"), QStringLiteral(VELTRIX_SOURCE_DIR),
              QStringLiteral("-no-obsolete"), QStringLiteral("-locations"), QStringLiteral("none"),
              QStringLiteral("-extensions"), QStringLiteral("cpp,h,ui") };
    // The remaining inputs come from a build-time list joined with '|'.
    arguments += QStringLiteral(VELTRIX_LUPDATE_INPUTS).split(QLatin1Char('|'));
    arguments << QStringLiteral("-ts") << copy;
    QProcess lupdate;
    // Merged channels put lupdate's errors into readAll() for the failure message.
    lupdate.setProcessChannelMode(QProcess::MergedChannels);
    lupdate.start(QStringLiteral(VELTRIX_LUPDATE), arguments);
    QVERIFY2(lupdate.waitForFinished(60000), qPrintable(lupdate.errorString()));
    QVERIFY2(lupdate.exitStatus() == QProcess::NormalExit && lupdate.exitCode() == 0,
        lupdate.readAll().constData());

    QString language;
    // Messages are keyed by context and source, so a context Ctx with source Save gives "Ctx:
    // Save"; translations are ignored, so only added or removed texts count.
    const auto key = [](const Message &m) { return m.context + QStringLiteral(": ") + m.source; };
    QSet<QString> held;
    for (const Message &message : readTs(original, &language))
        held.insert(key(message));
    QSet<QString> shown;
    for (const Message &message : readTs(copy, &language))
        shown.insert(key(message));
    QVERIFY(!shown.isEmpty());
    // missing holds texts the scan found that the committed file lacks, and stale holds the
    // reverse.
    const QStringList missing = (shown - held).values();
    const QStringList stale = (held - shown).values();
    QVERIFY2(missing.isEmpty(),
        qPrintable(QStringLiteral("not in the translations (build the target "
                                  "veltrix_translations_update and translate): ")
            + missing.join(QStringLiteral(" | "))));
    QVERIFY2(stale.isEmpty(),
        qPrintable(QStringLiteral("no longer shown by the program: ")
            + stale.join(QStringLiteral(" | "))));
}

QTEST_MAIN(TestResources)
#include "tst_resources.moc"
