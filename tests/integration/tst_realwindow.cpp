// The program's window with nothing injected: its own udev notifier,
// QSerialPortInfo and hidapi transport run against the libudev and hidapi
// stand-ins preloaded into this test (see tests/standins), and the boot
// loader is a process of its own on a pseudo-terminal reached through a
// device-node-like link.

#include "app/mainwindow.h"
#include "device/device.h"
#include "frames/commonframe.h"
#include "resources/resources.h"
#include "tests/integration/bootloaderprocess.h"
#include "tests/integration/fakesystem.h"
#include "update/firmwaredownloader.h"
#include "update/updatedialog.h"
#include "widgets/quitdialog.h"
#include "tests/formchild.h"

#include <QLabel>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

#include <memory>

namespace {

QByteArray testImage(int size)
{
    QByteArray image(size, '\0');
    quint32 x = 777;
    for (char &c : image) {
        x = x * 1103515245u + 12345u;
        c = char(x >> 16);
    }
    return image;
}

const QString Gray = QStringLiteral("color: gray;");
const QString White = QStringLiteral("color: white;");

} // namespace

class TestRealWindow : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void adapterComesAndGoes();
    void adapterThatCannotBeOpenedSaysWhy();
    void firmwareUpdateThroughTheWindow();
    void startsHidden();

private:
    QLabel *label() const { return FORM_CHILD(QLabel, m_window, QStringLiteral("devLabel")); }
    void plug(const QStringList &devices, const QString &action);

    std::unique_ptr<FakeSystem> m_system;
    std::unique_ptr<MainWindow> m_window;
};

void TestRealWindow::initTestCase()
{
    initVeltrixResources();
    QVERIFY2(qEnvironmentVariable("LD_PRELOAD").contains(QStringLiteral("fakeudev")),
        "the stand-ins are not preloaded");
}

void TestRealWindow::init()
{
    m_system = std::make_unique<FakeSystem>();
    m_system->applyHere();
}

void TestRealWindow::cleanup()
{
    m_window.reset();
    m_system.reset();
}

// The HID list changes and the kernel says so, as udev would.
void TestRealWindow::plug(const QStringList &devices, const QString &action)
{
    m_system->setHidDevices(devices);
    QVERIFY(m_system->sendEvent(
        action, QStringLiteral("hidraw"), QString(), QStringLiteral("/dev/hidraw1")));
    QVERIFY(m_system->sendEvent(
        action, QStringLiteral("usb"), QStringLiteral("usb_device"), QString()));
}

void TestRealWindow::adapterComesAndGoes()
{
    // Absent at start: gray, no frames.
    m_system->setHidDevices({ FakeSystem::Keyboard });
    m_window = std::make_unique<MainWindow>();
    QVERIFY(!m_window->deviceLink()->isOnline());
    QVERIFY(label()->styleSheet().contains(Gray));
    QVERIFY(!m_window->currentControlFrame());

    // Arrives behind another HID device: white, frames built.
    plug({ FakeSystem::Keyboard, FakeSystem::AdapterK8 }, QStringLiteral("add"));
    QTRY_VERIFY(m_window->deviceLink()->isOnline());
    QVERIFY(label()->styleSheet().contains(White));
    QPointer<CommonFrame> first = m_window->currentControlFrame();
    QVERIFY(first);

    // Leaves: gray, the frame hidden.
    plug({ FakeSystem::Keyboard }, QStringLiteral("remove"));
    QTRY_VERIFY(!m_window->deviceLink()->isOnline());
    QVERIFY(label()->styleSheet().contains(Gray));
    QVERIFY(!first->isVisibleTo(m_window.get()));

    // As the only HID device, arriving and leaving empties the list.
    plug({ FakeSystem::AdapterK8 }, QStringLiteral("add"));
    QTRY_VERIFY(m_window->deviceLink()->isOnline());
    QVERIFY(m_window->currentControlFrame() != first.data());
    QPointer<CommonFrame> second = m_window->currentControlFrame();
    plug({}, QStringLiteral("remove"));
    QTRY_VERIFY(!m_window->deviceLink()->isOnline());
    QVERIFY(label()->styleSheet().contains(Gray));

    // And back again: new frames, white.
    plug({ FakeSystem::AdapterK8 }, QStringLiteral("add"));
    QTRY_VERIFY(m_window->deviceLink()->isOnline());
    QVERIFY(label()->styleSheet().contains(White));
    QVERIFY(m_window->currentControlFrame());
    QVERIFY(m_window->currentControlFrame() != second.data());
}

