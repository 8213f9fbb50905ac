/*
 * Checks CustomComboBox, a picker that is read-only by default and whose menu offers filter types
 * by code, 0 to 4 shown as Bell, LP, HP, LS and HS. addItem() adds each known code once and makes
 * the first one current. setValue() and menu choices move only among offered codes, and
 * valueChanged follows only a real change.
 */
#include "widgets/customcombobox.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QSignalSpy>
#include <QtTest>

class TestCustomComboBox : public QObject {
    Q_OBJECT

private slots:
    void firstItemBecomesCurrent();
    void addItemIgnoresUnknownAndDuplicates();
    void setValueOnlyForOfferedTypes();
    void menuChoiceNotifiesOnlyOnChange();
    void readOnlyByDefault();

private:
    // A shelving band: only the two shelf types are offered.
    static void offerShelves(CustomComboBox &box)
    {
        box.addItem(3);
        box.addItem(4);
    }
    static QAction *action(CustomComboBox &box, const QString &text)
    {
        const auto actions = box.menu()->actions();
        for (QAction *a : actions) {
            if (a->text() == text)
                return a;
        }
        return nullptr;
    }
};

void TestCustomComboBox::firstItemBecomesCurrent()
{
    CustomComboBox box;
    // An empty box reports 0 with no text. Because 0 is also Bell's code, current() alone does not
    // show whether anything is offered.
    QCOMPARE(box.current(), 0);
    QVERIFY(box.currentText().isEmpty());
    offerShelves(box);
    QCOMPARE(box.current(), 3);
    QCOMPARE(box.currentText(), QStringLiteral("LS"));
}

void TestCustomComboBox::addItemIgnoresUnknownAndDuplicates()
{
    CustomComboBox box;
    box.addItem(5);
    box.addItem(-1);
    QVERIFY(box.menu()->actions().isEmpty());
    QVERIFY(box.currentText().isEmpty());

    // The second 2 is dropped, leaving five actions in the order they were added.
    for (int code : { 0, 1, 2, 3, 4, 2 })
        box.addItem(code);
    QStringList texts;
    const auto actions = box.menu()->actions();
    for (const QAction *a : actions)
        texts << a->text();
    QCOMPARE(texts, QStringList({ "Bell", "LP", "HP", "LS", "HS" }));
}

void TestCustomComboBox::setValueOnlyForOfferedTypes()
{
    CustomComboBox box;
    offerShelves(box);
    QSignalSpy changed(&box, &CustomComboBox::valueChanged);

    box.setValue(0, true);
    // 0 is a known code but not offered here, and 7 is not known at all; both leave 3 current.
    box.setValue(7, true);
    QCOMPARE(box.current(), 3);
    QCOMPARE(changed.count(), 0);

    box.setValue(4, false);
    QCOMPARE(box.current(), 4);
    QCOMPARE(box.currentText(), QStringLiteral("HS"));
    QCOMPARE(changed.count(), 0);

    // This emits only because the value changes from 4 to 3 with notify set. Repeating it changes
    // nothing and emits nothing.
    box.setValue(3, true);
    QCOMPARE(box.current(), 3);
    QCOMPARE(changed.count(), 1);

    box.setValue(3, true);
    QCOMPARE(changed.count(), 1);
}

void TestCustomComboBox::menuChoiceNotifiesOnlyOnChange()
{
    CustomComboBox box;
    offerShelves(box);
    QSignalSpy changed(&box, &CustomComboBox::valueChanged);

    // LS is already current, so choosing it again emits nothing.
    action(box, "LS")->trigger();
    QCOMPARE(changed.count(), 0);

    action(box, "HS")->trigger();
    QCOMPARE(box.current(), 4);
    QCOMPARE(box.currentText(), QStringLiteral("HS"));
    QCOMPARE(changed.count(), 1);
}

void TestCustomComboBox::readOnlyByDefault()
{
    CustomComboBox box;
    QVERIFY(box.isReadOnly());
    offerShelves(box);
    // Read-only: the popup must not open (it would block here if it did).
    box.onClicked();
    QVERIFY(!box.menu()->isVisible());
    box.setReadOnly(false);
    QVERIFY(!box.isReadOnly());
}

QTEST_MAIN(TestCustomComboBox)
#include "tst_customcombobox.moc"
