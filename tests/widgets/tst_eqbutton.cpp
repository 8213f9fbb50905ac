/*
 * Checks EqButton's mouse handling by sending synthetic mouse events straight to the widget. A
 * left press emits onDoubleClicked at once and marks the button pending. A following double-click
 * event ends the pending mark without toggling, other mouse buttons are ignored, and the pending
 * mark also clears on its own. The timeout slot is called directly to check that it flips the
 * state and swaps between the eq_on and eq_off style sheets.
 */
#include "widgets/eqbutton.h"

#include <QMouseEvent>
#include <QSignalSpy>
#include <QtTest>

namespace {

// Builds the event at the widget's centre and delivers it synchronously. A press or double click
// reports its own button as held; a release reports no held buttons, since the released button is
// no longer down.
void send(QWidget *w, QEvent::Type type, Qt::MouseButton button)
{
    const QPoint pos = w->rect().center();
    const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : button;
    QMouseEvent event(type, pos, w->mapToGlobal(pos), button, held, Qt::NoModifier);
    QCoreApplication::sendEvent(w, &event);
}

} // namespace

class TestEqButton : public QObject {
    Q_OBJECT

private slots:
    void leftPressSignalsAtOnceWithoutClicked();
    void doubleClickSignalsOnBothPressesAndClearsPending();
    void otherButtonsAreIgnored();
    void pendingClearsWithoutToggling();
    void timeoutSlotToggles();
};

void TestEqButton::leftPressSignalsAtOnceWithoutClicked()
{
    EqButton button;
    QSignalSpy pressed(&button, &EqButton::onDoubleClicked);
    QSignalSpy clicked(&button, &QPushButton::clicked);
    // The release must produce no clicked signal and leave the button up, so the press never
    // reaches the usual press-release-click path.
    send(&button, QEvent::MouseButtonPress, Qt::LeftButton);
    QCOMPARE(pressed.count(), 1);
    QVERIFY(button.isPending());
    send(&button, QEvent::MouseButtonRelease, Qt::LeftButton);
    QCOMPARE(clicked.count(), 0);
    QVERIFY(!button.isDown());
}

void TestEqButton::doubleClickSignalsOnBothPressesAndClearsPending()
{
    EqButton button;
    QSignalSpy pressed(&button, &EqButton::onDoubleClicked);
    // The order a window system delivers a double click in.
    send(&button, QEvent::MouseButtonPress, Qt::LeftButton);
    send(&button, QEvent::MouseButtonRelease, Qt::LeftButton);
    send(&button, QEvent::MouseButtonPress, Qt::LeftButton);
    QVERIFY(button.isPending());
    // The second press has already signalled, which makes two in all; the double-click event then
    // only ends the pending mark, and the state stays off.
    send(&button, QEvent::MouseButtonDblClick, Qt::LeftButton);
    send(&button, QEvent::MouseButtonRelease, Qt::LeftButton);
    QCOMPARE(pressed.count(), 2);
    QVERIFY(!button.isPending());
    QVERIFY(!button.state());
}

void TestEqButton::otherButtonsAreIgnored()
{
    EqButton button;
    QSignalSpy pressed(&button, &EqButton::onDoubleClicked);
    send(&button, QEvent::MouseButtonPress, Qt::RightButton);
    send(&button, QEvent::MouseButtonRelease, Qt::RightButton);
    send(&button, QEvent::MouseButtonPress, Qt::MiddleButton);
    QCOMPARE(pressed.count(), 0);
    QVERIFY(!button.isPending());

    send(&button, QEvent::MouseButtonPress, Qt::LeftButton);
    // A double click from the right button leaves the left press pending, so only a left double
    // click clears it.
    send(&button, QEvent::MouseButtonDblClick, Qt::RightButton);
    QVERIFY(button.isPending());
}

void TestEqButton::pendingClearsWithoutToggling()
{
    EqButton button;
    send(&button, QEvent::MouseButtonPress, Qt::LeftButton);
    QVERIFY(button.isPending());
    // QTRY_VERIFY keeps the event loop running while it polls, so a timer can clear the mark
    // within its default wait; no toggle may follow.
    QTRY_VERIFY(!button.isPending());
    QVERIFY(!button.state());
    QVERIFY(button.styleSheet().isEmpty());
}

void TestEqButton::timeoutSlotToggles()
{
    EqButton button;
    // Each direct call flips the state and loads the matching sheet, without leaving the button
    // pending.
    button.slotTimerTimeout();
    QVERIFY(button.state());
    QVERIFY(button.styleSheet().contains(QLatin1String("eq_on.png")));
    QVERIFY(!button.isPending());
    button.slotTimerTimeout();
    QVERIFY(button.styleSheet().contains(QLatin1String("eq_off.png")));
}

QTEST_MAIN(TestEqButton)
#include "tst_eqbutton.moc"
