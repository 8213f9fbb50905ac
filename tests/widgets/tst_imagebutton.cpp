/*
 * Checks the toggle behaviour shared by ImageButton subclasses, using SwitchButton and SetButton.
 * A click flips the state and loads the matching on or off style sheet without emitting
 * valueChanged, and the owner's clicked handler already sees the new state. setState acts only on
 * a real change and emits valueChanged only when asked. When the style file cannot be opened, the
 * state still flips and the sheet stays empty.
 */
#include "widgets/setbutton.h"
#include "widgets/switchbutton.h"

#include <QSignalSpy>
#include <QtTest>

class TestImageButton : public QObject {
    Q_OBJECT

private slots:
    void clickTogglesLookWithoutNotifying();
    void ownerClickHandlerSeesToggledState();
    void setStateNotifyFlag();
    void missingStyleFileStillToggles();
};

void TestImageButton::clickTogglesLookWithoutNotifying()
{
    SwitchButton button;
    QSignalSpy changed(&button, &ImageButton::valueChanged);
    QVERIFY(!button.state());
    QVERIFY(button.styleSheet().isEmpty()); // the application sheet gives the first look

    QTest::mouseClick(&button, Qt::LeftButton);
    QVERIFY(button.state());
    QVERIFY(button.styleSheet().contains(QLatin1String("sw_on.png")));

    QTest::mouseClick(&button, Qt::LeftButton);
    QVERIFY(!button.state());
    QVERIFY(button.styleSheet().contains(QLatin1String("sw_off.png")));
    QCOMPARE(changed.count(), 0);
}

void TestImageButton::ownerClickHandlerSeesToggledState()
{
    SwitchButton button;
    QList<bool> seen;
    // The handler reads the state while clicked is being emitted; seeing true first shows that the
    // toggle happens before clicked.
    connect(&button, &QPushButton::clicked, this, [&] { seen << button.state(); });
    button.click();
    button.click();
    QCOMPARE(seen, QList<bool>({ true, false }));
}

void TestImageButton::setStateNotifyFlag()
{
    SwitchButton button;
    QSignalSpy changed(&button, &ImageButton::valueChanged);

    button.setState(true, false);
    QVERIFY(button.state());
    QVERIFY(button.styleSheet().contains(QLatin1String("sw_on.png")));
    QCOMPARE(changed.count(), 0);

    // Already on: nothing happens, not even with notify.
    button.setState(true, true);
    QCOMPARE(changed.count(), 0);

    button.setState(false, true);
    QVERIFY(!button.state());
    QVERIFY(button.styleSheet().contains(QLatin1String("sw_off.png")));
    QCOMPARE(changed.count(), 1);
}

void TestImageButton::missingStyleFileStillToggles()
{
    // The fixtures carry no set_*.qss.
    QTest::ignoreMessage(QtDebugMsg, "Open failed");
    // One expected log line for each state change below: the click and setState(false, true) each
    // try to open a style file.
    QTest::ignoreMessage(QtDebugMsg, "Open failed");
    SetButton button;
    QSignalSpy changed(&button, &ImageButton::valueChanged);
    button.click();
    QVERIFY(button.state());
    // Nothing was loaded, so the sheet stays empty even though the state turned on.
    QVERIFY(button.styleSheet().isEmpty());
    button.setState(false, true);
    QCOMPARE(changed.count(), 1);
}

QTEST_MAIN(TestImageButton)
#include "tst_imagebutton.moc"
