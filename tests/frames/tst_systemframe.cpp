/*
 * Tests SystemFrame, the bar that picks, renames, saves and uses presets kept by a SettingsStore
 * in Settings.xml. init deletes that file. build seeds it with the given ids through a throwaway
 * store, opens a second store on the written file and places the bar in a slot near the window's
 * bottom. The bar's three rows show stored presets first and fill the rest with CustomN names; use
 * emits only for a preset that has stored values. fileIds reads the file again through a fresh
 * store, so it reflects only what reached disk.
 */
#include "framefixture.h"

#include "frames/customlistview.h"
#include "frames/custommenu.h"
#include "frames/systemframe.h"
#include "resources/resources.h"
#include "tests/formchild.h"

#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QSignalSpy>
#include <QtTest>

class tst_SystemFrame : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { initVeltrixResources(); }
    void init();
    void cleanup();

    void freshInstallation();
    void storedPresetsFillRows();
    void moreThanThreePresets();
    void renameRefused_data();
    void renameRefused();
    void renameRewritesFile();
    void renameToPresetNoRowShowsRefused();
    void renameOfUnsavedPresetCreatesIt();
    void listSelectsPreset();
    void listOpensUpwardOverBar();
    void listHeaderNotEditable();
    void buttonsSignal();
    void savedPresetIsUsableAtOnce();

private:
    // A window laid out like the main window, with the bar in its slot.
    void build(const QStringList &presets = {});
    // Double-clicks the current name to edit it, types name and commits with Return; the field is
    // read-only again afterwards.
    void rename(const QString &name);
    CustomMenu *custom() const { return FORM_CHILD(CustomMenu, m_bar, QStringLiteral("custom")); }
    // Ids read back from the file, not from the bar's own store.
    QStringList fileIds() const;

    std::unique_ptr<SettingsStore> m_store;
    std::unique_ptr<QWidget> m_window;
    SystemFrame *m_bar = nullptr;
};

void tst_SystemFrame::init()
{
    // Every test starts without a settings file, so presets left by earlier tests can't fill rows.
    QFile::remove(QDir(SettingsStore::settingsDir()).filePath(QStringLiteral("Settings.xml")));
}

void tst_SystemFrame::cleanup()
{
    m_window.reset();
    m_store.reset();
}

void tst_SystemFrame::build(const QStringList &presets)
{
    {
        // The seeding store writes the file and is destroyed at the end of this block, before the
        // bar's store opens it.
        SettingsStore seed(QStringLiteral("Settings.xml"), QStringLiteral("device"));
        for (const QString &id : presets) {
            seed.id = id;
            // Storing any value records the id as a preset with values; renameRewritesFile reads
            // this 100 back under the new name.
            seed.storeVoiceRatio(100);
        }
        seed.write();
    }
    m_store
        = std::make_unique<SettingsStore>(QStringLiteral("Settings.xml"), QStringLiteral("device"));
    m_window = std::make_unique<QWidget>();
    m_window->resize(900, 700);
    auto *slot = new QFrame(m_window.get());
    // The slot sits low in the 700-high window, at y 595, leaving room for the preset list to open
    // upward above it.
    slot->setGeometry(0, 595, 900, 48);
    m_bar = new SystemFrame(slot);
    m_bar->setStore(m_store.get());
    m_window->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_window.get()));
}

void tst_SystemFrame::rename(const QString &name)
{
    // (60, 20) lies inside the name field; a double-click there switches it to editing.
    QTest::mouseDClick(custom(), Qt::LeftButton, {}, QPoint(60, 20));
    QVERIFY(!custom()->isReadOnly());
    custom()->edit()->setText(name);
    QTest::keyClick(custom()->edit(), Qt::Key_Return);
    QVERIFY(custom()->isReadOnly());
}

QStringList tst_SystemFrame::fileIds() const
{
    SettingsStore reread(QStringLiteral("Settings.xml"), QStringLiteral("device"));
    QStringList ids;
    reread.listIds(&ids);
    return ids;
}

void tst_SystemFrame::freshInstallation()
{
    build();
    // With no stored presets, the first row is Custom1 and becomes the store's id.
    QCOMPARE(custom()->text(), QStringLiteral("Custom1"));
    QCOMPARE(m_store->id, QStringLiteral("Custom1"));
    QVERIFY(m_bar->storedPresetIds().isEmpty());
    // Custom1 has no stored values, so use emits nothing.
    QSignalSpy use(m_bar, &SystemFrame::useButtonClicked);
    QTest::mouseClick(FORM_CHILD(QWidget, m_bar, QStringLiteral("useBtn")), Qt::LeftButton);
    QCOMPARE(use.count(), 0);
}

