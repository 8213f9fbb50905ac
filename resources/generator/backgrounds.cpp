/*
 * Paints the window and widget backgrounds onto images from canvas. Each public function takes a
 * fixed size, calls prepare and then calls helpers in back-to-front order, so the order of calls
 * is the stacking order. windowShell always comes first, and the title tab, header, panels, strip
 * and footer are drawn over it. The sizes match the entries that pictureCatalogue gives for these
 * pictures.
 */
#include "resources/generator/pictures.h"
#include "resources/generator/paint.h"

#include <QLinearGradient>
#include <QPainter>
#include <QRadialGradient>

using namespace paint;

namespace {

// Body of every window: navy gradient, a cyan hairline round the edge and a
// lit spot behind the header so the picture is not flat.
void windowShell(QPainter &p, const QSize &size)
{
    const QRectF all(0, 0, size.width(), size.height());
    // The gradient runs top to bottom: navy at the top, deep at a quarter of the height and
    // near-black at the foot. For a 700-pixel window, deep falls at y 175.
    QLinearGradient body(0, 0, 0, size.height());
    body.setColorAt(0, colour::navy());
    body.setColorAt(0.25, colour::deep());
    body.setColorAt(1, QColor(7, 11, 24));
    p.fillRect(all, body);

    // The spot is centred on the top edge at 30 % of the width and reaches 60 % of the width. At
    // 900 wide the centre is (270, 0) with radius 540, and it fades to transparent.
    QRadialGradient spot(size.width() * 0.3, 0, size.width() * 0.6);
    spot.setColorAt(0, QColor(9, 198, 227, 34));
    spot.setColorAt(1, QColor(9, 198, 227, 0));
    p.fillRect(all, spot);

    QPainterPath everything;
    everything.addRect(all);
    // hatch is given a path covering the whole picture, so the faint texture spans every window.
    hatch(p, everything, 9, QColor(120, 170, 220, 7));

    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour::cyanSoft(110), 1));
    // The half-pixel inset puts the 1-pixel pen on whole pixels at the outer edge. The dark line
    // one pixel further in sets the cyan hairline off from the body.
    p.drawRect(all.adjusted(0.5, 0.5, -0.5, -0.5));
    p.setPen(QPen(QColor(0, 0, 0, 140), 1));
    p.drawRect(all.adjusted(1.5, 1.5, -1.5, -1.5));
}

// Dark tab in the top right corner that carries the window buttons.
void titleTab(QPainter &p, qreal left, qreal right, qreal height)
{
    QPainterPath tab;
    // The path starts height pixels left of left on the top edge, which slants the tab's left
    // side. In the main window (left 815, height 24) the top runs from 791 to 900 and the bottom
    // from 815 to 900.
    tab.moveTo(left - height, 0);
    tab.lineTo(right, 0);
    tab.lineTo(right, height);
    tab.lineTo(left, height);
    tab.closeSubpath();
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(4, 8, 18, 220));
    p.drawPath(tab);
    p.setPen(QPen(colour::cyanSoft(150), 1));
    // Only the slant and the bottom edge are stroked; the top and right sides lie on the window's
    // own border.
    p.drawLine(QPointF(left - height, 0.5), QPointF(left, height - 0.5));
    p.drawLine(QPointF(left, height - 0.5), QPointF(right - 1, height - 0.5));
}

// The header: a plate behind the logo and the window's name, a caption and a
// cyan rule that separates it from the body.
void header(QPainter &p, qreal width, const QString &caption)
{
    // The plate has a fixed place and size whatever the width. It ends at y 102, just above the
    // rules at 109.5; only those rules use width.
    const QRectF plate(12, 14, 430, 88);
    const QPainterPath shape = chamferedCorners(plate, 0, 26, 0, 14);
    // The fill fades from left to right down to full transparency, so the plate dissolves into the
    // body at its right end.
    QLinearGradient fill(plate.topLeft(), plate.topRight());
    fill.setColorAt(0, QColor(24, 40, 72, 230));
    fill.setColorAt(1, QColor(24, 40, 72, 0));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(shape);
    hexGrid(p, shape, 9, QColor(9, 198, 227, 16));
    // The outline uses the same left-to-right fade, so the border vanishes together with the fill.
    QLinearGradient edge(plate.topLeft(), plate.topRight());
    edge.setColorAt(0, colour::cyanSoft(170));
    edge.setColorAt(1, colour::cyanSoft(0));
    p.setPen(QPen(QBrush(edge), 1));
    p.setBrush(Qt::NoBrush);
    p.drawPath(shape);

    // Accent bar left of the name.
    p.setPen(Qt::NoPen);
    p.setBrush(colour::cyan());
    p.drawRect(QRectF(102, 54, 3, 32));

    const QPainterPath cap
        = textPath(caption, QRectF(114, 30, 300, 12), 11, Qt::AlignLeft, true, 3);
    // The pen is still NoPen from the accent bar, so the caption is drawn as a filled text path
    // only.
    p.setBrush(colour::cyanSoft(200));
    p.drawPath(cap);

    // There are two rules: a full-width one at 109.5, and a fainter one from 10 % to 60 % of the
    // width at 112.5. At 900 wide the second runs from 90 to 540.
    fadedLine(p, QPointF(0, 109.5), QPointF(width, 109.5), colour::cyanSoft(160));
    fadedLine(p, QPointF(width * 0.1, 112.5), QPointF(width * 0.6, 112.5), colour::cyanSoft(50));
}

