#include "settings/xmldocument.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

#include <unistd.h>

namespace {

QByteArray readAll(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

void writeFile(const QString &path, const QByteArray &bytes)
{
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QCOMPARE(f.write(bytes), qint64(bytes.size()));
}

int countElements(const QDomDocument &doc, const QString &tag)
{
    return doc.elementsByTagName(tag).size();
}

} // namespace

class TestXmlDocument : public QObject {
    Q_OBJECT

private slots:
    void init();

    void getOnFreshDocumentLogsAndFails();
    void getReportsWhereTheWalkStopped();
    void setCreatesPathThenUpdatesInPlace();
    void setAppendsOnlyTheMissingLeaf();
    void setIgnoresEmptyValue();
    void setRefusesPathsThatAreNotXmlNames();
    void renameMissingPresetCreatesEmptyOne();
    void renameKeepsTheValues();
    void listIdsInDocumentOrder();
    void duplicatesOnlyFirstIsUsedAndOthersSurvive();
    void emptyLeafGetsTheValue();
    void leafWithACommentFirstIsUpdated_data();
    void leafWithACommentFirstIsUpdated();
    void writeProducesDeclarationAndFourSpaceIndent();
    void awkwardIdsAndValuesRoundTrip_data();
    void awkwardIdsAndValuesRoundTrip();
    void writeReplacesTheFileInsteadOfTruncatingIt();
    void failedOpenLogsAndKeepsTree();
    void documentThatWouldNotReloadIsNotWritten();
    void unparsableFileIsKeptBeforeFirstWrite();
    void keptCopiesAreNeverOverwritten();
    void missingOrEmptyFileNeedsNoCopy();
    void foreignRootStartsAfreshAndKeepsTheFile();

private:
    QString path() const { return m_dir->filePath(QStringLiteral("Settings.xml")); }
    QScopedPointer<QTemporaryDir> m_dir;
};

void TestXmlDocument::init()
{
    m_dir.reset(new QTemporaryDir);
    QVERIFY(m_dir->isValid());
}

void TestXmlDocument::getOnFreshDocumentLogsAndFails()
{
    XmlDocument doc(path());
    doc.ensureRoot(QStringLiteral("device"));
    QString text = QStringLiteral("untouched");
    QTest::ignoreMessage(QtDebugMsg, R"(Failed to get (tag= "setting" ,id= "default" ) element)");
    QCOMPARE(doc.get(QStringLiteral("setting/voice/ratio"), QStringLiteral("default"), &text), -1);
    QCOMPARE(text, QStringLiteral("untouched"));
}

void TestXmlDocument::getReportsWhereTheWalkStopped()
{
    XmlDocument doc(path());
    doc.ensureRoot(QStringLiteral("device"));
    QCOMPARE(doc.set(QStringLiteral("setting/echo/delay"), QStringLiteral("default"),
                 QStringLiteral("20")),
        0);
    QString text = QStringLiteral("x");
    QCOMPARE(doc.get(QStringLiteral("setting/echo/level"), QStringLiteral("default"), &text), 2);
    QCOMPARE(doc.get(QStringLiteral("setting/voice/ratio"), QStringLiteral("default"), &text), 1);
    QCOMPARE(doc.get(QStringLiteral("setting//delay"), QStringLiteral("default"), &text), 1);
    QCOMPARE(text, QStringLiteral("x"));
    QCOMPARE(doc.get(QStringLiteral("setting/echo/delay"), QStringLiteral("default"), &text), 0);
    QCOMPARE(text, QStringLiteral("20"));
}

void TestXmlDocument::setCreatesPathThenUpdatesInPlace()
{
    XmlDocument doc(path());
    doc.ensureRoot(QStringLiteral("device"));
    const QString p = QStringLiteral("setting/echo/delay");
    QCOMPARE(doc.set(p, QStringLiteral("default"), QStringLiteral("20")), 0);

    const QDomElement setting = doc.document.documentElement().firstChildElement();
    QCOMPARE(setting.tagName(), QStringLiteral("setting"));
    QCOMPARE(setting.attribute(QStringLiteral("id")), QStringLiteral("default"));
    QCOMPARE(setting.firstChildElement().tagName(), QStringLiteral("echo"));
    QCOMPARE(setting.firstChildElement().firstChildElement().tagName(), QStringLiteral("delay"));
    QCOMPARE(setting.firstChildElement().firstChildElement().text(), QStringLiteral("20"));

    QCOMPARE(doc.set(p, QStringLiteral("default"), QStringLiteral("40")), 0);
    QCOMPARE(countElements(doc.document, QStringLiteral("setting")), 1);
    QCOMPARE(countElements(doc.document, QStringLiteral("echo")), 1);
    QCOMPARE(countElements(doc.document, QStringLiteral("delay")), 1);
    QDomElement delay = setting.firstChildElement().firstChildElement();
    QCOMPARE(delay.childNodes().size(), 1);
    QCOMPARE(delay.text(), QStringLiteral("40"));
}

void TestXmlDocument::setAppendsOnlyTheMissingLeaf()
{
    XmlDocument doc(path());
    doc.ensureRoot(QStringLiteral("device"));
    const QString id = QStringLiteral("default");
    doc.set(QStringLiteral("setting/echo/enable"), id, QStringLiteral("1"));
    doc.set(QStringLiteral("setting/echo/delay"), id, QStringLiteral("20"));
    doc.set(QStringLiteral("setting/echo/level"), id, QStringLiteral("3"));

    QCOMPARE(countElements(doc.document, QStringLiteral("echo")), 1);
    QStringList order;
    const QDomElement echo
        = doc.document.elementsByTagName(QStringLiteral("echo")).at(0).toElement();
    for (QDomElement e = echo.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        order << e.tagName();
    QCOMPARE(order, QStringList({ "enable", "delay", "level" }));
}

void TestXmlDocument::setIgnoresEmptyValue()
{
    XmlDocument doc(path());
    doc.ensureRoot(QStringLiteral("device"));
    const QString id = QStringLiteral("default");
    doc.set(QStringLiteral("setting/voice/ratio"), id, QStringLiteral("5"));
    doc.set(QStringLiteral("setting/voice/ratio"), id, QString());
    QString text;
    QCOMPARE(doc.get(QStringLiteral("setting/voice/ratio"), id, &text), 0);
    QCOMPARE(text, QStringLiteral("5"));

    // A new path with an empty value still gets its elements, but no text.
    doc.set(QStringLiteral("setting/voice/enable"), id, QString());
    QCOMPARE(doc.get(QStringLiteral("setting/voice/enable"), id, &text), 0);
    QCOMPARE(text, QString());
}

void TestXmlDocument::setRefusesPathsThatAreNotXmlNames()
{
    XmlDocument doc(path());
    doc.ensureRoot(QStringLiteral("device"));
    const QString id = QStringLiteral("default");
    QVERIFY(doc.set(QStringLiteral("setting/echo//x"), id, QStringLiteral("1")) != 0);
    QVERIFY(doc.set(QStringLiteral("setting/bad name"), id, QStringLiteral("1")) != 0);
    QVERIFY(doc.set(QStringLiteral("setting/a<b"), id, QStringLiteral("1")) != 0);
    QVERIFY(doc.write());
    XmlDocument again(path());
    QStringList ids;
    again.listIds(QStringLiteral("setting"), &ids);
    QCOMPARE(ids, QStringList({ "default" }));
}

void TestXmlDocument::renameMissingPresetCreatesEmptyOne()
{
    XmlDocument doc(path());
    doc.ensureRoot(QStringLiteral("device"));
    QCOMPARE(doc.renameSetting(
                 QStringLiteral("setting"), QStringLiteral("nope"), QStringLiteral("Custom1")),
        0);
    QDomElement e;
    QCOMPARE(doc.findSetting(QStringLiteral("setting"), QStringLiteral("Custom1"), &e), 0);
    QVERIFY(!e.hasChildNodes());
    QCOMPARE(doc.findSetting(QStringLiteral("setting"), QStringLiteral("nope"), &e), -1);
}

void TestXmlDocument::renameKeepsTheValues()
{
    XmlDocument doc(path());
    doc.ensureRoot(QStringLiteral("device"));
    doc.set(QStringLiteral("setting/echo/delay"), QStringLiteral("Custom1"), QStringLiteral("7"));
    doc.renameSetting(QStringLiteral("setting"), QStringLiteral("Custom1"), QStringLiteral("Hall"));
    QString text;
    QCOMPARE(doc.get(QStringLiteral("setting/echo/delay"), QStringLiteral("Hall"), &text), 0);
    QCOMPARE(text, QStringLiteral("7"));
    QCOMPARE(countElements(doc.document, QStringLiteral("setting")), 1);
}

void TestXmlDocument::listIdsInDocumentOrder()
{
    writeFile(path(),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<device><setting id=\"default\"/>"
        "<other id=\"x\"/><setting/><setting id=\"B\"><setting id=\"nested\"/></setting>"
        "</device>");
    XmlDocument doc(path());
    doc.ensureRoot(QStringLiteral("device"));
    QStringList ids = { QStringLiteral("kept") };
    doc.listIds(QStringLiteral("setting"), &ids);
    QCOMPARE(ids, QStringList({ "kept", "default", "", "B" }));
}

void TestXmlDocument::duplicatesOnlyFirstIsUsedAndOthersSurvive()
{
    writeFile(path(),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<device>"
        "<setting "
        "id=\"default\"><echo><delay>1</delay><delay>2</delay></echo><echo><level>9</level></"
        "echo></setting>"
        "<setting id=\"default\"><echo><delay>3</delay></echo></setting></device>");
    XmlDocument doc(path());
    doc.ensureRoot(QStringLiteral("device"));
    const QString id = QStringLiteral("default");
    QString text;
    QCOMPARE(doc.get(QStringLiteral("setting/echo/delay"), id, &text), 0);
    QCOMPARE(text, QStringLiteral("1"));
    // The second echo is never reached: level is created in the first one.
    QCOMPARE(doc.get(QStringLiteral("setting/echo/level"), id, &text), 2);
    doc.set(QStringLiteral("setting/echo/delay"), id, QStringLiteral("5"));
    QVERIFY(doc.write());

    const QByteArray saved = readAll(path());
    QVERIFY(saved.contains("<delay>5</delay>"));
    QVERIFY(saved.contains("<delay>2</delay>"));
    QVERIFY(saved.contains("<delay>3</delay>"));
    QVERIFY(saved.contains("<level>9</level>"));
}

void TestXmlDocument::emptyLeafGetsTheValue()
{
    writeFile(path(),
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<device><setting id=\"default\">"
        "<echo><delay/><level>1<!--c-->2</level></echo></setting></device>");
    XmlDocument doc(path());
    doc.ensureRoot(QStringLiteral("device"));
    const QString id = QStringLiteral("default");
    doc.set(QStringLiteral("setting/echo/delay"), id, QStringLiteral("30"));
    doc.set(QStringLiteral("setting/echo/level"), id, QStringLiteral("4"));
    QString text;
    QCOMPARE(doc.get(QStringLiteral("setting/echo/delay"), id, &text), 0);
    QCOMPARE(text, QStringLiteral("30"));
    QCOMPARE(doc.get(QStringLiteral("setting/echo/level"), id, &text), 0);
    QCOMPARE(text, QStringLiteral("4"));
}

void TestXmlDocument::leafWithACommentFirstIsUpdated_data()
{
    QTest::addColumn<QByteArray>("leaf");
    QTest::newRow("comment first") << QByteArray("<level><!--c-->2</level>");
    QTest::newRow("text around a comment") << QByteArray("<level>2<!--c-->3</level>");
    QTest::newRow("only a comment") << QByteArray("<level><!--c--></level>");
}

// A hand-edited leaf: the value replaces its text wherever that stands, and
// the comment stays.
void TestXmlDocument::leafWithACommentFirstIsUpdated()
{
    QFETCH(QByteArray, leaf);
    writeFile(
        path(), "<device><setting id=\"default\"><echo>" + leaf + "</echo></setting></device>");
    XmlDocument doc(path());
    doc.ensureRoot(QStringLiteral("device"));
    QCOMPARE(doc.set(QStringLiteral("setting/echo/level"), QStringLiteral("default"),
                 QStringLiteral("4")),
        0);
    QString text;
    QCOMPARE(doc.get(QStringLiteral("setting/echo/level"), QStringLiteral("default"), &text), 0);
    QCOMPARE(text, QStringLiteral("4"));
    QVERIFY(doc.write());
    XmlDocument again(path());
    QCOMPARE(again.get(QStringLiteral("setting/echo/level"), QStringLiteral("default"), &text), 0);
    QCOMPARE(text, QStringLiteral("4"));
    QCOMPARE(readAll(path()).count("<!--c-->"), 1);
}

void TestXmlDocument::writeProducesDeclarationAndFourSpaceIndent()
{
    XmlDocument doc(path());
    doc.ensureRoot(QStringLiteral("device"));
    doc.set(QStringLiteral("setting/micphone/volume"), QStringLiteral("default"),
        QStringLiteral("-20.0"));
    QVERIFY(doc.write(QString()));
    const QByteArray expected = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                                "<device>\n"
                                "    <setting id=\"default\">\n"
                                "        <micphone>\n"
                                "            <volume>-20.0</volume>\n"
                                "        </micphone>\n"
                                "    </setting>\n"
                                "</device>\n";
    QCOMPARE(readAll(path()), expected);
}

void TestXmlDocument::awkwardIdsAndValuesRoundTrip_data()
{
    QTest::addColumn<QString>("id");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expectedId");
    QTest::addColumn<QString>("expectedValue");
    QTest::newRow("markup") << "<a & b>"
                            << "x<y>&z"
                            << "<a & b>"
                            << "x<y>&z";
    QTest::newRow("quotes") << "it's \"loud\""
                            << "\"'"
                            << "it's \"loud\""
                            << "\"'";
    QTest::newRow("slashes") << "a/b\\c"
                             << "1/2"
                             << "a/b\\c"
                             << "1/2";
    QTest::newRow("non-latin") << QString::fromUtf8("游戏 Ünïcødé ✓")
                               << QString::fromUtf8("значение")
                               << QString::fromUtf8("游戏 Ünïcødé ✓")
                               << QString::fromUtf8("значение");
    QTest::newRow("control chars dropped")
        << QString::fromUtf8("a\x01\x1f") + QChar(0xFFFE) << QStringLiteral("1\x02")
        << QStringLiteral("a") << QStringLiteral("1");
    QTest::newRow("tab and newline") << "a\tb\nc"
                                     << "v"
                                     << "a\tb\nc"
                                     << "v";
}

void TestXmlDocument::awkwardIdsAndValuesRoundTrip()
{
    QFETCH(QString, id);
    QFETCH(QString, value);
    QFETCH(QString, expectedId);
    QFETCH(QString, expectedValue);
    {
        XmlDocument doc(path());
        doc.ensureRoot(QStringLiteral("device"));
        doc.set(
            QStringLiteral("setting/echo/delay"), QStringLiteral("default"), QStringLiteral("1"));
        doc.set(QStringLiteral("setting/echo/delay"), id, value);
        QVERIFY(doc.write());
    }
    XmlDocument doc(path());
    doc.ensureRoot(QStringLiteral("device"));
    QStringList ids;
    doc.listIds(QStringLiteral("setting"), &ids);
    QCOMPARE(ids, QStringList({ QStringLiteral("default"), expectedId }));
    QString text;
    QCOMPARE(doc.get(QStringLiteral("setting/echo/delay"), id, &text), 0);
    QCOMPARE(text, expectedValue);
    QVERIFY(doc.keptCopy().isEmpty());
}

void TestXmlDocument::writeReplacesTheFileInsteadOfTruncatingIt()
{
    // Truncating in place would lose every preset if the program died
    // mid-write; the new file must be complete before it takes the name. A
    // hard link to the old file shows it was replaced, not rewritten.
    XmlDocument doc(path());
    doc.ensureRoot(QStringLiteral("device"));
    doc.set(QStringLiteral("setting/echo/delay"), QStringLiteral("default"), QStringLiteral("1"));
    QVERIFY(doc.write());
    const QByteArray before = readAll(path());
    const QString oldView = m_dir->filePath(QStringLiteral("old-view"));
    QCOMPARE(
        ::link(QFile::encodeName(path()).constData(), QFile::encodeName(oldView).constData()), 0);

    doc.set(QStringLiteral("setting/echo/delay"), QStringLiteral("default"), QStringLiteral("2"));
    QVERIFY(doc.write());
    QCOMPARE(readAll(oldView), before);
    QVERIFY(readAll(path()).contains("<delay>2</delay>"));
    // No temporary file is left behind.
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files | QDir::Hidden).size(), 2);
}

