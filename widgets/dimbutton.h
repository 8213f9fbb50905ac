/*
 * Declares the ImageButton whose on and off looks are the dim style sheets.
 */
#pragma once

#include "widgets/imagebutton.h"

class DimButton : public ImageButton {
    Q_OBJECT

public:
    explicit DimButton(QWidget *parent = nullptr);
};
