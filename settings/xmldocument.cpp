#include "settings/xmldocument.h"

#include "platform/boundedfile.h"
#include "platform/logcategories.h"
#include "settings/atomicfile.h"

#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QTextCodec>
#include <QTextStream>
#include <QXmlStreamReader>

#include <algorithm>
#include <cstdio>
#include <fcntl.h>

namespace {

const QString DeclarationData = QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"");

// Characters XML 1.0 cannot carry at all. QtXml writes them as they are, and
// the file would then fail to load, so they never enter the tree.
bool isXmlChar(uint c)
{
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF)
        || (c >= 0xE000 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0x10FFFF);
}

QString xmlSafe(const QString &text)
{
    QVector<uint> codes = text.toUcs4();
    const auto dropped
        = std::remove_if(codes.begin(), codes.end(), [](uint c) { return !isXmlChar(c); });
    if (dropped == codes.end())
        return text;
    codes.erase(dropped, codes.end());
    return QString::fromUcs4(codes.constData(), codes.size());
}

// A tag we may create; anything else would make the written file unreadable.
bool isXmlName(const QString &name)
{
    if (name.isEmpty())
        return false;
    for (int i = 0; i < name.size(); ++i) {
        const QChar c = name.at(i);
        const bool letter = c.isLetter() || c == QLatin1Char('_');
        const bool other = c.isDigit() || c == QLatin1Char('-') || c == QLatin1Char('.');
        if (!(letter || (i > 0 && other)))
            return false;
    }
    return !name.startsWith(QLatin1String("xml"), Qt::CaseInsensitive);
}

// First child element named exactly tag; an empty part never matches.
QDomElement childNamed(const QDomElement &parent, const QString &tag)
{
    if (tag.isEmpty())
        return QDomElement();
    for (QDomElement e = parent.firstChildElement(); !e.isNull(); e = e.nextSiblingElement()) {
        if (e.tagName() == tag)
            return e;
    }
    return QDomElement();
}

// Follows parts[1..] below the preset element. Returns 0 with the leaf in
// reached, or the index of the first missing part with the deepest element found.
int walk(const QDomElement &preset, const QStringList &parts, QDomElement *reached)
{
    QDomElement current = preset;
    for (int i = 1; i < parts.size(); ++i) {
        const QDomElement next = childNamed(current, parts.at(i));
        if (next.isNull()) {
            *reached = current;
            return i;
        }
        current = next;
    }
    *reached = current;
    return 0;
}

QString textOf(const QDomElement &element)
{
    QString text;
    for (QDomNode n = element.firstChild(); !n.isNull(); n = n.nextSibling()) {
        if (n.isText())
            text += n.nodeValue();
    }
    return text;
}

// Puts value into the element's text. The first text child is updated in
// place, wherever it stands (a hand-edited file may put a comment before
// it); an element that has none (an empty tag) gets one, so a save is never
// silently dropped.
void setTextOf(QDomDocument &document, QDomElement &element, const QString &value)
{
    QDomNode firstText;
    QDomNode n = element.firstChild();
    while (!n.isNull()) {
        const QDomNode next = n.nextSibling();
        // Further text pieces would be read back glued to the new value.
        if (n.isText() && !firstText.isNull())
            element.removeChild(n);
        else if (n.isText())
            firstText = n;
        n = next;
    }
    if (firstText.isNull())
        element.insertBefore(document.createTextNode(value), element.firstChild());
    else
        firstText.setNodeValue(value);
}

QString tr(const char *text)
{
    return QCoreApplication::translate("XmlDocument", text);
}

bool isValidUtf8(const QByteArray &data)
{
    QTextCodec::ConverterState state;
    QTextCodec::codecForName("UTF-8")->toUnicode(data.constData(), data.size(), &state);
    return state.invalidChars == 0 && state.remainingChars == 0;
}

// Why the file must not be handed to the DOM parser, or empty. The parser
// expands entities without limit and recurses once per level of nesting, so
// a hostile file is refused by a flat scan first.
QString hostileContent(const QByteArray &data)
{
    if (data.contains('\0'))
        return tr("it contains NUL bytes");
    if (!isValidUtf8(data))
        return tr("it is not valid UTF-8 text");
    if (data.contains("<!DOCTYPE") || data.contains("<!ENTITY"))
        return tr("it declares a document type or entities");
    QXmlStreamReader reader(data);
    int depth = 0;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::StartElement && ++depth > XmlDocument::MaxDepth)
            return tr("its elements nest deeper than %1 levels").arg(XmlDocument::MaxDepth);
        if (token == QXmlStreamReader::EndElement)
            --depth;
    }
    if (reader.hasError()) {
        return tr("it is not well-formed XML (line %1: %2)")
            .arg(reader.lineNumber())
            .arg(reader.errorString());
    }
    return QString();
}

