/*
 * Keeps the rules editor in step with AutoPresets. fillChoices refills the trigger, program and
 * preset boxes while keeping what the user had picked. fillRules rebuilds the whole table from the
 * rules and runs again on every rulesChanged, winnerChanged or enabledChanged signal. Each user
 * action calls one AutoPresets method and hands its refusal string to tell. m_filling marks the
 * stretches where the dialog itself sets the switches and check boxes, so their signals are not
 * taken as user edits. A key filter on the table maps Delete and Alt+Up/Down to remove and move.
 */
#include "frames/autopresetsdialog.h"

#include "automation/autopresets.h"
#include "ui_autopresetsdialog.h"

#include <QAccessible>
#include <QEvent>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>

namespace {

// The order matters: fillRules makes one cell per value and bolds a row by looping from OnColumn
// to StateColumn.
enum Column { OnColumn, TriggerColumn, ProgramColumn, PresetColumn, StateColumn };

QString triggerText(AutoRule::Trigger trigger)
{
    switch (trigger) {
    case AutoRule::Trigger::Running:
        return AutoPresetsDialog::tr("While running");
    case AutoRule::Trigger::Front:
        return AutoPresetsDialog::tr("While in front");
    case AutoRule::Trigger::GameMode:
        return AutoPresetsDialog::tr("While GameMode is active");
    }
    // Only a value outside the three enumerators reaches this line, and it gives an empty cell.
    return {};
}

} // namespace

AutoPresetsDialog::AutoPresetsDialog(AutoPresets *autos, QWidget *parent)
    : QDialog(parent)
    , ui(new Ui::AutoPresetsDialog)
    , m_autos(autos)
{
    ui->setupUi(this);
    ui->rulesTable->horizontalHeader()->setSectionResizeMode(QHeaderView::ResizeToContents);
    ui->rulesTable->horizontalHeader()->setStretchLastSection(true);
    // Sends the table's key presses to eventFilter before the table sees them.
    ui->rulesTable->installEventFilter(this);
    // The label stays hidden until tell gets a non-empty refusal; message() reports empty while it
    // is hidden.
    ui->messageLabel->hide();
    retranslate();
    // These three signals rebuild only the table, so the boxes keep what the user is choosing.
    connect(m_autos, &AutoPresets::rulesChanged, this, &AutoPresetsDialog::fillRules);
    connect(m_autos, &AutoPresets::winnerChanged, this, &AutoPresetsDialog::fillRules);
    connect(m_autos, &AutoPresets::enabledChanged, this, &AutoPresetsDialog::fillRules);
    refresh();
}

AutoPresetsDialog::~AutoPresetsDialog()
{
    delete ui;
}

QString AutoPresetsDialog::message() const
{
    return ui->messageLabel->isHidden() ? QString() : ui->messageLabel->text();
}

void AutoPresetsDialog::refresh()
{
    // The choices come first because fillRules ends in updateButtons, which reads the trigger
    // box's current data.
    fillChoices();
    fillRules();
}

void AutoPresetsDialog::retranslate()
{
    ui->rulesTable->setAccessibleName(tr("Rules, first match wins"));
    ui->programBox->setAccessibleName(tr("Program file name"));
    ui->programBox->setToolTip(tr("A running program, or the file name of one, such as "
                                  "Shooter.exe"));
    ui->presetBox->setAccessibleName(tr("Preset to use"));
    ui->triggerBox->setAccessibleName(tr("When the rule holds"));
    ui->upBtn->setAccessibleName(tr("Move the selected rule up"));
    ui->downBtn->setAccessibleName(tr("Move the selected rule down"));
    ui->removeBtn->setAccessibleName(tr("Remove the selected rule"));
    ui->messageLabel->setAccessibleName(tr("Message"));
}

void AutoPresetsDialog::fillChoices()
{
    const int trigger = ui->triggerBox->currentIndex();
    ui->triggerBox->clear();
    ui->triggerBox->addItem(
        triggerText(AutoRule::Trigger::Running), int(AutoRule::Trigger::Running));
    if (m_autos->canTellFront())
        ui->triggerBox->addItem(
            triggerText(AutoRule::Trigger::Front), int(AutoRule::Trigger::Front));
    ui->triggerBox->addItem(
        triggerText(AutoRule::Trigger::GameMode), int(AutoRule::Trigger::GameMode));
    // Clamps the old position to the new count. On the first fill the index is -1: with two items,
    // qMin(-1, 1) is -1 and qMax makes it 0.
    ui->triggerBox->setCurrentIndex(qMax(0, qMin(trigger, ui->triggerBox->count() - 1)));
    ui->frontNote->setVisible(!m_autos->canTellFront());

    // clear() would also wipe text the user typed that is not a running program, so it is saved
    // and put back.
    const QString typed = ui->programBox->currentText();
    ui->programBox->clear();
    ui->programBox->addItems(AutoPresets::runningPrograms());
    ui->programBox->setEditText(typed);

    const QString preset = ui->presetBox->currentText();
    ui->presetBox->clear();
    ui->presetBox->addItems(m_autos->presetNames());
    // The earlier preset is reselected only if a preset of that name still exists.
    const int at = ui->presetBox->findText(preset);
    if (at >= 0)
        ui->presetBox->setCurrentIndex(at);
}