// A body panel with cut corners, a faint fill and bright cyan corner marks.
void bodyPanel(QPainter &p, const QRectF &r, qreal cut, int fillAlpha = 150)
{
    const QPainterPath shape = chamfered(r, cut);
    // fillAlpha sets both gradient stops, so one value makes the whole panel lighter or darker.
    // The equalizer plot well passes 120 instead of 150.
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, QColor(22, 36, 66, fillAlpha));
    fill.setColorAt(1, QColor(12, 20, 40, fillAlpha));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(shape);
    hatch(p, shape, 6, QColor(140, 190, 240, 6));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour::cyanSoft(70), 1));
    // The outline is shifted by half a pixel so its 1-pixel pen lands on whole pixels.
    p.drawPath(shape.translated(0.5, 0.5));

    // Short bright strokes along the cut corners catch the eye.
    p.setPen(QPen(colour::cyan(), 2));
    // l, t, rr and b are the rect's edges moved half a pixel inwards. The four diagonals trace the
    // cut corners. The two 40-pixel strokes carry on from the top-left cut along the top and lead
    // into the bottom-right cut along the bottom. With r.left() 20 and cut 18, the top stroke runs
    // from x 38.5 to 78.5.
    const qreal l = r.left() + 0.5, t = r.top() + 0.5, rr = r.right() - 0.5, b = r.bottom() - 0.5;
    p.drawLine(QPointF(l, t + cut), QPointF(l + cut, t));
    p.drawLine(QPointF(rr - cut, t), QPointF(rr, t + cut));
    p.drawLine(QPointF(rr, b - cut), QPointF(rr - cut, b));
    p.drawLine(QPointF(l + cut, b), QPointF(l, b - cut));
    p.setPen(QPen(colour::cyanSoft(200), 2));
    p.drawLine(QPointF(l + cut, t), QPointF(l + cut + 40, t));
    p.drawLine(QPointF(rr - cut - 40, b), QPointF(rr - cut, b));
}

// A strip for a row of buttons: darker, with a lit top edge.
void strip(QPainter &p, const QRectF &r)
{
    const QPainterPath shape = chamferedCorners(r, 10, 10, 0, 0);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, QColor(20, 34, 62, 220));
    fill.setColorAt(1, QColor(8, 14, 28, 220));
    p.setPen(Qt::NoPen);
    p.setBrush(fill);
    p.drawPath(shape);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(colour::cyanSoft(60), 1));
    p.drawPath(shape.translated(0.5, 0.5));
    // The lit top edge is inset 10 pixels on each side, which keeps it clear of the strip's upper
    // corners.
    fadedLine(p, QPointF(r.left() + 10, r.top() + 0.5), QPointF(r.right() - 10, r.top() + 0.5),
        colour::cyanSoft(200));
}

// The well behind the preset name of the main window's preset bar.
void presetField(QPainter &p, const QString &caption)
{
    // The caption box sits left of the field, at x 28. The field spans y 603.5 to 635.5, inside
    // the main window's strip, which spans y 595 to 643.
    const QPainterPath cap
        = textPath(caption, QRectF(28, 613, 50, 12), 10, Qt::AlignLeft, true, 1.2);
    p.setPen(Qt::NoPen);
    p.setBrush(colour::cyanSoft(200));
    p.drawPath(cap);
    const QRectF field(92.5, 603.5, 178, 32);
    const QPainterPath shape = chamferedCorners(field, 7, 0, 7, 0);
    p.setPen(QPen(colour::cyanSoft(110), 1));
    p.setBrush(QColor(4, 8, 18, 200));
    p.drawPath(shape);
}

void footer(QPainter &p, const QSize &size)
{
    // The brand text is right-aligned in a 220-pixel box that ends 20 pixels from the right edge.
    // The rule stops at width − 250, 10 pixels before that box begins.
    const QPainterPath brand = textPath(QStringLiteral("VELTRIX  GAMING  AUDIO"),
        QRectF(size.width() - 240, size.height() - 26, 220, 11), 10, Qt::AlignRight, true, 2);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(173, 201, 225, 70));
    p.drawPath(brand);
    fadedLine(p, QPointF(20, size.height() - 20.5),
        QPointF(size.width() - 250, size.height() - 20.5), colour::cyanSoft(40));
}

} // namespace

