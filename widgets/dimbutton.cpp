/*
 * An ImageButton that shows the dim_on or dim_off style sheet by state.
 */
#include "widgets/dimbutton.h"

DimButton::DimButton(QWidget *parent)
    : ImageButton(parent, QStringLiteral(":/qss/dim_on.qss"), QStringLiteral(":/qss/dim_off.qss"))
{
}