void TestXmlDocument::failedOpenLogsAndKeepsTree()
{
    XmlDocument doc(path());
    doc.ensureRoot(QStringLiteral("device"));
    doc.set(QStringLiteral("setting/echo/delay"), QStringLiteral("default"), QStringLiteral("9"));
    const QString target = m_dir->filePath(QStringLiteral("missing/Settings.xml"));
    QTest::ignoreMessage(
        QtDebugMsg, qPrintable(QStringLiteral("write: open file  \"%1\"  failed!").arg(target)));
    QVERIFY(!doc.write(target));
    QVERIFY(!QFile::exists(target));
    QString text;
    QCOMPARE(doc.get(QStringLiteral("setting/echo/delay"), QStringLiteral("default"), &text), 0);
    QCOMPARE(text, QStringLiteral("9"));
}

void TestXmlDocument::documentThatWouldNotReloadIsNotWritten()
{
    {
        XmlDocument doc(path());
        doc.ensureRoot(QStringLiteral("device"));
        doc.set(
            QStringLiteral("setting/echo/delay"), QStringLiteral("default"), QStringLiteral("1"));
        QVERIFY(doc.write());
    }
    const QByteArray before = readAll(path());
    XmlDocument doc(path());
    doc.ensureRoot(QStringLiteral("device"));
    doc.document.documentElement().appendChild(doc.document.createElement(QStringLiteral("a b")));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression("does not serialise"));
    QVERIFY(!doc.write());
    QCOMPARE(readAll(path()), before);
}

