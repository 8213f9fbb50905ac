/*
 * Tests a demo session that hands the main window its whole environment: a simulated adapter, a
 * simulated boot loader and a hand-operated notifier. One test checks that an unknown model name
 * yields no session while "default" does. Another drives a firmware update from the update button
 * through the confirmation to success, then checks what the boot loader received and that the
 * adapter returns. The last checks that a serial port the session's boot-loader predicate rejects
 * opens no dialog. Each test builds its own session and window, so nothing carries over between
 * them.
 */
#include "app/mainwindow.h"
#include "demo/demosession.h"
#include "device/device.h"
#include "platform/devicenotifier.h"
#include "resources/resources.h"
#include "simulator/bootloader/simulatedbootloader.h"
#include "simulator/hiddevice/simulateddevice.h"
#include "update/firmwaredownloader.h"
#include "update/updatedialog.h"
#include "widgets/quitdialog.h"
#include "tests/formchild.h"

#include <QFile>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

class tst_DemoSession : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initVeltrixResources(); }
    void refusesUnknownModels();
    void firmwareUpdateRunsEndToEnd();
    void portsOtherThanTheBootLoadersAreIgnored();
};

void tst_DemoSession::refusesUnknownModels()
{
    DemoSession::Options options;
    options.model = QStringLiteral("no such model");
    QVERIFY(!DemoSession::create(options));
    options.model = QStringLiteral("default");
    QVERIFY(DemoSession::create(options));
}

void tst_DemoSession::firmwareUpdateRunsEndToEnd()
{
    std::unique_ptr<DemoSession> session = DemoSession::create(DemoSession::Options());
    QVERIFY(session);
    MainWindow window(session->environment());
    QVERIFY(window.deviceLink()->isOnline());

    QTemporaryDir dir;
    // The space in the name is deliberate: the boot loader must later report exactly this name, so
    // it has to pass through unchanged.
    const QString path = dir.filePath(QStringLiteral("firmware v2.bin"));
    // A byte pattern rather than a constant fill, so a dropped, repeated or reordered block
    // changes what the boot loader receives. For example, byte 3 is 21 and byte 40 is 280 & 0xFF =
    // 24.
    QByteArray image(2500, '\0');
    for (int i = 0; i < image.size(); ++i)
        image[i] = char((i * 7) & 0xFF);
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(image);
    file.close();

    // The slot is private, so it is invoked by name through the meta-object system.
    QMetaObject::invokeMethod(&window, "on_updateBtn_clicked");
    UpdateDialog *dialog = window.currentUpdateDialog();
    QVERIFY(dialog);
    // Loading through the downloader skips the file dialog; the result must be Loaded before the
    // burn is asked for.
    QCOMPARE(dialog->downloader()->loadImageFile(path), FirmwareDownloader::Loaded);
    dialog->on_updateBtn_clicked();
    // The user says yes to the question that names the file.
    QVERIFY(dialog->confirmation() && dialog->confirmation()->isVisible());
    QTest::mouseClick(
        FORM_CHILD(QPushButton, dialog->confirmation(), QStringLiteral("okBtn")), Qt::LeftButton);

    // Boot request, the adapter leaves, the boot loader's port is announced
    // and the image goes across.
    QTRY_COMPARE_WITH_TIMEOUT(dialog->updateState(), int(UpdateState::Success), 20000);
    // Success alone is not enough: the window must also have stopped counting the update as
    // running.
    QVERIFY(!window.isUpdateRunning());
    // The simulated adapter has to have seen the boot request, which is what makes it leave.
    QVERIFY(session->device()->bootRequestSeen());
    // Compared byte for byte against the pattern written above.
    QCOMPARE(session->bootLoader()->receivedImage(), image);
    QCOMPARE(session->bootLoader()->receivedFileName(), QStringLiteral("firmware v2.bin"));
    // And the adapter comes back afterwards.
    QTRY_VERIFY_WITH_TIMEOUT(window.deviceLink()->isOnline(), 5000);
    QTRY_VERIFY(window.currentControlFrame());
}

void tst_DemoSession::portsOtherThanTheBootLoadersAreIgnored()
{
    std::unique_ptr<DemoSession> session = DemoSession::create(DemoSession::Options());
    MainWindowEnvironment env = session->environment();
    QVERIFY(env.isBootLoaderPort);
    // An ordinary serial port must not pass the session's boot-loader predicate.
    QVERIFY(!env.isBootLoaderPort(QStringLiteral("/dev/ttyS0")));
    // No dialog yet: an announced port goes nowhere.
    MainWindow window(env);
    session->notifier()->notifySerialPortArrived(QStringLiteral("/dev/ttyS0"));
    // With no update dialog open, the arrival is dropped rather than stored for later.
    QVERIFY(!window.currentUpdateDialog());
}

QTEST_MAIN(tst_DemoSession)
#include "tst_demosession.moc"
