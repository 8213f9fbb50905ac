/*
 * An ImageButton that shows the side_on or side_off style sheet by state.
 */
#include "widgets/sidebutton.h"

SideButton::SideButton(QWidget *parent)
    : ImageButton(parent, QStringLiteral(":/qss/side_on.qss"), QStringLiteral(":/qss/side_off.qss"))
{
}
