#pragma once

#include <QGradientStops>
#include <QPixmap>
#include <QString>
#include <QWidget>

class QPainter;

// A circular progress indicator: a base circle, an arc or pie proportional to
// the value, an optional inner disc and centred text, painted from the
// widget's palette (window, base, shadow, highlight, alternate base, text),
// with an optional picture over the background.
class QRoundProgressBar : public QWidget {
    Q_OBJECT

public:
    enum BarStyle { StyleDonut = 0, StylePie = 1, StyleLine = 2 };

    explicit QRoundProgressBar(QWidget *parent = nullptr);

    double minimum() const { return m_min; }
    double maximum() const { return m_max; }
    double value() const { return m_value; }
    double startAngle() const { return m_startAngle; }
    int barStyle() const { return m_barStyle; }
    double outlineWidth() const { return m_outlineWidth; }
    double dataWidth() const { return m_dataWidth; }
    QGradientStops gradientStops() const { return m_gradientStops; }
    QString textFormat() const { return m_format; }
    int decimals() const { return m_decimals; }
    QPixmap pixmap() const { return m_pixmap; }

    // Degrees in Qt's convention (90 is the top) where the value arc begins.
    void setStartAngle(double angle);
    void setBarStyle(int style);
    void setOutlineWidth(double penWidth);
    void setDataWidth(double penWidth);
    // Colours of the value arc, as a conical gradient from the start angle.
    void setGradientStops(const QGradientStops &stops);
    // "%v" value, "%p" percent, "%m" count of steps; empty shows no text.
    void setTextFormat(const QString &format);
    void clearTextFormat();
    void setDecimals(int count);
    // Drawn scaled over the whole background.
    void setPixmap(const QPixmap &pixmap);

    QSize minimumSizeHint() const override;
    int heightForWidth(int w) const override;
    bool hasHeightForWidth() const override;

public slots:
    void setRange(double min, double max);
    void setMinimum(double min);
    void setMaximum(double max);
    void setValue(double val);
    void setValue(int val);

protected:
    void paintEvent(QPaintEvent *event) override;

    virtual void paintBackground(QPainter &p, const QRectF &baseRect);
    virtual void paintBase(QPainter &p, const QRectF &baseRect);
    virtual void paintValue(QPainter &p, const QRectF &baseRect, double arcLength);
    virtual void innerGeometry(
        const QRectF &baseRect, double outerRadius, QRectF &innerRect, double &innerRadius);
    virtual void paintInnerBackground(QPainter &p, const QRectF &innerRect);
    virtual void paintText(QPainter &p, const QRectF &innerRect, double innerRadius);
    virtual QString textForValue(double val) const;
    virtual void formatChanged();

private:
    enum TextFlag { ValueFlag = 1, PercentFlag = 2, MaxFlag = 4 };

    void rebuildDataBrush();

    double m_min = 0.0;
    double m_max = 100.0;
    double m_value = 25.0;
    double m_startAngle = 90.0;
    int m_barStyle = StyleDonut;
    double m_outlineWidth = 1.0;
    double m_dataWidth = 1.0;
    QGradientStops m_gradientStops;
    bool m_rebuildBrush = false;
    QString m_format = QStringLiteral("%p%");
    int m_decimals = 1;
    QPixmap m_pixmap;
    int m_textFlags = PercentFlag;
};
