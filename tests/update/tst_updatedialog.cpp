#include "resources/resources.h"
#include "simulator/bootloader/simulatedbootloader.h"
#include "update/firmwaredownloader.h"
#include "update/updatedialog.h"
#include "update/updatesettings.h"
#include "widgets/qroundprogressbar.h"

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

QByteArray pattern(int size)
{
    QByteArray out(size, '\0');
    for (int i = 0; i < size; ++i)
        out[i] = char((i * 13 + 5) & 0xFF);
    return out;
}

bool samePicture(const QPixmap &shown, const QString &resource)
{
    return !shown.isNull() && shown.toImage() == QPixmap(resource).toImage();
}

} // namespace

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

private:
    QPushButton *button(const char *name) const
    {
        return m_dialog->findChild<QPushButton *>(QLatin1String(name));
    }
    QRoundProgressBar *status() const
    {
        return m_dialog->findChild<QRoundProgressBar *>(QStringLiteral("statusView"));
    }
    bool buttonsEnabled() const
    {
        return button("openBtn")->isEnabled() && button("updateBtn")->isEnabled()
            && button("closeBtn")->isEnabled();
    }
    bool buttonsDisabled() const
    {
        return !button("openBtn")->isEnabled() && !button("updateBtn")->isEnabled()
            && !button("closeBtn")->isEnabled();
    }
    QString writeImage(const QByteArray &image)
    {
        const QString path = m_dir.filePath(QStringLiteral("VT7201 fw.bin"));
        QFile file(path);
        if (file.open(QIODevice::WriteOnly))
            file.write(image);
        return path;
    }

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
    m_dialog->downloader()->setPortFinder([] { return QStringList(); });
    m_dialog->downloader()->setPortWaitMs(300);
    m_dialog->downloader()->setWatchdogMs(FirmwareDownloader::DefaultWatchdogMs);
}

void TestUpdateDialog::cleanup()
{
    delete m_dialog;
    m_dialog = nullptr;
    QVERIFY(!QApplication::overrideCursor());
}

