/*
 * Checks BandButton, a toggle whose style sheet names an on or off picture for band numbers 1 to
 * 10. setBand() and setState() restyle it without emitting valueChanged unless asked, while a
 * click toggles the state and emits.
 */
#include "widgets/bandbutton.h"

#include <QSignalSpy>
#include <QtTest>

class TestBandButton : public QObject {
    Q_OBJECT

private slots:
    void ignoresClicksWithoutBand();
    void setBandFormatsTemplates_data();
    void setBandFormatsTemplates();
    void setBandOutOfRangeIsIgnored_data();
    void setBandOutOfRangeIsIgnored();
    void secondSetBandUsesNewNumber();
    void clickTogglesAndNotifies();
    void setStateRestylesEvenWhenUnchanged();
};

void TestBandButton::ignoresClicksWithoutBand()
{
    BandButton button;
    QSignalSpy changed(&button, &BandButton::valueChanged);
    // Without a band the button reports -1, ignores clicks and has no style sheet.
    QCOMPARE(button.band(), -1);
    button.click();
    QVERIFY(!button.state());
    QCOMPARE(changed.count(), 0);
    QVERIFY(button.styleSheet().isEmpty());
}

void TestBandButton::setBandFormatsTemplates_data()
{
    QTest::addColumn<int>("band");
    QTest::addColumn<bool>("on");
    QTest::addColumn<QString>("image");
    // Picture names carry the band number and the state, so band 10 on gives b10_on.png.
    QTest::newRow("3 on") << 3 << true << "url(:/image/b3_on.png)";
    QTest::newRow("1 off") << 1 << false << "url(:/image/b1_off.png)";
    QTest::newRow("10 on") << 10 << true << "url(:/image/b10_on.png)";
}

void TestBandButton::setBandFormatsTemplates()
{
    QFETCH(int, band);
    QFETCH(bool, on);
    QFETCH(QString, image);

    BandButton button;
    QSignalSpy changed(&button, &BandButton::valueChanged);
    button.setBand(band, on);
    QCOMPARE(button.band(), band);
    QCOMPARE(button.state(), on);
    QVERIFY2(button.styleSheet().contains(image), qPrintable(button.styleSheet()));
    // No unfilled %d placeholder may be left behind.
    QVERIFY(!button.styleSheet().contains(QLatin1String("%d")));
    QCOMPARE(changed.count(), 0);
}

void TestBandButton::setBandOutOfRangeIsIgnored_data()
{
    QTest::addColumn<int>("band");
    // Bands 1 to 10 are accepted, so 0 and 11 lie just outside, and -1 is the unset value.
    QTest::newRow("0") << 0;
    QTest::newRow("11") << 11;
    QTest::newRow("-1") << -1;
}

void TestBandButton::setBandOutOfRangeIsIgnored()
{
    QFETCH(int, band);
    BandButton button;
    button.setBand(band, true);
    QCOMPARE(button.band(), -1);
    QVERIFY(!button.state());
    QVERIFY(button.styleSheet().isEmpty());
}

void TestBandButton::secondSetBandUsesNewNumber()
{
    BandButton button;
    button.setBand(2, true);
    button.setBand(7, true);
    QVERIFY(button.styleSheet().contains(QLatin1String("b7_on.png")));
    // The off picture keeps the number from the last setBand().
    button.setState(false, false);
    QVERIFY(button.styleSheet().contains(QLatin1String("b7_off.png")));
}

void TestBandButton::clickTogglesAndNotifies()
{
    BandButton button;
    button.setBand(4, false);
    QSignalSpy changed(&button, &BandButton::valueChanged);
    QTest::mouseClick(&button, Qt::LeftButton);
    QVERIFY(button.state());
    QVERIFY(button.styleSheet().contains(QLatin1String("b4_on.png")));
    QCOMPARE(changed.count(), 1);
}

void TestBandButton::setStateRestylesEvenWhenUnchanged()
{
    BandButton button;
    button.setBand(5, true);
    QSignalSpy changed(&button, &BandButton::valueChanged);
    // Clearing the sheet first shows that setState() writes it again even though the state is
    // already on. The second argument decides whether valueChanged is emitted.
    button.setStyleSheet(QString());
    button.setState(true, false);
    QVERIFY(button.styleSheet().contains(QLatin1String("b5_on.png")));
    QCOMPARE(changed.count(), 0);
    button.setState(true, true);
    QCOMPARE(changed.count(), 1);
}

QTEST_MAIN(TestBandButton)
#include "tst_bandbutton.moc"