void tst_SystemFrame::storedPresetsFillRows()
{
    // Stored presets take rows 0 and 1; the free third row is named Custom3 after its position.
    build({ QStringLiteral("default"), QStringLiteral("Mine") });
    CustomListView *list = m_bar->presets();
    QCOMPARE(list->text(0), QStringLiteral("default"));
    QCOMPARE(list->text(1), QStringLiteral("Mine"));
    QCOMPARE(list->text(2), QStringLiteral("Custom3"));
    // The first stored preset becomes current, and use emits because it has values.
    QCOMPARE(custom()->text(), QStringLiteral("default"));
    QCOMPARE(m_store->id, QStringLiteral("default"));
    QSignalSpy use(m_bar, &SystemFrame::useButtonClicked);
    m_bar->on_useBtn_clicked();
    QCOMPARE(use.count(), 1);
}

void tst_SystemFrame::moreThanThreePresets()
{
    // Only three rows exist: d gets none, addName finds no free row and returns -1, and the file
    // still holds all four ids.
    build({ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d") });
    CustomListView *list = m_bar->presets();
    QCOMPARE(list->text(2), QStringLiteral("c"));
    QCOMPARE(list->addName(QStringLiteral("e")), -1);
    QCOMPARE(fileIds().size(), 4);
}

void tst_SystemFrame::renameRefused_data()
{
    QTest::addColumn<QString>("name");
    // Custom1 is row 0's name while row 1 is being renamed; an empty name is refused as well.
    QTest::newRow("held by another row") << QStringLiteral("Custom1");
    QTest::newRow("empty") << QString();
}

void tst_SystemFrame::renameRefused()
{
    QFETCH(QString, name);
    build();
    CustomListView *list = m_bar->presets();
    // Selecting row 1 makes Custom2 current in the bar.
    m_bar->onCustomItemClicked(list->view()->model()->index(1, 0));
    QCOMPARE(custom()->text(), QStringLiteral("Custom2"));
    rename(name);
    QCOMPARE(custom()->text(), QStringLiteral("Custom2"));
    QCOMPARE(list->text(1), QStringLiteral("Custom2"));
    QCOMPARE(m_store->id, QStringLiteral("Custom2"));
    // A refused rename changes no row, keeps the store's id and writes nothing to the file.
    QVERIFY(fileIds().isEmpty());
}

void tst_SystemFrame::renameRewritesFile()
{
    build({ QStringLiteral("Custom1") });
    QVERIFY(m_bar->storedPresetIds().contains(QStringLiteral("Custom1")));
    // Renaming a stored preset replaces its id in the file rather than adding one, and its values
    // stay under the new id.
    rename(QStringLiteral("Raid night"));
    QCOMPARE(m_store->id, QStringLiteral("Raid night"));
    QCOMPARE(m_bar->presets()->currentText(), QStringLiteral("Raid night"));
    QCOMPARE(fileIds(), QStringList { QStringLiteral("Raid night") });
    SettingsStore reread(QStringLiteral("Settings.xml"), QStringLiteral("device"));
    reread.id = QStringLiteral("Raid night");
    QCOMPARE(reread.storedVoiceRatio(), 100);
    // The renamed preset keeps its values, so use still loads it.
    QSignalSpy use(m_bar, &SystemFrame::useButtonClicked);
    m_bar->on_useBtn_clicked();
    QCOMPARE(use.count(), 1);
}

void tst_SystemFrame::renameToPresetNoRowShowsRefused()
{
    // d is stored but has no row, so this clash can only be found among the stored presets.
    build({ QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"), QStringLiteral("d") });
    CustomListView *list = m_bar->presets();
    m_bar->onCustomItemClicked(list->view()->model()->index(1, 0));
    // nameRefused carries a message that names the refused name in quotes.
    QSignalSpy refused(m_bar, &SystemFrame::nameRefused);
    rename(QStringLiteral("d"));
    QCOMPARE(custom()->text(), QStringLiteral("b"));
    QCOMPARE(list->text(1), QStringLiteral("b"));
    QCOMPARE(m_store->id, QStringLiteral("b"));
    QCOMPARE(fileIds(), (QStringList { "a", "b", "c", "d" }));
    QCOMPARE(refused.count(), 1);
    QVERIFY(refused.at(0).at(0).toString().contains(QStringLiteral("\"d\"")));
    // The script path refuses it the same way.
    QVERIFY(!m_bar->renameCurrent(QStringLiteral("d")));
    QCOMPARE(fileIds(), (QStringList { "a", "b", "c", "d" }));
    // Keeping the own name is no clash.
    rename(QStringLiteral("b"));
    QCOMPARE(refused.count(), 2);
}

void tst_SystemFrame::renameOfUnsavedPresetCreatesIt()
{
    build();
    // Renaming an unsaved preset writes its id to the file but no values, so use still emits
    // nothing.
    rename(QStringLiteral("Quiet"));
    QCOMPARE(fileIds(), QStringList { QStringLiteral("Quiet") });
    QSignalSpy use(m_bar, &SystemFrame::useButtonClicked);
    m_bar->on_useBtn_clicked();
    QCOMPARE(use.count(), 0);
}

void tst_SystemFrame::listSelectsPreset()
{
    build({ QStringLiteral("One") });
    // Opens the preset list without the arrow button.
    m_bar->onCustomClicked();
    CustomListView *list = m_bar->presets();
    QVERIFY(list->isVisible());
    // Row 2 holds the unsaved Custom3, so use stays silent once it is chosen.
    const QRect row = list->view()->visualRect(list->view()->model()->index(2, 0));
    QTest::mouseClick(list->view()->viewport(), Qt::LeftButton, {}, row.center());
    // Choosing a row closes the list and makes that name current in the bar, the store and the
    // list's header.
    QVERIFY(!list->isVisible());
    QCOMPARE(custom()->text(), QStringLiteral("Custom3"));
    QCOMPARE(m_store->id, QStringLiteral("Custom3"));
    QCOMPARE(list->headerMenu()->text(), QStringLiteral("Custom3"));
    QSignalSpy use(m_bar, &SystemFrame::useButtonClicked);
    m_bar->on_useBtn_clicked();
    QCOMPARE(use.count(), 0);
}

void tst_SystemFrame::listOpensUpwardOverBar()
{
    build();
    // The list is parented to the window rather than the bar, so it can lie outside the bar's
    // slot.
    QTest::mouseClick(custom()->arrowButton(), Qt::LeftButton);
    CustomListView *list = m_bar->presets();
    QVERIFY(list->isVisible());
    QCOMPARE(list->parentWidget(), m_window.get());
    // The list is 142 high and two wider than the bar's name field, and its header's edit lands
    // exactly over the bar's edit.
    QCOMPARE(list->height(), 142);
    QCOMPARE(list->width(), custom()->width() + 2);
    const QPoint barEdit = custom()->edit()->mapTo(m_window.get(), QPoint(0, 0));
    const QPoint headerEdit = list->headerMenu()->edit()->mapTo(m_window.get(), QPoint(0, 0));
    QCOMPARE(headerEdit, barEdit);
    // Its top lies above the bar, yet the whole list stays inside the window.
    QVERIFY(list->geometry().top() < m_bar->mapTo(m_window.get(), QPoint(0, 0)).y());
    QVERIFY(m_window->rect().contains(list->geometry()));
    // The header's arrow closes it again.
    QTest::mouseClick(list->headerMenu()->arrowButton(), Qt::LeftButton);
    QVERIFY(!list->isVisible());
}

void tst_SystemFrame::listHeaderNotEditable()
{
    build();
    m_bar->onCustomClicked();
    CustomMenu *header = m_bar->presets()->headerMenu();
    // The header looks like the bar's name field but ignores the double-click that makes the bar's
    // field editable.
    QTest::mouseDClick(header, Qt::LeftButton, {}, QPoint(60, 20));
    QVERIFY(header->isReadOnly());
    QVERIFY(!header->edit()->isEnabled());
}

void tst_SystemFrame::buttonsSignal()
{
    build();
    QSignalSpy save(m_bar, &SystemFrame::saveButtonClicked);
    QSignalSpy cancel(m_bar, &SystemFrame::cancelButtonClicked);
    QSignalSpy defaults(m_bar, &SystemFrame::defaultButtonClicked);
    // Each of the three buttons emits only its own signal, once.
    for (const char *name : { "saveBtn", "cancelBtn", "defaultBtn" })
        QTest::mouseClick(FORM_CHILD(QWidget, m_bar, QLatin1String(name)), Qt::LeftButton);
    QCOMPARE(save.count(), 1);
    QCOMPARE(cancel.count(), 1);
    QCOMPARE(defaults.count(), 1);
}

// Saving gives the preset values, so use answers at once rather than only
// after the bar is built again; the bar announces the change.
void tst_SystemFrame::savedPresetIsUsableAtOnce()
{
    build();
    QSignalSpy use(m_bar, &SystemFrame::useButtonClicked);
    QSignalSpy changed(m_bar, &SystemFrame::presetsChanged);
    // selectPreset accepts a name the bar shows even though it is not saved yet.
    QVERIFY(m_bar->selectPreset(QStringLiteral("Custom2")));
    QCOMPARE(m_store->id, QStringLiteral("Custom2"));
    // Saving stores values for Custom2, so it is listed and use emits without the bar being built
    // again.
    QTest::mouseClick(FORM_CHILD(QWidget, m_bar, QStringLiteral("saveBtn")), Qt::LeftButton);
    QCOMPARE(m_bar->storedPresetIds(), QStringList { QStringLiteral("Custom2") });
    QTest::mouseClick(FORM_CHILD(QWidget, m_bar, QStringLiteral("useBtn")), Qt::LeftButton);
    QCOMPARE(use.count(), 1);
    // At least two presetsChanged signals have been sent by the steps above.
    QVERIFY(changed.count() >= 2);
    // Unknown names are refused; renameCurrent then refuses Custom1, row 0's name, and accepts
    // Loud, which replaces Custom2 in the file.
    QVERIFY(!m_bar->selectPreset(QStringLiteral("Nowhere")));
    QVERIFY(!m_bar->renameCurrent(QStringLiteral("Custom1")));
    QVERIFY(m_bar->renameCurrent(QStringLiteral("Loud")));
    QCOMPARE(m_bar->storedPresetIds(), QStringList { QStringLiteral("Loud") });
}

QTEST_MAIN(tst_SystemFrame)
#include "tst_systemframe.moc"
