/*
 * Builds the default model's form, hands its controls to ClassicFrame through attach, and
 * retranslates the form on a language change.
 */
#include "frames/mainframe.h"

#include "ui_mainframe.h"

#include <QEvent>

MainFrame::MainFrame(QWidget *parent, Device *device, SettingsStore *store)
    : ClassicFrame(parent, device, store)
    , ui(new Ui::MainFrame)
{
    ui->setupUi(this);
    // Attach runs after setupUi, because the form's widgets exist only from then on.
    attach(ui);
}

MainFrame::~MainFrame()
{
    delete ui;
}

void MainFrame::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    ClassicFrame::changeEvent(event);
}
