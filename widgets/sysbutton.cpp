#include "widgets/sysbutton.h"

SysButton::SysButton(QWidget *parent)
    : QPushButton(parent)
{
}