void AutoPresetsDialog::fillRules()
{
    // The row is read before rebuilding, because setRowCount and setItem replace the table's items
    // and their selection.
    const int selected = selectedRule();
    // Blocks on_masterSwitch_toggled, on_notifySwitch_toggled and on_rulesTable_itemChanged while
    // the table and switches are set from the model.
    m_filling = true;
    ui->masterSwitch->setChecked(m_autos->isEnabled());
    ui->notifySwitch->setChecked(m_autos->notificationsOn());
    const QVector<AutoRule> &rules = m_autos->rules();
    ui->rulesTable->setRowCount(rules.size());
    for (int row = 0; row < rules.size(); ++row) {
        const AutoRule &rule = rules.at(row);
        auto *on = new QTableWidgetItem;
        on->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        on->setCheckState(rule.enabled ? Qt::Checked : Qt::Unchecked);
        // Gives screen readers the words on or off, not just the check box.
        on->setData(Qt::AccessibleTextRole, rule.enabled ? tr("on") : tr("off"));
        ui->rulesTable->setItem(row, OnColumn, on);
        auto cell = [this, row](int column, const QString &text) {
            auto *item = new QTableWidgetItem(text);
            item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable);
            ui->rulesTable->setItem(row, column, item);
            return item;
        };
        cell(TriggerColumn, triggerText(rule.trigger));
        // A rule without a program shows the fixed word GameMode, which is not translated.
        cell(ProgramColumn, rule.needsProgram() ? rule.program : QStringLiteral("GameMode"));
        QTableWidgetItem *preset = cell(PresetColumn, rule.preset);
        QString state;
        // Broken takes precedence: a broken winner shows the broken text, but it still gets bold
        // and the cyan state colour below.
        if (m_autos->isBroken(row)) {
            state = tr("Broken: no saved preset of this name");
            preset->setForeground(QColor(255, 120, 120));
        } else if (row == m_autos->winner()) {
            state = tr("In use (first match)");
        }
        QTableWidgetItem *stateItem = cell(StateColumn, state);
        if (row == m_autos->winner()) {
            // item(row, column) cannot be null here, because every column of this row was set just
            // above.
            for (int column = OnColumn; column <= StateColumn; ++column) {
                QFont bold = ui->rulesTable->item(row, column)->font();
                bold.setBold(true);
                ui->rulesTable->item(row, column)->setFont(bold);
            }
            stateItem->setForeground(QColor(9, 198, 227));
        }
    }
    m_filling = false;
    // Example: row 3 was selected and three rules remain, so row 2 is selected. With no rules, or
    // no earlier selection, the argument is -1 and the selection is cleared.
    selectRule(qMin(selected, rules.size() - 1));
    updateButtons();
}

void AutoPresetsDialog::updateButtons()
{
    const int selected = selectedRule();
    const int count = m_autos->rules().size();
    ui->upBtn->setEnabled(selected > 0);
    // Example: with 4 rules, down is enabled only for rows 0 to 2.
    ui->downBtn->setEnabled(selected >= 0 && selected < count - 1);
    ui->removeBtn->setEnabled(selected >= 0);
    const bool program
        = AutoRule::Trigger(ui->triggerBox->currentData().toInt()) != AutoRule::Trigger::GameMode;
    ui->programBox->setEnabled(program);
    ui->programLabel->setEnabled(program);
}

int AutoPresetsDialog::selectedRule() const
{
    const QList<QTableWidgetItem *> items = ui->rulesTable->selectedItems();
    // Returns the row of the first selected cell, or -1 when nothing is selected.
    return items.isEmpty() ? -1 : items.first()->row();
}

void AutoPresetsDialog::selectRule(int index)
{
    if (index < 0) {
        ui->rulesTable->clearSelection();
        return;
    }
    ui->rulesTable->selectRow(index);
    // Keeps the current cell on the selected row, so keyboard navigation continues from it.
    ui->rulesTable->setCurrentCell(index, TriggerColumn);
}

