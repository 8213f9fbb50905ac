#include "frames/mainframe.h"

#include "ui_mainframe.h"

MainFrame::MainFrame(QWidget *parent, Device *device, SettingsStore *store)
    : ClassicFrame(parent, device, store)
    , ui(new Ui::MainFrame)
{
    ui->setupUi(this);
    attach(ui);
}

MainFrame::~MainFrame()
{
    delete ui;
}
