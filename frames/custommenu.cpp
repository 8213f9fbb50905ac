#include "frames/custommenu.h"

#include <QEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>

CustomMenu::CustomMenu(QWidget *parent)
    : QFrame(parent)
    , customEdit(new QLineEdit(this))
    , upButton(new QPushButton(this))
    // Qt drops what follows an unparsable declaration, so each style names
    // its picture alone.
    , upStyle(QStringLiteral(
          "border-image: url(:/image/up.png);\nborder: none;\nbackground: transparent;"))
    , downStyle(QStringLiteral(
          "border-image: url(:/image/down.png);\nborder: none;\nbackground: transparent;"))
{
    resize(196, 48);
    customEdit->setObjectName(QStringLiteral("customEdit"));
    customEdit->setGeometry(20, 10, 140, 26);
    customEdit->setText(QStringLiteral("Custom1"));
    customEdit->setEnabled(false);
    upButton->setObjectName(QStringLiteral("upButton"));
    upButton->setGeometry(166, 16, 16, 14);
    // The arrow is what Tab reaches: Space or Enter opens the preset list.
    upButton->setFocusPolicy(Qt::TabFocus);
    upButton->setAutoDefault(true);
    setFocusProxy(upButton);
    upButton->setCursor(Qt::PointingHandCursor);
    upButton->setStyleSheet(upStyle);
    retranslate();
}

QString CustomMenu::text() const
{
    return customEdit->text();
}

void CustomMenu::setText(const QString &name)
{
    customEdit->setText(name);
    setReadOnly(true);
}

void CustomMenu::setReadOnly(bool ro)
{
    if (ro == readOnly)
        return;
    // Stored before the signal so a receiver that sets the text again does
    // not see an edit still open and report it a second time.
    readOnly = ro;
    // A name typed from the keyboard hands the keyboard back to the arrow
    // rather than to whatever follows the disabled field.
    const bool typing = customEdit->hasFocus();
    customEdit->setEnabled(!ro);
    if (ro) {
        if (typing)
            upButton->setFocus(Qt::OtherFocusReason);
        emit valueChanged();
    } else {
        customEdit->setFocus();
        customEdit->selectAll();
    }
}

void CustomMenu::setArrowUp(bool up)
{
    arrowUp = up;
    upButton->setStyleSheet(up ? upStyle : downStyle);
}

void CustomMenu::useHeaderPlacement()
{
    customEdit->setGeometry(21, 10, 140, 26);
}

void CustomMenu::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        retranslate();
    QFrame::changeEvent(event);
}

void CustomMenu::retranslate()
{
    upButton->setToolTip(tr("Choose a preset (F2 renames it)"));
    upButton->setAccessibleName(tr("Presets"));
    customEdit->setAccessibleName(tr("Preset name"));
}

void CustomMenu::mouseDoubleClickEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton && !fixedName)
        setReadOnly(false);
    QFrame::mouseDoubleClickEvent(event);
}

void CustomMenu::keyPressEvent(QKeyEvent *event)
{
    // F2 renames, as in file managers: the keyboard's double-click. The arrow
    // has the focus and passes the key on.
    if (event->key() == Qt::Key_F2 && readOnly && !fixedName) {
        setReadOnly(false);
        return;
    }
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && !fixedName) {
        setReadOnly(true);
        return;
    }
    QFrame::keyPressEvent(event);
}
