#pragma once

#include <QObject>
#include <QPointer>

class Device;

// Sets the device link's poll pace from what the user sees and who listens:
// quiet (a poll a second) while every window of the program is hidden and
// no bus client is listening, live otherwise. A window that shows and a
// reader on the bus each get a poll at once. Watches every window through
// an application event filter, so windows made later (dialogs, the
// equalizer) count without telling it.
class PollPacer : public QObject {
    Q_OBJECT

public:
    explicit PollPacer(Device *device, QObject *parent = nullptr);

    // Whether some bus client may be following the adapter's changes.
    void setListening(bool listening);
    // A bus client read a value or changed one: the next read should find
    // the adapter's values fresh.
    void onReaderAsked();

    // Whether one of the program's windows is shown (tray icon, tool tips
    // aside).
    static bool anyWindowShown();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void update();

    // The window lets go of its device before its children when it quits.
    QPointer<Device> m_device;
    bool m_listening = false;
    bool m_updateQueued = false;
};
