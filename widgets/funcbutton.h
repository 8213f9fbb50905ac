#pragma once

#include <QPushButton>

// A distinct type so the application style sheet can pick these buttons by
// class and object name.
//
// A disabled button is drawn at reduced opacity: its picture comes from the
// style sheet and covers any ':disabled' background, so a style rule alone
// cannot make it look unavailable.
class FuncButton : public QPushButton {
    Q_OBJECT

public:
    explicit FuncButton(QWidget *parent = nullptr);

protected:
    void changeEvent(QEvent *event) override;
};
