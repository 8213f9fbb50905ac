/*
 * Checks CustomSpinBox, an editable number field with up and down buttons. Keys are filtered as
 * they are typed, against the decimals and the maximum. The typed text becomes the value only when
 * editing finishes, where an out-of-range result restores the old value. setValue() and the arrow
 * buttons keep the value inside the range. prepare() puts a box in the editable state the tests
 * type into, and each test counts valueChanged to show which paths emit.
 */
#include "widgets/customspinbox.h"

#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class TestCustomSpinBox : public QObject {
    Q_OBJECT

private slots:
    void typingFilter_data();
    void typingFilter();
    void typedTextIsTakenWhenEditingFinishes();
    void finishedTextOutsideRangeRestoresOldValue_data();
    void finishedTextOutsideRangeRestoresOldValue();
    void setValueNotifyFlag();
    void setValueOutsideRangeIsIgnored();
    void textFormat_data();
    void textFormat();
    void arrowsStepWithoutCrossingBounds_data();
    void arrowsStepWithoutCrossingBounds();
    void arrowsIgnoredWhileReadOnly();
    void negativeDecimalsIgnored();
};

namespace {

// A box as the equalizer band editor sets one up, ready for typing.
void prepare(CustomSpinBox &box, int decimals, double minimum, double maximum)
{
    box.setDecimals(decimals);
    box.setRange(minimum, maximum);
    box.setReadOnly(false);
}

} // namespace

void TestCustomSpinBox::typingFilter_data()
{
    // Each row types into a box holding the before text, with the cursor at its end. The after
    // text is what the field then holds, so an unchanged text means the key was refused.
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("maximum");
    QTest::addColumn<QString>("before");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("after");

    QTest::newRow("fifth fractional digit") << 4 << 999999.0 << "1.2345"
                                            << "6"
                                            << "1.2345";
    QTest::newRow("fourth fractional digit") << 4 << 999999.0 << "1.234"
                                             << "5"
                                             << "1.2345";
    QTest::newRow("second point") << 1 << 12.0 << "1.2"
                                  << "."
                                  << "1.2";
    QTest::newRow("letter after digits") << 0 << 20000.0 << "12"
                                         << "a"
                                         << "12";
    QTest::newRow("letter in fraction") << 1 << 12.0 << "1."
                                        << "x"
                                        << "1.";
    QTest::newRow("point without decimals") << 0 << 20000.0 << "12"
                                            << "."
                                            << "12";
    // 2000 followed by 0 gives 20000, equal to the maximum, so it is kept. One more digit, as in
    // the next row, would give 200001 and is refused.
    QTest::newRow("integer at maximum") << 0 << 20000.0 << "2000"
                                        << "0"
                                        << "20000";
    QTest::newRow("integer above maximum") << 0 << 20000.0 << "20000"
                                           << "1"
                                           << "20000";
    // With 0 decimals the maximum 19999.6 counts as 20000, so typing up to 20000 is accepted.
    QTest::newRow("maximum rounds") << 0 << 19999.6 << "2000"
                                    << "0"
                                    << "20000";
    // Each digit is checked on its own: 9999 fits under 20000 but 99999 does not, so the fifth 9
    // and every later one is refused.
    QTest::newRow("long digit run") << 0 << 20000.0 << ""
                                    << "99999999999999999999"
                                    << "9999";
    // 125 and 12.5 both exceed the maximum of 12, so the 5 is refused in this row and the next.
    QTest::newRow("double above maximum") << 1 << 12.0 << "12"
                                          << "5"
                                          << "12";
    QTest::newRow("fraction above maximum") << 1 << 12.0 << "12."
                                            << "5"
                                            << "12.";
    QTest::newRow("fraction at maximum") << 1 << 12.0 << "11."
                                         << "9"
                                         << "11.9";
    // A minus is allowed only as the first character, even on its own.
    QTest::newRow("leading minus") << 1 << 12.0 << ""
                                   << "-3"
                                   << "-3";
    QTest::newRow("lone minus") << 1 << 12.0 << ""
                                << "-"
                                << "-";
    QTest::newRow("minus inside") << 1 << 12.0 << "3"
                                  << "-"
                                  << "3";
    QTest::newRow("minus in fraction") << 1 << 12.0 << "1."
                                       << "-"
                                       << "1.";
    // The minimum is -12, yet -99 passes while typing; the range is applied only when editing
    // finishes.
    QTest::newRow("below minimum passes") << 1 << 12.0 << ""
                                          << "-99"
                                          << "-99";
    QTest::newRow("non-ASCII digit") << 0 << 20000.0 << "1" << QString(QChar(0x0663)) << "1";
    // A leading point is accepted with no digit before it.
    QTest::newRow("leading point") << 2 << 12.0 << ""
                                   << ".25"
                                   << ".25";
}

