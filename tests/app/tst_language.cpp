#include "app/language.h"
#include "app/mainwindow.h"
#include "platform/devicenotifier.h"
#include "resources/resources.h"
#include "simulator/hiddevice/simulateddevice.h"
#include "update/updatedialog.h"
#include "tests/formchild.h"

#include <QLabel>
#include <QPushButton>
#include <QSettings>
#include <QtTest>

#include <memory>

namespace {

// Lets the LanguageChange events the translator install posted reach every
// widget.
void deliverLanguageChange()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::LanguageChange);
    QCoreApplication::processEvents();
}

void forgetChoice()
{
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("ZEMK27"),
        QStringLiteral("APP"))
        .remove(QStringLiteral("soft/language"));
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
};

void tst_Language::initTestCase()
{
    initVeltrixResources();
    forgetChoice();
}

void tst_Language::cleanup()
{
    Language::install(Language::english());
    deliverLanguageChange();
    forgetChoice();
}

void tst_Language::followsTheLocale_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("language");
    QTest::newRow("mainland Chinese") << "zh_CN" << Language::chinese();
    QTest::newRow("traditional script still Chinese") << "zh_TW" << Language::chinese();
    QTest::newRow("Singapore Chinese") << "zh_SG" << Language::chinese();
    QTest::newRow("US English") << "en_US" << Language::english();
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
    QCOMPARE(Language::atStart(), Language::forLocale(QLocale::system()));

    Language::store(Language::chinese());
    QCOMPARE(Language::stored(), Language::chinese());
    QCOMPARE(Language::atStart(), Language::chinese());

    // A hand-edited value that names no language of ours counts as no choice.
    QSettings(QSettings::NativeFormat, QSettings::UserScope, QStringLiteral("ZEMK27"),
        QStringLiteral("APP"))
        .setValue(QStringLiteral("soft/language"), QStringLiteral("../../etc/passwd"));
    QVERIFY(Language::stored().isEmpty());
    QCOMPARE(Language::atStart(), Language::forLocale(QLocale::system()));
    Language::store(QStringLiteral("fr"));
    QVERIFY(Language::stored().isEmpty());
}

void tst_Language::unknownLanguageKeepsTheTexts()
{
    QVERIFY(Language::install(Language::chinese()));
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
    env.checkDriver = false;
    MainWindow window(env);
    window.show();
    QMetaObject::invokeMethod(&window, "on_updateBtn_clicked");
    UpdateDialog *dialog = window.currentUpdateDialog();
    QVERIFY(dialog);
    dialog->on_updateBtn_clicked(); // no file: the status line asks for one

    auto *languageBtn = FORM_CHILD(QPushButton, &window, QStringLiteral("languageBtn"));
    auto *devLabel = FORM_CHILD(QLabel, &window, QStringLiteral("devLabel"));
    QVERIFY(languageBtn->isVisible());
    QCOMPARE(languageBtn->toolTip(), QStringLiteral("Switch the language to 简体中文"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Firmware update"));
    QCOMPARE(dialog->statusText(), QStringLiteral("Open a firmware file first."));

    QTest::mouseClick(languageBtn, Qt::LeftButton);
    deliverLanguageChange();
    QCOMPARE(Language::current(), Language::chinese());
    QCOMPARE(Language::stored(), Language::chinese());
    QCOMPARE(languageBtn->toolTip(), QStringLiteral("将语言切换为English"));
    QCOMPARE(languageBtn->accessibleName(), QStringLiteral("语言"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("固件升级"));
    QCOMPARE(dialog->statusText(), QStringLiteral("请先打开固件文件。"));
    // Texts that are no form texts survive the form's retranslation.
    QCOMPARE(devLabel->text(), QStringLiteral("Veltrix Gaming Audio"));

    QTest::mouseClick(languageBtn, Qt::LeftButton);
    deliverLanguageChange();
    QCOMPARE(Language::current(), Language::english());
    QCOMPARE(Language::stored(), Language::english());
    QCOMPARE(languageBtn->toolTip(), QStringLiteral("Switch the language to 简体中文"));
    QCOMPARE(dialog->windowTitle(), QStringLiteral("Firmware update"));
    QCOMPARE(dialog->statusText(), QStringLiteral("Open a firmware file first."));
    QCOMPARE(devLabel->text(), QStringLiteral("Veltrix Gaming Audio"));
}

QTEST_MAIN(tst_Language)
#include "tst_language.moc"
