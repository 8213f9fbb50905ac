/*
 * Checks QuitDialog as built from its form: it keeps the message, has a fixed object name and
 * size, and has three text-free buttons, with close and OK made as SysButton and FuncButton. OK
 * emits okButtonClicked and leaves hiding the dialog to the receiver. Cancel and close hide it
 * without emitting, and the dialog can be shown again afterwards.
 */
#include "widgets/quitdialog.h"
#include "tests/formchild.h"

#include <QLabel>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class TestQuitDialog : public QObject {
    Q_OBJECT

private slots:
    void showsMessageAndForm();
    void okNotifiesAndStaysVisible();
    void cancelAndCloseHide_data();
    void cancelAndCloseHide();
};

void TestQuitDialog::showsMessageAndForm()
{
    QuitDialog dialog(nullptr, QStringLiteral("Are you sure you want to quit?"));
    QCOMPARE(dialog.message(), QStringLiteral("Are you sure you want to quit?"));
    QCOMPARE(dialog.objectName(), QStringLiteral("QuitDialog"));
    QCOMPARE(dialog.size(), QSize(376, 155));
    for (const char *name : { "okBtn", "cancelBtn", "closeBtn" }) {
        // Each named button must exist and carry no text, so its look comes from styling alone.
        auto *button = FORM_CHILD(QPushButton, &dialog, QLatin1String(name));
        QVERIFY(button);
        QVERIFY(button->text().isEmpty());
    }
    // QCOMPARE on C strings compares their contents, not their pointers.
    QCOMPARE(FORM_CHILD(QPushButton, &dialog, "closeBtn")->metaObject()->className(), "SysButton");
    QCOMPARE(FORM_CHILD(QPushButton, &dialog, "okBtn")->metaObject()->className(), "FuncButton");
}

void TestQuitDialog::okNotifiesAndStaysVisible()
{
    QuitDialog dialog(nullptr, QStringLiteral("?"));
    dialog.show();
    QSignalSpy ok(&dialog, &QuitDialog::okButtonClicked);
    QTest::mouseClick(FORM_CHILD(QPushButton, &dialog, "okBtn"), Qt::LeftButton);
    QCOMPARE(ok.count(), 1);
    QVERIFY(dialog.isVisible());

    // The receiver hides it when done.
    connect(&dialog, &QuitDialog::okButtonClicked, &dialog, &QWidget::hide);
    QTest::mouseClick(FORM_CHILD(QPushButton, &dialog, "okBtn"), Qt::LeftButton);
    QCOMPARE(ok.count(), 2);
    // Now hidden through the connected slot, not by the dialog itself.
    QVERIFY(!dialog.isVisible());
}

void TestQuitDialog::cancelAndCloseHide_data()
{
    QTest::addColumn<QString>("button");
    QTest::newRow("cancel") << "cancelBtn";
    QTest::newRow("close") << "closeBtn";
}

void TestQuitDialog::cancelAndCloseHide()
{
    QFETCH(QString, button);
    QuitDialog dialog(nullptr, QStringLiteral("?"));
    dialog.show();
    QSignalSpy ok(&dialog, &QuitDialog::okButtonClicked);
    // The data row chooses which of the two buttons is clicked.
    QTest::mouseClick(FORM_CHILD(QPushButton, &dialog, button), Qt::LeftButton);
    QVERIFY(!dialog.isVisible());
    QCOMPARE(ok.count(), 0);
    // Kept for reuse: showing it again works.
    dialog.show();
    QVERIFY(dialog.isVisible());
}

QTEST_MAIN(TestQuitDialog)
#include "tst_quitdialog.moc"
