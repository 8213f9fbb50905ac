/*
 * Checks that every window and dialog works for screen readers and by keyboard alone. Each test
 * builds a WindowRig for one model name, opens the window under test and drives it with synthetic
 * key and mouse events. It checks accessible names, roles and values, tab order, the focus ring,
 * Escape and Enter behaviour and keyboard use of the equalizer and preset list. Writes to the
 * adapter are checked through the rig's simulated device. initTestCase must run first so every run
 * starts from empty settings.
 */
#include "app/mainwindow.h"
#include "app/startup.h"
#include "equalizer/equalizer.h"
#include "frames/customlistview.h"
#include "frames/custommenu.h"
#include "frames/echodialog.h"
#include "frames/mainframe.h"
#include "frames/mainframek8.h"
#include "platform/devicenotifier.h"
#include "simulator/hiddevice/simulateddevice.h"
#include "update/updatedialog.h"
#include "widgets/bandbutton.h"
#include "widgets/customcombobox.h"
#include "widgets/customspinbox.h"
#include "widgets/focusring.h"
#include "widgets/imagebutton.h"
#include "widgets/quitdialog.h"
#include "tests/app/windowrig.h"

#include <QAccessible>
#include <QAccessibleValueInterface>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QSlider>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using Rig = WindowRig;

// Shows the window and gives it the keyboard, as a user's click on it would.
bool activate(QWidget *window)
{
    // Keyboard events only reach a window that is active, so each test that types waits for
    // activation and fails if it never comes.
    window->show();
    window->raise();
    QApplication::setActiveWindow(window);
    return QTest::qWaitForWindowActive(window);
}

// What Tab reaches in the window: shown, usable, taking keyboard focus.
QList<QWidget *> focusable(QWidget *window)
{
    QList<QWidget *> found;
    const auto widgets = window->findChildren<QWidget *>();
    for (QWidget *w : widgets) {
        // A widget with a focus proxy passes its focus on, so only the proxy's target is counted
        // as a control.
        if (w->window() == window && w->isVisibleTo(window) && w->isEnabled()
            && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy())
            found.append(w);
    }
    return found;
}

// Where a key press goes: the focused control, or the window itself.
QWidget *keyTarget(QWidget *window)
{
    QWidget *focused = QApplication::focusWidget();
    // Falls back to the window when the focused widget belongs to some other window, so the key is
    // not sent there.
    return focused && focused->window() == window ? focused : window;
}

} // namespace

class tst_Accessibility : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void everyControlIsNamed_data();
    void everyControlIsNamed();
    void slidersSpeakTheirUnit_data();
    void slidersSpeakTheirUnit();
    void tabStartsOnTheControlsAndShowsARing();
    void spaceAndEnterAct();
    void escapeClosesSecondaryWindows_data();
    void escapeClosesSecondaryWindows();
    void enterConfirms_data();
    void enterConfirms();
    void equalizerFieldsByKeyboard();
    void presetListByKeyboard();

private:
    QTemporaryDir m_config;
};

void tst_Accessibility::initTestCase()
{
    // Fresh settings on every run: a preset renamed by an earlier run would
    // change what the next one finds.
    QVERIFY(m_config.isValid());
    // Settings are redirected into a temporary directory that is removed when the test object is
    // destroyed.
    qputenv("XDG_CONFIG_HOME", m_config.path().toLocal8Bit());
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    Startup::applyLook(app);
}

void tst_Accessibility::everyControlIsNamed_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("which");
    // Three model rows, so the main window is checked in each of its layouts.
    for (const char *model : { "K8", "default", "K7" })
        QTest::addRow("%s main window", model) << model << "main";
    QTest::newRow("echo dialog") << "K8"
                                 << "echo";
    QTest::newRow("five-band equalizer") << "K8"
                                         << "equalizer";
    QTest::newRow("ten-band equalizer") << "default"
                                        << "equalizer";
    QTest::newRow("quit dialog") << "K8"
                                 << "quit";
    QTest::newRow("update dialog") << "K8"
                                   << "update";
}

