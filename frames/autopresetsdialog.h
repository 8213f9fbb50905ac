#pragma once

#include <QDialog>

namespace Ui {
class AutoPresetsDialog;
}
class AutoPresets;
class QTableWidgetItem;

// The editor of the automatic presets: the ordered rules (on/off, trigger,
// program, preset, whether it is in use or broken), adding one with a
// program picked from those running or typed, removing, moving, the master
// switch and the notification switch. Every change goes to AutoPresets at
// once; a refused one leaves everything as it was and says why.
class AutoPresetsDialog : public QDialog {
    Q_OBJECT

public:
    AutoPresetsDialog(AutoPresets *autos, QWidget *parent = nullptr);
    ~AutoPresetsDialog() override;

    // The message under the rules: why the last change was refused, or empty.
    QString message() const;

public slots:
    // Reads the rules, the presets and the running programs again.
    void refresh();

private slots:
    void on_masterSwitch_toggled(bool on);
    void on_notifySwitch_toggled(bool on);
    void on_addBtn_clicked();
    void on_removeBtn_clicked();
    void on_upBtn_clicked();
    void on_downBtn_clicked();
    void on_closeBtn_clicked();
    void on_triggerBox_currentIndexChanged(int index);
    void on_rulesTable_itemChanged(QTableWidgetItem *item);
    void on_rulesTable_itemSelectionChanged();

protected:
    void changeEvent(QEvent *event) override;
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void fillRules();
    void fillChoices();
    void retranslate();
    void updateButtons();
    // Shows the outcome of a change: the refusal in words, or nothing.
    void tell(const QString &refusal);
    int selectedRule() const;
    void selectRule(int index);
    void move(int by);

    Ui::AutoPresetsDialog *ui;
    AutoPresets *m_autos;
    bool m_filling = false;
};
