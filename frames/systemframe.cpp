#include "frames/systemframe.h"

#include "frames/customlistview.h"
#include "frames/custommenu.h"
#include "settings/settingsstore.h"
#include "ui_systemframe.h"

#include <QEvent>

#include <QListView>
#include <QPushButton>

namespace {
constexpr int ListHeight = 142;
// Where the list header sits inside the list, so that it covers the name.
constexpr int HeaderTop = 102;
} // namespace

SystemFrame::SystemFrame(QWidget *parent)
    : QFrame(parent)
    , ui(new Ui::SystemFrame)
{
    ui->setupUi(this);
    // A child of the window, not of the bar, so it can open over the frame
    // above the bar without being clipped.
    presetList = new CustomListView(parent ? parent->window() : this);
    presetList->setStyleSheet(QStringLiteral("border-image: *url();"));
    presetList->resize(ui->custom->width() + 2, ListHeight);
    placeList();

    connect(ui->custom, &CustomMenu::valueChanged, this, &SystemFrame::onCustomChanged);
    connect(ui->custom->arrowButton(), &QPushButton::clicked, this, &SystemFrame::onCustomClicked);
    connect(presetList->view(), &QListView::clicked, this, &SystemFrame::onCustomItemClicked);
    connect(presetList, &CustomListView::dismissed, ui->custom->arrowButton(),
        [this] { ui->custom->arrowButton()->setFocus(Qt::OtherFocusReason); });
    // Enter on a row chooses it as a click does.
    connect(presetList->view(), &QListView::activated, this, &SystemFrame::onCustomItemClicked);
}

SystemFrame::~SystemFrame()
{
    // The list is a child of the window; it must not outlive the bar it serves.
    if (presetList && presetList->parent() != this)
        delete presetList.data();
    delete ui;
}

void SystemFrame::setStore(SettingsStore *settings)
{
    store = settings;
    storedIds.clear();
    if (!store)
        return;
    store->listIds(&storedIds);
    for (const QString &id : qAsConst(storedIds))
        presetList->addName(id);
    ui->custom->setText(presetList->currentText());
    store->id = presetList->currentText();
}

void SystemFrame::onCustomChanged()
{
    const QString oldName = presetList->currentText();
    const QString newName = ui->custom->text();
    QStringList ids;
    if (store && newName != oldName)
        store->listIds(&ids);
    // A preset the list does not show (a fourth one in the file) holds the
    // name: a second element with the same id would hide one of the two.
    bool shown = false;
    for (int row = 0; row < presetList->rowCount(); ++row)
        shown |= presetList->text(row) == newName;
    if (ids.contains(newName) && !shown) {
        ui->custom->setText(oldName);
        if (store)
            store->id = oldName;
        emit nameRefused(tr("The name \"%1\" is already used by a preset kept in the settings "
                            "file. Choose another name.")
                             .arg(newName));
        return;
    }
    if (presetList->renameCurrent(newName) != 0) {
        ui->custom->setText(presetList->currentText());
    } else if (newName != oldName && store) {
        store->renamePreset(oldName, newName);
        store->write();
        // The preset keeps its values under the new name, so it stays usable.
        const int stored = storedIds.indexOf(oldName);
        if (stored >= 0)
            storedIds[stored] = newName;
    }
    if (store)
        store->id = presetList->currentText();
    emit presetsChanged();
}

bool SystemFrame::selectPreset(const QString &name)
{
    for (int row = 0; row < presetList->rowCount(); ++row) {
        if (presetList->text(row) == name) {
            presetList->setCurrentIndex(row);
            ui->custom->setText(name);
            onCustomChanged();
            return true;
        }
    }
    return false;
}

bool SystemFrame::renameCurrent(const QString &name)
{
    ui->custom->setText(name);
    onCustomChanged();
    return presetList->currentText() == name;
}

void SystemFrame::hideEvent(QHideEvent *event)
{
    if (presetList)
        presetList->hide();
    QFrame::hideEvent(event);
}

void SystemFrame::onCustomClicked()
{
    placeList();
    presetList->raise();
    presetList->show();
    // Opened from the keyboard, the arrow keys go on in the list.
    if (ui->custom->arrowButton()->hasFocus()) {
        QListView *view = presetList->view();
        view->setCurrentIndex(view->model()->index(presetList->currentIndex(), 0));
        view->setFocus(Qt::OtherFocusReason);
    }
}

void SystemFrame::onCustomItemClicked(const QModelIndex &index)
{
    const bool keyboard = presetList->view()->hasFocus();
    presetList->hide();
    if (keyboard)
        ui->custom->arrowButton()->setFocus(Qt::OtherFocusReason);
    presetList->setCurrentIndex(index.row());
    ui->custom->setText(presetList->currentText());
    onCustomChanged();
}

void SystemFrame::on_useBtn_clicked()
{
    if (storedIds.contains(presetList->currentText()))
        emit useButtonClicked();
}

void SystemFrame::on_saveBtn_clicked()
{
    emit saveButtonClicked();
    // The preset now has values, so use works at once, not only once the
    // bar is built again on the next connection.
    const QString saved = presetList->currentText();
    if (store && !storedIds.contains(saved)) {
        storedIds.append(saved);
        emit presetsChanged();
    }
}

void SystemFrame::on_cancelBtn_clicked()
{
    emit cancelButtonClicked();
}

void SystemFrame::on_defaultBtn_clicked()
{
    emit defaultButtonClicked();
}

void SystemFrame::placeList()
{
    QWidget *host = presetList->parentWidget();
    if (!host)
        return;
    const QPoint customTopLeft = ui->custom->mapTo(host, QPoint(0, 0));
    presetList->move(customTopLeft.x() - 1, customTopLeft.y() - HeaderTop);
}

void SystemFrame::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QFrame::changeEvent(event);
}