// Every control Tab reaches has a name and a role for a screen reader, and
// every picture-only button says in a tooltip what it does.
void tst_Accessibility::everyControlIsNamed()
{
    QFETCH(QString, model);
    QFETCH(QString, which);
    Rig rig(model);
    QWidget *window = rig.open(which);
    QVERIFY(window);
    QVERIFY(!window->windowTitle().isEmpty());
    // Rejects the generic titles a form gets when it is left unnamed.
    QVERIFY(window->windowTitle() != QLatin1String("Dialog"));
    QVERIFY(window->windowTitle() != QLatin1String("Form"));
    // With every band off the equalizer's fields take no focus, which would leave too few controls
    // to check.
    if (auto *eq = qobject_cast<Equalizer *>(window)) {
        // A band switched on opens its fields to the keyboard.
        eq->findChild<BandButton *>()->click();
    }
    const QList<QWidget *> controls = focusable(window);
    // At least three controls guards against a window whose controls all failed the focus filter.
    QVERIFY(controls.size() >= 3);
    for (QWidget *w : controls) {
        const QByteArray what
            = w->metaObject()->className() + QByteArray(" ") + w->objectName().toUtf8();
        QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(w);
        QVERIFY2(iface, what);
        QVERIFY2(!iface->text(QAccessible::Name).isEmpty(), what);
        // The generic Client role counts as unset, just like NoRole.
        QVERIFY2(
            iface->role() != QAccessible::NoRole && iface->role() != QAccessible::Client, what);
    }
    const auto buttons = window->findChildren<QAbstractButton *>();
    for (QAbstractButton *b : buttons) {
        // Only picture-only buttons are checked: without text they need a tooltip and an
        // accessible name.
        if (!b->isVisibleTo(window) || !b->text().isEmpty())
            continue;
        const QByteArray what = b->objectName().toUtf8();
        QVERIFY2(!b->toolTip().isEmpty(), what);
        QVERIFY2(!b->accessibleName().isEmpty(), what);
    }
}

void tst_Accessibility::slidersSpeakTheirUnit_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<bool>("inEchoDialog");
    QTest::addColumn<QString>("slider");
    QTest::addColumn<int>("step");
    QTest::addColumn<QString>("text");
    QTest::addColumn<double>("value");
    // Slider steps are half dB for the K8 microphone: step -25 reads as -12.5 dB.
    QTest::newRow("K8 microphone in half dB")
        << "K8" << false << "micSlider" << -25 << "-12.5 dB" << -12.5;
    QTest::newRow("classic headphone in dB")
        << "default" << false << "hdSlider" << -20 << "-20 dB" << -20.0;
    QTest::newRow("voice ratio has no unit")
        << "K7" << false << "vcSlider" << 120 << "120" << 120.0;
    // An odd step of 101 is spoken as 100 ms, since the delay is kept in even milliseconds.
    QTest::newRow("echo delay in even ms")
        << "K8" << true << "delaySlider" << 101 << "100 ms" << 100.0;
}

void tst_Accessibility::slidersSpeakTheirUnit()
{
    QFETCH(QString, model);
    QFETCH(bool, inEchoDialog);
    QFETCH(QString, slider);
    QFETCH(int, step);
    QFETCH(QString, text);
    QFETCH(double, value);
    Rig rig(model);
    QWidget *owner = rig.window->currentControlFrame();
    if (inEchoDialog)
        owner = rig.frame<MainFrameK8>()->echo();
    auto *s = owner->findChild<QSlider *>(slider);
    QVERIFY(s);
    // Setting the value first makes the spoken text and tooltip reflect that step.
    s->setValue(step);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(s);
    QCOMPARE(iface->role(), QAccessible::Slider);
    QVERIFY(!iface->text(QAccessible::Name).isEmpty());
    QCOMPARE(iface->text(QAccessible::Value), text);
    QAccessibleValueInterface *v = iface->valueInterface();
    QVERIFY(v);
    // The numeric value must match the spoken unit value, not the raw slider step.
    QCOMPARE(v->currentValue().toDouble(), value);
    QVERIFY(v->minimumValue().toDouble() < v->maximumValue().toDouble());
    QCOMPARE(s->toolTip(), text);
}

