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
// replaces it atomically and reports a failure (a full disk included) while
// the old file stays as it was. A file that exists but cannot be parsed is kept
// beside the new one (as "<name>.bad", "<name>.bad.1", ...) before the first
// write replaces it, so a damaged file never silently loses the user's presets.
class XmlDocument {
public:
    // A file beyond either limit is not the program's own (a full file of
    // presets is a few tens of KB, six levels deep) and is not parsed.
    static constexpr qint64 MaxFileBytes = 1 << 20;
    static constexpr int MaxDepth = 32;

    // Loads the file when it is a regular file (never through a link) within
    // the limits above, valid UTF-8 without NUL bytes or a document type, and
    // well-formed. Anything else starts an empty document; the file is kept
    // aside at the first write and loadProblem() says why.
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
    // Why the file found at load time was not used, in words; empty when it
    // was used or there was none.
    QString loadProblem() const { return m_loadProblem; }
    // Why the last write failed, in words; empty after a successful one.
    QString writeError() const { return m_writeError; }

    QString fileName;
    QDomDocument document;

private:
    void load();
    bool keepUnreadableFile();

    // The file existed at load time but could not be read or parsed; it is
    // moved aside before it is first replaced.
    bool m_mustKeepOld = false;
    // The thing at the file's path is not a regular file we could read: it is
    // moved aside, never copied.
    bool m_keepByRename = false;
    QString m_keptCopy;
    QString m_loadProblem;
    QString m_writeError;
};
