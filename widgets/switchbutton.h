/*
 * Declares SwitchButton, an ImageButton whose constructor supplies its on and off style sheets.
 */
#pragma once

#include "widgets/imagebutton.h"

class SwitchButton : public ImageButton {
    Q_OBJECT

public:
    explicit SwitchButton(QWidget *parent = nullptr);
};
