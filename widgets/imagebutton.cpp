#include "widgets/imagebutton.h"

#include "widgets/resourceloader.h"

ImageButton::ImageButton(QWidget *parent, const QString &onStyleFile, const QString &offStyleFile)
    : QPushButton(parent)
{
    // A missing file leaves that state unstyled; the button still works.
    loadTextFile(onStyleFile, &onStyle);
    loadTextFile(offStyleFile, &offStyle);
    // Checkable only so that assistive technology reads it as a switch and
    // announces on and off; the checked flag follows the state.
    setCheckable(true);
    // Enter acts like Space, in the main window as in dialogs.
    setAutoDefault(true);
    connect(this, &QPushButton::clicked, this, &ImageButton::OnClicked);
}

void ImageButton::setState(bool on, bool notify)
{
    if (on == m_state)
        return;
    m_state = on;
    applyStyle();
    if (notify)
        emit valueChanged();
}

void ImageButton::OnClicked()
{
    m_state = !m_state;
    applyStyle();
}

void ImageButton::applyStyle()
{
    setStyleSheet(m_state ? onStyle : offStyle);
    setChecked(m_state);
}