// Tab starts on the first control of the panel, not on the title row, and
// the control with focus is ringed; a mouse click takes the ring away again.
void tst_Accessibility::tabStartsOnTheControlsAndShowsARing()
{
    Rig rig(QStringLiteral("K8"));
    MainWindow *window = rig.window.get();
    QVERIFY(activate(window));
    QWidget *mic = window->findChild<QWidget *>(QStringLiteral("micSwBtn"));
    QWidget *close = window->findChild<QWidget *>(QStringLiteral("closeBtn"));
    // Focusing the window itself makes the first Tab choose the first control, as it would for a
    // new user.
    window->setFocus(Qt::OtherFocusReason);
    QList<QWidget *> visited;
    // Tabbing stops at the first widget seen twice, i.e. once the cycle closes; 40 tabs bound the
    // loop if it never does.
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(keyTarget(window), Qt::Key_Tab);
        QWidget *now = QApplication::focusWidget();
        if (!now || visited.contains(now))
            break;
        visited.append(now);
    }
    QVERIFY(visited.size() > 8);
    QCOMPARE(visited.first(), mic);
    // Panel, preset bar (its name's arrow first), then the title row.
    const auto at = [&](const char *name) {
        return visited.indexOf(window->findChild<QWidget *>(QLatin1String(name)));
    };
    // The preset name's arrow button has no object name of its own, so it is fetched through its
    // menu.
    const int arrow
        = visited.indexOf(window->findChild<CustomMenu *>(QStringLiteral("custom"))->arrowButton());
    QVERIFY(at("vcSlider") < arrow);
    QVERIFY(arrow < at("useBtn"));
    QCOMPARE(visited.last(), close);

    // One Tab beyond the closed cycle makes sure the ring follows a fresh focus change.
    QTest::keyClick(keyTarget(window), Qt::Key_Tab);
    QWidget *focused = QApplication::focusWidget();
    FocusRing *ring = FocusRing::of(window);
    QVERIFY(ring);
    QVERIFY(ring->isVisible());
    QCOMPARE(ring->target(), focused);
    const QRect control(focused->mapTo(window, QPoint(0, 0)), focused->size());
    // The ring must enclose the control and be larger than it, so it is drawn around the control
    // and not over it.
    QVERIFY(ring->geometry().contains(control));
    QVERIFY(ring->geometry() != control);

    // A mouse click hides the ring even though focus moves to a control.
    QTest::mouseClick(mic, Qt::LeftButton);
    QVERIFY(!ring->isVisible());
}

void tst_Accessibility::spaceAndEnterAct()
{
    Rig rig(QStringLiteral("default"));
    QVERIFY(activate(rig.window.get()));
    auto *side = rig.window->findChild<ImageButton *>(QStringLiteral("sideBtn"));
    side->setFocus(Qt::TabFocusReason);
    // Space toggles and Return toggles back, so the state returns to where it started whichever
    // way it began.
    const bool before = side->state();
    QTest::keyClick(side, Qt::Key_Space);
    QCOMPARE(side->state(), !before);
    QVERIFY(side->isChecked() == side->state());
    QTest::keyClick(side, Qt::Key_Return);
    QCOMPARE(side->state(), before);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(side);
    QVERIFY(iface->state().checkable);

    // The equalizer button opens its window from the keyboard as well.
    auto *frame = rig.frame<MainFrame>();
    QWidget *eqBtn = frame->findChild<QWidget *>(QStringLiteral("eqBtn"));
    eqBtn->setFocus(Qt::TabFocusReason);
    // Key_Enter is the keypad Enter, checked apart from Return.
    QTest::keyClick(eqBtn, Qt::Key_Enter);
    QVERIFY(frame->equalizer());
    QVERIFY(frame->equalizer()->isVisible());
}

void tst_Accessibility::escapeClosesSecondaryWindows_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("which");
    QTest::newRow("echo dialog") << "K8"
                                 << "echo";
    QTest::newRow("equalizer") << "default"
                               << "equalizer";
    QTest::newRow("quit dialog") << "K8"
                                 << "quit";
    QTest::newRow("update dialog") << "K8"
                                   << "update";
}

