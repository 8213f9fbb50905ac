#include "app/startup.h"

#include <QApplication>
#include <QFontDatabase>
#include <QtTest>

namespace {
QStringList warnings;
void keepWarnings(QtMsgType type, const QMessageLogContext &, const QString &message)
{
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
    const QtMessageHandler testHandler = qInstallMessageHandler(keepWarnings);
    auto *app = qobject_cast<QApplication *>(QCoreApplication::instance());
    Startup::applyLook(app);
    Startup::applyLook(app);
    QVERIFY(!app->styleSheet().isEmpty());
    QVERIFY(QFontDatabase().families().contains(app->font().family()));

    // Only the warning about by-name slots without a form object is dropped.
    Orphan orphan;
    QMetaObject::connectSlotsByName(&orphan);
    qWarning("other warning");
    qInstallMessageHandler(testHandler);
    QCOMPARE(warnings, QStringList { QStringLiteral("other warning") });

    QWidget window;
    Startup::prepareMainWindow(&window, QStringLiteral("Veltrix Gaming Audio"));
    QVERIFY(window.windowFlags().testFlag(Qt::FramelessWindowHint));
    QVERIFY(window.windowFlags().testFlag(Qt::WindowTitleHint));
    QCOMPARE(window.windowTitle(), QStringLiteral("Veltrix Gaming Audio"));
    QVERIFY(!window.windowIcon().isNull());
}

QTEST_MAIN(tst_Startup)
#include "tst_startup.moc"
