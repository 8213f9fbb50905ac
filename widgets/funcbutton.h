#pragma once

#include <QPushButton>

// A distinct type so the application style sheet can pick these buttons by
// class and object name.
class FuncButton : public QPushButton {
    Q_OBJECT

public:
    explicit FuncButton(QWidget *parent = nullptr);
};
