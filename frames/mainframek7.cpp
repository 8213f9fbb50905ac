#include "frames/mainframek7.h"

#include "ui_mainframek7.h"

MainFrameK7::MainFrameK7(QWidget *parent, Device *device, SettingsStore *store)
    : ClassicFrame(parent, device, store)
    , ui(new Ui::MainFrameK7)
{
    ui->setupUi(this);
    attach(ui);
}

MainFrameK7::~MainFrameK7()
{
    delete ui;
}
