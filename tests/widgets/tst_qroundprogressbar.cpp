/*
 * Tests QRoundProgressBar's range and value clamping, its text formatting and its painting.
 * Painting is checked by grabbing the widget into an image under a palette that gives each part
 * its own colour, then counting pixels that pass a loose colour test, so no exact pixel layout is
 * assumed. Probe exposes textForValue so format strings can be checked without painting.
 */
#include "widgets/qroundprogressbar.h"

#include <QImage>
#include <QtTest>

namespace {

// The using-declaration makes textForValue public in the subclass so the test can call it.
class Probe : public QRoundProgressBar {
public:
    using QRoundProgressBar::textForValue;
};

// Window black, base white, highlight red, text green: each part of the
// drawing has a colour of its own to look for.
void paintInProbeColours(QRoundProgressBar &bar)
{
    QPalette pal;
    pal.setBrush(QPalette::Window, Qt::black);
    pal.setBrush(QPalette::Base, Qt::white);
    pal.setBrush(QPalette::Highlight, QColor(255, 0, 0));
    // Shadow and AlternateBase are also black so no other part can pass for the red bar or the
    // green text.
    pal.setBrush(QPalette::Shadow, Qt::black);
    pal.setBrush(QPalette::AlternateBase, Qt::black);
    pal.setBrush(QPalette::Text, QColor(0, 255, 0));
    bar.setPalette(pal);
    // A 100 by 100 size puts the centre at pixel (50, 50), which the pixmap test reads.
    bar.resize(100, 100);
}

// Counts the pixels the predicate accepts over the whole image; an empty image gives 0.
int countPixels(const QImage &image, bool (*match)(QRgb))
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x)
            n += match(image.pixel(x, y)) ? 1 : 0;
    }
    return n;
}

bool isReddish(QRgb c)
{
    // The thresholds accept colours near pure red while rejecting white and black, for example
    // (255, 0, 0) passes and (255, 255, 255) fails on green.
    return qRed(c) > 150 && qGreen(c) < 100 && qBlue(c) < 100;
}

bool isGreenish(QRgb c)
{
    return qGreen(c) > 150 && qRed(c) < 100 && qBlue(c) < 100;
}

bool isBluish(QRgb c)
{
    return qBlue(c) > 150 && qRed(c) < 100 && qGreen(c) < 100;
}

} // namespace

class TestRoundProgressBar : public QObject {
    Q_OBJECT

private slots:
    void defaults();
    void setRangeSwapsAndClamps();
    void setValueClamps_data();
    void setValueClamps();
    void textForValue_data();
    void textForValue();
    void lineStyleAtMinimumDrawsOnlyBase();
    void emptyFormatPaintsNoText();
    void pixmapDrawnOverBackground();
    void squareSizing();
};

void TestRoundProgressBar::defaults()
{
    QRoundProgressBar bar;
    QCOMPARE(bar.minimum(), 0.0);
    QCOMPARE(bar.maximum(), 100.0);
    QCOMPARE(bar.value(), 25.0);
    QCOMPARE(bar.startAngle(), 90.0);
    QCOMPARE(bar.barStyle(), int(QRoundProgressBar::StyleDonut));
    QCOMPARE(bar.textFormat(), QStringLiteral("%p%"));
    QCOMPARE(bar.decimals(), 1);
    QVERIFY(bar.pixmap().isNull());
}

void TestRoundProgressBar::setRangeSwapsAndClamps()
{
    QRoundProgressBar bar;
    // Reversed bounds are swapped to 0..10, and the default value of 25 is clamped to the new
    // maximum of 10.
    bar.setRange(10, 0);
    QCOMPARE(bar.minimum(), 0.0);
    QCOMPARE(bar.maximum(), 10.0);
    QCOMPARE(bar.value(), 10.0); // 25 moved to the new maximum

    // With the maximum at 10, a minimum of 20 is applied as given and the pair is swapped to
    // 10..20; a value of 10 is still inside.
    bar.setMinimum(20); // other bound kept, then swapped
    QCOMPARE(bar.minimum(), 10.0);
    QCOMPARE(bar.maximum(), 20.0);
    QCOMPARE(bar.value(), 10.0);

    // A maximum of 5 below the minimum of 10 gives the range 5..10.
    bar.setMaximum(5);
    QCOMPARE(bar.minimum(), 5.0);
    QCOMPARE(bar.maximum(), 10.0);
}

