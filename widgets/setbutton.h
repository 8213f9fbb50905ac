/*
 * Declares the ImageButton whose on and off looks are the set style sheets.
 */
#pragma once

#include "widgets/imagebutton.h"

class SetButton : public ImageButton {
    Q_OBJECT

public:
    explicit SetButton(QWidget *parent = nullptr);
};