QImage paintMainBackground(const QString &caption, const QString &presetCaption)
{
    // Every picture here has a fixed pixel size; nothing scales with an argument.
    const QSize size(900, 700);
    QImage image = canvas(size.width(), size.height());
    QPainter p(&image);
    prepare(p);
    windowShell(p, size);
    // The tab is 85 pixels wide here and 50 in paintEqBackground, because their left edges are 815
    // and 850.
    titleTab(p, 815, 900, 24);
    header(p, size.width(), caption);
    // The panel starts at y 124, below the header rules at 109.5 and 112.5. The strip at 595
    // leaves a gap under the panel, which ends at 560.
    bodyPanel(p, QRectF(20, 124, 860, 436), 18);
    strip(p, QRectF(20, 595, 860, 48));
    presetField(p, presetCaption);
    footer(p, size);
    return image;
}

QImage paintEqBackground(const QString &caption)
{
    const QSize size(900, 700);
    QImage image = canvas(size.width(), size.height());
    QPainter p(&image);
    prepare(p);
    windowShell(p, size);
    titleTab(p, 850, 900, 24);
    header(p, size.width(), caption);
    // The plot brings its own grid; the panel behind it is a darker well.
    bodyPanel(p, QRectF(20, 122, 860, 258), 16, 120);
    // The echo dialog shares this picture, so the well stays quiet.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(4, 8, 18, 110));
    p.drawRect(QRectF(64, 127, 808, 249));
    // The second panel ends at 609, the strip covers 628 to 666, and the footer's brand text sits
    // from 674.
    bodyPanel(p, QRectF(20, 387, 860, 222), 16);
    strip(p, QRectF(20, 628, 860, 38));
    footer(p, size);
    return image;
}

QImage paintDialogBackground()
{
    const QSize size(376, 155);
    QImage image = canvas(size.width(), size.height());
    QPainter p(&image);
    prepare(p);
    windowShell(p, size);
    titleTab(p, 330, 376, 24);
    const QPainterPath cap
        = textPath(QStringLiteral("VELTRIX"), QRectF(12, 7, 120, 10), 10, Qt::AlignLeft, true, 3);
    p.setPen(Qt::NoPen);
    p.setBrush(colour::cyanSoft(190));
    p.drawPath(cap);
    fadedLine(p, QPointF(0, 24.5), QPointF(300, 24.5), colour::cyanSoft(120));
    // The lower rule is inset 20 pixels on each side: 376 − 20 = 356.
    fadedLine(p, QPointF(20, 117.5), QPointF(356, 117.5), colour::cyanSoft(50));
    return image;
}

QImage paintFileBackground()
{
    QImage image = canvas(259, 29);
    QPainter p(&image);
    prepare(p);
    // The shape is inset by half a pixel, so a 258 × 28 outline fits the 259 × 29 canvas.
    const QRectF r(0.5, 0.5, 258, 28);
    const QPainterPath shape = chamferedCorners(r, 6, 0, 6, 0);
    p.setPen(QPen(colour::cyanSoft(120), 1));
    p.setBrush(QColor(4, 8, 18, 230));
    p.drawPath(shape);
    p.setPen(QPen(colour::cyanSoft(40), 1));
    // The inner line sits one pixel above the bottom outline and is inset 3 pixels on each side.
    p.drawLine(QPointF(3, 26.5), QPointF(255, 26.5));
    return image;
}

QImage paintListBackground()
{
    QImage image = canvas(197, 102);
    QPainter p(&image);
    prepare(p);
    const QRectF r(0.5, 0.5, 196, 101);
    // The gradient uses image coordinates from 0 to 102, so it spans the whole list.
    QLinearGradient fill(0, 0, 0, 102);
    fill.setColorAt(0, QColor(20, 34, 62));
    fill.setColorAt(1, QColor(10, 18, 36));
    p.setPen(QPen(colour::cyanSoft(140), 1));
    p.setBrush(fill);
    p.drawPath(chamferedCorners(r, 8, 8, 0, 0));
    // The rows 1 and 2 give dividers at y 34.5 and 68.5, which split the 102-pixel height into
    // three rows of 34.
    for (int row = 1; row < 3; ++row)
        fadedLine(
            p, QPointF(8, 34 * row + 0.5), QPointF(189, 34 * row + 0.5), colour::cyanSoft(70));
    return image;
}

QImage paintValueBackground()
{
    QImage image = canvas(71, 50);
    QPainter p(&image);
    prepare(p);
    // The shape is inset 5.5 pixels top and bottom, which leaves room for the glow.
    const QRectF r(1.5, 5.5, 68, 39);
    const QPainterPath shape = chamferedCorners(r, 7, 0, 7, 0);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, QColor(6, 12, 26, 240));
    fill.setColorAt(1, QColor(16, 30, 56, 240));
    // The glow is drawn before the outline and fill, so the shape is painted on top of it.
    glow(p, shape, colour::cyanSoft(90), 2);
    p.setPen(QPen(colour::cyanSoft(190), 1));
    p.setBrush(fill);
    p.drawPath(shape);
    return image;
}
