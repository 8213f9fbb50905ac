/*
 * Paints the control pictures: the slide switch, the round icon buttons, the EQ, band and command
 * buttons, the band markers, the arrows and the window buttons. Each function takes a transparent
 * canvas at the current paint scale, sets render hints with prepare, draws in logical units and
 * returns the image. The helpers in the anonymous namespace give shared fills, filled text and the
 * round body that three of the buttons share. In several lit states a glow is drawn before the
 * body, so the fill covers the inner half of the halo.
 */
#include "resources/generator/pictures.h"
#include "resources/generator/paint.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>
#include <QtMath>

using namespace paint;

namespace {

// Vertical gradient that runs from light cyan at r's top edge, through the palette cyan at 45%, to
// deep teal at its bottom edge. Its end points are in r's coordinates, so it must be built from
// the rect it fills.
QLinearGradient cyanFill(const QRectF &r)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(120, 235, 250));
    g.setColorAt(0.45, colour::cyan());
    g.setColorAt(1, QColor(4, 120, 150));
    return g;
}

// Vertical gradient from a dark blue at r's top edge to a darker one at its bottom edge, used for
// every unlit face.
QLinearGradient darkFill(const QRectF &r)
{
    QLinearGradient g(r.topLeft(), r.bottomLeft());
    g.setColorAt(0, QColor(30, 44, 70));
    g.setColorAt(1, QColor(12, 20, 38));
    return g;
}

// Fills the path with one solid colour and no outline. It leaves the painter's pen and brush
// changed, so later drawing sets its own.
void fillText(QPainter &p, const QPainterPath &path, const QColor &colour)
{
    p.setPen(Qt::NoPen);
    p.setBrush(colour);
    p.drawPath(path);
}

// Round body shared by the sidetone, dim and set buttons.
void roundBody(QPainter &p, int size, bool on)
{
    // The radius is half the size less 3, which leaves room for the 2-unit outline and the lit
    // glow. At size 44, r is 19, and the glow's widest pass of 6 units reaches 22, exactly the
    // canvas edge.
    const QPointF c(size / 2.0, size / 2.0);
    const qreal r = size / 2.0 - 3;
    QPainterPath ring;
    ring.addEllipse(c, r, r);
    QRadialGradient fill(c, r);
    if (on) {
        fill.setColorAt(0, QColor(12, 70, 96));
        fill.setColorAt(1, QColor(8, 30, 48));
        glow(p, ring, colour::cyanSoft(200), 3);
    } else {
        fill.setColorAt(0, QColor(26, 38, 60));
        fill.setColorAt(1, QColor(12, 18, 34));
    }
    p.setBrush(fill);
    p.setPen(QPen(on ? colour::cyan() : colour::dimEdge(), on ? 2 : 1.5));
    p.drawPath(ring);
}

// Ink for the round-button icons: bright cyan when on, the palette's dim colour when off.
QColor iconColour(bool on)
{
    return on ? QColor(150, 240, 255) : colour::dim();
}

} // namespace

QImage paintSwitch(int width, int height, bool on, const QString &word)
{
    QImage image = canvas(width, height);
    QPainter p(&image);
    prepare(p);
    // The track is 62% of the height, rounded to whole pixels. At height 26 it is 16 tall and
    // starts at 5, so its end radius is 8 and the knob radius is 10. The knob therefore overhangs
    // the track by 2 above and below.
    const qreal trackH = qRound(height * 0.62);
    const QRectF track(4, (height - trackH) / 2.0, width - 8, trackH);
    const qreal radius = trackH / 2;
    QPainterPath shape;
    shape.addRoundedRect(track, radius, radius);
    const qreal knobR = radius + 2;
    // The knob centre sits one track radius in from the right end when on, and from the left end
    // when off, so the knob is concentric with that rounded end.
    const QPointF knob(on ? track.right() - radius : track.left() + radius, height / 2.0);

    if (on) {
        glow(p, shape, colour::cyanSoft(220), 3.5);
        p.setPen(QPen(QColor(150, 245, 255), 1));
        p.setBrush(cyanFill(track));
    } else {
        p.setPen(QPen(colour::dimEdge(), 1.2));
        p.setBrush(darkFill(track));
    }
    p.drawPath(shape);

    // The word goes in the part of the track the knob leaves free: from 6 units in when on, or
    // just past the knob's diameter when off. The box is the same width in both states and covers
    // the middle 44% of the track's height.
    const QRectF textBox = on ? QRectF(track.left() + 6, track.top() + trackH * 0.28,
                               track.width() - 2 * knobR - 8, trackH * 0.44)
                              : QRectF(track.left() + 2 * knobR + 2, track.top() + trackH * 0.28,
                                  track.width() - 2 * knobR - 8, trackH * 0.44);
    // textPath shrinks the word from half the track height until it fits the box. The ink is dark
    // on the lit track and dim on the unlit one.
    fillText(p, textPath(word, textBox, trackH * 0.5, Qt::AlignCenter, true, 0.6),
        on ? QColor(4, 30, 46) : colour::dim());

    // The gradient's centre is shifted up and left, and its radius is 1.3 times the knob's, so the
    // highlight falls on the knob's top-left.
    QRadialGradient knobFill(knob - QPointF(knobR * 0.3, knobR * 0.4), knobR * 1.3);
    if (on) {
        knobFill.setColorAt(0, Qt::white);
        knobFill.setColorAt(1, QColor(170, 225, 240));
    } else {
        knobFill.setColorAt(0, QColor(150, 166, 188));
        knobFill.setColorAt(1, QColor(70, 86, 110));
    }
    p.setPen(QPen(QColor(0, 0, 0, 90), 1));
    p.setBrush(knobFill);
    // The radius is 0.5 smaller, so the 1-unit outline stays within knobR.
    p.drawEllipse(knob, knobR - 0.5, knobR - 0.5);
    // A lit groove on the knob reads as "grip" and shows the state at a glance.
    p.setPen(QPen(on ? colour::cyan() : QColor(40, 52, 72), 2, Qt::SolidLine, Qt::RoundCap));
    // The groove is a vertical line through the knob centre, 0.8 knob radii long.
    p.drawLine(knob - QPointF(0, knobR * 0.4), knob + QPointF(0, knobR * 0.4));
    return image;
}