void tst_Accessibility::escapeClosesSecondaryWindows()
{
    QFETCH(QString, model);
    QFETCH(QString, which);
    Rig rig(model);
    QVERIFY(activate(rig.window.get()));
    QWidget *window = rig.open(which);
    QVERIFY(activate(window));
    // Escape goes to whatever holds focus in the dialog, as a user's key would.
    QTest::keyClick(keyTarget(window), Qt::Key_Escape);
    QVERIFY(!window->isVisible());
    // Closing a secondary window must not quit the program.
    QVERIFY(rig.exitCodes.isEmpty());
    // The keyboard is back with the main window, not nowhere.
    QTRY_COMPARE(QApplication::activeWindow(), rig.window.get());
}

void tst_Accessibility::enterConfirms_data()
{
    QTest::addColumn<QString>("question");
    QTest::newRow("quit") << "quit";
    QTest::newRow("store as defaults") << "defaults";
}

// Enter answers yes: the quit question ends the program, the defaults
// question stores the adapter's settings. Escape answers no, and the next
// time the question opens Enter is yes again, wherever the keyboard left it.
void tst_Accessibility::enterConfirms()
{
    QFETCH(QString, question);
    Rig rig(QStringLiteral("K8"));
    QVERIFY(activate(rig.window.get()));
    // Both questions use a dialog: quit comes from the rig, the defaults question from the K8
    // frame's slot, which opens a QuitDialog.
    const auto ask = [&]() -> QWidget * {
        if (question == QLatin1String("quit"))
            return rig.open(question);
        // The slot is invoked by name through the meta-object system.
        QMetaObject::invokeMethod(rig.frame<MainFrameK8>(), "on_defaultBtn_clicked");
        return rig.frame<MainFrameK8>()->findChild<QuitDialog *>();
    };
    QWidget *dialog = ask();
    QVERIFY(dialog);
    QVERIFY(activate(dialog));
    QVERIFY(!dialog->accessibleDescription().isEmpty());
    // One Tab moves from the default button to Cancel, so the later check shows the default button
    // is restored.
    QTest::keyClick(keyTarget(dialog), Qt::Key_Tab);
    QCOMPARE(keyTarget(dialog)->objectName(), QStringLiteral("cancelBtn"));
    QTest::keyClick(keyTarget(dialog), Qt::Key_Escape);
    QVERIFY(!dialog->isVisible());
    QVERIFY(rig.exitCodes.isEmpty());
    // Answering no must not store anything on the device.
    QCOMPARE(rig.sim.storeCount(), 0);

    // The same dialog object is reused, and its focus must start on OK again even though it was
    // left on Cancel.
    QCOMPARE(ask(), dialog);
    QVERIFY(activate(dialog));
    QCOMPARE(keyTarget(dialog)->objectName(), QStringLiteral("okBtn"));
    QTest::keyClick(keyTarget(dialog), Qt::Key_Return);
    if (question == QLatin1String("quit")) {
        QCOMPARE(rig.exitCodes, QList<int> { 0 });
    } else {
        QVERIFY(!dialog->isVisible());
        // Retried because the store command may reach the simulated device after the key press has
        // returned.
        QTRY_COMPARE(rig.sim.storeCount(), 1);
    }
}

