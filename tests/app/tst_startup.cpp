#include "app/startup.h"

#include <QApplication>
#include <QFontDatabase>
#include <QLoggingCategory>
#include <QtTest>

class tst_Startup : public QObject {
    Q_OBJECT

private slots:
    void appDir_data();
    void appDir();
    void appliesLookAndWindowFlags();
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
    QTest::newRow("bare name through PATH") << "veltrix-gaming-audio"
                                            << "/exe/dir/";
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
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    Startup::applyLook(app);
    QVERIFY(!app->styleSheet().isEmpty());
    QVERIFY(QFontDatabase().families().contains(app->font().family()));
    // Only the by-name slot warnings are silenced.
    QVERIFY(!QLoggingCategory("qt.core.qmetaobject.connectslotsbyname").isWarningEnabled());
    QVERIFY(QLoggingCategory("qt.core.qobject.connect").isWarningEnabled());
    QVERIFY(QLoggingCategory::defaultCategory()->isWarningEnabled());

    QWidget window;
    Startup::prepareMainWindow(&window, QStringLiteral("Veltrix Gaming Audio"));
    QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(window.windowFlags().testFlag(Qt::WindowTitleHint));
    QCOMPARE(window.windowTitle(), QStringLiteral("Veltrix Gaming Audio"));
    QVERIFY(!window.windowIcon().isNull());
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
