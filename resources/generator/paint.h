#ifndef VELTRIX_RESOURCES_GENERATOR_PAINT_H
#define VELTRIX_RESOURCES_GENERATOR_PAINT_H

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainterPath>
#include <QRectF>
#include <QString>

class QPainter;

// Drawing vocabulary shared by every generated picture, so the set keeps one
// look: deep navy panels, thin cyan edges, light blue-grey text.
namespace paint {

namespace colour {
inline QColor deep()
{
    return QColor(10, 16, 32);
}
inline QColor navy()
{
    return QColor(18, 28, 52);
}
inline QColor panel()
{
    return QColor(14, 24, 44);
}
inline QColor cyan()
{
    return QColor(9, 198, 227);
}
inline QColor cyanSoft(int alpha)
{
    return QColor(9, 198, 227, alpha);
}
inline QColor text()
{
    return QColor(173, 201, 225);
}
inline QColor dim()
{
    return QColor(78, 98, 124);
}
inline QColor dimEdge()
{
    return QColor(48, 64, 88);
}
inline QColor white()
{
    return QColor(236, 248, 255);
}
} // namespace colour

// The family of the bundled font; set once by main() before anything is drawn.
void setFontFamily(const QString &family);
QFont font(qreal pixelSize, bool bold = true, qreal letterSpacing = 0);

// How many pixels each picture gets per widget pixel: 1 for the ordinary
// set, 2 for the "@2x" set that Qt picks on screens of twice the density.
void setScale(int scale);
// A transparent ARGB canvas of the given size in widget pixels, holding
// scale times as many pixels each way; painters draw in widget pixels.
QImage canvas(int width, int height);
void prepare(QPainter &p);

// Octagon-like outline with cut corners, the panel shape of the whole set.
QPainterPath chamfered(const QRectF &r, qreal cut);
QPainterPath chamferedCorners(const QRectF &r, qreal cutTopLeft, qreal cutTopRight,
    qreal cutBottomRight, qreal cutBottomLeft);

// Text outline fitted into a rectangle: the largest pixel size not above
// maxPixelSize whose ink fits, placed by alignment.
QPainterPath textPath(const QString &text, const QRectF &box, qreal maxPixelSize,
    Qt::Alignment alignment, bool bold = true, qreal letterSpacing = 0);

// A soft halo made of widening translucent strokes; QPainter has no blur.
void glow(QPainter &p, const QPainterPath &path, const QColor &colour, qreal radius);

// A label picture: the words alone at pixelSize (smaller only if they would
// not fit), with a faint halo. Labels of one window share one size.
QImage label(int width, int height, const QString &text, qreal pixelSize, Qt::Alignment alignment,
    const QColor &colour);

// Thin line that fades out at both ends.
void fadedLine(
    QPainter &p, const QPointF &a, const QPointF &b, const QColor &colour, qreal width = 1.0);

// Faint diagonal hatching clipped to a path.
void hatch(QPainter &p, const QPainterPath &clip, qreal spacing, const QColor &colour);
// Faint hexagon grid clipped to a path.
void hexGrid(QPainter &p, const QPainterPath &clip, qreal size, const QColor &colour);

} // namespace paint

#endif
