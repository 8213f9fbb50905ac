/*
 * Drawing helpers shared by all the picture painters: canvases, fonts, text fitted to boxes,
 * chamfered shapes, glows, faded lines and clipped patterns. Two module-wide values steer them.
 * setFontFamily must come before any text is drawn, and setScale before canvas, which sizes each
 * image by it. Painters draw in logical units, and the canvas's device pixel ratio maps them to
 * real pixels.
 */
#include "resources/generator/paint.h"

#include <QLinearGradient>
#include <QPainter>
#include <QtMath>

namespace paint {

namespace {
// Set by setFontFamily; font() uses it as is.
QString g_family;
// The factor canvas applies to every image size; it starts at 1.
int g_scale = 1;
} // namespace

void setFontFamily(const QString &family)
{
    g_family = family;
}

QFont font(qreal pixelSize, bool bold, qreal letterSpacing)
{
    QFont f(g_family);
    // The pixel size is rounded to a whole number and is never under 1.
    f.setPixelSize(qMax(1, qRound(pixelSize)));
    f.setBold(bold);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferAntialias);
    // Zero leaves the font's own spacing.
    if (letterSpacing != 0)
        f.setLetterSpacing(QFont::AbsoluteSpacing, letterSpacing);
    return f;
}

void setScale(int scale)
{
    g_scale = scale;
}

QImage canvas(int width, int height)
{
    // At scale 2, a 40 by 20 canvas has 80 by 40 pixels, while painters still draw in 40 by 20
    // units.
    QImage image(width * g_scale, height * g_scale, QImage::Format_ARGB32_Premultiplied);
    // A painter on the image scales by this ratio itself.
    image.setDevicePixelRatio(g_scale);
    image.fill(Qt::transparent);
    return image;
}

void prepare(QPainter &p)
{
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
}

QPainterPath chamfered(const QRectF &r, qreal cut)
{
    return chamferedCorners(r, cut, cut, cut, cut);
}

// The outline runs clockwise from the top edge, cutting each corner by its own amount. A cut of 0
// leaves that corner square.
QPainterPath chamferedCorners(const QRectF &r, qreal tl, qreal tr, qreal br, qreal bl)
{
    QPainterPath path;
    path.moveTo(r.left() + tl, r.top());
    path.lineTo(r.right() - tr, r.top());
    path.lineTo(r.right(), r.top() + tr);
    path.lineTo(r.right(), r.bottom() - br);
    path.lineTo(r.right() - br, r.bottom());
    path.lineTo(r.left() + bl, r.bottom());
    path.lineTo(r.left(), r.bottom() - bl);
    path.lineTo(r.left(), r.top() + tl);
    path.closeSubpath();
    return path;
}

QPainterPath textPath(const QString &text, const QRectF &box, qreal maxPixelSize,
    Qt::Alignment alignment, bool bold, qreal letterSpacing)
{
    QPainterPath path;
    // The font shrinks in half-unit steps from maxPixelSize until the ink fits the box. If nothing
    // fits by size 4, the path from size 4 is kept even though it overflows.
    for (qreal size = maxPixelSize; size >= 4; size -= 0.5) {
        path = QPainterPath();
        path.addText(0, 0, font(size, bold, letterSpacing), text);
        const QRectF ink = path.boundingRect();
        if (ink.width() <= box.width() && ink.height() <= box.height())
            break;
    }
    const QRectF ink = path.boundingRect();
    // Centring is the default; AlignLeft or AlignRight overrides it. The text is always centred
    // vertically.
    qreal x = box.left() + (box.width() - ink.width()) / 2;
    if (alignment & Qt::AlignLeft)
        x = box.left();
    else if (alignment & Qt::AlignRight)
        x = box.right() - ink.width();
    const qreal y = box.top() + (box.height() - ink.height()) / 2;
    // Whole pixels keep vertical stems sharp at these small sizes.
    path.translate(qRound(x - ink.left()), qRound(y - ink.top()));
    return path;
}

