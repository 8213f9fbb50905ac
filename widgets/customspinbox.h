#pragma once

#include <QFrame>
#include <QString>

class QLineEdit;
class QPushButton;

// A numeric entry with up/down arrows. Typed text is filtered as it is typed
// and taken as a value only when editing finishes; arrows and setValue() with
// acceptText true take the new value at once and emit valueChanged().
class CustomSpinBox : public QFrame {
    Q_OBJECT

public:
    explicit CustomSpinBox(QWidget *parent = nullptr);

    double value() const { return m_value; }
    double minimum() const { return m_minimum; }
    double maximum() const { return m_maximum; }
    double singleStep() const { return m_step; }
    int decimals() const { return m_decimals; }
    bool isReadOnly() const { return m_readOnly; }
    QString text() const;

    // Negative counts are ignored.
    void setDecimals(int decimals);
    void setRange(double minimum, double maximum);
    void setSingleStep(double step);
    // Read-only disables the entry field; the arrows then ignore clicks.
    void setReadOnly(bool readOnly);
    // acceptText is the notify flag: true emits valueChanged() as a user
    // edit would, false only changes what is shown. Values outside the range
    // are ignored.
    void setValue(double v, bool acceptText);
    // Writes the text as given, without filtering.
    void setText(const QString &text);

    QLineEdit *valueEdit;
    QPushButton *upButton;
    QPushButton *downButton;

signals:
    void valueChanged();

public slots:
    void onUpClicked();
    void onDownClicked();
    void onTextChanged(const QString &strValue);
    void onTextEdited(const QString &strValue);
    void onEditingFinished();

protected:
    // Up and Down in the field step like the arrows.
    bool eventFilter(QObject *watched, QEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    void retranslate();
    void refreshText(bool acceptText);
    void applyText(const QString &text);
    void dropLastCharacter(const QString &text);

    double m_value = 0.0;
    double m_minimum = -999999.0;
    double m_maximum = 999999.0;
    double m_step = 1.0;
    int m_decimals = 4;
    // Whether the next text change is to be taken as a new value.
    bool acceptText = false;
    bool m_readOnly = true;
};
