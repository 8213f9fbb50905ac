/*
 * Declares the ImageButton whose on and off looks are the side style sheets.
 */
#pragma once

#include "widgets/imagebutton.h"

class SideButton : public ImageButton {
    Q_OBJECT

public:
    explicit SideButton(QWidget *parent = nullptr);
};
