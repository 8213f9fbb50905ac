/*
 * Tests switching the program between English and Chinese. It covers which language a locale maps
 * to, how the choice is stored and checked when read back, that installing a language retranslates
 * windows and dialogs that are already open, that locale-specific pictures are loaded again, and
 * that no English words remain in Chinese views. The helpers collect the visible texts, find
 * leftover Latin words, and render pictures and widgets into images so they can be compared pixel
 * by pixel. After each install, deliverLanguageChange() must run before texts are read. cleanup()
 * restores English and removes the stored choice after every test row.
 */
#include "app/language.h"
#include "app/mainwindow.h"
#include "app/trayactions.h"
#include "device/device.h"
#include "equalizer/equalizer.h"
#include "frames/autopresetsdialog.h"
#include "frames/echodialog.h"
#include "frames/mainframe.h"
#include "frames/mainframek8.h"
#include "platform/devicenotifier.h"
#include "resources/resources.h"
#include "simulator/hiddevice/simulateddevice.h"
#include "update/updatedialog.h"
#include "widgets/quitdialog.h"
#include "widgets/resourceloader.h"
#include "tests/app/windowrig.h"
#include "tests/formchild.h"

#include <QAbstractButton>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpression>
#include <QSettings>
#include <QSignalSpy>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

// Lets the LanguageChange events the translator install posted reach every
// widget.
void deliverLanguageChange()
{
    // A null receiver delivers the posted LanguageChange events to every object. The following
    // processEvents then handles whatever those handlers posted in turn.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCoreApplication::processEvents();
}

// Removes the stored choice under the same organisation, application and key the tests write, so
// each test starts with no stored language.
void forgetChoice()
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("ZEMK27"),
        QStringLiteral("APP"))
        .remove(QStringLiteral("soft/language"));
}

// Every text a user reads or hears in the window: labels, buttons, tooltips,
// names for screen readers, the title.
QStringList shownTexts(QWidget *window)
{
    // The title comes first because it is no child widget's text.
    QStringList texts = { window->windowTitle() };
    QList<QWidget *> widgets = window->findChildren<QWidget *>();
    // The window itself is added so that its own tooltip and accessible names are counted too.
    widgets.prepend(window);
    for (QWidget *w : qAsConst(widgets)) {
        // Skips widgets belonging to other top-level windows and hidden ones, so only what is on
        // screen in this window is checked.
        if (w->window() != window || !w->isVisibleTo(window))
            continue;
        // Collected for every widget whatever its type. Empty strings are harmless because
        // englishWords finds nothing in them.
        texts << w->toolTip() << w->accessibleName() << w->accessibleDescription();
        // The checks run in order and only the first matching type adds its text.
        if (auto *label = qobject_cast<QLabel *>(w))
            texts << label->text();
        else if (auto *button = qobject_cast<QAbstractButton *>(w))
            texts << button->text();
        else if (auto *edit = qobject_cast<QLineEdit *>(w))
            texts << edit->placeholderText();
    }
    return texts;
}

// The English words left in a Chinese text: a run of three or more Latin
// letters that is no name the Chinese texts keep too (the product, the
// language, GameMode, an example file, a preset's own name, the filter
// types, which stay the abbreviations equalizers use everywhere, and units).
QStringList englishWords(const QString &text)
{
    // These are removed as whole substrings before matching, so they never count as leftover
    // English.
    static const QStringList kept = { QStringLiteral("Veltrix Gaming Audio"),
        QStringLiteral("English"), QStringLiteral("GameMode"), QStringLiteral("Shooter.exe"),
        QStringLiteral("Custom"), QStringLiteral("Bell"), QStringLiteral("kHz") };
    // For example, "Veltrix Gaming Audio 音频" becomes " 音频", and "20 kHz" leaves only digits.
    QString rest = text;
    for (const QString &name : kept)
        rest.remove(name);
    // Three or more letters, so two-letter units such as "Hz" or "dB" never match. In "Gain 6 dB"
    // only "Gain" is found.
    static const QRegularExpression word(QStringLiteral("[A-Za-z]{3,}"));
    QStringList found;
    auto it = word.globalMatch(rest);
    while (it.hasNext())
        found << it.next().captured(0);
    return found;
}

// The picture ":/image/<name>" of the given locale as a widget of the given
// size shows it: stretched over the widget.
QImage shownPicture(const QString &name, const QLocale &locale, const QSize &size)
{
    // The resource system picks a file's language variant by the default locale at lookup time.
    // The locale is therefore set only for the load and restored straight after.
    const QLocale before;
    QLocale::setDefault(locale);
    const QImage picture(QStringLiteral(":/image/") + name);
    QLocale::setDefault(before);
    // Same size, format and transparent fill as looks() uses, so the two images compare equal
    // pixel for pixel when the widget draws the picture stretched.
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.drawImage(QRect(QPoint(), size), picture);
    return image;
}

