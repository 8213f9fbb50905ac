/*
 * Drives the automatic presets editor through its widgets on a simulated adapter. Each test gets a
 * fresh rig with no rules file and a 100 ms scan, and opens the dialog through the header's
 * autoBtn. Rules are added by filling triggerBox, programBox and presetBox and clicking addBtn.
 * Checks read the dialog's message, the rulesTable rows and the AutoPresets object behind the
 * dialog, whose rules, winner and switches the dialog's controls change.
 */
#include "../dbus/busrig.h"
#include "autofixture.h"

#include "automation/autopresets.h"
#include "frames/autopresetsdialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

// The automatic presets editor in the window on a simulated adapter.
class tst_AutoPresetsDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initVeltrixResources(); }
    void init();
    void cleanup() { m_rig.reset(); }

    void opensFromTheHeaderAndTheTray();
    void badInputIsRefusedWithAMessage_data();
    void badInputIsRefusedWithAMessage();
    void rulesInOrderWithTheWinnerMarked();
    void keyboardAndScreenReader();
    void waylandOffersOnlyRunningAndGameMode();

private:
    AutoPresetsDialog *open();
    // Looks up a widget by object name inside the dialog, so the dialog must already have been
    // opened.
    template <typename T> T *child(const char *name) const
    {
        return m_rig->window->autoPresetsDialog()->findChild<T *>(QLatin1String(name));
    }
    QTableWidget *table() const { return child<QTableWidget>("rulesTable"); }
    void addRule(int trigger, const QString &program, const QString &preset);

    std::unique_ptr<BusRig> m_rig;
};

void tst_AutoPresetsDialog::init()
{
    QFile::remove(AutoPresets::defaultPath());
    m_rig = std::make_unique<BusRig>();
    QTRY_VERIFY_WITH_TIMEOUT(m_rig->ready(), 20000);
    m_rig->window->automaticPresets()->setScanInterval(100);
}

AutoPresetsDialog *tst_AutoPresetsDialog::open()
{
    // Returns null if the window has no autoBtn, which the caller's QVERIFY turns into a failure.
    auto *button = m_rig->window->findChild<QPushButton *>(QStringLiteral("autoBtn"));
    if (!button)
        return nullptr;
    QTest::mouseClick(button, Qt::LeftButton);
    return m_rig->window->autoPresetsDialog();
}

void tst_AutoPresetsDialog::addRule(int trigger, const QString &program, const QString &preset)
{
    // The program box takes free text through setEditText; setCurrentText on the preset box can
    // only pick a text the box already lists.
    child<QComboBox>("triggerBox")->setCurrentIndex(trigger);
    child<QComboBox>("programBox")->setEditText(program);
    child<QComboBox>("presetBox")->setCurrentText(preset);
    QTest::mouseClick(child<QPushButton>("addBtn"), Qt::LeftButton);
}

void tst_AutoPresetsDialog::opensFromTheHeaderAndTheTray()
{
    AutoPresetsDialog *dialog = open();
    QVERIFY(dialog);
    QVERIFY(dialog->isVisible());
    // The header button must carry an accessible name.
    QVERIFY(!m_rig->window->findChild<QPushButton *>(QStringLiteral("autoBtn"))
                 ->accessibleName()
                 .isEmpty());
    dialog->hide();

    // The tray menu of a desktop that has one.
    m_rig.reset();
    SimulatedDevice sim(SimulatedDevice::ProductK8);
    SimulatedTransport transport(&sim);
    MainWindowEnvironment env;
    env.transport = &transport;
    env.notifier = new ManualDeviceNotifier;
    env.checkDriver = false;
    env.exitProcess = [](int) {};
    env.trayAvailable = [] { return true; };
    MainWindow window(env);
    window.show();
    // Minimising with a tray available is expected to produce the tray menu.
    QMetaObject::invokeMethod(&window, "on_minBtn_clicked");
    QVERIFY(window.systemTrayMenu());
    QAction *automatic = nullptr;
    // The action is found by its visible text, ellipsis character included.
    for (QAction *action : window.systemTrayMenu()->actions()) {
        if (action->text() == QStringLiteral("Automatic presets…"))
            automatic = action;
    }
    QVERIFY(automatic);
    automatic->trigger();
    QVERIFY(window.autoPresetsDialog());
    QVERIFY(window.autoPresetsDialog()->isVisible());
}

