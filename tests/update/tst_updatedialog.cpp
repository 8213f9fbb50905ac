/*
 * Drives the update dialog through its whole flow with Qt Test. Each test gets a fresh dialog from
 * init(), pointed at a temporary directory and given a downloader that finds no serial port;
 * cleanup() deletes it and checks that no busy cursor was left behind. Tests write firmware files
 * into that directory, press buttons the way a user would, and watch the update signal, the state,
 * the status ring's picture and value, the status line and the log. Real downloads run against a
 * SimulatedBootLoader whose port is handed to the downloader's port finder. A table of Failure
 * cases, each set off by provoke(), checks that the status line gives a reason and follows a
 * language change.
 */
#include "app/language.h"
#include "resources/resources.h"
#include "simulator/bootloader/simulatedbootloader.h"
#include "update/firmwaredownloader.h"
#include "update/updatedialog.h"
#include "update/updatesettings.h"
#include "widgets/qroundprogressbar.h"
#include "widgets/quitdialog.h"
#include "tests/formchild.h"

#include <QApplication>
#include <QGraphicsOpacityEffect>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTest>
#include <QLabel>
#include <QTextBlock>
#include <QTextEdit>

namespace {

// Fills a buffer with a fixed byte sequence so a received image can be compared byte for byte with
// the one sent. Byte i is (i*13+5) mod 256: byte 0 is 5, byte 1 is 18, and byte 20 is 265 & 0xFF =
// 9. Because 13 is odd, the sequence repeats only every 256 bytes.
QByteArray pattern(int size)
{
    QByteArray out(size, '\0');
    for (int i = 0; i < size; ++i)
        out[i] = char((i * 13 + 5) & 0xFF);
    return out;
}

// Compares pixels rather than pixmap identity, since the ring holds its own pixmap. A null pixmap
// never matches, so a ring with no picture fails the check.
bool samePicture(const QPixmap &shown, const QString &resource)
{
    return !shown.isNull() && shown.toImage() == QPixmap(resource).toImage();
}

// An image whose chip type field (offset 16, 7 bytes) reads "VT7201".
QByteArray chipImage(int size)
{
    QByteArray image = pattern(size);
    // Seven bytes, the six characters plus a zero byte, replace seven, so the image keeps its
    // size.
    image.replace(16, 7, QByteArray("VT7201\0", 7));
    return image;
}

// A shelled file with nothing inside: marker and a zero length only.
QByteArray emptyShelledFile()
{
    // The 8-byte marker is followed by 4 zero bytes, 12 bytes in all.
    return QByteArray::fromHex("5476588566345748") + QByteArray(4, '\0');
}

// There is one value per row of statusLineSaysWhy_data(), and provoke() turns each value into the
// steps that lead to that failure.
enum class Failure {
    NoFile,
    HandOffRefused,
    NoPort,
    PortWillNotOpen,
    LoaderFallsSilent,
    InstallerFailed,
    EmptyShelledFile
};

} // namespace

// Registers Failure with the meta-type system so QTest::addColumn<Failure> and QFETCH can carry it
// in the data table.
Q_DECLARE_METATYPE(Failure)

class TestUpdateDialog : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void constructedIdle();
    void updateWithoutImageFails();
    void downloadLocksButtons();
    void lockedButtonsAreDimmed();
    void installerExitCode();
    void closeKeepsImage();
    void logLinesAreColoured();
    void statusLineSaysWhy_data();
    void statusLineSaysWhy();
    void confirmationNamesTheImage();
    void refusedFileLeavesNoName();
    void hidingKeepsTheDownloadGoing();

