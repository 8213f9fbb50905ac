/*
 * Paints the program logo, the binary file icon and the round status badges, each on a fresh
 * canvas at the current paint scale. The logo is a hexagon shell holding two blades, and it drops
 * detail as it shrinks: the glow is drawn only from a side of 24 and the level bars only from 32.
 * The status badge draws a shaded disc, then switches to a 33-unit grid for its symbol.
 */
#include "resources/generator/pictures.h"
#include "resources/generator/paint.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QtMath>

using namespace paint;

QImage paintLogo(int width, int height)
{
    QImage image = canvas(width, height);
    QPainter p(&image);
    prepare(p);
    // The logo fits the smaller side, so a non-square canvas centres it with space left over. The
    // hexagon radius is 45% of that side.
    const qreal side = qMin(width, height);
    const QPointF c(width / 2.0, height / 2.0);
    const qreal r = side * 0.45;

    QPolygonF hex;
    for (int i = 0; i < 6; ++i) {
        // The -90 degree start puts the first vertex straight up, giving a pointy-top hexagon.
        const qreal a = qDegreesToRadians(60.0 * i - 90.0);
        hex << QPointF(c.x() + r * qCos(a), c.y() + r * qSin(a));
    }
    QPainterPath shell;
    shell.addPolygon(hex);
    shell.closeSubpath();
    // The glow radius is side/20 and the outline width side/28, at least 1; at side 256 these are
    // 12.8 and about 9.1.
    if (side >= 24)
        glow(p, shell, colour::cyanSoft(170), side / 20.0);
    QRadialGradient fill(c - QPointF(0, r * 0.4), r * 1.3);
    fill.setColorAt(0, QColor(30, 60, 100));
    fill.setColorAt(1, QColor(8, 14, 30));
    p.setPen(QPen(colour::cyan(), qMax<qreal>(1, side / 28.0)));
    p.setBrush(fill);
    p.drawPath(shell);

    // A "V" made of two blades, the left one lit, the right one in shade.
    const qreal s = r / 30.0;
    QPolygonF left, right;
    left << c + QPointF(-19 * s, -15 * s) << c + QPointF(-9 * s, -15 * s)
         << c + QPointF(1 * s, 9 * s) << c + QPointF(-3 * s, 18 * s);
    right << c + QPointF(19 * s, -15 * s) << c + QPointF(9 * s, -15 * s)
          << c + QPointF(-3 * s, 13 * s) << c + QPointF(-3 * s, 18 * s)
          << c + QPointF(0 * s, 18 * s);
    QLinearGradient bright(c + QPointF(0, -15 * s), c + QPointF(0, 18 * s));
    bright.setColorAt(0, QColor(190, 250, 255));
    bright.setColorAt(1, colour::cyan());
    QLinearGradient shade(c + QPointF(0, -15 * s), c + QPointF(0, 18 * s));
    shade.setColorAt(0, colour::cyan());
    shade.setColorAt(1, QColor(4, 100, 130));
    p.setPen(Qt::NoPen);
    // The shaded right blade goes first, so the lit left blade covers it where both meet at (-3,
    // 18).
    p.setBrush(shade);
    p.drawPolygon(right);
    p.setBrush(bright);
    p.drawPolygon(left);

    // Level bars under the blades: it is an audio device.
    if (side >= 32) {
        p.setBrush(colour::cyanSoft(200));
        // Five bars 5 units apart, at x -11, -6, -1, 4 and 9, each 2.5 wide. Their heights rise
        // from 3 to 7 and fall back, and all are centred 21 units above the logo centre.
        const qreal bars[] = { 3, 5, 7, 5, 3 };
        for (int i = 0; i < 5; ++i) {
            const qreal h = bars[i] * s;
            p.drawRect(QRectF(c.x() + (-11 + 5 * i) * s, c.y() - 21 * s - h / 2, 2.5 * s, h));
        }
    }
    return image;
}

