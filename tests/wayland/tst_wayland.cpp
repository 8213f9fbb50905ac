#include "app/mainwindow.h"
#include "demo/demosession.h"
#include "equalizer/equalizer.h"
#include "frames/echodialog.h"
#include "frames/mainframek8.h"
#include "resources/resources.h"

#include <QGuiApplication>
#include <QtTest>

#include <memory>

// The program's frameless windows on a Wayland compositor, where a window
// cannot place itself: run by run-on-weston.sh on a private headless weston.
class tst_Wayland : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void windowsShowAndTakeADrag();
};

void tst_Wayland::initTestCase()
{
    if (QGuiApplication::platformName() != QLatin1String("wayland"))
        QFAIL(
            qPrintable(QStringLiteral("not on Wayland but on \"%1\"; run through run-on-weston.sh")
                           .arg(QGuiApplication::platformName())));
    initVeltrixResources();
}

void tst_Wayland::windowsShowAndTakeADrag()
{
    std::unique_ptr<DemoSession> session = DemoSession::create(DemoSession::Options());
    QVERIFY(session);
    MainWindow window(session->environment());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_VERIFY(qobject_cast<MainFrameK8 *>(window.currentControlFrame()));
    auto *frame = qobject_cast<MainFrameK8 *>(window.currentControlFrame());

    frame->on_eqBtn_clicked();
    QVERIFY(frame->equalizer());
    QVERIFY(QTest::qWaitForWindowExposed(frame->equalizer()));
    frame->on_setBtn_clicked();
    QVERIFY(QTest::qWaitForWindowExposed(frame->echo()));

    // A left-button drag on each: the compositor takes the move, or the
    // window moves itself where it refuses; either way nothing breaks.
    const QList<QWidget *> windows { &window, frame->equalizer(), frame->echo() };
    for (QWidget *w : windows) {
        const QPoint at(6, 6);
        QTest::mousePress(w, Qt::LeftButton, Qt::NoModifier, at);
        QTest::mouseMove(w, at + QPoint(30, 20));
        QTest::mouseRelease(w, Qt::LeftButton, Qt::NoModifier, at + QPoint(30, 20));
        QVERIFY2(w->isVisible(), w->metaObject()->className());
    }
}

QTEST_MAIN(tst_Wayland)
#include "tst_wayland.moc"
