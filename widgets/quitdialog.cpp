#include "widgets/quitdialog.h"

#include "ui_quitdialog.h"

#include <QEvent>
#include <QShowEvent>

QuitDialog::QuitDialog(QWidget *parent, const QString &message)
    : QDialog(parent)
    , ui(new Ui::QuitDialog)
{
    ui->setupUi(this);
    setMessage(message);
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
    // A screen reader reads the question with the title when the dialog
    // opens, before the buttons.
    setAccessibleDescription(message.simplified());
}

void QuitDialog::showEvent(QShowEvent *event)
{
    // Each time it opens the answer under Enter is yes, even after the
    // keyboard last left it on no.
    ui->okBtn->setFocus(Qt::OtherFocusReason);
    QDialog::showEvent(event);
}

void QuitDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        // The owner sets the title and the question in its own words and
        // sets them again on the same change; the form only knows the
        // buttons' names.
        const QString title = windowTitle();
        const QString question = message();
        ui->retranslateUi(this);
        setWindowTitle(title);
        setMessage(question);
    }
    QDialog::changeEvent(event);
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
