/*
 * Builds the K7 form, hands its controls to ClassicFrame through attach, and retranslates the form
 * on a language change.
 */
#include "frames/mainframek7.h"

#include "ui_mainframek7.h"

#include <QEvent>

MainFrameK7::MainFrameK7(QWidget *parent, Device *device, SettingsStore *store)
    : ClassicFrame(parent, device, store)
    , ui(new Ui::MainFrameK7)
{
    ui->setupUi(this);
    // Attach runs after setupUi, because the form's widgets exist only from then on.
    attach(ui);
}

MainFrameK7::~MainFrameK7()
{
    delete ui;
}

void MainFrameK7::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    ClassicFrame::changeEvent(event);
}