QImage paintSidetone(int size, bool on)
{
    QImage image = canvas(size, size);
    QPainter p(&image);
    prepare(p);
    roundBody(p, size, on);
    const QColor ink = iconColour(on);
    // The icon is drawn on a 44-unit grid that s scales to the button, so s is 2 at size 88. The
    // origin moves 4 units left of centre to balance the microphone against the arcs drawn to its
    // right.
    const qreal s = size / 44.0;
    p.translate(size / 2.0 - 4 * s, size / 2.0);
    p.scale(s, s);
    // Microphone: capsule, cradle, stem and foot.
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawRoundedRect(QRectF(-4, -12, 8, 14), 4, 4);
    QPen pen(ink, 1.8, Qt::SolidLine, Qt::RoundCap);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Qt arc angles are in sixteenths of a degree and run counter-clockwise from 3 o'clock.
    // Starting at 180 and sweeping 180 gives the lower half, the cradle under the capsule.
    p.drawArc(QRectF(-7, -7, 14, 14), 180 * 16, 180 * 16);
    p.drawLine(QPointF(0, 7), QPointF(0, 11));
    p.drawLine(QPointF(-4, 11), QPointF(4, 11));
    // Sound coming back to the ear.
    p.drawArc(QRectF(2, -9, 12, 12), -45 * 16, 90 * 16);
    p.drawArc(QRectF(0, -13, 20, 20), -45 * 16, 90 * 16);
    return image;
}