// What the widget itself paints, without the window colour behind it.
QImage looks(QWidget *widget)
{
    QImage image(widget->size(), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // Drawing children without DrawWindowBackground leaves unpainted pixels transparent, matching
    // shownPicture.
    widget->render(&image, QPoint(), QRegion(), QWidget::DrawChildren);
    return image;
}

} // namespace

class tst_Language : public QObject {
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void followsTheLocale_data();
    void followsTheLocale();
    void choiceIsRememberedAndCheckedOnRead();
    void unknownLanguageKeepsTheTexts();
    void switchReloadsTexts();
    void picturesFollowTheLanguage_data();
    void picturesFollowTheLanguage();
    void chineseLeavesNoEnglish_data();
    void chineseLeavesNoEnglish();
    void trayProblemInChinese();
};

void tst_Language::initTestCase()
{
    initVeltrixResources();
    // Clearing here is needed because choiceIsRememberedAndCheckedOnRead expects no stored choice
    // at its start.
    forgetChoice();
}

void tst_Language::cleanup()
{
    // Runs after every test function and data row. English is put back and delivered so the next
    // window starts in English.
    Language::install(Language::english());
    deliverLanguageChange();
    forgetChoice();
}

void tst_Language::followsTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language");
    QTest::newRow("mainland Chinese") << "zh_CN" << Language::chinese();
    // Traditional script and Singapore both map to Chinese; only the language part of the locale
    // decides.
    QTest::newRow("traditional script still Chinese") << "zh_TW" << Language::chinese();
    QTest::newRow("Singapore Chinese") << "zh_SG" << Language::chinese();
    QTest::newRow("US English") << "en_US" << Language::english();
    // Any language other than Chinese falls back to English, the C locale included.
    QTest::newRow("a third language falls back to English") << "de_DE" << Language::english();
    QTest::newRow("C locale") << "C" << Language::english();
}

void tst_Language::followsTheLocale()
{
    QFETCH(QString, locale);
    QFETCH(QString, language);
    QCOMPARE(Language::forLocale(QLocale(locale)), language);
}

void tst_Language::choiceIsRememberedAndCheckedOnRead()
{
    QVERIFY(Language::stored().isEmpty());
    // With no stored choice, the start language follows the system locale.
    QCOMPARE(Language::atStart(), Language::forLocale(QLocale::system()));

    Language::store(Language::chinese());
    QCOMPARE(Language::stored(), Language::chinese());
    QCOMPARE(Language::atStart(), Language::chinese());

    // A hand-edited value that names no language of ours counts as no choice.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("ZEMK27"),
        QStringLiteral("APP"))
        .setValue(QStringLiteral("soft/language"), QStringLiteral("../../etc/passwd"));
    // A stored value that names no known language reads back as empty, and the start language
    // falls back to the locale.
    QVERIFY(Language::stored().isEmpty());
    QCOMPARE(Language::atStart(), Language::forLocale(QLocale::system()));
    // Storing an unknown name leaves no valid choice either.
    Language::store(QStringLiteral("fr"));
    QVERIFY(Language::stored().isEmpty());
}

void tst_Language::unknownLanguageKeepsTheTexts()
{
    QVERIFY(Language::install(Language::chinese()));
    // A failed install leaves the Chinese translation in place, as the next two checks show.
    QVERIFY(!Language::install(QStringLiteral("fr")));
    QCOMPARE(Language::current(), Language::chinese());
    QCOMPARE(
        QCoreApplication::translate("UpdateDialog", "Firmware update"), QStringLiteral("固件升级"));
}

