#ifndef VELTRIX_RESOURCES_GENERATOR_ICOWRITER_H
#define VELTRIX_RESOURCES_GENERATOR_ICOWRITER_H

#include <QByteArray>
#include <QImage>
#include <QVector>

// A Windows icon file holding every given square image as a PNG entry, the
// form Windows Vista and later (and Qt's ico reader) accept at all sizes.
// Qt's own ico writer stores one image only, and the tray and title bar each
// want their own size.
QByteArray icoFromImages(const QVector<QImage> &images);

#endif