void tst_AutoPresetsDialog::badInputIsRefusedWithAMessage_data()
{
    // Each row gives a program, a preset and a part of the message expected when the rule is
    // refused.
    QTest::addColumn<QString>("program");
    QTest::addColumn<QString>("preset");
    QTest::addColumn<QString>("says");
    QTest::newRow("empty") << ""
                           << "Custom1"
                           << "must not be empty";
    QTest::newRow("blank") << "   "
                           << "Custom1"
                           << "must not be empty";
    QTest::newRow("path") << "/usr/games/shooter"
                          << "Custom1"
                          << "is a path";
    QTest::newRow("windows path") << "C:\\Games\\Game.exe"
                                  << "Custom1"
                                  << "is a path";
    QTest::newRow("no such preset") << "Shooter"
                                    << "Gone"
                                    << "no preset \"Gone\"";
}

void tst_AutoPresetsDialog::badInputIsRefusedWithAMessage()
{
    QFETCH(QString, program);
    QFETCH(QString, preset);
    QFETCH(QString, says);
    AutoPresetsDialog *dialog = open();
    QVERIFY(dialog);
    // A preset that is not offered can still arrive typed from elsewhere.
    if (child<QComboBox>("presetBox")->findText(preset) < 0)
        child<QComboBox>("presetBox")->addItem(preset);
    addRule(0, program, preset);
    // The failing message is printed if the expected text is missing.
    QVERIFY2(dialog->message().contains(says), qPrintable(dialog->message()));
    QVERIFY(child<QLabel>("messageLabel")->isVisible());
    // A refused rule adds no row and no rule, and writes no rules file.
    QCOMPARE(table()->rowCount(), 0);
    QVERIFY(m_rig->window->automaticPresets()->rules().isEmpty());
    QVERIFY(!QFile::exists(AutoPresets::defaultPath()));

    // A good rule clears the message.
    addRule(0, QStringLiteral("Shooter.exe"), QStringLiteral("Custom1"));
    QCOMPARE(dialog->message(), QString());
    QCOMPARE(table()->rowCount(), 1);
}

void tst_AutoPresetsDialog::rulesInOrderWithTheWinnerMarked()
{
    bool saved = false;
    // The callback must have run before savePreset returns, since saved is checked right after.
    // Custom2 now holds values, while Custom3 was never saved in this rig.
    m_rig->control()->savePreset(
        QStringLiteral("Custom2"), [&](const AdapterControl::Outcome &) { saved = true; });
    QVERIFY(saved);
    AutoPresetsDialog *dialog = open();
    QVERIFY(dialog);
    QVERIFY(child<QLabel>("orderNote")->text().contains(QStringLiteral("First match wins")));
    addRule(0, QStringLiteral("DialogChat"), QStringLiteral("Custom2"));
    addRule(0, QStringLiteral("DialogShooter"), QStringLiteral("Custom2"));
    addRule(0, QStringLiteral("DialogShooter"), QStringLiteral("Custom3"));
    QCOMPARE(table()->rowCount(), 3);
    // Column 2 holds the program, column 4 the status and column 1 is bold for the winner.
    QCOMPARE(table()->item(1, 2)->text(), QStringLiteral("DialogShooter"));
    // Custom3 holds no saved values: shown broken.
    QVERIFY(table()->item(2, 4)->text().startsWith(QStringLiteral("Broken")));

    NamedProcesses processes;
    processes.startCopy(QStringLiteral("DialogShooter"));
    QTRY_VERIFY_WITH_TIMEOUT(
        table()->item(1, 4)->text().startsWith(QStringLiteral("In use")), 5000);
    QVERIFY(table()->item(1, 1)->font().bold());
    QVERIFY(!table()->item(0, 1)->font().bold());

    // Moving the rule up keeps it the one in use, now first.
    table()->selectRow(1);
    // Up is enabled for row 1 and disabled once the rule reaches the top.
    QVERIFY(child<QPushButton>("upBtn")->isEnabled());
    QTest::mouseClick(child<QPushButton>("upBtn"), Qt::LeftButton);
    QCOMPARE(table()->item(0, 2)->text(), QStringLiteral("DialogShooter"));
    QTRY_VERIFY(table()->item(0, 4)->text().startsWith(QStringLiteral("In use")));
    QVERIFY(!child<QPushButton>("upBtn")->isEnabled());

    // Switched off by its check box, the next rule for the program would
    // win, but it is broken: none is in use.
    table()->item(0, 0)->setCheckState(Qt::Unchecked);
    QTRY_VERIFY(!m_rig->window->automaticPresets()->rules().at(0).enabled);
    QTRY_COMPARE(m_rig->window->automaticPresets()->winner(), -1);

    // The master switch.
    child<QCheckBox>("masterSwitch")->setChecked(false);
    QVERIFY(!m_rig->window->automaticPresets()->isEnabled());
    child<QCheckBox>("notifySwitch")->setChecked(false);
    QVERIFY(!m_rig->window->automaticPresets()->notificationsOn());
}