void tst_Language::switchReloadsTexts()
{
    SimulatedDevice sim(SimulatedDevice::ProductK8);
    SimulatedTransport transport(&sim);
    MainWindowEnvironment env;
    env.transport = &transport;
    env.notifier = new ManualDeviceNotifier;
    // Driver check off, so the window builds straight on the simulated transport.
    env.checkDriver = false;
    MainWindow window(env);
    window.show();
    // Private slot, invoked by name.
    QMetaObject::invokeMethod(&window, "on_updateBtn_clicked");
    UpdateDialog *dialog = window.currentUpdateDialog();
    QVERIFY(dialog);
    dialog->on_updateBtn_clicked(); // no file: the status line asks for one

    auto *languageBtn = FORM_CHILD(QPushButton, &window, QStringLiteral("languageBtn"));
    auto *devLabel = FORM_CHILD(QLabel, &window, QStringLiteral("devLabel"));
    QVERIFY(languageBtn->isVisible());
    // The tooltip names the target language in that language's own name.
    QCOMPARE(languageBtn->toolTip(), QStringLiteral("Switch the language to 简体中文"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Firmware update"));
    QCOMPARE(dialog->statusText(), QStringLiteral("Open a firmware file first."));

    // One click installs the other language and also stores it as the choice.
    QTest::mouseClick(languageBtn, Qt::LeftButton);
    deliverLanguageChange();
    QCOMPARE(Language::current(), Language::chinese());
    QCOMPARE(Language::stored(), Language::chinese());
    // Now the tooltip names English as the target.
    QCOMPARE(languageBtn->toolTip(), QStringLiteral("将语言切换为English"));
    QCOMPARE(languageBtn->accessibleName(), QStringLiteral("语言"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("固件升级"));
    QCOMPARE(dialog->statusText(), QStringLiteral("请先打开固件文件。"));
    // Texts that are no form texts survive the form's retranslation.
    QCOMPARE(devLabel->text(), QStringLiteral("Veltrix Gaming Audio"));

    // A second click switches back, again storing the choice.
    QTest::mouseClick(languageBtn, Qt::LeftButton);
    deliverLanguageChange();
    QCOMPARE(Language::current(), Language::english());
    QCOMPARE(Language::stored(), Language::english());
    QCOMPARE(languageBtn->toolTip(), QStringLiteral("Switch the language to 简体中文"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Firmware update"));
    QCOMPARE(dialog->statusText(), QStringLiteral("Open a firmware file first."));
    QCOMPARE(devLabel->text(), QStringLiteral("Veltrix Gaming Audio"));
}

void tst_Language::picturesFollowTheLanguage_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("picture");
    QTest::newRow("row name given by its form") << "default"
                                                << "micLabel"
                                                << "mic.png";
    QTest::newRow("button given by the application's sheet") << "K8"
                                                             << "autoBtn"
                                                             << "auto.png";
}

// A picture with words shown while the language switches is loaded again in
// the new language, whether its widget's own style sheet or the
// application's names it, and back.
void tst_Language::picturesFollowTheLanguage()
{
    QFETCH(QString, model);
    QFETCH(QString, name);
    QFETCH(QString, picture);
    QString sheet;
    // The application sheet is needed for the row whose picture comes from it. The scope guard
    // clears the sheet even when a check returns early.
    QVERIFY(loadTextFile(QStringLiteral(":/qss/stylesheet.qss"), &sheet));
    qApp->setStyleSheet(sheet);
    const auto plain = qScopeGuard([] { qApp->setStyleSheet(QString()); });
    WindowRig rig(model);
    rig.window->show();
    QWidget *widget = FORM_CHILD(QWidget, rig.window.get(), name);
    // The widget must be on screen, since only shown pictures are reloaded.
    QVERIFY(widget->isVisible());
    const QImage english
        = shownPicture(picture, QLocale(QLocale::English, QLocale::UnitedStates), widget->size());
    const QImage chinese
        = shownPicture(picture, QLocale(QLocale::Chinese, QLocale::China), widget->size());
    // If both locales gave the same picture, the comparisons below would prove nothing.
    QVERIFY(english != chinese);
    QCOMPARE(looks(widget), english);

    // Installed while the window is shown, so only the reload on language change can produce the
    // Chinese picture.
    QVERIFY(Language::install(Language::chinese()));
    deliverLanguageChange();
    QCOMPARE(looks(widget), chinese);

    QVERIFY(Language::install(Language::english()));
    deliverLanguageChange();
    QCOMPARE(looks(widget), english);
}

void tst_Language::chineseLeavesNoEnglish_data()
{
    QTest::addColumn<QString>("model");
    QTest::addColumn<QString>("which");
    // The main window is checked for each of the four models.
    for (const char *model : { "K8", "default", "K7", "Kn" })
        QTest::addRow("%s main window", model) << model << "main";
    QTest::newRow("echo dialog") << "K8"
                                 << "echo";
    QTest::newRow("five-band equalizer") << "K8"
                                         << "equalizer";
    QTest::newRow("ten-band equalizer") << "default"
                                        << "equalizer";
    QTest::newRow("fit waiting to be applied") << "default"
                                               << "fit";
    QTest::newRow("quit question") << "K8"
                                   << "quit";
    QTest::newRow("defaults question") << "K8"
                                       << "defaults";
    QTest::newRow("update dialog") << "K8"
                                   << "update";
    QTest::newRow("automatic presets") << "K8"
                                       << "automatic";
    QTest::newRow("tray menu") << "K8"
                               << "tray";
}

// Switched to Chinese with the window open, nothing the user reads stays
// English: a text never wrapped in tr(), or one a window does not translate
// again when the language changes, shows here.
void tst_Language::chineseLeavesNoEnglish()
{
    QFETCH(QString, model);
    QFETCH(QString, which);
    // With a tray available, minimising goes to the tray, which the tray row needs.
    WindowRig rig(model, /*trayAvailable=*/true);
    MainWindow &window = *rig.window;
    window.show();

    QWidget *shown = nullptr;
    if (which == QLatin1String("tray")) {
        // The tray row builds the tray menu by minimising; shown stays null.
        QMetaObject::invokeMethod(&window, "on_minBtn_clicked");
    } else if (which == QLatin1String("fit")) {
        // A profile with filters the bands cannot take as they stand, so the
        // line, its details and the volume offer all have something to say.
        shown = rig.open(QStringLiteral("equalizer"));
        auto *eq = qobject_cast<Equalizer *>(shown);
        QVERIFY(eq);
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("profile.txt"));
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("Filter 1: ON LS Fc 105 Hz Gain 6.0 dB\n"
                   "Filter 2: ON PK Fc 3000 Hz Gain 15.0 dB Q 1.0\n");
        file.close();
        QSignalSpy finished(eq, &Equalizer::fitFinished);
        QVERIFY(eq->importProfile(path));
        // The fit runs asynchronously, so the test waits up to a minute for fitFinished before
        // checking that a fit is pending.
        QVERIFY(finished.wait(60000));
        QVERIFY(eq->fitPending());
    } else {
        shown = rig.open(which);
        if (which == QLatin1String("update"))
            window.currentUpdateDialog()->on_updateBtn_clicked(); // the status line speaks
    }
    // Every row except the tray row must have opened something to check.
    QVERIFY(which == QLatin1String("tray") || shown);

    // Chinese is installed only after the view is open, so its texts must come from retranslation,
    // not from construction.
    QVERIFY(Language::install(Language::chinese()));
    deliverLanguageChange();

    QStringList texts;
    if (shown) {
        texts = shownTexts(shown);
    } else {
        QMenu *menu = window.systemTrayMenu();
        QVERIFY(menu);
        // Emitted as before a real popup, so the menu refreshes its entries first.
        emit menu->aboutToShow();
        const auto actions = menu->actions();
        for (const QAction *action : actions) {
            if (action->isVisible())
                texts << action->text() << action->toolTip();
        }
    }
    // Requires at least one CJK Unified Ideograph, so a row with no texts at all cannot pass the
    // English check vacuously.
    QVERIFY(texts.join(QString()).contains(
        QRegularExpression(QStringLiteral("[\\x{4e00}-\\x{9fff}]"))));
    // Checked text by text, so a failure names both the leftover words and the text that holds
    // them.
    for (const QString &text : qAsConst(texts)) {
        const QStringList english = englishWords(text);
        QVERIFY2(english.isEmpty(),
            qPrintable(
                QStringLiteral("\"%1\" in \"%2\"").arg(english.join(QLatin1Char(' ')), text)));
    }
}

// A quick action that fails in the tray says why in the user's language,
// not in the words the control keeps for scripts.
void tst_Language::trayProblemInChinese()
{
    WindowRig rig(QStringLiteral("K8"), /*trayAvailable=*/true);
    rig.window->show();
    // Waits until the adapter is online, so the failure comes from the write status and not from a
    // missing link.
    QTRY_VERIFY(rig.window->deviceLink()->isOnline());
    QMetaObject::invokeMethod(rig.window.get(), "on_minBtn_clicked");
    QVERIFY(Language::install(Language::chinese()));
    deliverLanguageChange();
    QMenu *menu = rig.window->systemTrayMenu();
    QVERIFY(menu);
    auto *actions = menu->findChild<TrayActions *>();
    QVERIFY(actions);
    QSignalSpy problems(actions, &TrayActions::problem);
    // The simulated adapter answers writes with status 2. The mute action's write then meets that
    // status and the tray reports a problem.
    rig.sim.setWriteStatus(2);
    emit menu->aboutToShow();
    actions->micMuteAction()->trigger();
    QVERIFY(problems.wait(30000));
    // The message is the first argument of the first problem signal.
    const QString message = problems.first().first().toString();
    QVERIFY2(englishWords(message).isEmpty(), qPrintable(message));
}

QTEST_MAIN(tst_Language)
#include "tst_language.moc"