void TestXmlDocument::unparsableFileIsKeptBeforeFirstWrite()
{
    const QByteArray garbage = "<device><setting id=\"default\"><echo>oops";
    writeFile(path(), garbage);
    XmlDocument doc(path());
    doc.ensureRoot(QStringLiteral("device"));
    QStringList ids;
    doc.listIds(QStringLiteral("setting"), &ids);
    QVERIFY(ids.isEmpty());
    QString text;
    QTest::ignoreMessage(QtDebugMsg, QRegularExpression("Failed to get"));
    QCOMPARE(doc.get(QStringLiteral("setting/echo/delay"), QStringLiteral("default"), &text), -1);
    // Nothing is touched until something is written.
    QCOMPARE(readAll(path()), garbage);
    QVERIFY(!QFile::exists(path() + ".bad"));

    doc.set(QStringLiteral("setting/echo/delay"), QStringLiteral("default"), QStringLiteral("2"));
    QVERIFY(doc.write());
    QCOMPARE(doc.keptCopy(), path() + ".bad");
    QCOMPARE(readAll(path() + ".bad"), garbage);
    QVERIFY(readAll(path()).contains("<delay>2</delay>"));

    // Later writes replace the new file only.
    doc.set(QStringLiteral("setting/echo/delay"), QStringLiteral("default"), QStringLiteral("3"));
    QVERIFY(doc.write());
    QCOMPARE(readAll(path() + ".bad"), garbage);
    QVERIFY(!QFile::exists(path() + ".bad.1"));
}

