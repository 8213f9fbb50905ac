#pragma once

#include <QByteArray>
#include <QString>

// Reading a file whose name someone else may have chosen: only a regular file
// up to a size cap is read, and nothing blocks on the way. A FIFO, a device
// node or a directory is refused the moment it is opened (a plain open of a
// FIFO would wait for a writer, and /dev/zero never ends); a file that grows
// past the cap while it is read is refused as well.
namespace BoundedFile {

enum class Status {
    Read,
    Missing, // no such file
    NotRegular, // a FIFO, socket, device node, directory or (when not followed) a link
    TooLarge,
    Unreadable, // any other error (permissions, I/O)
};

struct Result {
    Status status = Status::Unreadable;
    QByteArray data; // only when status is Read
    QString reason; // in words, for logs and messages; empty when status is Read
};

enum class Links { Follow, Refuse };

Result read(const QString &path, qint64 maxBytes, Links links = Links::Follow);

// "1 MiB", "16 MiB": how a cap is named in messages.
QString sizeText(qint64 bytes);

} // namespace BoundedFile
