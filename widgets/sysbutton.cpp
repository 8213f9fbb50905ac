#include "widgets/sysbutton.h"

SysButton::SysButton(QWidget *parent)
    : QPushButton(parent)
{
    // Enter acts like Space, in the main window as in dialogs.
    setAutoDefault(true);
}
