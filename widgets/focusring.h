#pragma once

#include <QPointer>
#include <QWidget>

class QApplication;

// The visible mark of keyboard focus: a cyan ring drawn just outside the
// focused control, over the window. The kit's controls are pictures whose
// style sheets have no focused look, and a border drawn by a style rule would
// eat into the picture, so the ring lies on top instead. It shows only while
// focus moves by keyboard (Tab, Backtab, a shortcut) and goes away at the
// next mouse click, so pointing with the mouse keeps the plain look. The same
// watcher gives the keyboard back to the owner window when a secondary window
// that has it closes.
class FocusRing : public QWidget {
    Q_OBJECT

public:
    // Watches the application's focus changes; once per application.
    static void install(QApplication *app);
    // The ring of the window, or null when none was made yet.
    static FocusRing *of(const QWidget *window);

    // Rings the widget now, whatever way its focus came.
    static void showOn(QWidget *target);

    QWidget *target() const { return m_target; }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    explicit FocusRing(QWidget *window);
    void follow(QWidget *target);
    void place();

    QPointer<QWidget> m_target;
};
