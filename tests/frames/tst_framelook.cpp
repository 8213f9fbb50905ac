/*
 * Each case builds a window dressed like the main window. Most cases seed a FrameFixture's
 * simulator so that controls take non-default values, then wait on one control to know the first
 * report has landed before measuring. checkLayout() looks only at direct, visible, non-window
 * children. save() writes a grab to m_dir after the checks, so the picture shows the state that
 * was checked.
 */
#include "framefixture.h"

#include "frames/customlistview.h"
#include "frames/echodialog.h"
#include "frames/mainframe.h"
#include "frames/mainframek7.h"
#include "frames/mainframek8.h"
#include "frames/systemframe.h"
#include "resources/resources.h"
#include "widgets/resourceloader.h"
#include "tests/formchild.h"

#include <QFont>
#include <QtTest>

// Lays each frame out as the main window shows it, with the application's
// style sheet and font, checks that no control is clipped or covers
// another, and keeps a picture of each (in VELTRIX_RENDER_DIR, or the
// working directory) for a look by eye.
class tst_FrameLook : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void frames_data();
    void frames();
    void echoDialog();
    void presetBarWithListOpen();

private:
    // Dresses the window like the main window and returns an empty frame at
    // `place`, where the main window would hold the widget under test.
    static QFrame *mainWindowSlot(QWidget *window, const QRect &place);
    static void checkLayout(QWidget *form);
    void save(QWidget *widget, const QString &name);

    QString m_dir;
};

void tst_FrameLook::initTestCase()
{
    // A missing style sheet fails the whole run, while a font that fails to load only leaves the
    // default application font.
    initVeltrixResources();
    QString sheet;
    QVERIFY(loadTextFile(QStringLiteral(":/qss/stylesheet.qss"), &sheet));
    qApp->setStyleSheet(sheet);
    QString family;
    if (loadFontFile(QStringLiteral(":/font/SourceHanSansCN-Normal.ttf"), &family))
        qApp->setFont(QFont(family));
    // Falls back to the working directory when the variable is unset.
    m_dir = qEnvironmentVariable("VELTRIX_RENDER_DIR", QDir::currentPath());
}

QFrame *tst_FrameLook::mainWindowSlot(QWidget *window, const QRect &place)
{
    window->setObjectName(QStringLiteral("MainWindow"));
    // The rule selects only the object named MainWindow, so the background does not spread to
    // children.
    window->setStyleSheet(
        QStringLiteral("#MainWindow { border-image: url(:/image/main_bg.png); }"));
    // 900 by 700 is also the size echoDialog expects of the dialog, and it holds every slot the
    // cases place.
    window->resize(900, 700);
    auto *slot = new QFrame(window);
    slot->setGeometry(place);
    return slot;
}

void tst_FrameLook::checkLayout(QWidget *form)
{
    QList<QWidget *> shown;
    // Only direct children are checked: nested controls sit inside their containers and would
    // always intersect them.
    for (QWidget *w : form->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly)) {
        if (w->isWindow() || w->isHidden())
            continue;
        // Geometries are in the form's coordinates. Each child must lie wholly inside the form's
        // rect, and it is compared pairwise with every child shown before it.
        QVERIFY2(form->rect().contains(w->geometry()), qPrintable(w->objectName() + " is clipped"));
        for (QWidget *other : qAsConst(shown)) {
            QVERIFY2(!other->geometry().intersects(w->geometry()),
                qPrintable(w->objectName() + " covers " + other->objectName()));
        }
        shown.append(w);
    }
}

void tst_FrameLook::save(QWidget *widget, const QString &name)
{
    const QString path = QDir(m_dir).filePath(name);
    // Fails with the path when the image cannot be written, for example when the directory does
    // not exist.
    QVERIFY2(widget->grab().save(path), qPrintable(path));
}

void tst_FrameLook::frames_data()
{
    QTest::addColumn<QString>("model");
    QTest::newRow("default") << QString();
    QTest::newRow("K7") << QStringLiteral("K7");
    QTest::newRow("K8") << QStringLiteral("K8");
}