// From the update button to the boot loader's port arriving as a udev tty
// event with a device node, with the boot loader's replies in USB-sized
// pieces, several times in a row; the image arrives byte for byte.
// Plugged in, but its node is not this user's (no udev rule): the window
// says so and what helps instead of showing controls that do nothing.
void TestRealWindow::adapterThatCannotBeOpenedSaysWhy()
{
    m_system->setHidDevices({ FakeSystem::AdapterK8 }, { QStringLiteral("locked") });
    m_window = std::make_unique<MainWindow>();
    QVERIFY(m_window->deviceLink()->isOnline());
    QVERIFY(m_window->deviceLink()->isOpenFailed());
    QVERIFY(label()->styleSheet().contains(Gray));
    QVERIFY(!m_window->currentControlFrame());
    auto *box = m_window->findChild<QMessageBox *>(QStringLiteral("openProblem"));
    QVERIFY(box && box->isVisible());
    QVERIFY(box->text().contains(QStringLiteral("70-veltrix-gaming-audio.rules")));

    // The rule installed and udev re-triggered: the node changes, the
    // adapter opens and the controls come.
    m_system->setHidDevices({ FakeSystem::AdapterK8 });
    QVERIFY(m_system->sendEvent(QStringLiteral("change"), QStringLiteral("hidraw"), QString(),
        QStringLiteral("/dev/hidraw1")));
    QTRY_VERIFY(m_window->currentControlFrame());
    QVERIFY(!m_window->deviceLink()->isOpenFailed());
    QVERIFY(label()->styleSheet().contains(White));
    QTRY_VERIFY(!m_window->findChild<QMessageBox *>(QStringLiteral("openProblem")));
}

void TestRealWindow::firmwareUpdateThroughTheWindow()
{
    const int runs = qEnvironmentVariableIsSet("VELTRIX_FLASH_RUNS")
        ? qEnvironmentVariableIntValue("VELTRIX_FLASH_RUNS")
        : 2;
    const QByteArray image = testImage(40000);
    const QString path = m_system->path() + QStringLiteral("/VT7201_v3.bin");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(image);
    file.close();

    m_system->setHidDevices({ FakeSystem::Keyboard, FakeSystem::AdapterK8 });
    m_window = std::make_unique<MainWindow>();
    QVERIFY(m_window->deviceLink()->isOnline());

    for (int run = 0; run < runs; ++run) {
        if (run > 0) {
            // The adapter is back from its boot loader.
            m_system->setPorts({});
            QFile::remove(m_system->hidDir() + QStringLiteral("/booted"));
            plug({ FakeSystem::Keyboard, FakeSystem::AdapterK8 }, QStringLiteral("add"));
            QTRY_VERIFY(m_window->deviceLink()->isOnline());
        }
        FORM_CHILD(QPushButton, m_window, QStringLiteral("updateBtn"))->click();
        UpdateDialog *dialog = m_window->currentUpdateDialog();
        QVERIFY(dialog);
        dialog->loadFile(path);
        FORM_CHILD(QPushButton, dialog, QStringLiteral("updateBtn"))->click();
        QuitDialog *confirmation = dialog->confirmation();
        QVERIFY(confirmation);
        QVERIFY(QMetaObject::invokeMethod(confirmation, "on_okBtn_clicked"));

        // No boot-loader port yet: the adapter is sent to its boot loader.
        QTRY_VERIFY(m_system->booted());
        QVERIFY(dialog->downloader()->isPortWaiting());
        QVERIFY(!m_system->hidControl().contains("292b"));
        plug({ FakeSystem::Keyboard }, QStringLiteral("remove"));
        QTRY_VERIFY(!m_window->deviceLink()->isOnline());

        BootLoaderProcess loader;
        QVERIFY(loader.start(m_system->bootPortNode(),
            m_system->path() + QStringLiteral("/received%1.bin").arg(run),
            QStringLiteral("SplitReplies")));
        m_system->listBootPort();
        QVERIFY(m_system->sendEvent(
            QStringLiteral("add"), QStringLiteral("tty"), QString(), m_system->bootPortNode()));

        QTRY_COMPARE_WITH_TIMEOUT(dialog->updateState(), int(UpdateState::Success), 20000);
        QTRY_VERIFY(loader.hasReceived());
        QVERIFY2(loader.received() == image, qPrintable(QStringLiteral("run %1").arg(run)));
        QVERIFY(!m_window->isUpdateRunning());
        dialog->onCloseClicked();
    }
}

// --hidden: the window is not shown; where no tray exists (offscreen has
// none) it is minimised instead, so it stays within reach.
void TestRealWindow::startsHidden()
{
    m_system->setHidDevices({ FakeSystem::Keyboard });
    m_window = std::make_unique<MainWindow>();
    m_window->startHidden();
    if (QSystemTrayIcon::isSystemTrayAvailable()) {
        QVERIFY(!m_window->isVisible());
        QVERIFY(m_window->systemTrayIcon() && m_window->systemTrayIcon()->isVisible());
    } else {
        QVERIFY(m_window->isMinimized());
        QVERIFY(!m_window->systemTrayIcon());
    }
}

QTEST_MAIN(TestRealWindow)
#include "tst_realwindow.moc"
