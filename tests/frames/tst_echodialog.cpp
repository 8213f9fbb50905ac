/*
 * Drives an EchoDialog against a simulated adapter. init() builds a fresh FrameFixture per case
 * and seeds the echo register; startDialog() then starts the device and shows the dialog, so a
 * case that needs other device state sets it on the simulator first. Checks compare the dialog's
 * getters and labels with the register word and with the writes the simulator logged. Together
 * they confirm that device reports and program setters write nothing, and that user gestures do
 * write.
 */
#include "framefixture.h"

#include "frames/echodialog.h"
#include "resources/resources.h"
#include "tests/formchild.h"

#include <QLabel>
#include <QtTest>

namespace {
// Packs an echo word the way the tests expect it: the ratio's low seven bits from bit 17 up, and
// half the delay in the low bits. For -12 dB and 40 ms, -12 & 0x7F is 116, so the word is (116 <<
// 17) | 20.
quint32 echoRegister(int ratio, int delay)
{
    return (static_cast<quint32>(ratio & 0x7F) << 17) | static_cast<quint32>(delay / 2);
}
} // namespace

class tst_EchoDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initVeltrixResources(); }
    void init();
    void cleanup();

    void followsDevice();
    void heldDelayIsEven();
    void delayLimit_data();
    void delayLimit();
    void outOfRangeSettersIgnored();
    void keyboardRatioWrites();
    void dragsWithLeftButtonOnly();

private:
    // Not in init(): delayLimit sets the limit before the first report.
    bool startDialog();
    QSlider *slider(const char *name) const
    {
        return FORM_CHILD(QSlider, m_dialog, QLatin1String(name));
    }
    QString label(const char *name) const
    {
        return FORM_CHILD(QLabel, m_dialog, QLatin1String(name))->text();
    }

    // f owns the device and store; m_owner owns the dialog through Qt parenting, so m_dialog is
    // never deleted directly.
    std::unique_ptr<FrameFixture> f;
    std::unique_ptr<QWidget> m_owner;
    EchoDialog *m_dialog = nullptr;
};

void tst_EchoDialog::init()
{
    f = std::make_unique<FrameFixture>();
    // Seeded with -12 dB and 40 ms; startDialog() waits for that ratio to know the first report
    // has reached the dialog.
    f->sim.setRegisterValue(Register::Echo, echoRegister(-12, 40));
}

void tst_EchoDialog::cleanup()
{
    // The dialog goes before the device and store it points at.
    m_owner.reset();
    f.reset();
}

bool tst_EchoDialog::startDialog()
{
    if (!f->start())
        return false;
    m_owner = std::make_unique<QWidget>();
    m_dialog = new EchoDialog(m_owner.get(), f->device.get(), f->store.get());
    m_dialog->show();
    // Both must hold: the first report has arrived and the window is exposed, so later mouse
    // events reach it.
    return QTest::qWaitFor([this] { return m_dialog->ratio() == -12; })
        && QTest::qWaitForWindowExposed(m_dialog);
}

void tst_EchoDialog::followsDevice()
{
    QVERIFY(startDialog());
    QTRY_COMPARE(m_dialog->delay(), 40);
    QCOMPARE(label("dbvLabel"), QStringLiteral("-12"));
    QCOMPARE(label("msvLabel"), QStringLiteral("40"));
    QCOMPARE(FORM_CHILD(QLabel, m_dialog, QStringLiteral("devLabel"))->text(),
        QStringLiteral("Echo Setting"));

    // Followed while hidden too.
    m_dialog->hide();
    // A report changing both fields must update the dialog even though it is hidden.
    f->sim.setRegisterValue(Register::Echo, echoRegister(-30, 120));
    QTRY_COMPARE(m_dialog->delay(), 120);
    QCOMPARE(m_dialog->ratio(), -30);
    QCOMPARE(label("dbvLabel"), QStringLiteral("-30"));
    QVERIFY(f->nothingWritten());
}

void tst_EchoDialog::heldDelayIsEven()
{
    QVERIFY(startDialog());
    QTRY_COMPARE(m_dialog->delay(), 40);
    QSlider *delay = slider("delaySlider");
    pressHandle(delay);
    QVERIFY(delay->isSliderDown());
    // Where a drag puts the handle, as the slider's own mouse handling does.
    delay->setSliderPosition(15);
    // The label shows the held position rounded down to even: 15 becomes 14.
    QCOMPARE(label("msvLabel"), QStringLiteral("14"));
    releaseHandle(delay);
    // On release, 14 ms is written as half, so the low byte becomes 7, and there is exactly one
    // write rather than one per position.
    QTRY_COMPARE(f->sim.registerValue(Register::Echo) & 0xFF, 7u);
    const auto commands = f->commands();
    QCOMPARE(commands.size(), 1);
    QCOMPARE(commands.first().value & 0xFF, 7u);
}

