/*
 * Builds the preset popup: a fixed-size three-row list above a CustomMenu header that shows the
 * current name, hidden until a caller shows it. Rows start as Custom1 to Custom3. addName
 * overwrites them in order through fillIndex, and renameCurrent edits the current row; both refuse
 * a name that another row already holds. The header's arrow hides the popup, and so does Escape,
 * which also emits dismissed.
 */
#include "frames/customlistview.h"

#include "frames/custommenu.h"

#include <QKeyEvent>
#include <QListView>
#include <QPushButton>
#include <QStandardItemModel>

namespace {
constexpr int ListWidth = 197;
constexpr int ListHeight = 102; // three rows of 34 px
constexpr int HeaderHeight = 40;
} // namespace

CustomListView::CustomListView(QWidget *parent)
    : QFrame(parent)
    , model(new QStandardItemModel(count, 1, this))
    , listView(new QListView(this))
    , header(new CustomMenu(this))
{
    for (int row = 0; row < count; ++row) {
        // The name shown is row + 1, so row 0 reads Custom1.
        auto *item = new QStandardItem(QStringLiteral("Custom%1").arg(row + 1));
        item->setEditable(false);
        model->setItem(row, 0, item);
    }
    listView->setObjectName(QStringLiteral("listView"));
    listView->setModel(model);
    listView->setFixedSize(ListWidth, ListHeight);
    listView->move(0, 0);
    listView->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listView->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    listView->setEditTriggers(QAbstractItemView::NoEditTriggers);
    listView->setFocusPolicy(Qt::NoFocus);

    header->setObjectName(QStringLiteral("customLabel"));
    // The header sits directly below the three rows.
    header->setGeometry(0, ListHeight, ListWidth - 1, HeaderHeight);
    header->setFixedName(true);
    header->setArrowUp(false);
    header->useHeaderPlacement();
    header->setText(currentText());
    connect(header->arrowButton(), &QPushButton::clicked, this, &CustomListView::onClicked);

    resize(ListWidth, ListHeight + HeaderHeight);
    hide();
}

QString CustomListView::text(int row) const
{
    const QStandardItem *item = model->item(row, 0);
    // A row outside 0..count-1 has no item and gives an empty string.
    return item ? item->text() : QString();
}

QString CustomListView::currentText() const
{
    return text(current);
}

int CustomListView::setCurrentIndex(int i)
{
    if (i < 0 || i >= count)
        return -1;
    current = i;
    header->setText(currentText());
    return 0;
}

int CustomListView::addName(const QString &name)
{
    // Once three names have been taken, fillIndex is 3 and each further offer returns -1.
    if (fillIndex >= count)
        return -1;
    // A preset without a name could never be selected again by name.
    if (name.isEmpty())
        return 0;
    if (isListed(name))
        return 0;
    model->item(fillIndex, 0)->setText(name);
    // The header already shows the current row, so it takes the stored name in place of the
    // placeholder.
    if (fillIndex == current)
        header->setText(name);
    ++fillIndex;
    return 0;
}

int CustomListView::renameCurrent(const QString &name)
{
    // The current row is skipped, so renaming it to its own name succeeds.
    if (name.isEmpty() || isListed(name, current))
        return -1;
    model->item(current, 0)->setText(name);
    header->setText(name);
    return 0;
}

bool CustomListView::isListed(const QString &name, int skippedRow) const
{
    for (int row = 0; row < count; ++row) {
        if (row != skippedRow && text(row) == name)
            return true;
    }
    return false;
}

void CustomListView::onClicked()
{
    hide();
}

void CustomListView::keyPressEvent(QKeyEvent *event)
{
    if (event->key() != Qt::Key_Escape) {
        // Keys other than Escape go to the base class.
        QFrame::keyPressEvent(event);
        return;
    }
    hide();
    // Accepted so that Escape does not also reach the parent widget.
    event->accept();
    emit dismissed();
}
