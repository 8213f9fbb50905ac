/*
 * Paints a circular progress indicator from member settings; each setter stores or clamps its
 * input and calls update() only when the paint could differ. paintEvent draws each frame into an
 * off-screen square image in a fixed order: background and picture, base circle, value arc or pie,
 * inner disc, then centred text, and copies it onto the widget. Gradient stops take effect lazily:
 * setters raise m_rebuildBrush and the next paint turns the stops into the palette's Highlight
 * brush, which paintValue reads.
 */
#include "widgets/qroundprogressbar.h"

#include <QConicalGradient>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

QRoundProgressBar::QRoundProgressBar(QWidget *parent)
    : QWidget(parent)
{
}

// Reversed bounds are swapped, so setRange(100, 0) gives 0..100, and the current value is clamped
// into the new range; equal bounds are kept and draw no arc.
void QRoundProgressBar::setRange(double min, double max)
{
    m_min = min;
    m_max = max;
    if (m_max < m_min)
        std::swap(m_min, m_max);
    m_value = std::clamp(m_value, m_min, m_max);
    if (!m_gradientStops.isEmpty())
        m_rebuildBrush = true;
    update();
}

void QRoundProgressBar::setMinimum(double min)
{
    setRange(min, m_max);
}

void QRoundProgressBar::setMaximum(double max)
{
    setRange(m_min, max);
}

void QRoundProgressBar::setValue(double val)
{
    if (val == m_value)
        return;
    // Clamped into the range, so 150 in 0..100 stores 100.
    m_value = std::clamp(val, m_min, m_max);
    update();
}

void QRoundProgressBar::setValue(int val)
{
    setValue(static_cast<double>(val));
}

void QRoundProgressBar::setStartAngle(double angle)
{
    if (angle == m_startAngle)
        return;
    m_startAngle = angle;
    // The conical gradient begins at the start angle, so its brush is stale; without stops there
    // is no brush to rebuild.
    if (!m_gradientStops.isEmpty())
        m_rebuildBrush = true;
    update();
}

void QRoundProgressBar::setBarStyle(int style)
{
    if (style == m_barStyle)
        return;
    m_barStyle = style;
    update();
}

void QRoundProgressBar::setOutlineWidth(double penWidth)
{
    if (penWidth == m_outlineWidth)
        return;
    m_outlineWidth = penWidth;
    update();
}

void QRoundProgressBar::setDataWidth(double penWidth)
{
    if (penWidth == m_dataWidth)
        return;
    m_dataWidth = penWidth;
    update();
}

void QRoundProgressBar::setGradientStops(const QGradientStops &stops)
{
    if (stops == m_gradientStops)
        return;
    m_gradientStops = stops;
    m_rebuildBrush = true;
    update();
}

void QRoundProgressBar::setTextFormat(const QString &format)
{
    if (format == m_format)
        return;
    m_format = format;
    formatChanged();
}

void QRoundProgressBar::clearTextFormat()
{
    m_format.clear();
    formatChanged();
}

void QRoundProgressBar::setDecimals(int count)
{
    if (count < 0 || count == m_decimals)
        return;
    m_decimals = count;
    formatChanged();
}

void QRoundProgressBar::setPixmap(const QPixmap &pixmap)
{
    m_pixmap = pixmap;
    update();
}

QSize QRoundProgressBar::minimumSizeHint() const
{
    return QSize(32, 32);
}

int QRoundProgressBar::heightForWidth(int w) const
{
    return w;
}

bool QRoundProgressBar::hasHeightForWidth() const
{
    return true;
}

void QRoundProgressBar::formatChanged()
{
    // Records which placeholders the format holds so textForValue skips absent ones; the default
    // "%p%" sets only PercentFlag.
    m_textFlags = 0;
    if (m_format.contains(QLatin1String("%v")))
        m_textFlags |= ValueFlag;
    if (m_format.contains(QLatin1String("%p")))
        m_textFlags |= PercentFlag;
    if (m_format.contains(QLatin1String("%m")))
        m_textFlags |= MaxFlag;
    update();
}

void QRoundProgressBar::rebuildDataBrush()
{
    m_rebuildBrush = false;
    QConicalGradient gradient(0.5, 0.5, m_startAngle);
    // The centre (0.5, 0.5) is then the middle of whatever shape is filled, so the gradient
    // follows the circle at any size.
    gradient.setCoordinateMode(QGradient::ObjectBoundingMode);
    // The conical gradient runs anticlockwise while the bar fills clockwise.
    for (const QGradientStop &stop : qAsConst(m_gradientStops))
        gradient.setColorAt(1.0 - stop.first, stop.second);
    QPalette pal = palette();
    pal.setBrush(QPalette::Highlight, QBrush(gradient));
    setPalette(pal);
}

void QRoundProgressBar::paintEvent(QPaintEvent *)
{
    // Only the top-left square of side min(width, height) is drawn: a 100 by 60 widget gives a
    // 60-pixel buffer and a 58-pixel circle at (1, 1).
    const int side = std::min(width(), height());
    if (side <= 2)
        return;
    const QRectF baseRect(1, 1, side - 2, side - 2);

    QImage buffer(side, side, QImage::Format_ARGB32_Premultiplied);
    buffer.fill(Qt::transparent);
    {
        QPainter p(&buffer);
        p.setRenderHints(QPainter::Antialiasing | QPainter::SmoothPixmapTransform);

        if (m_rebuildBrush)
            rebuildDataBrush();

        paintBackground(p, QRectF(buffer.rect()));
        paintBase(p, baseRect);

        // Nothing is drawn for an empty range: the value sits on the minimum.
        const double span = m_max - m_min;
        // The fraction of the range times 360: value 25 in 0..100 gives 90 degrees.
        const double arc = span > 0 ? 360.0 * (m_value - m_min) / span : 0.0;
        paintValue(p, baseRect, arc);

        QRectF innerRect;
        double innerRadius = 0;
        innerGeometry(baseRect, side, innerRect, innerRadius);
        paintInnerBackground(p, innerRect);
        paintText(p, innerRect, innerRadius);
    }

    QPainter painter(this);
    painter.fillRect(baseRect, palette().window());
    painter.drawImage(0, 0, buffer);
}

