#pragma once

#include "device/registermap.h"

#include <QFrame>
#include <QList>

#include <memory>
#include <vector>

class Device;
class Equalizer;
class SettingsStore;

// What every control frame shares: the device link, the settings store, the
// undo stack behind the preset bar's cancel button and the registers whose
// reports make the frame re-read its controls. The main window talks to the
// current frame only through this interface.
class CommonFrame : public QFrame {
    Q_OBJECT

public:
    // One entry of the undo stack: the controls as they were shown.
    struct Snapshot {
        virtual ~Snapshot() = default;
    };

    CommonFrame(QWidget *parent, Device *device, SettingsStore *store);
    ~CommonFrame() override;

    int undoDepth() const { return static_cast<int>(undoStack.size()); }
    const QList<uint> &watched() const { return watchedItems; }

public slots:
    // Hides the secondary windows before disabling, so none stays usable
    // while the device is gone.
    virtual void setFrameDisabled(bool disabled);
    virtual void on_useBtn_clicked() = 0;
    virtual void on_saveBtn_clicked() = 0;
    virtual void on_cancelBtn_clicked() = 0;
    virtual void on_defaultBtn_clicked() = 0;

protected:
    void pushSnapshot(std::unique_ptr<Snapshot> snapshot);
    // Null when the stack is empty.
    std::unique_ptr<Snapshot> popSnapshot();
    // Watches the setting kind (band 0) and remembers its register once.
    void watch(uint kind);
    bool isWatched(uint item) const { return watchedItems.contains(item); }

    // The frame's equalizer window over the bank, hidden.
    Equalizer *createEqualizer(EqBank::Bank bank);
    // Shows the window and lets it read the device.
    static void showEqualizer(Equalizer *window);
    static void hideEqualizer(Equalizer *window);
    // Secondary windows draw their own title area.
    static void makeFrameless(QWidget *window);

    Device *device;
    SettingsStore *store;
    std::vector<std::unique_ptr<Snapshot>> undoStack;
    QList<uint> watchedItems;
};
