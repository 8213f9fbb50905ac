#pragma once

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
