#pragma once

#include <QByteArray>
#include <QString>

// Replacing a small file so that it is either the old one or the new one,
// whatever happens meanwhile (a full disk, a crash, a kill).
namespace AtomicFile {

enum class Outcome {
    Written,
    NotOpened, // the temporary beside the file could not be made
    Failed, // writing, flushing or renaming failed; nothing changed
    Refused, // the file is a link or not a regular file; nothing changed
};

// Writes bytes to a new "<path>.XXXXXX" beside the file, flushes it to the
// disk and renames it over path. Every write and the flush are checked, so
// a full disk fails here and leaves the old file as it was. A path that is a
// symbolic link, FIFO, device or folder is refused, never followed. reason
// gets the cause in words when the outcome is not Written.
Outcome replace(const QString &path, const QByteArray &bytes, QString *reason);

// Removes the "<path>.XXXXXX" temporaries that a replace() killed halfway
// left behind: regular files of this user with six letters or digits after
// the name. Returns how many were removed.
int removeStaleTemporaries(const QString &path);

} // namespace AtomicFile