void glow(QPainter &p, const QPainterPath &path, const QColor &colour, qreal radius)
{
    p.save();
    p.setBrush(Qt::NoBrush);
    // The glow is drawn as at least 2 passes, widest first, each with its own share of the
    // colour's alpha. Where the passes overlap near the path, the colour builds up. For radius 3
    // there are 3 passes, of widths 6, 4 and 2, each at a sixth of the alpha.
    const int steps = qMax(2, qCeil(radius));
    for (int i = steps; i >= 1; --i) {
        QColor c = colour;
        c.setAlphaF(colour.alphaF() * 0.5 / steps);
        QPen pen(c, 2.0 * radius * i / steps);
        pen.setJoinStyle(Qt::RoundJoin);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawPath(path);
    }
    p.restore();
}

QImage label(int width, int height, const QString &text, qreal pixelSize, Qt::Alignment alignment,
    const QColor &colour)
{
    QImage image = canvas(width, height);
    QPainter p(&image);
    prepare(p);
    const QRectF box(1, 1, width - 2, height - 2);
    // Larger text (16 and up) gets wider letter spacing, 1.5 instead of 0.8.
    const QPainterPath path
        = textPath(text, box, pixelSize, alignment, true, pixelSize >= 16 ? 1.5 : 0.8);
    // The glow is in the text colour but at alpha 120.
    glow(p, path, QColor(colour.red(), colour.green(), colour.blue(), 120), 1.5);
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
    return image;
}

void fadedLine(QPainter &p, const QPointF &a, const QPointF &b, const QColor &colour, qreal width)
{
    // The line is transparent at both ends and full colour over its middle 60%.
    QLinearGradient g(a, b);
    QColor clear = colour;
    clear.setAlpha(0);
    g.setColorAt(0, clear);
    g.setColorAt(0.2, colour);
    g.setColorAt(0.8, colour);
    g.setColorAt(1, clear);
    p.save();
    p.setPen(QPen(QBrush(g), width));
    p.drawLine(a, b);
    p.restore();
}

void hatch(QPainter &p, const QPainterPath &clip, qreal spacing, const QColor &colour)
{
    p.save();
    p.setClipPath(clip, Qt::IntersectClip);
    p.setPen(QPen(colour, 1));
    const QRectF r = clip.boundingRect();
    // Each line rises at 45 degrees from the bottom at x to the top at x plus the height. Starting
    // one height left of the box covers its lower-left corner, and the clip trims everything
    // outside the path.
    for (qreal x = r.left() - r.height(); x < r.right(); x += spacing)
        p.drawLine(QPointF(x, r.bottom()), QPointF(x + r.height(), r.top()));
    p.restore();
}

void hexGrid(QPainter &p, const QPainterPath &clip, qreal size, const QColor &colour)
{
    p.save();
    p.setClipPath(clip, Qt::IntersectClip);
    p.setPen(QPen(colour, 1));
    p.setBrush(Qt::NoBrush);
    const QRectF r = clip.boundingRect();
    // Pointy-top hexagons, as the 30-degree vertex start gives, tile with this column pitch and a
    // row pitch of 1.5 sizes. Odd rows are shifted half a column.
    const qreal w = size * qSqrt(3.0);
    const qreal h = size * 1.5;
    int row = 0;
    // Both loops start one cell outside the clip's bounds and end one past them, so partial cells
    // along every edge are drawn.
    for (qreal y = r.top() - size; y < r.bottom() + size; y += h, ++row) {
        const qreal shift = (row % 2) ? w / 2 : 0;
        for (qreal x = r.left() - w + shift; x < r.right() + w; x += w) {
            QPolygonF hex;
            for (int i = 0; i < 6; ++i) {
                const qreal angle = qDegreesToRadians(60.0 * i + 30.0);
                hex << QPointF(x + size * qCos(angle), y + size * qSin(angle));
            }
            p.drawPolygon(hex);
        }
    }
    p.restore();
}

} // namespace paint
