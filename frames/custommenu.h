#pragma once

#include <QFrame>
#include <QString>

class QLineEdit;
class QPushButton;

// The preset name field with its arrow button: editable in place after a
// double click (unless the name is fixed), finished with Return.
class CustomMenu : public QFrame {
    Q_OBJECT

public:
    explicit CustomMenu(QWidget *parent = nullptr);

    QString text() const;
    // Ends any edit (which reports it) and shows name.
    void setText(const QString &name);
    void setReadOnly(bool ro);
    bool isReadOnly() const { return readOnly; }
    void setFixedName(bool fixed) { fixedName = fixed; }
    void setArrowUp(bool up);
    // The placement the name field takes as the header of the preset list.
    void useHeaderPlacement();

    QLineEdit *edit() const { return customEdit; }
    QPushButton *arrowButton() const { return upButton; }

signals:
    // The user finished editing the name.
    void valueChanged();

protected:
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();

    QLineEdit *customEdit;
    QPushButton *upButton;
    QString upStyle;
    QString downStyle;
    bool arrowUp = true;
    bool fixedName = false;
    bool readOnly = true;
};