void TestCustomSpinBox::typingFilter()
{
    QFETCH(int, decimals);
    QFETCH(double, maximum);
    QFETCH(QString, before);
    QFETCH(QString, typed);
    QFETCH(QString, after);

    CustomSpinBox box;
    prepare(box, decimals, -12.0, maximum);
    box.setText(before);
    QSignalSpy changed(&box, &CustomSpinBox::valueChanged);
    // Keys go to the inner line edit with the cursor at the end of the starting text, so each
    // character is appended.
    box.valueEdit->setCursorPosition(before.size());
    // One key per character, so characters keyClicks() cannot map still reach the field.
    for (const QChar ch : typed)
        QTest::sendKeyEvent(
            QTest::Click, box.valueEdit, Qt::Key_unknown, QString(ch), Qt::NoModifier);
    QCOMPARE(box.text(), after);
    // Typing alone never emits valueChanged.
    QCOMPARE(changed.count(), 0);
}

void TestCustomSpinBox::typedTextIsTakenWhenEditingFinishes()
{
    CustomSpinBox box;
    prepare(box, 1, -12.0, 12.0);
    box.setValue(1.0, false);
    QSignalSpy changed(&box, &CustomSpinBox::valueChanged);

    box.valueEdit->selectAll();
    QTest::keyClicks(box.valueEdit, "-4.5");
    QCOMPARE(changed.count(), 0);
    QCOMPARE(box.value(), 1.0);

    // Return ends editing; only then does value() take the typed -4.5 and valueChanged fire once.
    QTest::keyClick(box.valueEdit, Qt::Key_Return);
    QCOMPARE(changed.count(), 1);
    QCOMPARE(box.value(), -4.5);
}

void TestCustomSpinBox::finishedTextOutsideRangeRestoresOldValue_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("shown");
    QTest::newRow("below minimum") << "5" << 100.0 << "100";
    // Empty text is read as 0, below the minimum of 20, so 100 comes back.
    QTest::newRow("empty counts as zero, below minimum") << "" << 100.0 << "100";
    QTest::newRow("within range") << "250" << 250.0 << "250";
}

void TestCustomSpinBox::finishedTextOutsideRangeRestoresOldValue()
{
    QFETCH(QString, typed);
    QFETCH(double, value);
    QFETCH(QString, shown);

    CustomSpinBox box;
    prepare(box, 0, 20.0, 20000.0);
    box.setValue(100.0, false);
    QSignalSpy changed(&box, &CustomSpinBox::valueChanged);
    box.valueEdit->selectAll();
    QTest::keyClick(box.valueEdit, Qt::Key_Backspace);
    QTest::keyClicks(box.valueEdit, typed);
    QTest::keyClick(box.valueEdit, Qt::Key_Return);
    QCOMPARE(box.value(), value);
    QCOMPARE(box.text(), shown);
    // valueChanged fires once in every row, even when the old value is restored.
    QCOMPARE(changed.count(), 1);
}

void TestCustomSpinBox::setValueNotifyFlag()
{
    CustomSpinBox box;
    box.setDecimals(1);
    box.setRange(-12.0, 12.0);
    QSignalSpy changed(&box, &CustomSpinBox::valueChanged);

    box.setValue(5.0, false);
    QCOMPARE(box.value(), 5.0);
    QCOMPARE(box.text(), QStringLiteral("5.0"));
    QCOMPARE(changed.count(), 0);

    box.setValue(6.0, true);
    QCOMPARE(box.value(), 6.0);
    QCOMPARE(changed.count(), 1);

    // Same text as before: still taken as a value, as an edit would be.
    box.setValue(6.0, true);
    QCOMPARE(changed.count(), 2);

    // The value is what the text says, as when the user types it.
    box.setValue(3.14159, true);
    QCOMPARE(box.text(), QStringLiteral("3.1"));
    QCOMPARE(box.value(), 3.1);
    QCOMPARE(changed.count(), 3);

    // A later non-notifying refresh must not leave the box accepting text.
    box.setValue(2.0, false);
    QCOMPARE(changed.count(), 3);
}

