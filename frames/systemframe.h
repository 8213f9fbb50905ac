#pragma once

// Complete type needed: presets() converts the QPointer inline.
#include "frames/customlistview.h"

#include <QFrame>
#include <QModelIndex>
#include <QPointer>
#include <QStringList>

namespace Ui {
class SystemFrame;
}
class SettingsStore;

// The preset bar: the current preset's name (renamed in place), the list of
// the three presets opening upward, and the use, save, cancel and default
// buttons, whose presses the current control frame handles. Its only lasting
// effect is the store's current preset identifier.
class SystemFrame : public QFrame {
    Q_OBJECT

public:
    explicit SystemFrame(QWidget *parent = nullptr);
    ~SystemFrame() override;

    void setStore(SettingsStore *settings);
    const QStringList &storedPresetIds() const { return storedIds; }
    CustomListView *presets() const { return presetList; }
    // Makes the named row current, as a click in the list does; false when
    // no row holds the name.
    bool selectPreset(const QString &name);
    // Renames the current preset as an edit of the name field does; false
    // when the name is refused (empty, or held by another row).
    bool renameCurrent(const QString &name);

signals:
    void useButtonClicked();
    void saveButtonClicked();
    void cancelButtonClicked();
    void defaultButtonClicked();
    // The names, the current preset or the presets that can be used changed.
    void presetsChanged();
    // A new name was refused for a reason the user could not see; message
    // says why in words.
    void nameRefused(const QString &message);

public slots:
    void onCustomChanged();
    void onCustomClicked();
    void onCustomItemClicked(const QModelIndex &index);
    void on_useBtn_clicked();
    void on_saveBtn_clicked();
    void on_cancelBtn_clicked();
    void on_defaultBtn_clicked();

protected:
    // The list belongs to the bar: it closes when the bar goes (the adapter
    // left, the window went to the tray), never staying open and clickable.
    void hideEvent(QHideEvent *event) override;
    void changeEvent(QEvent *event) override;

private:
    // Puts the list over the bar, opening upward, wherever the bar now is.
    void placeList();

    Ui::SystemFrame *ui;
    // The window owns it as a child; it may be gone before the bar is.
    QPointer<CustomListView> presetList;
    SettingsStore *store = nullptr;
    QStringList storedIds;
};
