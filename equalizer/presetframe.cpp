/*
 * Relays clicks on the form's six preset buttons as this frame's own signals. Each on_…_clicked
 * slot is connected by name when setupUi runs. The frame keeps no state besides the form.
 */
#include "equalizer/presetframe.h"

#include "ui_presetframe.h"

#include <QEvent>

PresetFrame::PresetFrame(QWidget *parent)
    : QFrame(parent)
    , ui(new Ui::PresetFrame)
{
    ui->setupUi(this);
}

PresetFrame::~PresetFrame()
{
    delete ui;
}

void PresetFrame::on_gameBtn_clicked()
{
    emit gameButtonClicked();
}

void PresetFrame::on_movieBtn_clicked()
{
    emit movieButtonClicked();
}

void PresetFrame::on_musicBtn_clicked()
{
    emit musicButtonClicked();
}

void PresetFrame::on_flatBtn_clicked()
{
    emit flatButtonClicked();
}

void PresetFrame::on_saveBtn_clicked()
{
    emit saveButtonClicked();
}

void PresetFrame::on_recallBtn_clicked()
{
    emit recallButtonClicked();
}

void PresetFrame::changeEvent(QEvent *event)
{
    // Only a language change re-runs the form's translations; every event still reaches QFrame.
    if (event->type() == QEvent::LanguageChange)
        ui->retranslateUi(this);
    QFrame::changeEvent(event);
}
