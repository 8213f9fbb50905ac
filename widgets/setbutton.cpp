/*
 * An ImageButton that shows the set_on or set_off style sheet by state.
 */
#include "widgets/setbutton.h"

SetButton::SetButton(QWidget *parent)
    : ImageButton(parent, QStringLiteral(":/qss/set_on.qss"), QStringLiteral(":/qss/set_off.qss"))
{
}