QImage paintDim(int size, bool on, const QString &word)
{
    QImage image = canvas(size, size);
    QPainter p(&image);
    prepare(p);
    roundBody(p, size, on);
    const QColor ink = iconColour(on);
    const qreal s = size / 44.0;
    // Same 44-unit grid as the sidetone icon, but centred with no offset.
    p.translate(size / 2.0, size / 2.0);
    p.scale(s, s);
    // Speaker with a falling level.
    QPolygonF speaker;
    // The speaker is a square back from x -11 to -7 that widens into a cone reaching x -1.
    speaker << QPointF(-11, -4) << QPointF(-7, -4) << QPointF(-1, -10) << QPointF(-1, 10)
            << QPointF(-7, 4) << QPointF(-11, 4);
    p.setPen(Qt::NoPen);
    p.setBrush(ink);
    p.drawPolygon(speaker);
    p.setPen(QPen(ink, 1.8, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    // A downward arrow: a stem at x 6 from -8 to 6, with its head meeting at (6, 7).
    p.drawLine(QPointF(6, -8), QPointF(6, 6));
    p.drawLine(QPointF(2, 2), QPointF(6, 7));
    p.drawLine(QPointF(10, 2), QPointF(6, 7));
    // An empty word leaves only the icon. Otherwise the word fits a 16 by 6 grid-unit box under
    // the speaker, at 7 units at most.
    if (!word.isEmpty())
        fillText(p, textPath(word, QRectF(-8, 9, 16, 6), 7, Qt::AlignCenter, true, 0.3), ink);
    return image;
}

QImage paintEqButton(int width, int height, bool on)
{
    QImage image = canvas(width, height);
    QPainter p(&image);
    prepare(p);
    const QRectF r(1.5, 1.5, width - 3, height - 3);
    // Only the top-left and bottom-right corners are cut. The 1.5 inset puts the 1-unit outline
    // over whole pixels, from 1 to 2.
    const QPainterPath shape = chamferedCorners(r, 5, 0, 5, 0);
    p.setPen(QPen(on ? QColor(150, 245, 255) : colour::cyanSoft(200), 1));
    p.setBrush(on ? QBrush(cyanFill(r)) : QBrush(darkFill(r)));
    p.drawPath(shape);
    const QPainterPath word
        = textPath(QStringLiteral("EQ"), r.adjusted(4, 5, -4, -5), height * 0.6, Qt::AlignCenter);
    // When off, the word itself gets a glow, since it is drawn light on the dark face.
    if (!on)
        glow(p, word, colour::cyanSoft(120), 1.5);
    fillText(p, word, on ? QColor(4, 30, 46) : QColor(150, 240, 255));
    return image;
}

QImage paintSetButton(int size)
{
    QImage image = canvas(size, size);
    QPainter p(&image);
    prepare(p);
    // The settings button always uses the lit body.
    roundBody(p, size, true);
    const QPointF c(size / 2.0, size / 2.0);
    const qreal outer = size * 0.3, inner = size * 0.22, hole = size * 0.1;
    QPainterPath gear;
    const int teeth = 8;
    // The outline has 8 teeth of 4 points each, every point 11.25 degrees apart. Points 0 and 1 of
    // each group lie on the outer radius (the tooth top) and points 2 and 3 on the inner radius
    // (the gap). The -6 degree offset sets the first tooth top at -6 to 5.25 degrees, about
    // centred on the x axis.
    for (int i = 0; i < teeth * 4; ++i) {
        const qreal a = qDegreesToRadians(360.0 * i / (teeth * 4) - 6);
        const qreal r = (i % 4 == 0 || i % 4 == 1) ? outer : inner;
        const QPointF pt(c.x() + r * qCos(a), c.y() + r * qSin(a));
        if (i == 0)
            gear.moveTo(pt);
        else
            gear.lineTo(pt);
    }
    gear.closeSubpath();
    // With odd-even filling, the centre circle, added as a second subpath, becomes a hole.
    gear.addEllipse(c, hole, hole);
    gear.setFillRule(Qt::OddEvenFill);
    glow(p, gear, colour::cyanSoft(160), 2);
    p.setPen(Qt::NoPen);
    // The gradient spans the gear's full height, from light cyan at the top tooth to the palette
    // cyan at the bottom.
    QLinearGradient ink(c.x(), c.y() - outer, c.x(), c.y() + outer);
    ink.setColorAt(0, QColor(190, 248, 255));
    ink.setColorAt(1, colour::cyan());
    p.setBrush(ink);
    p.drawPath(gear);
    return image;
}

QImage paintBandButton(int size, int band, bool on)
{
    QImage image = canvas(size, size);
    QPainter p(&image);
    prepare(p);
    // The 2.5 inset equals the lit glow radius, so the halo reaches the canvas edge without being
    // cut off.
    const QRectF r(2.5, 2.5, size - 5, size - 5);
    const QPainterPath shape = chamferedCorners(r, 6, 0, 6, 0);
    if (on) {
        glow(p, shape, colour::cyanSoft(200), 2.5);
        p.setPen(QPen(QColor(150, 245, 255), 1));
        p.setBrush(cyanFill(r));
    } else {
        p.setPen(QPen(colour::dimEdge(), 1));
        p.setBrush(darkFill(r));
    }
    p.drawPath(shape);
    // The band number is centred with no extra letter spacing, at half the button size at most.
    const QPainterPath number = textPath(
        QString::number(band), r.adjusted(4, 6, -4, -6), size * 0.5, Qt::AlignCenter, true, 0);
    fillText(p, number, on ? QColor(4, 30, 46) : colour::dim().lighter(125));
    return image;
}

QImage paintBandMarker(int size, int band, bool on)
{
    QImage image = canvas(size, size);
    QPainter p(&image);
    prepare(p);
    const QPointF c(size / 2.0, size / 2.0);
    // The disc radius is 36% of the size, which leaves a 14% margin for the outline and the
    // 3.5-unit lit glow.
    const qreal r = size * 0.36;
    QPainterPath disc;
    disc.addEllipse(c, r, r);
    if (on) {
        glow(p, disc, colour::cyanSoft(255), 3.5);
        QRadialGradient fill(c - QPointF(r * 0.3, r * 0.4), r * 1.4);
        fill.setColorAt(0, QColor(170, 245, 255));
        fill.setColorAt(1, colour::cyan());
        p.setPen(QPen(Qt::white, 1.5));
        p.setBrush(fill);
    } else {
        p.setPen(QPen(colour::cyanSoft(230), 1.5));
        // When off, the disc is a translucent dark fill, so it blends with whatever lies beneath
        // it.
        p.setBrush(QColor(10, 16, 32, 215));
    }
    p.drawPath(disc);
    // The number box is 1.5 radii wide and one radius tall, centred on the disc, with a maximum
    // size of 1.1 radii.
    const QPainterPath number = textPath(QString::number(band),
        QRectF(c.x() - r * 0.75, c.y() - r * 0.5, r * 1.5, r), r * 1.1, Qt::AlignCenter, true, 0);
    fillText(p, number, on ? QColor(4, 30, 46) : colour::text());
    return image;
}

QImage paintArrow(int width, int height, bool up)
{
    QImage image = canvas(width, height);
    QPainter p(&image);
    prepare(p);
    // The half-unit inset keeps the 1-unit outline inside the canvas.
    const QRectF r(0.5, 0.5, width - 1, height - 1);
    p.setPen(QPen(colour::dimEdge(), 1));
    p.setBrush(darkFill(r));
    p.drawRoundedRect(r, 2, 2);
    // The triangle is centred, with a half-width of 25% of the width and a half-height of 18% of
    // the height. The up argument picks which side the apex points to.
    const qreal cx = width / 2.0, cy = height / 2.0, hw = width * 0.25, hh = height * 0.18;
    QPolygonF tri;
    if (up)
        tri << QPointF(cx - hw, cy + hh) << QPointF(cx + hw, cy + hh) << QPointF(cx, cy - hh);
    else
        tri << QPointF(cx - hw, cy - hh) << QPointF(cx + hw, cy - hh) << QPointF(cx, cy + hh);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(120, 230, 250));
    p.drawPolygon(tri);
    return image;
}

QImage paintCommandButton(int width, int height, const QString &text, qreal pixelSize)
{
    QImage image = canvas(width, height);
    QPainter p(&image);
    prepare(p);
    const QRectF r(1.5, 1.5, width - 3, height - 3);
    // The corner cut grows with the height but is never under 3: 6.6 at height 30, and 3 at height
    // 10.
    const qreal cut = qMax<qreal>(3, height * 0.22);
    const QPainterPath shape = chamferedCorners(r, cut, 0, cut, 0);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, QColor(30, 52, 86));
    fill.setColorAt(0.5, QColor(16, 28, 52));
    fill.setColorAt(1, QColor(10, 18, 36));
    p.setPen(QPen(colour::cyanSoft(170), 1));
    p.setBrush(fill);
    p.drawPath(shape);
    fadedLine(p, QPointF(r.left() + cut, r.bottom() - 1), QPointF(r.right() - 2, r.bottom() - 1),
        colour::cyanSoft(200), 1.5);
    // The text box is inset sideways by 60% of the cut, so the word stays clear of the slanted
    // corners.
    const QRectF box = r.adjusted(cut * 0.6, 2, -cut * 0.6, -3);
    // Buttons taller than 24 get letter spacing 1.2; others get 0.6.
    const QPainterPath word
        = textPath(text, box, pixelSize, Qt::AlignCenter, true, height > 24 ? 1.2 : 0.6);
    glow(p, word, colour::cyanSoft(90), 1.2);
    fillText(p, word, QColor(206, 232, 248));
    return image;
}