void tst_FrameLook::frames()
{
    QFETCH(QString, model);
    FrameFixture f;
    // The low byte 79 is 2 * -12 + 103, and the same code sits in the top byte, so the microphone
    // is seeded at -12 dB.
    f.sim.setRegisterValue(Register::MicVolume, (static_cast<quint32>(2 * -12 + 103) << 24) | 79u);
    f.sim.setRegisterValue(Register::Headphone, 13u | (13u << 15));
    f.sim.setRegisterValue(Register::HeadphoneVolume, 83u | (83u << 8));
    // Voice with its 0x8000 bit and 100, the value the wait below uses to detect the first report.
    f.sim.setRegisterValue(Register::Voice, 0x8000u | 100u);
    f.sim.setRegisterValue(Register::Echo, 0x80000000u);
    f.sim.setRegisterValue(Register::EchoLevel, 160);
    f.sim.setRegisterValue(Register::Sidetone, 0x80000000u);
    QVERIFY(f.start());

    QWidget window;
    QFrame *slot = mainWindowSlot(&window, QRect(0, 120, 900, 440));
    CommonFrame *frame = nullptr;
    // Each frame is built directly by model, so the empty default row gets the plain MainFrame.
    if (model == QLatin1String("K8"))
        frame = new MainFrameK8(slot, f.device.get(), f.store.get());
    else if (model == QLatin1String("K7"))
        frame = new MainFrameK7(slot, f.device.get(), f.store.get());
    else
        frame = new MainFrame(slot, f.device.get(), f.store.get());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QTRY_COMPARE(FORM_CHILD(QSlider, frame, QStringLiteral("vcSlider"))->value(), 100);
    // The frame must fill the 900 by 440 slot it was given.
    QCOMPARE(frame->size(), QSize(900, 440));
    checkLayout(frame);
    save(&window,
        QStringLiteral("frame-%1.png").arg(model.isEmpty() ? QStringLiteral("default") : model));
}

void tst_FrameLook::echoDialog()
{
    FrameFixture f;
    // Ratio -24 from bit 17, and 60 in the delay bits, which the echo tests read as 120 ms.
    f.sim.setRegisterValue(Register::Echo, (static_cast<quint32>(-24 & 0x7F) << 17) | 60u);
    QVERIFY(f.start());
    QWidget owner;
    auto *dialog = new EchoDialog(&owner, f.device.get(), f.store.get());
    dialog->show();
    QVERIFY(QTest::qWaitForWindowExposed(dialog));
    QTRY_COMPARE(dialog->ratio(), -24);
    QCOMPARE(dialog->size(), QSize(900, 700));
    // Its background picture is put on only when it is first shown.
    QVERIFY(qGray(dialog->grab().toImage().pixel(450, 200)) < 80);
    checkLayout(dialog);
    save(dialog, QStringLiteral("echo-dialog.png"));
}

void tst_FrameLook::presetBarWithListOpen()
{
    // No device here: the preset bar needs only a store, started from a removed settings file so
    // presets saved by earlier runs do not appear.
    QFile::remove(QDir(SettingsStore::settingsDir()).filePath(QStringLiteral("Settings.xml")));
    SettingsStore store(QStringLiteral("Settings.xml"), QStringLiteral("device"));
    QWidget window;
    auto *bar = new SystemFrame(mainWindowSlot(&window, QRect(0, 595, 900, 48)));
    bar->setStore(&store);
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    checkLayout(bar);
    // The opened preset list must be visible and lie wholly inside the window.
    bar->onCustomClicked();
    QVERIFY(bar->presets()->isVisible());
    QVERIFY(window.rect().contains(bar->presets()->geometry()));
    save(&window, QStringLiteral("preset-bar.png"));
}

QTEST_MAIN(tst_FrameLook)
#include "tst_framelook.moc"