private:
    QPushButton *button(const char *name) const
    {
        return FORM_CHILD(QPushButton, m_dialog, QLatin1String(name));
    }
    QRoundProgressBar *status() const
    {
        return FORM_CHILD(QRoundProgressBar, m_dialog, QStringLiteral("statusView"));
    }
    bool buttonsEnabled() const
    {
        // All three buttons must be enabled; tests check this once a run has ended.
        return button("openBtn")->isEnabled() && button("updateBtn")->isEnabled()
            && button("closeBtn")->isEnabled();
    }
    // While downloading only the window may be hidden: loading and starting
    // are locked.
    bool buttonsLocked() const
    {
        return !button("openBtn")->isEnabled() && !button("updateBtn")->isEnabled()
            && button("closeBtn")->isEnabled();
    }
    // Presses update and answers the confirmation with OK.
    void updateConfirmed()
    {
        QTest::mouseClick(button("updateBtn"), Qt::LeftButton);
        QuitDialog *confirmation = m_dialog->confirmation();
        // The confirmation appears only when an image is loaded, so callers load one first. A
        // failing QVERIFY here returns only from this helper, which is why statusLineSaysWhy()
        // checks QTest::currentTestFailed() after provoke().
        QVERIFY(confirmation && confirmation->isVisible());
        QTest::mouseClick(
            FORM_CHILD(QPushButton, confirmation, QStringLiteral("okBtn")), Qt::LeftButton);
        QVERIFY(confirmation->isHidden());
    }
    void provoke(Failure failure, SimulatedBootLoader &loader);
    QString writeImage(const QByteArray &image)
    {
        // Every call writes the same fixed name. A later image therefore replaces the earlier
        // file, and that name is what the file label and the loader's received file name are
        // compared with.
        const QString path = m_dir.filePath(QStringLiteral("VT7201 fw.bin"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(image);
        return path;
    }

    // Created once for the test object, so all tests share one directory.
    QTemporaryDir m_dir;
    UpdateDialog *m_dialog = nullptr;
};

void TestUpdateDialog::initTestCase()
{
    initVeltrixResources();
}

void TestUpdateDialog::init()
{
    m_dialog = new UpdateDialog(nullptr, nullptr);
    m_dialog->setCheckDriver(false);
    m_dialog->setAppDir(m_dir.path() + QLatin1Char('/'));
    // No port is ever found unless a test swaps in the simulated loader's port. The 300 ms wait
    // keeps the no-port failure quick.
    m_dialog->downloader()->setPortFinder([] { return QStringList(); });
    m_dialog->downloader()->setPortWaitMs(300);
    // Each test starts at the default watchdog; only the silent-loader case shortens it to 300 ms.
    m_dialog->downloader()->setWatchdogMs(FirmwareDownloader::DefaultWatchdogMs);
}

void TestUpdateDialog::cleanup()
{
    delete m_dialog;
    m_dialog = nullptr;
    // A busy cursor left set by a state change would carry into the next test, so every test must
    // end with the override cursor gone.
    QVERIFY(!QApplication::overrideCursor());
}

void TestUpdateDialog::constructedIdle()
{
    QVERIFY(m_dialog->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(m_dialog->updateState(), int(UpdateState::Idle));
    QVERIFY(samePicture(status()->pixmap(), QStringLiteral(":/image/normal.png")));
    QVERIFY(FORM_CHILD(QTextEdit, m_dialog, QStringLiteral("bootInf"))->isHidden());
    QCOMPARE(m_dialog->downloader()->step(), FirmwareDownloader::IdleStep);
}

void TestUpdateDialog::updateWithoutImageFails()
{
    // With no image the update signal is emitted once, with true, and no download starts.
    QSignalSpy update(m_dialog, QOverload<bool>::of(&UpdateDialog::update));
    QTest::mouseClick(button("updateBtn"), Qt::LeftButton);
    QCOMPARE(m_dialog->updateState(), int(UpdateState::Failed));
    QVERIFY(samePicture(status()->pixmap(), QStringLiteral(":/image/fail.png")));
    QVERIFY(buttonsEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(update.size(), 1);
    QCOMPARE(update.at(0).at(0).toBool(), true);
    // The log ends with its own error line, while the status line carries the reason in English.
    QVERIFY(FORM_CHILD(QTextEdit, m_dialog, QStringLiteral("bootInf"))
                ->toPlainText()
                .endsWith(QStringLiteral("[错误信息]  请先打开正确程序文件")));
}

void TestUpdateDialog::downloadLocksButtons()
{
    SimulatedBootLoader loader;
    const QString port = loader.start();
    QVERIFY(!port.isEmpty());
    // The finder hands back the simulated loader's port, so the download reaches it instead of
    // waiting out the 300 ms.
    m_dialog->downloader()->setPortFinder([port] { return QStringList { port }; });
    const QByteArray image = pattern(5000);
    const QString path = writeImage(image);
    m_dialog->loadFile(path);
    QCOMPARE(UpdateSettings::lastFirmwarePath(), path);
    // 5000 bytes give the ring a maximum of 5, and highestProgress must reach that same 5 by the
    // end.
    QCOMPARE(status()->maximum(), 5.0);

    QSignalSpy update(m_dialog, QOverload<bool>::of(&UpdateDialog::update));
    // Sampled at every block, while the download runs.
    bool lockedWhileDownloading = true;
    bool sayingWhatHappens = true;
    bool loadingShown = true;
    double highestProgress = 0;
    connect(m_dialog->downloader(), &FirmwareDownloader::progressChanged, this, [&] {
        highestProgress = qMax(highestProgress, status()->value());
        lockedWhileDownloading = lockedWhileDownloading && buttonsLocked();
        sayingWhatHappens
            = sayingWhatHappens && m_dialog->statusText().contains(QStringLiteral("Do not unplug"));
        loadingShown = loadingShown
            && samePicture(status()->pixmap(), QStringLiteral(":/image/loadding.png"));
    });

    updateConfirmed();
    // Two emissions are expected: false when the download starts and true when it ends. 15 s
    // covers the transfer through the simulated port.
    QTRY_COMPARE_WITH_TIMEOUT(update.size(), 2, 15000);
    QCOMPARE(update.at(0).at(0).toBool(), false);
    QCOMPARE(update.at(1).at(0).toBool(), true);
    QVERIFY(lockedWhileDownloading);
    QVERIFY(sayingWhatHappens);
    QCOMPARE(m_dialog->statusText(), QStringLiteral("Firmware updated successfully."));
    QVERIFY(loadingShown);
    QCOMPARE(highestProgress, 5.0);
    QCOMPARE(m_dialog->updateState(), int(UpdateState::Success));
    QVERIFY(samePicture(status()->pixmap(), QStringLiteral(":/image/success.png")));
    // After success the ring's value goes back to 0 while its picture shows success.
    QCOMPARE(status()->value(), 0.0);
    QVERIFY(buttonsEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(loader.receivedImage() == image);
    // The loader receives the file's name alone, not the temporary directory path.
    QCOMPARE(loader.receivedFileName(), QStringLiteral("VT7201 fw.bin"));
}

void TestUpdateDialog::lockedButtonsAreDimmed()
{
    const auto dimmed = [this](const char *name) {
        const auto *effect = qobject_cast<QGraphicsOpacityEffect *>(button(name)->graphicsEffect());
        // A button counts as dimmed only when it has an opacity effect below 1.0; no effect, or
        // full opacity, counts as not dimmed.
        return effect && effect->opacity() < 1.0;
    };
    // Setting the state directly is enough here; no download has to run.
    m_dialog->setUpdateState(UpdateState::Downloading);
    QVERIFY(dimmed("openBtn"));
    QVERIFY(dimmed("updateBtn"));
    m_dialog->setUpdateState(UpdateState::Success);
    QVERIFY(!dimmed("openBtn"));
    QVERIFY(!dimmed("updateBtn"));
}

void TestUpdateDialog::installerExitCode()
{
    // Busy sets the override cursor, and onInstallFinish() with a nonzero code must both fail the
    // update and restore the cursor.
    m_dialog->setUpdateState(UpdateState::Busy);
    QVERIFY(QApplication::overrideCursor());
    m_dialog->onInstallFinish(1);
    QCOMPARE(m_dialog->updateState(), int(UpdateState::Failed));
    QVERIFY(!QApplication::overrideCursor());

    // Exit code 0 goes on to the download, which asks the device for the hand-off
    // (no device here, so that is refused).
    m_dialog->loadFile(writeImage(pattern(100)));
    m_dialog->setUpdateState(UpdateState::Busy);
    m_dialog->setUpdateState(UpdateState::Busy);
    m_dialog->onInstallFinish(0);
    QCOMPARE(m_dialog->updateState(), int(UpdateState::Failed));
    // This is the downloader's own log line, not the status line.
    QVERIFY(FORM_CHILD(QTextEdit, m_dialog, QStringLiteral("bootInf"))
                ->toPlainText()
                .endsWith(QStringLiteral("[错误信息]  切换串口失败,HID通信可能未打开")));
    QVERIFY(!QApplication::overrideCursor());
}

void TestUpdateDialog::refusedFileLeavesNoName()
{
    auto *name = FORM_CHILD(QLabel, m_dialog, QStringLiteral("fileLabel"));
    m_dialog->loadFile(writeImage(pattern(3000)));
    QCOMPARE(name->text(), QStringLiteral("VT7201 fw.bin"));

    // Refused: nothing is loaded, so no name shows as if it were.
    m_dialog->loadFile(writeImage(emptyShelledFile()));
    // The earlier 3000-byte image is dropped as well, unlike a cancelled file dialog in
    // closeKeepsImage().
    QVERIFY(m_dialog->downloader()->image().isEmpty());
    QCOMPARE(name->text(), QString());
    QCOMPARE(m_dialog->statusText(),
        QStringLiteral(
            "The encrypted file holds no firmware, so nothing was loaded. Open another file."));
}

void TestUpdateDialog::closeKeepsImage()
{
    const QString path = writeImage(pattern(3000));
    m_dialog->loadFile(path);
    m_dialog->show();
    // Hiding resets a failed state to Idle and the normal picture, so the next show starts clean.
    m_dialog->setUpdateState(UpdateState::Failed);
    QTest::mouseClick(button("closeBtn"), Qt::LeftButton);
    QVERIFY(m_dialog->isHidden());
    QCOMPARE(m_dialog->updateState(), int(UpdateState::Idle));
    QVERIFY(samePicture(status()->pixmap(), QStringLiteral(":/image/normal.png")));

    m_dialog->show();
    QCOMPARE(FORM_CHILD(QLabel, m_dialog, QStringLiteral("fileLabel"))->text(),
        QStringLiteral("VT7201 fw.bin"));
    // Hiding keeps both the loaded image and its name.
    QCOMPARE(m_dialog->downloader()->image(), pattern(3000));

    // A cancelled file dialog keeps the image loaded before.
    m_dialog->loadFile(QString());
    QCOMPARE(m_dialog->downloader()->image(), pattern(3000));
}

void TestUpdateDialog::logLinesAreColoured()
{
    m_dialog->loadFile(writeImage(pattern(10)));
    auto *log = FORM_CHILD(QTextEdit, m_dialog, QStringLiteral("bootInf"));
    // The last block is the latest log line, and its end position carries that line's character
    // format.
    QTextCursor cursor(log->document()->lastBlock());
    cursor.movePosition(QTextCursor::EndOfBlock);
    QCOMPARE(cursor.charFormat().foreground().color(), QColor(QStringLiteral("#ff0000")));
    // After writing the red line, the editor's own text colour is no longer red.
    QCOMPARE(log->textColor(), QColor(QStringLiteral("#b802ff")));
    QVERIFY(log->toPlainText().contains(QStringLiteral("[程序文件]  bin文件为原始文件")));
}

void TestUpdateDialog::provoke(Failure failure, SimulatedBootLoader &loader)
{
    // Some cases fail at once and others only after a timer or the serial port, which is why the
    // caller waits with QTRY.
    switch (failure) {
    case Failure::NoFile:
        // With no image loaded no confirmation appears, so a single click is the whole failure.
        QTest::mouseClick(button("updateBtn"), Qt::LeftButton);
        return;
    case Failure::HandOffRefused:
        // No device behind the dialog: the boot request cannot be sent.
        m_dialog->loadFile(writeImage(chipImage(2000)));
        updateConfirmed();
        return;
    case Failure::NoPort:
        // The boot request is reported as sent, so the failure moves on to the port search. Init's
        // empty finder makes that search find nothing within the 300 ms wait.
        m_dialog->downloader()->setBootRequest([] { return true; });
        m_dialog->loadFile(writeImage(chipImage(2000)));
        updateConfirmed();
        return;
    case Failure::PortWillNotOpen:
        m_dialog->loadFile(writeImage(chipImage(2000)));
        // Hands the downloader a path inside the temporary directory that is never created,
        // skipping the port search.
        m_dialog->onSerialPortFound(m_dir.filePath(QStringLiteral("no-such-tty")));
        return;
    case Failure::LoaderFallsSilent: {
        // The fault is set before start(). The watchdog is cut to 300 ms so the silence is noticed
        // well within the caller's 10 s wait.
        loader.setFault(SimulatedBootLoader::Silent);
        const QString port = loader.start();
        QVERIFY(!port.isEmpty());
        m_dialog->downloader()->setPortFinder([port] { return QStringList { port }; });
        m_dialog->downloader()->setWatchdogMs(300);
        m_dialog->loadFile(writeImage(chipImage(2000)));
        updateConfirmed();
        return;
    }
    case Failure::InstallerFailed:
        m_dialog->loadFile(writeImage(chipImage(2000)));
        m_dialog->setUpdateState(UpdateState::Busy);
        // Exit code 2 must appear in both translations of the message.
        m_dialog->onInstallFinish(2);
        return;
    case Failure::EmptyShelledFile:
        // The file is refused on load and update is never pressed, so the state does not become
        // Failed.
        m_dialog->loadFile(writeImage(emptyShelledFile()));
        return;
    }
}

void TestUpdateDialog::statusLineSaysWhy_data()
{
    QTest::addColumn<Failure>("failure");
    QTest::addColumn<QString>("english");
    QTest::addColumn<QString>("chinese");
    // Each row gives the English and the Chinese status line for one failure; the Chinese text is
    // compared only after switching language.
    QTest::newRow("update with no file") << Failure::NoFile << "Open a firmware file first."
                                         << "请先打开固件文件。";
    QTest::newRow("boot request not sent")
        << Failure::HandOffRefused
        << "Update failed: the adapter did not take the request. Check that it is connected, "
           "then try again."
        << "升级失败：适配器未接受请求。请检查连接后重试。";
    QTest::newRow("no port in time")
        << Failure::NoPort
        << "Update failed: the boot loader's serial port did not appear. Replug the adapter, "
           "then try again."
        << "升级失败：未找到引导程序的串口。请重新插拔适配器后重试。";
    QTest::newRow("port will not open")
        << Failure::PortWillNotOpen
        << "Update failed: the boot loader's serial port cannot be opened. Close any program "
           "using it, then try again."
        << "升级失败：无法打开引导程序的串口。请关闭占用它的程序后重试。";
    QTest::newRow("boot loader falls silent")
        << Failure::LoaderFallsSilent
        << "Update failed: the boot loader stopped answering. Replug the adapter, then try "
           "again."
        << "升级失败：引导程序停止响应。请重新插拔适配器后重试。";
    QTest::newRow("driver installer failed")
        << Failure::InstallerFailed
        << "The serial port driver was not installed (the installer ended with code 2)."
        << "串口驱动未安装（安装程序退出代码 2）。";
    QTest::newRow("shelled file with nothing inside")
        << Failure::EmptyShelledFile
        << "The encrypted file holds no firmware, so nothing was loaded. Open another file."
        << "加密文件中没有固件数据，未加载。请打开其他文件。";
}

void TestUpdateDialog::statusLineSaysWhy()
{
    QFETCH(Failure, failure);
    QFETCH(QString, english);
    QFETCH(QString, chinese);
    auto *log = FORM_CHILD(QTextEdit, m_dialog, QStringLiteral("bootInf"));
    SimulatedBootLoader loader;
    provoke(failure, loader);
    // A failed check inside provoke() has to be caught here, or the test would wait 10 s for a
    // status that never comes.
    if (QTest::currentTestFailed())
        return;
    // Waits up to 10 s because several failures arrive from timers or the serial port.
    QTRY_COMPARE_WITH_TIMEOUT(m_dialog->statusText(), english, 10000);
    // A refused file is not an update attempt, so only the other rows check for Failed.
    if (failure != Failure::EmptyShelledFile)
        QCOMPARE(m_dialog->updateState(), int(UpdateState::Failed));
    // The log keeps the download's own words; only the status line is ours.
    QVERIFY(!log->toPlainText().contains(english));

    QVERIFY(Language::install(Language::chinese()));
    // Delivers the LanguageChange events now rather than on a later event loop turn, so
    // statusText() is already retranslated when compared. Passing shows the status line is rebuilt
    // from the failure, not kept as fixed text.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCOMPARE(m_dialog->statusText(), chinese);
    // English is put back so later rows and tests compare English text.
    QVERIFY(Language::install(Language::english()));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCOMPARE(m_dialog->statusText(), english);
}

void TestUpdateDialog::confirmationNamesTheImage()
{
    m_dialog->loadFile(writeImage(chipImage(5000)));
    QCOMPARE(m_dialog->statusText(),
        QStringLiteral("Firmware for chip type \"VT7201\" loaded. Press update to install it."));
    QTest::mouseClick(button("updateBtn"), Qt::LeftButton);
    QuitDialog *confirmation = m_dialog->confirmation();
    QVERIFY(confirmation && confirmation->isVisible());
    const QString message = confirmation->message();
    QVERIFY2(message.contains(QStringLiteral("VT7201 fw.bin")), qPrintable(message));
    // The size is formatted with the default locale, so any digit grouping matches the dialog's
    // own.
    QVERIFY2(message.contains(QLocale().toString(5000)), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("chip type VT7201")), qPrintable(message));
    QVERIFY2(message.contains(QStringLiteral("Do not unplug")), qPrintable(message));
    // Nothing starts before the answer.
    QCOMPARE(m_dialog->updateState(), int(UpdateState::Idle));
    QCOMPARE(m_dialog->downloader()->step(), FirmwareDownloader::IdleStep);

    // No: nothing happens at all.
    QTest::mouseClick(
        FORM_CHILD(QPushButton, confirmation, QStringLiteral("cancelBtn")), Qt::LeftButton);
    QVERIFY(confirmation->isHidden());
    QCOMPARE(m_dialog->updateState(), int(UpdateState::Idle));
    // Cancelling starts no port wait and leaves no busy cursor.
    QVERIFY(!m_dialog->downloader()->isPortWaiting());
    QVERIFY(!QApplication::overrideCursor());
}

void TestUpdateDialog::hidingKeepsTheDownloadGoing()
{
    SimulatedBootLoader loader;
    const QString port = loader.start();
    QVERIFY(!port.isEmpty());
    m_dialog->downloader()->setPortFinder([port] { return QStringList { port }; });
    // 20 KiB keeps the transfer running long enough to hide and show the window mid-download.
    const QByteArray image = pattern(20 * 1024);
    m_dialog->loadFile(writeImage(image));
    m_dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_dialog));
    updateConfirmed();
    // Waits until the transfer itself has begun, past the confirmation and the port search.
    QTRY_COMPARE_WITH_TIMEOUT(m_dialog->updateState(), int(UpdateState::Downloading), 10000);

    // Escape hides the window the way its close button does; the download
    // goes on behind it.
    QTest::keyClick(m_dialog, Qt::Key_Escape);
    QVERIFY(m_dialog->isHidden());
    QCOMPARE(m_dialog->updateState(), int(UpdateState::Downloading));
    QVERIFY(m_dialog->downloader()->isTransferring());

    bool ringMovedWhileHidden = false;
    // Counts only a step that arrives while the window is hidden, with a nonzero value, and finds
    // the ring already at that value. That holds only if the dialog's own progress handler has run
    // first.
    connect(m_dialog->downloader(), &FirmwareDownloader::progressChanged, this, [&](int value) {
        ringMovedWhileHidden = ringMovedWhileHidden
            || (m_dialog->isHidden() && value > 0 && status()->value() == value);
    });
    QTRY_VERIFY_WITH_TIMEOUT(ringMovedWhileHidden, 20000);

    // Shown again, the window shows how far the download has come.
    m_dialog->show();
    // The download may already have finished by the time the window is shown, so the mid-download
    // checks run only while it has not.
    if (m_dialog->updateState() == UpdateState::Downloading) {
        // The ring shows the number of blocks sent so far.
        QCOMPARE(status()->value(), double(m_dialog->downloader()->blocksSent()));
        QVERIFY(samePicture(status()->pixmap(), QStringLiteral(":/image/loadding.png")));
        // The close button, too, only hides it.
        QTest::mouseClick(button("closeBtn"), Qt::LeftButton);
        QVERIFY(m_dialog->isHidden());
        QCOMPARE(m_dialog->updateState(), int(UpdateState::Downloading));
    }

    // 30 s covers the rest of the 20 KiB transfer.
    QTRY_COMPARE_WITH_TIMEOUT(m_dialog->updateState(), int(UpdateState::Success), 30000);
    QVERIFY(loader.receivedImage() == image);
    m_dialog->show();
    QVERIFY(samePicture(status()->pixmap(), QStringLiteral(":/image/success.png")));
    QCOMPARE(m_dialog->statusText(), QStringLiteral("Firmware updated successfully."));
}

QTEST_MAIN(TestUpdateDialog)
#include "tst_updatedialog.moc"
