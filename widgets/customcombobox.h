#pragma once

#include <QFrame>
#include <QString>

#include <vector>

class QAction;
class QLabel;
class QMenu;
class QPushButton;

// A chooser of equalizer filter types (0 Bell, 1 LP, 2 HP, 3 LS, 4 HS). The
// owner decides with addItem() which types the popup offers and in which
// order.
class CustomComboBox : public QFrame {
    Q_OBJECT

public:
    explicit CustomComboBox(QWidget *parent = nullptr);

    int current() const { return m_current; }
    QString currentText() const;
    bool isReadOnly() const { return m_readOnly; }
    QMenu *menu() const { return m_menu; }

    // Only stored; the look does not change.
    void setReadOnly(bool readOnly);
    // Codes above 4 are ignored; a code already in the menu is not added twice.
    void addItem(int code);
    // Ignored when the code is current or not offered by the menu; notify
    // true emits valueChanged() as a user choice would.
    void setValue(int code, bool notify);

    QLabel *valueLabel;
    QPushButton *downButton;

signals:
    void valueChanged();

public slots:
    void onClicked();
    void onTriggerMenu(QAction *action);

protected:
    // Space, Enter, F4 and Alt+Down open the list; Up and Down choose the
    // previous or next offered type.
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    struct Item {
        int code;
        QString text;
    };
    const Item *findItem(int code) const;
    const Item *findItem(const QString &text) const;
    bool menuHasText(const QString &text) const;
    // Offered types one after the other, as the menu lists them.
    void step(int direction);
    void retranslate();

    QMenu *m_menu;
    std::vector<Item> items;
    int m_current = 0;
    bool m_readOnly = true;
};
