#include "app/startup.h"

#include <QApplication>
#include <QFile>
#include <QWidget>
#include <QtTest>

// The program draws with the raster engine only; on X the platform plugin
// must not load its GL integration (libGL's driver and with it LLVM), not at
// start and not when the first window appears, which is when the xcb plugin
// decides. Run on an X server of the test's own.
class tst_GlStack : public QObject {
    Q_OBJECT

private slots:
    void leftOutOnX();
};

void tst_GlStack::leftOutOnX()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        QSKIP("needs an X server");
    QWidget window;
    window.resize(200, 100);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));

    QFile maps(QStringLiteral("/proc/self/maps"));
    QVERIFY(maps.open(QIODevice::ReadOnly));
    const QByteArray mapped = maps.readAll();
    QVERIFY(mapped.contains("libqxcb.so"));
    QVERIFY2(!mapped.contains("xcbglintegrations"), "the GL integration plugin was loaded");
}

int main(int argc, char *argv[])
{
    Startup::beforeApplication();
    QApplication app(argc, argv);
    tst_GlStack test;
    return QTest::qExec(&test, argc, argv);
}

#include "tst_glstack.moc"
