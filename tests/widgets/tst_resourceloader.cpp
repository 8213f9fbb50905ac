/*
 * Tests loadTextFile and loadFontFile against files written into a temporary directory. Text is
 * read as UTF-8 up to the first NUL, and a missing file returns false and empties the output. The
 * compiled-in resource loads, and each font failure empties the family. A message handler captures
 * log output to check that the loader's lines use the veltrix.style category at debug level and
 * that logging rules can silence them.
 */
#include "platform/logcategories.h"
#include "widgets/resourceloader.h"

#include <QTemporaryDir>
#include <QtTest>

class TestResourceLoader : public QObject {
    Q_OBJECT

private slots:
    void textUpToFirstNul_data();
    void textUpToFirstNul();
    void missingTextFileLeavesTextEmpty();
    void compiledInResource();
    void fontFailures();
    void linesKeepTheirTextInTheStyleCategory();

private:
    // Names files f0, f1, ... from m_count so no two rows share a path, and returns an empty path
    // if the open fails or the write is short; callers check for that.
    QString writeFile(const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(QStringLiteral("f%1").arg(m_count++));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            return QString();
        return path;
    }
    // QTemporaryDir removes its directory and the written files when the test object is destroyed.
    QTemporaryDir m_dir;
    int m_count = 0;
};

void TestResourceLoader::textUpToFirstNul_data()
{
    QTest::addColumn<QByteArray>("bytes");
    QTest::addColumn<QString>("text");
    QTest::newRow("plain") << QByteArray("a{b: c;}") << "a{b: c;}";
    QTest::newRow("trailing NUL") << QByteArray("abc\0", 4) << "abc";
    QTest::newRow("NUL in the middle") << QByteArray("abc\0def", 7) << "abc";
    // An empty file still loads successfully and yields an empty string.
    QTest::newRow("empty") << QByteArray() << "";
    QTest::newRow("UTF-8") << QByteArray("[信息]") << QString::fromUtf8("[信息]");
}

void TestResourceLoader::textUpToFirstNul()
{
    QFETCH(QByteArray, bytes);
    QFETCH(QString, text);
    const QString path = writeFile(bytes);
    QVERIFY(!path.isEmpty());
    // The stale start value shows that the loader replaces the text instead of appending to it.
    QString loaded = QStringLiteral("stale");
    QTest::ignoreMessage(QtDebugMsg, "open success");
    QVERIFY(loadTextFile(path, &loaded));
    QCOMPARE(loaded, text);
}

void TestResourceLoader::missingTextFileLeavesTextEmpty()
{
    QString loaded = QStringLiteral("stale");
    QTest::ignoreMessage(QtDebugMsg, "Open failed");
    QVERIFY(!loadTextFile(m_dir.filePath(QStringLiteral("missing.qss")), &loaded));
    QVERIFY(loaded.isEmpty());
}

void TestResourceLoader::compiledInResource()
{
    QString loaded;
    QVERIFY(loadTextFile(QStringLiteral(":/qss/band_on.qss"), &loaded));
    QVERIFY(loaded.contains(QLatin1String("b%d_on.png")));
}

void TestResourceLoader::fontFailures()
{
    QString family = QStringLiteral("stale");
    QTest::ignoreMessage(QtDebugMsg, "Open font file error");
    QVERIFY(!loadFontFile(m_dir.filePath(QStringLiteral("missing.ttf")), &family));
    QVERIFY(family.isEmpty());

    const QString junk = writeFile(QByteArray("not a font at all"));
    QTest::ignoreMessage(QtDebugMsg, "add font data error");
    QVERIFY(!loadFontFile(junk, &family));
    QVERIFY(family.isEmpty());
}

namespace {
struct Line {
    QtMsgType type;
    QString category;
    // Stored after qFormatLogMessage, so the comparison covers the line as it would be printed.
    QString text; // as printed
};
// File-scope storage, because the handler is a plain function with no object to write into.
QVector<Line> captured;
void capture(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    captured.append(
        { type, QString::fromLatin1(context.category), qFormatLogMessage(type, context, message) });
}
} // namespace

// The loader's lines (printed a dozen times and more at every start) belong
// to the style category at debug level: the logging rules silence them, and
// otherwise they print exactly as before, without the category's name.
void TestResourceLoader::linesKeepTheirTextInTheStyleCategory()
{
    Logging::useBareMessages();
    const QString path = writeFile(QByteArray("a{}"));
    const QString missing = m_dir.filePath(QStringLiteral("missing.qss"));
    captured.clear();
    // The previous handler is kept so it can be restored before the assertions run.
    const QtMessageHandler previous = qInstallMessageHandler(capture);
    loadTextFile(path, nullptr);
    loadTextFile(missing, nullptr);
    // After this rule, the next two calls must log nothing, so only the first pair is captured.
    QLoggingCategory::setFilterRules(QStringLiteral("veltrix.style.debug=false"));
    loadTextFile(path, nullptr);
    loadTextFile(missing, nullptr);
    // An empty rule string clears the filter again for later tests.
    QLoggingCategory::setFilterRules(QString());
    qInstallMessageHandler(previous);

    // Two lines: one success and one failure from the first pair of calls.
    QCOMPARE(captured.size(), 2);
    QCOMPARE(captured.at(0).text, QStringLiteral("open success"));
    QCOMPARE(captured.at(1).text, QStringLiteral("Open failed"));
    for (const Line &line : qAsConst(captured)) {
        QCOMPARE(line.type, QtDebugMsg);
        QCOMPARE(line.category, QStringLiteral("veltrix.style"));
    }
}

QTEST_MAIN(TestResourceLoader)
#include "tst_resourceloader.moc"