void QRoundProgressBar::paintBackground(QPainter &p, const QRectF &baseRect)
{
    p.fillRect(baseRect, palette().window());
    if (!m_pixmap.isNull())
        p.drawPixmap(baseRect, m_pixmap, QRectF(m_pixmap.rect()));
}

void QRoundProgressBar::paintBase(QPainter &p, const QRectF &baseRect)
{
    const QPalette &pal = palette();
    switch (m_barStyle) {
    case StylePie:
        p.setPen(QPen(pal.base().color(), m_outlineWidth));
        p.setBrush(pal.base());
        p.drawEllipse(baseRect);
        break;
    case StyleLine: {
        const double half = m_outlineWidth / 2;
        p.setPen(QPen(pal.base().color(), m_outlineWidth));
        p.setBrush(Qt::NoBrush);
        p.drawEllipse(baseRect.adjusted(half, half, -half, -half));
        break;
    }
    default:
        p.setPen(QPen(pal.shadow().color(), m_outlineWidth));
        p.setBrush(pal.base());
        p.drawEllipse(baseRect);
        break;
    }
}

void QRoundProgressBar::paintValue(QPainter &p, const QRectF &baseRect, double arcLength)
{
    if (m_value == m_min)
        return;
    const QPalette &pal = palette();
    if (m_barStyle == StyleLine) {
        const double half = m_outlineWidth / 2;
        p.setPen(QPen(pal.highlight().color(), m_dataWidth));
        p.setBrush(Qt::NoBrush);
        // drawArc takes sixteenths of a degree and a negative span runs clockwise: start 90 and a
        // 90-degree sweep become 1440 and -1440, from the top to three o'clock.
        p.drawArc(baseRect.adjusted(half, half, -half, -half), qRound(m_startAngle * 16),
            -qRound(arcLength * 16));
        return;
    }
    // A closed wedge from the centre along the arc and back, filled with the highlight brush and
    // outlined in the shadow colour.
    QPainterPath dataPath;
    dataPath.setFillRule(Qt::WindingFill);
    dataPath.moveTo(baseRect.center());
    dataPath.arcTo(baseRect, m_startAngle, -arcLength);
    dataPath.lineTo(baseRect.center());
    p.setBrush(pal.highlight());
    p.setPen(QPen(pal.shadow().color(), m_dataWidth));
    p.drawPath(dataPath);
}

void QRoundProgressBar::innerGeometry(
    const QRectF &, double outerRadius, QRectF &innerRect, double &innerRadius)
{
    // The line style leaves the outline width out of the inner area, other styles take three
    // quarters; the rect is centred in the outer square, so 100 for a donut gives innerRadius 75
    // and a rect at (12.5, 12.5) of size 75.
    innerRadius = m_barStyle == StyleLine ? outerRadius - m_outlineWidth : outerRadius * 0.75;
    const double offset = (outerRadius - innerRadius) / 2;
    innerRect = QRectF(offset, offset, innerRadius, innerRadius);
}

void QRoundProgressBar::paintInnerBackground(QPainter &p, const QRectF &innerRect)
{
    // Only the donut covers the pie's centre with the alternate-base colour, leaving a ring.
    if (m_barStyle != StyleDonut)
        return;
    p.setPen(Qt::NoPen);
    p.setBrush(palette().alternateBase());
    p.drawEllipse(innerRect);
}

void QRoundProgressBar::paintText(QPainter &p, const QRectF &innerRect, double innerRadius)
{
    if (m_format.isEmpty())
        return;
    QFont f(font());
    // Text shrinks as decimals grow, never below 5 percent of innerRadius: 75 with one decimal
    // gives 75 × 0.27, about 20 pixels.
    const double size = innerRadius * std::max(0.05, 0.35 - m_decimals * 0.08);
    f.setPixelSize(std::max(1, static_cast<int>(size)));
    p.setFont(f);
    p.setPen(palette().text().color());
    p.drawText(innerRect, Qt::AlignCenter, textForValue(m_value));
}

QString QRoundProgressBar::textForValue(double val) const
{
    QString text = m_format;
    if (m_textFlags & ValueFlag)
        text.replace(QLatin1String("%v"), QString::number(val, 'f', m_decimals));
    if (m_textFlags & PercentFlag) {
        const double span = m_max - m_min;
        // Relative to the minimum: 30 in 20..40 gives 50; an empty range shows 0.
        const double percent = span > 0 ? (val - m_min) / span * 100.0 : 0.0;
        text.replace(QLatin1String("%p"), QString::number(percent, 'f', m_decimals));
    }
    // Max minus min plus one, so 0..100 prints 101.
    if (m_textFlags & MaxFlag)
        text.replace(QLatin1String("%m"), QString::number(m_max - m_min + 1, 'f', m_decimals));
    return text;
}