void TestCustomSpinBox::setValueOutsideRangeIsIgnored()
{
    CustomSpinBox box;
    box.setDecimals(0);
    box.setRange(20.0, 20000.0);
    box.setValue(1000.0, false);
    QSignalSpy changed(&box, &CustomSpinBox::valueChanged);
    // 20001 and 19 lie just outside 20 to 20000; both are dropped without a signal even though
    // notify is set.
    box.setValue(20001.0, true);
    box.setValue(19.0, true);
    QCOMPARE(box.value(), 1000.0);
    QCOMPARE(box.text(), QStringLiteral("1000"));
    QCOMPARE(changed.count(), 0);
}

void TestCustomSpinBox::textFormat_data()
{
    QTest::addColumn<int>("decimals");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    // Extra digits are cut off, not rounded: 99.9 shows 99 and -99.9 shows -99.
    QTest::newRow("integer truncates") << 0 << 99.9 << "99";
    QTest::newRow("negative truncates toward zero") << 0 << -99.9 << "-99";
    QTest::newRow("one decimal") << 1 << -3.0 << "-3.0";
    // Four decimals is also the default, as negativeDecimalsIgnored() shows.
    QTest::newRow("default four decimals") << 4 << 0.5 << "0.5000";
}

void TestCustomSpinBox::textFormat()
{
    QFETCH(int, decimals);
    QFETCH(double, value);
    QFETCH(QString, text);
    CustomSpinBox box;
    box.setDecimals(decimals);
    box.setValue(value, false);
    QCOMPARE(box.text(), text);
}

void TestCustomSpinBox::arrowsStepWithoutCrossingBounds_data()
{
    QTest::addColumn<double>("start");
    QTest::addColumn<double>("step");
    QTest::addColumn<bool>("up");
    QTest::addColumn<double>("expected");
    QTest::addColumn<int>("emitted");
    // A step is taken only if it stays within -12 to 12. 11.0 up by 1 lands on 12 and is taken,
    // while 11.5 up by 1 would reach 12.5, so the value stays and nothing is emitted.
    QTest::newRow("up") << 10.0 << 1.0 << true << 11.0 << 1;
    QTest::newRow("up onto maximum") << 11.0 << 1.0 << true << 12.0 << 1;
    QTest::newRow("up from maximum minus half a step") << 11.5 << 1.0 << true << 11.5 << 0;
    QTest::newRow("down from minimum plus half a step") << -11.5 << 1.0 << false << -11.5 << 0;
    QTest::newRow("down onto minimum") << -11.0 << 1.0 << false << -12.0 << 1;
    QTest::newRow("tenth step onto maximum") << 11.9 << 0.1 << true << 12.0 << 1;
    QTest::newRow("tenth step onto minimum") << -11.9 << 0.1 << false << -12.0 << 1;
}

void TestCustomSpinBox::arrowsStepWithoutCrossingBounds()
{
    QFETCH(double, start);
    QFETCH(double, step);
    QFETCH(bool, up);
    QFETCH(double, expected);
    QFETCH(int, emitted);

    CustomSpinBox box;
    prepare(box, 1, -12.0, 12.0);
    box.setSingleStep(step);
    box.setValue(start, false);
    QSignalSpy changed(&box, &CustomSpinBox::valueChanged);
    QTest::mouseClick(up ? box.upButton : box.downButton, Qt::LeftButton);
    QCOMPARE(box.value(), expected);
    // The text is shown with one decimal, matching the decimals passed to prepare().
    QCOMPARE(box.text(), QString::number(expected, 'f', 1));
    QCOMPARE(changed.count(), emitted);
}

void TestCustomSpinBox::arrowsIgnoredWhileReadOnly()
{
    CustomSpinBox box;
    // A new box is read-only with its edit disabled, so the arrow slots change nothing.
    QVERIFY(box.isReadOnly());
    QVERIFY(!box.valueEdit->isEnabled());
    box.setValue(3.0, false);
    QSignalSpy changed(&box, &CustomSpinBox::valueChanged);
    box.onUpClicked();
    box.onDownClicked();
    QCOMPARE(box.value(), 3.0);
    QCOMPARE(changed.count(), 0);

    box.setReadOnly(false);
    QVERIFY(box.valueEdit->isEnabled());
    box.onUpClicked();
    // Going from 3 to 4 shows the default single step of 1.
    QCOMPARE(box.value(), 4.0);
}

void TestCustomSpinBox::negativeDecimalsIgnored()
{
    CustomSpinBox box;
    box.setDecimals(-1);
    // -1 is ignored and the default of 4 stays.
    QCOMPARE(box.decimals(), 4);
    box.setDecimals(0);
    QCOMPARE(box.decimals(), 0);
}

QTEST_MAIN(TestCustomSpinBox)
#include "tst_customspinbox.moc"
