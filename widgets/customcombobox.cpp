/*
 * Builds a filter-type chooser from a label showing the current type, an arrow button and a popup
 * menu whose actions carry the type names. The fixed items table maps codes to names; addItem
 * fills the menu, and both menu choices and arrow-key steps go through onTriggerMenu, which maps
 * the chosen text back to a code and emits valueChanged only when the code changes. m_current
 * starts at 0 and takes the code of the first item added. Read-only blocks the popup and key steps
 * but not setValue.
 */
#include "widgets/customcombobox.h"

#include <QAction>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>

CustomComboBox::CustomComboBox(QWidget *parent)
    : QFrame(parent)
    , valueLabel(new QLabel(this))
    , downButton(new QPushButton(this))
    , m_menu(new QMenu(this))
    , items { { 0, QStringLiteral("Bell") }, { 1, QStringLiteral("LP") },
        { 2, QStringLiteral("HP") }, { 3, QStringLiteral("LS") }, { 4, QStringLiteral("HS") } }
{
    valueLabel->setObjectName(QStringLiteral("valueLabel"));
    downButton->setObjectName(QStringLiteral("downButton"));
    // As wide as the spin boxes' fields below it, so a band's column lines up.
    valueLabel->setGeometry(0, 0, 45, 26);
    valueLabel->setAlignment(Qt::AlignCenter);
    downButton->setGeometry(46, 6, 16, 14);
    downButton->setStyleSheet(
        QStringLiteral("border-image: none;\nborder-image: url(:/image/down.png);"));
    downButton->setFocusPolicy(Qt::NoFocus);
    // The box itself takes focus (its arrow is for the mouse); while
    // read-only it is left out of the tab order as a disabled field would be.
    setFocusPolicy(Qt::NoFocus);
    // Sets the tooltips now; changeEvent calls it again on each language switch.
    retranslate();

    connect(downButton, &QPushButton::clicked, this, &CustomComboBox::onClicked);
    connect(m_menu, &QMenu::triggered, this, &CustomComboBox::onTriggerMenu);
}

QString CustomComboBox::currentText() const
{
    return valueLabel->text();
}

void CustomComboBox::setReadOnly(bool readOnly)
{
    m_readOnly = readOnly;
    setFocusPolicy(readOnly ? Qt::NoFocus : Qt::StrongFocus);
}

void CustomComboBox::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool alt = event->modifiers() & Qt::AltModifier;
    if (key == Qt::Key_Space || key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_F4
        || (alt && key == Qt::Key_Down)) {
        onClicked();
    } else if (key == Qt::Key_Up || key == Qt::Key_Down) {
        step(key == Qt::Key_Down ? 1 : -1);
    } else {
        QFrame::keyPressEvent(event);
        return;
    }
    // Handled keys are accepted so they do not also reach the parent.
    event->accept();
}

// Finds the current type's position by comparing menu texts with its name. If the current type is
// not in the menu, at stays -1, so Down picks the first action and Up does nothing. Either end
// stops without wrapping.
void CustomComboBox::step(int direction)
{
    if (m_readOnly)
        return;
    const auto actions = m_menu->actions();
    const Item *item = findItem(m_current);
    int at = -1;
    for (int i = 0; i < actions.size(); ++i) {
        if (item && actions.at(i)->text() == item->text)
            at = i;
    }
    const int next = at + direction;
    if (next < 0 || next >= actions.size())
        return;
    onTriggerMenu(actions.at(next));
}

void CustomComboBox::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void CustomComboBox::retranslate()
{
    downButton->setToolTip(tr("Choose the filter type"));
    downButton->setAccessibleName(tr("Filter types"));
}

void CustomComboBox::addItem(int code)
{
    const Item *item = findItem(code);
    if (!item)
        return;
    // Only the first item added becomes current, silently: addItem(3) then addItem(0) shows LS
    // with m_current 3.
    if (valueLabel->text().isEmpty()) {
        m_current = code;
        valueLabel->setText(item->text);
    }
    if (!menuHasText(item->text))
        m_menu->addAction(item->text);
}

void CustomComboBox::setValue(int code, bool notify)
{
    // Before any addItem m_current is already 0, so setValue(0, ...) returns here and the label
    // stays empty.
    if (code == m_current)
        return;
    const Item *item = findItem(code);
    if (!item || !menuHasText(item->text))
        return;
    m_current = code;
    valueLabel->setText(item->text);
    if (notify)
        emit valueChanged();
}

void CustomComboBox::onClicked()
{
    if (m_readOnly)
        return;
    // From the label's left edge to the arrow's right edge (x + width, not
    // QRect::right(), which is one pixel short), plus 2.
    const QRect arrow = downButton->geometry();
    // With the arrow at x 46, width 16, and the label at 0: 46 + 16 - 0 + 2 = 64 px; equal minimum
    // and maximum pin the menu to exactly that.
    const int width = arrow.x() + arrow.width() - valueLabel->geometry().left() + 2;
    m_menu->setMinimumWidth(width);
    m_menu->setMaximumWidth(width);
    // Opens under the label's bottom-left corner; a chosen action arrives through the triggered
    // connection to onTriggerMenu.
    m_menu->exec(valueLabel->mapToGlobal(valueLabel->rect().bottomLeft()));
}

void CustomComboBox::onTriggerMenu(QAction *action)
{
    if (!action)
        return;
    // The label takes the action's text even if it names no item; the code and the signal change
    // only for a known name that differs from the current one.
    valueLabel->setText(action->text());
    const Item *item = findItem(action->text());
    if (item && item->code != m_current) {
        m_current = item->code;
        emit valueChanged();
    }
}

// The returned pointer points into items and stays valid while items is unchanged.
const CustomComboBox::Item *CustomComboBox::findItem(int code) const
{
    for (const Item &item : items) {
        if (item.code == code)
            return &item;
    }
    return nullptr;
}

const CustomComboBox::Item *CustomComboBox::findItem(const QString &text) const
{
    for (const Item &item : items) {
        if (item.text == text)
            return &item;
    }
    return nullptr;
}

// Membership is decided by the shown name, not by code.
bool CustomComboBox::menuHasText(const QString &text) const
{
    const auto actions = m_menu->actions();
    for (const QAction *action : actions) {
        if (action->text() == text)
            return true;
    }
    return false;
}