QImage paintFileIcon(int width, int height)
{
    QImage image = canvas(width, height);
    QPainter p(&image);
    prepare(p);
    // The page width is 72% of the height, not of the width, so the page keeps its shape and is
    // centred across any wider canvas. The fold is 32% of the page width.
    const qreal w = height * 0.72, h = height - 3;
    const QRectF doc((width - w) / 2.0, 1.5, w, h);
    const qreal fold = w * 0.32;
    QPainterPath outline;
    outline.moveTo(doc.topLeft());
    outline.lineTo(doc.right() - fold, doc.top());
    outline.lineTo(doc.right(), doc.top() + fold);
    outline.lineTo(doc.bottomRight());
    outline.lineTo(doc.bottomLeft());
    outline.closeSubpath();
    glow(p, outline, colour::cyanSoft(120), 1.5);
    p.setPen(QPen(colour::cyan(), 1.2));
    p.setBrush(QColor(10, 30, 52, 230));
    p.drawPath(outline);
    // These two lines draw the crease of the folded corner.
    p.drawLine(
        QPointF(doc.right() - fold, doc.top()), QPointF(doc.right() - fold, doc.top() + fold));
    p.drawLine(
        QPointF(doc.right() - fold, doc.top() + fold), QPointF(doc.right(), doc.top() + fold));
    // The word fits the lower part of the page, between 45% of its height from the top and 20%
    // from the bottom, at 30% of its height at most.
    const QPainterPath word = textPath(QStringLiteral("BIN"),
        doc.adjusted(2, h * 0.45, -2, -h * 0.2), h * 0.3, Qt::AlignCenter, true, 0.2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(170, 240, 255));
    p.drawPath(word);
    return image;
}

QImage paintStatus(int size, Status status)
{
    QImage image = canvas(size, size);
    QPainter p(&image);
    prepare(p);
    const QPointF c(size / 2.0, size / 2.0);
    // The progress ring is drawn over the picture; only its inside shows.
    const qreal r = size * 0.34;
    QRadialGradient fill(c, r);
    fill.setColorAt(0, QColor(24, 40, 70));
    fill.setColorAt(1, QColor(8, 14, 28));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    // The disc fills the whole canvas, but the gradient's radius is only 0.34 of the size. Beyond
    // that radius it keeps its outer colour.
    p.drawEllipse(c, size / 2.0, size / 2.0);

    // Symbols are drawn on a 33-unit grid centred on the badge.
    const qreal s = size / 33.0;
    p.translate(c);
    p.scale(s, s);
    QPen pen(Qt::white, 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    // Normal draws an up arrow, Loading a down arrow onto a bar, Success a tick and Fail a cross.
    // Any other value leaves only the disc.
    switch (status) {
    case StatusNormal:
        pen.setColor(colour::text());
        p.setPen(pen);
        p.drawLine(QPointF(0, 5), QPointF(0, -5));
        p.drawLine(QPointF(-4, -1), QPointF(0, -5));
        p.drawLine(QPointF(4, -1), QPointF(0, -5));
        break;
    case StatusLoading:
        pen.setColor(colour::cyan());
        p.setPen(pen);
        p.drawLine(QPointF(0, -6), QPointF(0, 3));
        p.drawLine(QPointF(-4, -1), QPointF(0, 3));
        p.drawLine(QPointF(4, -1), QPointF(0, 3));
        p.drawLine(QPointF(-5, 6), QPointF(5, 6));
        break;
    case StatusSuccess:
        pen.setColor(QColor(70, 230, 150));
        pen.setWidthF(2.8);
        p.setPen(pen);
        p.drawPolyline(QPolygonF() << QPointF(-5, 0) << QPointF(-1.5, 4) << QPointF(5.5, -4));
        break;
    case StatusFail:
        pen.setColor(QColor(250, 80, 90));
        pen.setWidthF(2.8);
        p.setPen(pen);
        p.drawLine(QPointF(-4.5, -4.5), QPointF(4.5, 4.5));
        p.drawLine(QPointF(-4.5, 4.5), QPointF(4.5, -4.5));
        break;
    }
    return image;
}
