#include "widgets/funcbutton.h"

FuncButton::FuncButton(QWidget *parent)
    : QPushButton(parent)
{
}