// rename(2) moves a link, FIFO or folder itself; QFile::rename would look at
// what a link points to first. Never replaces what is already there.
bool moveAside(const QString &from, const QString &to)
{
    return ::renameat2(AT_FDCWD, QFile::encodeName(from).constData(), AT_FDCWD,
               QFile::encodeName(to).constData(), RENAME_NOREPLACE)
        == 0;
}

bool sameFile(const QString &a, const QString &b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

XmlDocument::XmlDocument(const QString &fileName)
    : fileName(fileName)
{
    // Saves killed halfway leave their temporaries; only one instance runs.
    AtomicFile::removeStaleTemporaries(fileName);
    load();

    // The file is always written as UTF-8, so its declaration must say so
    // whatever a hand-edited copy claimed.
    QDomNode first = document.firstChild();
    if (first.isProcessingInstruction() && first.nodeName() == QLatin1String("xml"))
        document.removeChild(first);
    document.insertBefore(
        document.createProcessingInstruction(QStringLiteral("xml"), DeclarationData),
        document.firstChild());
}

void XmlDocument::load()
{
    // Links are never followed: the file is replaced by rename, which would
    // put a regular file where the link's target (say, a device node) was.
    const BoundedFile::Result file
        = BoundedFile::read(fileName, MaxFileBytes, BoundedFile::Links::Refuse);
    QString problem;
    switch (file.status) {
    case BoundedFile::Status::Missing:
        return;
    case BoundedFile::Status::Read:
        if (file.data.isEmpty())
            return; // nothing in it to keep
        problem = hostileContent(file.data);
        if (problem.isEmpty()) {
            QDomDocument parsed;
            QString error;
            int line = 0;
            if (parsed.setContent(file.data, &error, &line))
                document = parsed;
            else
                problem = tr("it is not well-formed XML (line %1: %2)").arg(line).arg(error);
        }
        break;
    case BoundedFile::Status::NotRegular:
    case BoundedFile::Status::TooLarge:
    case BoundedFile::Status::Unreadable:
        // Copying could block (a FIFO), never end (a device) or copy a link's
        // target: the thing itself is moved aside.
        problem = file.reason;
        m_keepByRename = true;
        break;
    }
    if (problem.isEmpty())
        return;
    m_mustKeepOld = true;
    m_loadProblem = problem;
    qCWarning(lcSettings).noquote() << "load:" << fileName << "not used:" << problem;
}

void XmlDocument::ensureRoot(const QString &tag)
{
    if (!document.elementsByTagName(tag).isEmpty())
        return;
    if (!document.documentElement().isNull()) {
        // Some other program's XML: a second root would make the file
        // unreadable, so start afresh and keep that file at the first write.
        if (!m_mustKeepOld && QFile::exists(fileName)) {
            m_mustKeepOld = true;
            m_loadProblem = tr("it holds no settings of this program");
        }
        document = QDomDocument();
        document.appendChild(
            document.createProcessingInstruction(QStringLiteral("xml"), DeclarationData));
    }
    document.appendChild(document.createElement(tag));
}

int XmlDocument::findSetting(const QString &tag, const QString &id, QDomElement *node) const
{
    const QDomElement root = document.documentElement();
    const QString wanted = xmlSafe(id);
    for (QDomElement e = childNamed(root, tag); !e.isNull(); e = e.nextSiblingElement(tag)) {
        if (e.attribute(QStringLiteral("id")) == wanted) {
            *node = e;
            return 0;
        }
    }
    return -1;
}

void XmlDocument::createSetting(const QString &tag, const QString &id, QDomElement *node)
{
    QDomElement element = document.createElement(tag);
    element.setAttribute(QStringLiteral("id"), xmlSafe(id));
    QDomElement root = document.documentElement();
    if (root.isNull())
        document.appendChild(element);
    else
        root.appendChild(element);
    *node = element;
}

int XmlDocument::get(const QString &path, const QString &id, QString *text) const
{
    const QStringList parts = path.split(QLatin1Char('/'));
    QDomElement preset;
    if (findSetting(parts.first(), id, &preset) != 0) {
        qCDebug(lcSettings) << "Failed to get (tag=" << parts.first() << ",id=" << id
                            << ") element";
        return -1;
    }
    if (parts.size() == 1) {
        *text = preset.text();
        return 0;
    }
    QDomElement leaf;
    const int stopped = walk(preset, parts, &leaf);
    if (stopped == 0)
        *text = textOf(leaf);
    return stopped;
}

int XmlDocument::set(const QString &path, const QString &id, const QString &rawValue)
{
    const QStringList parts = path.split(QLatin1Char('/'));
    const QString value = xmlSafe(rawValue);
    QDomElement preset;
    if (findSetting(parts.first(), id, &preset) != 0) {
        if (!isXmlName(parts.first()))
            return -1;
        createSetting(parts.first(), id, &preset);
    }

    if (parts.size() == 1) {
        if (!value.isEmpty())
            preset.firstChild().setNodeValue(value);
        return 0;
    }

    QDomElement reached;
    const int stopped = walk(preset, parts, &reached);
    if (stopped == 0) {
        if (!value.isEmpty())
            setTextOf(document, reached, value);
        return 0;
    }

    for (int i = stopped; i < parts.size(); ++i) {
        if (!isXmlName(parts.at(i)))
            return i;
    }
    QDomElement parent = reached;
    for (int i = stopped; i < parts.size(); ++i) {
        QDomElement child = document.createElement(parts.at(i));
        parent.appendChild(child);
        parent = child;
    }
    if (!value.isEmpty())
        parent.appendChild(document.createTextNode(value));
    return 0;
}

void XmlDocument::listIds(const QString &tag, QStringList *list) const
{
    const QDomElement root = document.documentElement();
    for (QDomElement e = childNamed(root, tag); !e.isNull(); e = e.nextSiblingElement(tag))
        list->append(e.attribute(QStringLiteral("id")));
}

int XmlDocument::renameSetting(const QString &tag, const QString &oldId, const QString &newId)
{
    QDomElement element;
    if (findSetting(tag, oldId, &element) == 0)
        element.setAttribute(QStringLiteral("id"), xmlSafe(newId));
    else
        createSetting(tag, newId, &element);
    return 0;
}

bool XmlDocument::write(const QString &name)
{
    const QString target = name.isEmpty() ? fileName : name;

    QByteArray bytes;
    {
        QTextStream stream(&bytes);
        stream.setCodec("UTF-8");
        document.save(stream, 4, QDomNode::EncodingFromTextStream);
    }
    // Never replace a readable file with one that would not load again.
    QDomDocument check;
    if (!hostileContent(bytes).isEmpty() || !check.setContent(bytes)) {
        qCWarning(lcSettings) << "write: document of" << target
                              << "does not serialise to valid XML";
        m_writeError = tr("the settings in memory do not form a valid file");
        return false;
    }

    if (m_mustKeepOld && sameFile(target, fileName) && !keepUnreadableFile()) {
        m_writeError = tr("the unusable file could not be kept aside");
        return false;
    }

    QString reason;
    switch (AtomicFile::replace(target, bytes, &reason)) {
    case AtomicFile::Outcome::Written:
        m_writeError.clear();
        return true;
    case AtomicFile::Outcome::NotOpened:
        qCDebug(lcSettings) << "write: open file " << target << " failed!";
        break;
    case AtomicFile::Outcome::Failed:
    case AtomicFile::Outcome::Refused:
        qCWarning(lcSettings).noquote() << "write:" << target << "not replaced:" << reason;
        break;
    }
    m_writeError = reason;
    return false;
}

bool XmlDocument::keepUnreadableFile()
{
    if (!QFileInfo(fileName).exists() && !QFileInfo(fileName).isSymLink()) {
        m_mustKeepOld = false;
        return true;
    }
    const QString base = fileName + QStringLiteral(".bad");
    QString copy = base;
    for (int n = 1; QFileInfo(copy).exists() || QFileInfo(copy).isSymLink(); ++n)
        copy = base + QLatin1Char('.') + QString::number(n);
    // A copy leaves the original in place until the new file replaces it; a
    // file we cannot even read, and anything that is not a regular file, is
    // moved aside instead (QFile::rename moves a link itself, not its target).
    const bool kept = m_keepByRename ? moveAside(fileName, copy)
                                     : QFile::copy(fileName, copy) || moveAside(fileName, copy);
    if (!kept) {
        qCWarning(lcSettings) << "write: cannot keep unreadable" << fileName << "as" << copy
                              << "- not replacing it";
        return false;
    }
    m_keptCopy = copy;
    m_mustKeepOld = false;
    return true;
}