void TestUpdateDialog::constructedIdle()
{
    QVERIFY(m_dialog->windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(m_dialog->updateState(), int(UpdateDialog::Idle));
    QVERIFY(samePicture(status()->pixmap(), QStringLiteral(":/image/normal.png")));
    QVERIFY(m_dialog->findChild<QTextEdit *>(QStringLiteral("bootInf"))->isHidden());
    QCOMPARE(m_dialog->downloader()->step(), FirmwareDownloader::IdleStep);
}

void TestUpdateDialog::updateWithoutImageFails()
{
    QSignalSpy update(m_dialog, QOverload<bool>::of(&UpdateDialog::update));
    QTest::mouseClick(button("updateBtn"), Qt::LeftButton);
    QCOMPARE(m_dialog->updateState(), int(UpdateDialog::Failed));
    QVERIFY(samePicture(status()->pixmap(), QStringLiteral(":/image/fail.png")));
    QVERIFY(buttonsEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QCOMPARE(update.size(), 1);
    QCOMPARE(update.at(0).at(0).toBool(), true);
    QVERIFY(m_dialog->findChild<QTextEdit *>(QStringLiteral("bootInf"))
                ->toPlainText()
                .endsWith(QStringLiteral("[错误信息]  请先打开正确程序文件")));
}

void TestUpdateDialog::downloadLocksButtons()
{
    SimulatedBootLoader loader;
    const QString port = loader.start();
    QVERIFY(!port.isEmpty());
    m_dialog->downloader()->setPortFinder([port] { return QStringList { port }; });
    const QByteArray image = pattern(5000);
    const QString path = writeImage(image);
    m_dialog->loadFile(path);
    QCOMPARE(UpdateSettings::lastFirmwarePath(), path);
    QCOMPARE(status()->maximum(), 5.0);

    QSignalSpy update(m_dialog, QOverload<bool>::of(&UpdateDialog::update));
    // Sampled at every block, while the download runs.
    bool lockedWhileDownloading = true;
    bool loadingShown = true;
    double highestProgress = 0;
    connect(m_dialog->downloader(), &FirmwareDownloader::progressChanged, this, [&] {
        highestProgress = qMax(highestProgress, status()->value());
        lockedWhileDownloading = lockedWhileDownloading && buttonsDisabled();
        loadingShown = loadingShown
            && samePicture(status()->pixmap(), QStringLiteral(":/image/loadding.png"));
    });

    QTest::mouseClick(button("updateBtn"), Qt::LeftButton);
    QTRY_COMPARE_WITH_TIMEOUT(update.size(), 2, 15000);
    QCOMPARE(update.at(0).at(0).toBool(), false);
    QCOMPARE(update.at(1).at(0).toBool(), true);
    QVERIFY(lockedWhileDownloading);
    QVERIFY(loadingShown);
    QCOMPARE(highestProgress, 5.0);
    QCOMPARE(m_dialog->updateState(), int(UpdateDialog::Success));
    QVERIFY(samePicture(status()->pixmap(), QStringLiteral(":/image/success.png")));
    QCOMPARE(status()->value(), 0.0);
    QVERIFY(buttonsEnabled());
    QVERIFY(!QApplication::overrideCursor());
    QVERIFY(loader.receivedImage() == image);
    QCOMPARE(loader.receivedFileName(), QStringLiteral("VT7201 fw.bin"));
}

void TestUpdateDialog::lockedButtonsAreDimmed()
{
    const auto dimmed = [this](const char *name) {
        const auto *effect = qobject_cast<QGraphicsOpacityEffect *>(button(name)->graphicsEffect());
        return effect && effect->opacity() < 1.0;
    };
    m_dialog->setUpdateState(UpdateDialog::Downloading);
    QVERIFY(dimmed("openBtn"));
    QVERIFY(dimmed("updateBtn"));
    m_dialog->setUpdateState(UpdateDialog::Success);
    QVERIFY(!dimmed("openBtn"));
    QVERIFY(!dimmed("updateBtn"));
}

void TestUpdateDialog::installerExitCode()
{
    m_dialog->setUpdateState(UpdateDialog::Busy);
    QVERIFY(QApplication::overrideCursor());
    m_dialog->onInstallFinish(1);
    QCOMPARE(m_dialog->updateState(), int(UpdateDialog::Failed));
    QVERIFY(!QApplication::overrideCursor());

    // Exit code 0 goes on to the download, which asks the device for the hand-off
    // (no device here, so that is refused).
    m_dialog->loadFile(writeImage(pattern(100)));
    m_dialog->setUpdateState(UpdateDialog::Busy);
    m_dialog->setUpdateState(UpdateDialog::Busy);
    m_dialog->onInstallFinish(0);
    QCOMPARE(m_dialog->updateState(), int(UpdateDialog::Failed));
    QVERIFY(m_dialog->findChild<QTextEdit *>(QStringLiteral("bootInf"))
                ->toPlainText()
                .endsWith(QStringLiteral("[错误信息]  切换串口失败,HID通信可能未打开")));
    QVERIFY(!QApplication::overrideCursor());
}

void TestUpdateDialog::closeKeepsImage()
{
    const QString path = writeImage(pattern(3000));
    m_dialog->loadFile(path);
    m_dialog->show();
    m_dialog->setUpdateState(UpdateDialog::Failed);
    QTest::mouseClick(button("closeBtn"), Qt::LeftButton);
    QVERIFY(m_dialog->isHidden());
    QCOMPARE(m_dialog->updateState(), int(UpdateDialog::Idle));
    QVERIFY(samePicture(status()->pixmap(), QStringLiteral(":/image/normal.png")));

    m_dialog->show();
    QCOMPARE(m_dialog->findChild<QLabel *>(QStringLiteral("fileLabel"))->text(),
        QStringLiteral("VT7201 fw.bin"));
    QCOMPARE(m_dialog->downloader()->image(), pattern(3000));

    // A cancelled file dialog keeps the image loaded before.
    m_dialog->loadFile(QString());
    QCOMPARE(m_dialog->downloader()->image(), pattern(3000));
}

void TestUpdateDialog::logLinesAreColoured()
{
    m_dialog->loadFile(writeImage(pattern(10)));
    auto *log = m_dialog->findChild<QTextEdit *>(QStringLiteral("bootInf"));
    QTextCursor cursor(log->document()->lastBlock());
    cursor.movePosition(QTextCursor::EndOfBlock);
    QCOMPARE(cursor.charFormat().foreground().color(), QColor(QStringLiteral("#ff0000")));
    QCOMPARE(log->textColor(), QColor(QStringLiteral("#b802ff")));
    QVERIFY(log->toPlainText().contains(QStringLiteral("[程序文件]  bin文件为原始文件")));
}

QTEST_MAIN(TestUpdateDialog)
#include "tst_updatedialog.moc"