void TestXmlDocument::keptCopiesAreNeverOverwritten()
{
    writeFile(path() + ".bad", "first");
    writeFile(path() + ".bad.1", "second");
    writeFile(path(), "not xml at all");
    XmlDocument doc(path());
    doc.ensureRoot(QStringLiteral("device"));
    QVERIFY(doc.write());
    QCOMPARE(doc.keptCopy(), path() + ".bad.2");
    QCOMPARE(readAll(path() + ".bad"), QByteArray("first"));
    QCOMPARE(readAll(path() + ".bad.1"), QByteArray("second"));
    QCOMPARE(readAll(path() + ".bad.2"), QByteArray("not xml at all"));
}

void TestXmlDocument::missingOrEmptyFileNeedsNoCopy()
{
    {
        XmlDocument doc(path());
        doc.ensureRoot(QStringLiteral("device"));
        QVERIFY(doc.write());
        QVERIFY(doc.keptCopy().isEmpty());
    }
    writeFile(path(), QByteArray());
    XmlDocument doc(path());
    doc.ensureRoot(QStringLiteral("device"));
    QVERIFY(doc.write());
    QVERIFY(doc.keptCopy().isEmpty());
    QCOMPARE(QDir(m_dir->path()).entryList(QDir::Files).size(), 1);
}

void TestXmlDocument::foreignRootStartsAfreshAndKeepsTheFile()
{
    const QByteArray foreign = "<?xml version=\"1.0\"?><other><x>1</x></other>";
    writeFile(path(), foreign);
    XmlDocument doc(path());
    doc.ensureRoot(QStringLiteral("device"));
    QCOMPARE(doc.document.documentElement().tagName(), QStringLiteral("device"));
    doc.set(QStringLiteral("setting/echo/delay"), QStringLiteral("default"), QStringLiteral("2"));
    QVERIFY(doc.write());
    QCOMPARE(readAll(path() + ".bad"), foreign);
    XmlDocument again(path());
    again.ensureRoot(QStringLiteral("device"));
    QString text;
    QCOMPARE(again.get(QStringLiteral("setting/echo/delay"), QStringLiteral("default"), &text), 0);
    QCOMPARE(text, QStringLiteral("2"));
}

QTEST_GUILESS_MAIN(TestXmlDocument)
#include "tst_xmldocument.moc"
