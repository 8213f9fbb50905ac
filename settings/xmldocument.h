#pragma once

#include <QDomDocument>
#include <QDomElement>
#include <QString>
#include <QStringList>

// The settings file held in memory as a DOM tree. Every value is reached by a
// slash-separated path whose first part names a preset element (selected by
// its "id" attribute) and whose further parts name nested elements.
//
// The tree changes only in memory; the file changes only on write(), which
// replaces it atomically. A file that exists but cannot be parsed is kept
// beside the new one (as "<name>.bad", "<name>.bad.1", ...) before the first
// write replaces it, so a damaged file never silently loses the user's presets.
class XmlDocument {
public:
    explicit XmlDocument(const QString &fileName);

    // When the document holds no element named tag anywhere, adds one as root.
    void ensureRoot(const QString &tag);

    // 0 and the first tag element under the root whose id equals id, or -1.
    int findSetting(const QString &tag, const QString &id, QDomElement *node) const;
    // Appends a new tag element carrying id to the root.
    void createSetting(const QString &tag, const QString &id, QDomElement *node);

    // 0 on success with the leaf's text in text; -1 when the preset is missing,
    // or the index of the first path part that has no element; text is then
    // left unchanged.
    int get(const QString &path, const QString &id, QString *text) const;
    // Creates whatever is missing along the path; an empty value is never stored.
    int set(const QString &path, const QString &id, const QString &value);

    // Appends the id of every tag element under the root, in document order.
    void listIds(const QString &tag, QStringList *list) const;
    // Renames the preset, or creates an empty one named newId when oldId is missing.
    int renameSetting(const QString &tag, const QString &oldId, const QString &newId);

    // Writes the whole document to fileName, or to the loaded file when it is
    // empty. False (and the old file untouched) when it cannot be written.
    bool write(const QString &fileName = QString());

    // Where the unparsable file was kept, empty while none was kept.
    QString keptCopy() const { return m_keptCopy; }

    QString fileName;
    QDomDocument document;

private:
    bool keepUnreadableFile();

    // The file existed at load time but could not be read or parsed; it is
    // moved aside before it is first replaced.
    bool m_mustKeepOld = false;
    QString m_keptCopy;
};
