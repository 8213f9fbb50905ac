#pragma once

#include <QPushButton>
#include <QString>
#include <QTimer>

// The button that opens the equalizer window. Every left press emits
// onDoubleClicked() at once, so it never emits clicked(); the owner opens the
// window on that signal.
class EqButton : public QPushButton {
    Q_OBJECT

public:
    explicit EqButton(QWidget *parent = nullptr);

    bool state() const { return m_state; }
    // True from a first left press until the double-click window closes.
    bool isPending() const { return pending; }

signals:
    void onDoubleClicked();

public slots:
    void slotTimerTimeout();

protected:
    void mousePressEvent(QMouseEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    // Space and Enter open the window as a left press does.
    void keyPressEvent(QKeyEvent *event) override;

private:
    QString onStyle;
    QString offStyle;
    bool m_state = false;
    QTimer clickTimer;
    bool pending = false;
};