void AutoPresetsDialog::tell(const QString &refusal)
{
    ui->messageLabel->setText(refusal);
    // An empty refusal hides the label, so a successful change clears an older message.
    ui->messageLabel->setVisible(!refusal.isEmpty());
    if (refusal.isEmpty())
        return;
    // A screen reader reads the refusal out, not only the sighted see it.
    QAccessibleEvent event(ui->messageLabel, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

void AutoPresetsDialog::on_masterSwitch_toggled(bool on)
{
    // Skipped when the switch already matches the model; m_filling covers the setChecked calls in
    // fillRules.
    if (!m_filling && on != m_autos->isEnabled())
        tell(m_autos->setEnabled(on));
}

void AutoPresetsDialog::on_notifySwitch_toggled(bool on)
{
    if (!m_filling && on != m_autos->notificationsOn())
        tell(m_autos->setNotifications(on));
}

void AutoPresetsDialog::on_addBtn_clicked()
{
    AutoRule rule;
    rule.trigger = AutoRule::Trigger(ui->triggerBox->currentData().toInt());
    // A trigger that needs no program stores an empty program, whatever the box shows.
    rule.program = rule.needsProgram() ? ui->programBox->currentText() : QString();
    rule.preset = ui->presetBox->currentText();
    const QString refusal = m_autos->add(rule);
    tell(refusal);
    if (refusal.isEmpty()) {
        // A newly added rule is the last one.
        selectRule(m_autos->rules().size() - 1);
        updateButtons();
    } else {
        ui->programBox->setFocus();
    }
}

void AutoPresetsDialog::on_removeBtn_clicked()
{
    const int selected = selectedRule();
    if (selected < 0)
        return;
    tell(m_autos->remove(selected));
    // Selects the rule that moved into the removed one's place, or the new last row. Example:
    // removing row 2 of 3 selects row 1.
    selectRule(qMin(selected, m_autos->rules().size() - 1));
    updateButtons();
}

void AutoPresetsDialog::move(int by)
{
    const int selected = selectedRule();
    if (selected < 0)
        return;
    // Alt+Up/Down reach here without the buttons' enabled checks, so the range is left to
    // AutoPresets::move and its refusal.
    const QString refusal = m_autos->move(selected, selected + by);
    tell(refusal);
    // Selection follows the rule only when it actually moved.
    if (refusal.isEmpty())
        selectRule(selected + by);
    updateButtons();
}

void AutoPresetsDialog::on_upBtn_clicked()
{
    move(-1);
}

void AutoPresetsDialog::on_downBtn_clicked()
{
    move(1);
}

void AutoPresetsDialog::on_closeBtn_clicked()
{
    // Hiding keeps the dialog object; showing it again runs showEvent, which refreshes it.
    hide();
}

void AutoPresetsDialog::on_triggerBox_currentIndexChanged(int)
{
    updateButtons();
}

void AutoPresetsDialog::on_rulesTable_itemSelectionChanged()
{
    updateButtons();
}

void AutoPresetsDialog::on_rulesTable_itemChanged(QTableWidgetItem *item)
{
    if (m_filling || item->column() != OnColumn)
        return;
    // The change rebuilds the table, item included: not while it signals.
    const int row = item->row();
    const bool on = item->checkState() == Qt::Checked;
    QMetaObject::invokeMethod(
        this, [this, row, on] { tell(m_autos->setRuleEnabled(row, on)); }, Qt::QueuedConnection);
}

void AutoPresetsDialog::changeEvent(QEvent *event)
{
    if (event->type() == QEvent::LanguageChange) {
        ui->retranslateUi(this);
        retranslate();
        // Trigger texts, states and on/off words are built with tr() at fill time, so the boxes
        // and table must be filled again.
        refresh();
    }
    QDialog::changeEvent(event);
}

void AutoPresetsDialog::showEvent(QShowEvent *event)
{
    // Programs come and go, presets get renamed while the dialog is hidden.
    refresh();
    QDialog::showEvent(event);
}

bool AutoPresetsDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == ui->rulesTable && event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        // Does the same as the remove button; on_removeBtn_clicked ignores the key when no row is
        // selected.
        if (key->key() == Qt::Key_Delete) {
            on_removeBtn_clicked();
            // Returning true consumes the key, so the table does not also act on it.
            return true;
        }
        if (key->modifiers() & Qt::AltModifier) {
            if (key->key() == Qt::Key_Up) {
                move(-1);
                return true;
            }
            if (key->key() == Qt::Key_Down) {
                move(1);
                return true;
            }
        }
    }
    return QDialog::eventFilter(watched, event);
}
