#pragma once

#include <QPixmap>
#include <QString>

// Loaders for the compiled-in style sheets and font. Both are quiet about
// success beyond one debug line, so callers may ignore the result: a missing
// style sheet simply leaves the default look.

// Reads the whole file as UTF-8, up to the first NUL byte. On failure
// `*text` is left empty and "Open failed" goes to the debug output.
bool loadTextFile(const QString &path, QString *text);

// Registers the font file as an application font and returns its first
// family in `*family`.
bool loadFontFile(const QString &path, QString *family);

// The picture at path for a screen of the given density: its "@2x" variant
// (marked as such) on screens of more than one pixel per widget pixel when
// there is one, the picture itself otherwise. Style sheets and icons pick the
// variant themselves; code that draws pictures directly loads them here.
QPixmap loadPicture(const QString &path, qreal devicePixelRatio);