void tst_EchoDialog::delayLimit_data()
{
    QTest::addColumn<int>("limit");
    QTest::addColumn<int>("maximum");
    // A limit of 0 means none was reported and the full 510 ms range stays; 300 caps the slider at
    // 300.
    QTest::newRow("none reported") << 0 << 510;
    QTest::newRow("300 ms") << 300 << 300;
}

void tst_EchoDialog::delayLimit()
{
    QFETCH(int, limit);
    QFETCH(int, maximum);
    // Set before start() so the limit comes with the first report.
    f->sim.setEchoDelayLimit(limit);
    QVERIFY(startDialog());
    QTRY_COMPARE(slider("delaySlider")->maximum(), maximum);
}

void tst_EchoDialog::outOfRangeSettersIgnored()
{
    QVERIFY(startDialog());
    QTRY_COMPARE(m_dialog->delay(), 40);
    // Per the comparisons below, a 0 ratio and delays of 600 and -2 are each rejected, leaving
    // both values unchanged.
    m_dialog->setRatio(0);
    m_dialog->setDelay(600);
    m_dialog->setDelay(-2);
    QCOMPARE(m_dialog->ratio(), -12);
    QCOMPARE(m_dialog->delay(), 40);
    // -60 and 510 are still accepted, and programmatic sets write nothing.
    m_dialog->setRatio(-60);
    m_dialog->setDelay(510);
    QCOMPARE(m_dialog->ratio(), -60);
    QCOMPARE(m_dialog->delay(), 510);
    QCOMPARE(label("msvLabel"), QStringLiteral("510"));
    QVERIFY(f->nothingWritten());
}

void tst_EchoDialog::keyboardRatioWrites()
{
    QVERIFY(startDialog());
    QSlider *ratio = slider("ratioSlider");
    ratio->setFocus();
    // One step right moves -12 to -11; being user input, it is written with the delay kept at 40.
    QTest::keyClick(ratio, Qt::Key_Right);
    QCOMPARE(ratio->value(), -11);
    QCOMPARE(label("dbvLabel"), QStringLiteral("-11"));
    QTRY_COMPARE(f->sim.registerValue(Register::Echo), echoRegister(-11, 40));

    // A value the program sets shows in the label and is not written.
    QTRY_COMPARE(f->device->pendingWriteCount(), 0);
    // The log is cleared so that nothingWritten() counts only what follows.
    f->sim.clearRequests();
    m_dialog->setRatio(-30);
    QCOMPARE(label("dbvLabel"), QStringLiteral("-30"));
    QVERIFY(f->nothingWritten());
    // A report of the unchanged device word puts the slider back to -11, the register's value,
    // replacing the program's -30.
    emit f->device->settingChanged(Register::Echo);
    QCOMPARE(ratio->value(), -11);
    QVERIFY(f->nothingWritten());
}

void tst_EchoDialog::dragsWithLeftButtonOnly()
{
    QVERIFY(startDialog());
    m_dialog->move(100, 100);
    const QPoint start = m_dialog->frameGeometry().topLeft();
    const QPoint inside(450, 150);

    // Press, move and release are sent directly so that the button is the only difference between
    // the two drags; the global position moves by the same 30,20 as the local one.
    const auto drag = [this, inside](Qt::MouseButton button) {
        QMouseEvent press(QEvent::MouseButtonPress, inside, m_dialog->mapToGlobal(inside), button,
            button, Qt::NoModifier);
        QApplication::sendEvent(m_dialog, &press);
        const QPoint to = inside + QPoint(30, 20);
        QMouseEvent move(QEvent::MouseMove, to, m_dialog->mapToGlobal(inside) + QPoint(30, 20),
            Qt::NoButton, button, Qt::NoModifier);
        QApplication::sendEvent(m_dialog, &move);
        QMouseEvent release(QEvent::MouseButtonRelease, to,
            m_dialog->mapToGlobal(inside) + QPoint(30, 20), button, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(m_dialog, &release);
    };
    // A right-button drag must leave the window where it was.
    drag(Qt::RightButton);
    QCOMPARE(m_dialog->frameGeometry().topLeft(), start);
    // A left-button drag moves the window by the mouse's offset.
    drag(Qt::LeftButton);
    QCOMPARE(m_dialog->frameGeometry().topLeft(), start + QPoint(30, 20));
}

QTEST_MAIN(tst_EchoDialog)
#include "tst_echodialog.moc"
