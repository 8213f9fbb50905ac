#include "widgets/quitdialog.h"

#include "ui_quitdialog.h"

QuitDialog::QuitDialog(QWidget *parent, const QString &message)
    : QDialog(parent)
    , ui(new Ui::QuitDialog)
{
    ui->setupUi(this);
    ui->prompt->setText(message);
}

QuitDialog::~QuitDialog()
{
    delete ui;
}

QString QuitDialog::message() const
{
    return ui->prompt->text();
}

void QuitDialog::setMessage(const QString &message)
{
    ui->prompt->setText(message);
}

void QuitDialog::on_closeBtn_clicked()
{
    hide();
}

void QuitDialog::on_cancelBtn_clicked()
{
    hide();
}

void QuitDialog::on_okBtn_clicked()
{
    // The receiver decides when the dialog goes away, after it has acted.
    emit okButtonClicked();
}