QImage paintTextButton(int width, int height, const QString &text, qreal pixelSize)
{
    QImage image = canvas(width, height);
    QPainter p(&image);
    prepare(p);
    const QRectF r(0.5, 0.5, width - 1, height - 1);
    // A plain variant: small 3-unit cuts, a translucent fill and unglowed text.
    const QPainterPath shape = chamferedCorners(r, 3, 0, 3, 0);
    p.setPen(QPen(colour::cyanSoft(150), 1));
    p.setBrush(QColor(16, 28, 52, 230));
    p.drawPath(shape);
    const QPainterPath word
        = textPath(text, r.adjusted(3, 2, -3, -2), pixelSize, Qt::AlignCenter, true, 0.4);
    fillText(p, word, QColor(206, 232, 248));
    return image;
}

QImage paintWindowButton(int width, int height, int kind)
{
    QImage image = canvas(width, height);
    QPainter p(&image);
    prepare(p);
    const QPointF c(width / 2.0, height / 2.0);
    QPen pen(colour::text(), 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(pen);
    p.setBrush(Qt::NoBrush);
    // Minimise draws a bar 4 units below centre and Maximise draws a 10-unit square. Any other
    // kind draws a diagonal cross.
    switch (kind) {
    case Minimise:
        p.drawLine(c + QPointF(-5, 4), c + QPointF(5, 4));
        break;
    case Maximise:
        p.drawRect(QRectF(c.x() - 5, c.y() - 5, 10, 10));
        break;
    default:
        p.drawLine(c + QPointF(-4.5, -4.5), c + QPointF(4.5, 4.5));
        p.drawLine(c + QPointF(-4.5, 4.5), c + QPointF(4.5, -4.5));
        break;
    }
    return image;
}