// Band switch, filter type and gain of the equalizer by keys alone.
void tst_Accessibility::equalizerFieldsByKeyboard()
{
    Rig rig(QStringLiteral("default"));
    QVERIFY(activate(rig.window.get()));
    auto *eq = qobject_cast<Equalizer *>(rig.open(QStringLiteral("equalizer")));
    QVERIFY(activate(eq));
    auto *band = eq->findChild<BandButton *>();
    band->setFocus(Qt::TabFocusReason);
    // The band is first made sure to be off, whatever its start state, so the focus policy check
    // below is predictable.
    if (band->state())
        QTest::keyClick(band, Qt::Key_Space);
    QVERIFY(!band->state());
    auto *type = eq->findChild<CustomComboBox *>();
    // While the band is off the filter type cannot take focus.
    QCOMPARE(type->focusPolicy(), Qt::NoFocus);
    QTest::keyClick(band, Qt::Key_Space);
    QVERIFY(band->state());

    // Once the band is on, Tab moves from the band switch to its filter type.
    QTest::keyClick(band, Qt::Key_Tab);
    QCOMPARE(QApplication::focusWidget(), type);
    const int before = type->current();
    QTest::keyClick(type, Qt::Key_Down);
    QVERIFY(type->current() != before);
    QAccessibleInterface *iface = QAccessible::queryAccessibleInterface(type);
    QCOMPARE(iface->role(), QAccessible::ComboBox);
    QCOMPARE(iface->text(QAccessible::Value), type->currentText());
    QTest::keyClick(type, Qt::Key_Up);
    QCOMPARE(type->current(), before);

    QTest::keyClick(type, Qt::Key_Tab);
    auto *gain = type->parentWidget()->findChild<CustomSpinBox *>(QStringLiteral("gainBox"));
    // The spin box takes focus through its inner line edit, so the keys are sent there.
    QCOMPARE(QApplication::focusWidget(), gain->valueEdit);
    const double was = gain->value();
    QTest::keyClick(gain->valueEdit, Qt::Key_Up);
    // Up and Down move the gain by exactly one step and back.
    QCOMPARE(gain->value(), was + gain->singleStep());
    QTest::keyClick(gain->valueEdit, Qt::Key_Down);
    QCOMPARE(gain->value(), was);
}

// The preset list opens, chooses and closes by keys, and gives the keyboard
// back to its arrow.
void tst_Accessibility::presetListByKeyboard()
{
    Rig rig(QStringLiteral("K8"));
    QVERIFY(activate(rig.window.get()));
    auto *name = rig.window->findChild<CustomMenu *>(QStringLiteral("custom"));
    auto *list = rig.window->findChild<CustomListView *>();
    QWidget *arrow = name->arrowButton();
    arrow->setFocus(Qt::TabFocusReason);
    // Space on the arrow opens the list and moves focus into its view.
    QTest::keyClick(arrow, Qt::Key_Space);
    QVERIFY(list->isVisible());
    QCOMPARE(QApplication::focusWidget(), list->view());
    QTest::keyClick(list->view(), Qt::Key_Escape);
    QVERIFY(!list->isVisible());
    QCOMPARE(QApplication::focusWidget(), arrow);

    // Down then Return picks the entry after the current one, which needs at least two presets.
    const int before = list->currentIndex();
    QTest::keyClick(arrow, Qt::Key_Return);
    QVERIFY(list->isVisible());
    QTest::keyClick(list->view(), Qt::Key_Down);
    QTest::keyClick(list->view(), Qt::Key_Return);
    QVERIFY(!list->isVisible());
    // Choosing an entry updates the shown name and gives focus back to the arrow.
    QCOMPARE(list->currentIndex(), before + 1);
    QCOMPARE(name->text(), list->currentText());
    QCOMPARE(QApplication::focusWidget(), arrow);

    // F2 renames the preset in place; Enter keeps the new name.
    QTest::keyClick(arrow, Qt::Key_F2);
    // F2 opens a line edit inside the menu that takes the focus.
    auto *edit = name->findChild<QLineEdit *>();
    QCOMPARE(QApplication::focusWidget(), edit);
    // Typed into the edit and confirmed with Return, the new name shows both in the menu and in
    // the list.
    QTest::keyClicks(edit, QStringLiteral("Night"));
    QTest::keyClick(edit, Qt::Key_Return);
    QCOMPARE(name->text(), QStringLiteral("Night"));
    QCOMPARE(list->currentText(), QStringLiteral("Night"));
    QCOMPARE(QApplication::focusWidget(), arrow);
}

// Expands to a main() that builds a QApplication, as the widgets need, and runs every private slot
// as a test.
QTEST_MAIN(tst_Accessibility)
#include "tst_accessibility.moc"
