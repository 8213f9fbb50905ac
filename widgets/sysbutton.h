#pragma once

#include <QPushButton>

// A distinct type so the application style sheet can pick these buttons by
// class and object name.
class SysButton : public QPushButton {
    Q_OBJECT

public:
    explicit SysButton(QWidget *parent = nullptr);
};
