/*
 * A switch is an ImageButton built with fixed on and off style sheet resources.
 */
#include "widgets/switchbutton.h"

SwitchButton::SwitchButton(QWidget *parent)
    : ImageButton(
        parent, QStringLiteral(":/qss/switch_on.qss"), QStringLiteral(":/qss/switch_off.qss"))
{
}
