#pragma once

#include <QDialog>
#include <QString>

namespace Ui {
class QuitDialog;
}

// A small yes/no confirmation. Cancel and close hide it; ok only emits
// okButtonClicked(), and the receiver hides the dialog when it is done.
class QuitDialog : public QDialog {
    Q_OBJECT

public:
    explicit QuitDialog(QWidget *parent = nullptr, const QString &message = QString());
    ~QuitDialog() override;

    QString message() const;
    void setMessage(const QString &message);

signals:
    void okButtonClicked();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void on_closeBtn_clicked();
    void on_cancelBtn_clicked();
    void on_okBtn_clicked();

private:
    Ui::QuitDialog *ui;
};
