/*
 * Tests the start-up helpers: finding the program's directory from argv[0], applying the
 * application look, preparing the frameless main window, and choosing where a window of a given
 * size goes in a screen's available area. The data-driven rows exercise pure functions. The window
 * tests show a real widget and wait for it to be exposed. The warning check installs its
 * collecting handler before the look is applied and restores the previous handler afterwards, so
 * the test sees only the warnings that get through the look's filtering.
 */
#include "app/startup.h"

#include <QApplication>
#include <QFontDatabase>
#include <QScreen>
#include <QtTest>

namespace {
// Warnings collected while keepWarnings is installed; only the look test reads this list.
QStringList warnings;
void keepWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    // Only warnings are kept, so debug and info output from start-up stays out of the comparison.
    if (type == QtWarningMsg)
        warnings << message;
}

// A by-name slot without a form object, as the frames' preset slots are.
class Orphan : public QObject {
    Q_OBJECT

public slots:
    void on_useBtn_clicked() { }
};
} // namespace

class tst_Startup : public QObject {
    Q_OBJECT

private slots:
    void appDir_data();
    void appDir();
    void appliesLookAndWindowFlags();
    void placement_data();
    void placement();
    void windowStaysReachable();
};

void tst_Startup::appDir_data()
{
    QTest::addColumn<QString>("argv0");
    QTest::addColumn<QString>("dir");
    QTest::newRow("absolute") << "/usr/bin/veltrix-gaming-audio"
                              << "/usr/bin/";
    QTest::newRow("relative") << "build/app/veltrix-gaming-audio"
                              << "build/app/";
    QTest::newRow("blanks") << "/opt/My Apps/veltrix-gaming-audio"
                            << "/opt/My Apps/";
    // A bare name has no slash, so the fallback directory is used with a slash appended:
    // "/exe/dir" gives "/exe/dir/".
    QTest::newRow("bare name through PATH") << "veltrix-gaming-audio"
                                            << "/exe/dir/";
    // Everything up to and including the last slash is kept, so a program at the root gives just
    // "/".
    QTest::newRow("root") << "/veltrix-gaming-audio"
                          << "/";
}

void tst_Startup::appDir()
{
    QFETCH(QString, argv0);
    QFETCH(QString, dir);
    QCOMPARE(Startup::appDirFromArgv0(argv0, QStringLiteral("/exe/dir")), dir);
}

void tst_Startup::appliesLookAndWindowFlags()
{
    // Installed before applyLook, so a handler the look sets up that passes messages on hands them
    // here.
    const QtMessageHandler testHandler = qInstallMessageHandler(keepWarnings);
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    Startup::applyLook(app);
    // Calling it a second time must still leave a stylesheet and an installed font family in
    // place.
    Startup::applyLook(app);
    QVERIFY(!app->styleSheet().isEmpty());
    // The font's family must be one the font database knows, not a name that would fall back to
    // another font.
    QVERIFY(QFontDatabase().families().contains(app->font().family()));

    // Only the warning about by-name slots without a form object is dropped.
    Orphan orphan;
    // Orphan has no child named useBtn, so this makes Qt warn about an unmatched slot; that
    // warning must not reach the list.
    QMetaObject::connectSlotsByName(&orphan);
    qWarning("other warning");
    qInstallMessageHandler(testHandler);
    QCOMPARE(warnings, QStringList { QStringLiteral("other warning") });

    QWidget window;
    Startup::prepareMainWindow(&window, QStringLiteral("Veltrix Gaming Audio"));
    QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(window.windowFlags().testFlag(Qt::WindowTitleHint));
    QCOMPARE(window.windowTitle(), QStringLiteral("Veltrix Gaming Audio"));
    // The icon comes once the window has painted.
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    // The macro polls, since the icon is set after the first paint rather than by
    // prepareMainWindow.
    QTRY_VERIFY(!window.windowIcon().isNull());
}

void tst_Startup::placement_data()
{
    QTest::addColumn<QRect>("available");
    QTest::addColumn<QPoint>("topLeft");
    // The window is 900 x 700 throughout.
    QTest::newRow("fits: centred") << QRect(0, 0, 1920, 1080) << QPoint(510, 190);
    // Centring counts from the area's offset: 64 + (1856 - 900) / 2 = 542 and 32 + (1048 - 700) /
    // 2 = 206.
    QTest::newRow("fits beside a panel") << QRect(64, 32, 1856, 1048) << QPoint(542, 206);
    QTest::newRow("exactly fits") << QRect(10, 20, 900, 700) << QPoint(10, 20);
    // 700 is more than 573, so the top aligns with the area's top at 27, while x still centres:
    // (1366 - 900) / 2 = 233.
    QTest::newRow("too short: top edge on screen") << QRect(0, 27, 1366, 573) << QPoint(233, 27);
    QTest::newRow("1920 x 1080 at scale 2") << QRect(0, 0, 960, 540) << QPoint(30, 0);
    // 900 is wider than 800, so the right edges line up: 0 + 800 - 900 = -100, keeping the
    // top-right buttons on screen.
    QTest::newRow("too narrow: right edge on screen") << QRect(0, 0, 800, 600) << QPoint(-100, 0);
    // Right alignment uses the screen's own offset: 1920 + 640 - 900 = 1660.
    QTest::newRow("second screen to the right") << QRect(1920, 0, 640, 480) << QPoint(1660, 0);
}

void tst_Startup::placement()
{
    QFETCH(QRect, available);
    QFETCH(QPoint, topLeft);
    QCOMPARE(Startup::placement(QSize(900, 700), available), topLeft);
}

// Run also at QT_SCALE_FACTOR=2 (tst_startup_scaled), where the offscreen
// screen is smaller than the window both ways.
void tst_Startup::windowStaysReachable()
{
    QWidget window;
    window.setFixedSize(900, 700);
    Startup::prepareMainWindow(&window, QStringLiteral("Veltrix Gaming Audio"));
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    const QRect available = window.screen()->availableGeometry();
    const QRect frame = window.frameGeometry();
    // The title row's top edge and the minimise and close buttons (the top
    // right 75 x 24) are on screen.
    QVERIFY(frame.top() >= available.top());
    // The top must also lie above the available bottom, so the title row is not pushed off the
    // screen.
    QVERIFY(frame.top() < available.bottom());
    // QRect::right() is left + width - 1, so starting at right() - 74 makes the 75-wide strip end
    // exactly at the frame's right edge.
    const QRect buttons(frame.right() - 74, frame.top(), 75, 24);
    QVERIFY2(available.contains(buttons),
        qPrintable(QStringLiteral("buttons at %1,%2 outside %3 x %4")
                       .arg(buttons.x())
                       .arg(buttons.y())
                       .arg(available.width())
                       .arg(available.height())));
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
