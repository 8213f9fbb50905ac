#include "settings/xmldocument.h"

#include <QDebug>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QTextStream>

#include <algorithm>

namespace {

const QString kDeclarationData = QStringLiteral("version=\"1.0\" encoding=\"UTF-8\"");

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
// place; an element that has none (an empty tag in a hand-edited file) gets
// one, so a save is never silently dropped.
void setTextOf(QDomDocument &document, QDomElement &element, const QString &value)
{
    QDomNode first = element.firstChild();
    if (first.isText()) {
        first.setNodeValue(value);
        // Further text pieces would be read back glued to the new value.
        QDomNode n = first.nextSibling();
        while (!n.isNull()) {
            const QDomNode next = n.nextSibling();
            if (n.isText())
                element.removeChild(n);
            n = next;
        }
    } else {
        element.insertBefore(document.createTextNode(value), first);
    }
}

bool sameFile(const QString &a, const QString &b)
{
    return QFileInfo(a).absoluteFilePath() == QFileInfo(b).absoluteFilePath();
}

} // namespace

XmlDocument::XmlDocument(const QString &fileName)
    : fileName(fileName)
{
    QFile file(fileName);
    if (file.open(QIODevice::ReadOnly)) {
        QDomDocument parsed;
        if (parsed.setContent(&file))
            document = parsed;
        else if (file.size() > 0)
            m_mustKeepOld = true;
    } else if (file.exists()) {
        m_mustKeepOld = true;
    }

    // The file is always written as UTF-8, so its declaration must say so
    // whatever a hand-edited copy claimed.
    QDomNode first = document.firstChild();
    if (first.isProcessingInstruction() && first.nodeName() == QLatin1String("xml"))
        document.removeChild(first);
    document.insertBefore(
        document.createProcessingInstruction(QStringLiteral("xml"), kDeclarationData),
        document.firstChild());
}

void XmlDocument::ensureRoot(const QString &tag)
{
    if (!document.elementsByTagName(tag).isEmpty())
        return;
    if (!document.documentElement().isNull()) {
        // Some other program's XML: a second root would make the file
        // unreadable, so start afresh and keep that file at the first write.
        m_mustKeepOld = m_mustKeepOld || QFile::exists(fileName);
        document = QDomDocument();
        document.appendChild(
            document.createProcessingInstruction(QStringLiteral("xml"), kDeclarationData));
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
        qDebug() << "Failed to get (tag=" << parts.first() << ",id=" << id << ") element";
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
    if (!check.setContent(bytes)) {
        qWarning() << "write: document of" << target << "does not serialise to valid XML";
        return false;
    }

    if (m_mustKeepOld && sameFile(target, fileName) && !keepUnreadableFile())
        return false;

    // Written beside the file and renamed over it, so a crash or a full disk
    // mid-write leaves the previous file whole.
    QSaveFile file(target);
    if (!file.open(QIODevice::WriteOnly)) {
        qDebug() << "write: open file " << target << " failed!";
        return false;
    }
    if (file.write(bytes) != bytes.size() || !file.commit()) {
        qWarning() << "write:" << target << "not replaced:" << file.errorString();
        file.cancelWriting();
        return false;
    }
    return true;
}

bool XmlDocument::keepUnreadableFile()
{
    if (!QFile::exists(fileName)) {
        m_mustKeepOld = false;
        return true;
    }
    const QString base = fileName + QStringLiteral(".bad");
    QString copy = base;
    for (int n = 1; QFileInfo::exists(copy); ++n)
        copy = base + QLatin1Char('.') + QString::number(n);
    // A copy leaves the original in place until the new file replaces it; a
    // file we cannot even read can still be moved aside.
    if (!QFile::copy(fileName, copy) && !QFile::rename(fileName, copy)) {
        qWarning() << "write: cannot keep unreadable" << fileName << "as" << copy
                   << "- not replacing it";
        return false;
    }
    m_keptCopy = copy;
    m_mustKeepOld = false;
    return true;
}