void TestRoundProgressBar::setValueClamps_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");
    QTest::newRow("inside") << 42.5 << 42.5;
    QTest::newRow("below") << -3.0 << 0.0;
    // 200 is the maximum that setValueClamps sets before each row.
    QTest::newRow("above") << 250.0 << 200.0;
}

void TestRoundProgressBar::setValueClamps()
{
    QFETCH(double, value);
    QFETCH(double, expected);
    QRoundProgressBar bar;
    bar.setRange(0, 200);
    bar.setValue(value);
    QCOMPARE(bar.value(), expected);
    // The int overload is clamped the same way: 42.5 becomes 42, and -3 becomes 0.
    bar.setValue(int(value));
    QCOMPARE(bar.value(), double(int(expected)));
}

void TestRoundProgressBar::textForValue_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("minimum");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("percent") << "%p%" << 1 << 0.0 << 200.0 << 50.0 << "25.0%";
    QTest::newRow("percent with offset range") << "%p%" << 0 << 100.0 << 300.0 << 150.0 << "25%";
    // %m is shown as maximum - minimum + 1, so 0..99 gives 100; %p in the row above is (150 - 100)
    // / (300 - 100) = 25%.
    QTest::newRow("value and count") << "%v of %m" << 0 << 0.0 << 99.0 << 42.0 << "42 of 100";
    QTest::newRow("two decimals") << "%v" << 2 << 0.0 << 10.0 << 2.5 << "2.50";
    QTest::newRow("no placeholder") << "done" << 1 << 0.0 << 10.0 << 2.0 << "done";
    // A range with equal bounds gives 0% and no division by zero.
    QTest::newRow("empty range") << "%p%" << 0 << 5.0 << 5.0 << 5.0 << "0%";
}

void TestRoundProgressBar::textForValue()
{
    QFETCH(QString, format);
    QFETCH(int, decimals);
    QFETCH(double, minimum);
    QFETCH(double, maximum);
    QFETCH(double, value);
    QFETCH(QString, text);
    Probe bar;
    bar.setTextFormat(format);
    bar.setDecimals(decimals);
    bar.setRange(minimum, maximum);
    bar.setValue(value);
    QCOMPARE(bar.textForValue(bar.value()), text);
}

void TestRoundProgressBar::lineStyleAtMinimumDrawsOnlyBase()
{
    QRoundProgressBar bar;
    paintInProbeColours(bar);
    bar.setBarStyle(QRoundProgressBar::StyleLine);
    bar.setOutlineWidth(4);
    bar.setDataWidth(4);
    bar.clearTextFormat();
    bar.setValue(0);
    // At the minimum, no part of the highlight arc may be drawn.
    QCOMPARE(countPixels(bar.grab().toImage(), isReddish), 0);

    bar.setValue(50);
    QVERIFY(countPixels(bar.grab().toImage(), isReddish) > 100);

    // With a range not starting at zero the arc still follows the position.
    bar.setRange(50, 100);
    bar.setValue(50);
    QCOMPARE(countPixels(bar.grab().toImage(), isReddish), 0);
}

void TestRoundProgressBar::emptyFormatPaintsNoText()
{
    QRoundProgressBar bar;
    paintInProbeColours(bar);
    bar.setValue(50);
    // The default %p% format draws green text; once the format is cleared, no text pixels remain.
    QVERIFY(countPixels(bar.grab().toImage(), isGreenish) > 0);
    bar.clearTextFormat();
    QCOMPARE(countPixels(bar.grab().toImage(), isGreenish), 0);
}

void TestRoundProgressBar::pixmapDrawnOverBackground()
{
    QRoundProgressBar bar;
    paintInProbeColours(bar);
    bar.setBarStyle(QRoundProgressBar::StyleLine);
    bar.clearTextFormat();
    QPixmap picture(10, 10);
    picture.fill(Qt::blue);
    bar.setPixmap(picture);
    const QImage image = bar.grab().toImage();
    // The test expects the blue pixmap centred and drawn over the background, so it covers the
    // centre pixel.
    QVERIFY(isBluish(image.pixel(50, 50)));
}

void TestRoundProgressBar::squareSizing()
{
    QRoundProgressBar bar;
    QVERIFY(bar.hasHeightForWidth());
    QCOMPARE(bar.heightForWidth(33), 33);
    QCOMPARE(bar.minimumSizeHint(), QSize(32, 32));
}

QTEST_MAIN(TestRoundProgressBar)
#include "tst_qroundprogressbar.moc"