void tst_AutoPresetsDialog::keyboardAndScreenReader()
{
    AutoPresetsDialog *dialog = open();
    QVERIFY(dialog);
    addRule(0, QStringLiteral("DialogOne"), QStringLiteral("Custom1"));
    addRule(0, QStringLiteral("DialogTwo"), QStringLiteral("Custom1"));
    // Every control is reachable by Tab and has a name a screen reader says.
    for (QWidget *w : dialog->findChildren<QWidget *>()) {
        if (!w->isVisibleTo(dialog) || !(w->focusPolicy() & Qt::TabFocus)
            || qobject_cast<QLineEdit *>(w))
            continue;
        const auto *button = qobject_cast<QAbstractButton *>(w);
        QVERIFY2(!w->accessibleName().isEmpty() || (button && !button->text().isEmpty()),
            qPrintable(w->objectName()));
    }
    // Alt+Up moves the selected rule, Delete removes it.
    table()->setFocus();
    table()->selectRow(1);
    // DialogTwo moves to index 0 and stays selected, so Delete removes it and leaves DialogOne.
    QTest::keyClick(table(), Qt::Key_Up, Qt::AltModifier);
    QCOMPARE(m_rig->window->automaticPresets()->rules().at(0).program, QStringLiteral("DialogTwo"));
    QTest::keyClick(table(), Qt::Key_Delete);
    QCOMPARE(m_rig->window->automaticPresets()->rules().size(), 1);
    QCOMPARE(m_rig->window->automaticPresets()->rules().at(0).program, QStringLiteral("DialogOne"));
}

void tst_AutoPresetsDialog::waylandOffersOnlyRunningAndGameMode()
{
    // The old values are kept so they can be put back; with WAYLAND_DISPLAY set, the Front trigger
    // is not offered and only two choices remain.
    const QByteArray wayland = qgetenv("WAYLAND_DISPLAY");
    const QByteArray display = qgetenv("DISPLAY");
    qputenv("DISPLAY", ":0");
    qputenv("WAYLAND_DISPLAY", "wayland-0");
    AutoPresetsDialog *dialog = open();
    QVERIFY(dialog);
    QComboBox *trigger = child<QComboBox>("triggerBox");
    QCOMPARE(trigger->count(), 2);
    QVERIFY(child<QLabel>("frontNote")->isVisible());
    // And a script asking for it is told why not.
    QVERIFY(!m_rig->window->automaticPresets()
                 ->add({ AutoRule::Trigger::Front, QStringLiteral("x"), QStringLiteral("Custom1"),
                     true })
                 .isEmpty());

    // qputenv with a null value would leave an empty variable, so a variable that was absent
    // before is unset instead.
    qputenv("WAYLAND_DISPLAY", wayland);
    if (wayland.isNull())
        qunsetenv("WAYLAND_DISPLAY");
    qputenv("XDG_SESSION_TYPE", "x11");
    // refresh reads the environment again; as an X11 session the box offers three triggers and the
    // note hides.
    dialog->refresh();
    QCOMPARE(trigger->count(), 3);
    QVERIFY(!child<QLabel>("frontNote")->isVisible());
    qputenv("DISPLAY", display);
    if (display.isNull())
        qunsetenv("DISPLAY");
}

QTEST_MAIN(tst_AutoPresetsDialog)
#include "tst_autopresetsdialog.moc"
