/*
 * Implements the shared frame base: a last-in-first-out stack of snapshots that the frames' cancel
 * actions pop, a list of watched registers kept without duplicates, and helpers that create, show
 * and hide a frame's equalizer window.
 */
#include "frames/commonframe.h"

#include "device/device.h"
#include "equalizer/equalizer.h"

CommonFrame::CommonFrame(QWidget *parent, Device *device, SettingsStore *store)
    : QFrame(parent)
    , device(device)
    , store(store)
{
}

CommonFrame::~CommonFrame() = default;

void CommonFrame::setFrameDisabled(bool disabled)
{
    setEnabled(!disabled);
}

void CommonFrame::pushSnapshot(std::unique_ptr<Snapshot> snapshot)
{
    undoStack.push_back(std::move(snapshot));
}

std::unique_ptr<CommonFrame::Snapshot> CommonFrame::popSnapshot()
{
    if (undoStack.empty())
        return nullptr;
    // Moved out before pop_back, which destroys the element; the caller becomes the snapshot's
    // only owner.
    std::unique_ptr<Snapshot> last = std::move(undoStack.back());
    undoStack.pop_back();
    return last;
}

void CommonFrame::watch(uint kind)
{
    const uint item = device->watchSetting(kind, 0);
    // Registers the device cannot resolve are not kept, and two kinds on one register are recorded
    // once.
    if (item != Device::InvalidItem && !watchedItems.contains(item))
        watchedItems.append(item);
}

Equalizer *CommonFrame::createEqualizer(EqBank::Bank bank)
{
    auto *window = new Equalizer(this, device, store, bank);
    makeFrameless(window);
    window->hide();
    return window;
}

void CommonFrame::showEqualizer(Equalizer *window)
{
    if (!window)
        return;
    window->show();
    window->raise();
    // Opened from the keyboard, it takes the keyboard (a desktop without a
    // window manager would leave it with the main window).
    window->activateWindow();
    // Refreshed after showing, so the window reads the device as it appears.
    window->refresh();
}

void CommonFrame::hideEqualizer(Equalizer *window)
{
    if (window && window->isVisible())
        window->hide();
}

void CommonFrame::makeFrameless(QWidget *window)
{
    window->setWindowFlags(window->windowFlags() | Qt::FramelessWindowHint | Qt::WindowTitleHint);
}
