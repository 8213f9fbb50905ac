/*
 * Builds the control frame for a device model by looking up its code in a fixed table of
 * factories, one instance of the make template per frame class. codes() lists the codes of the
 * same table.
 */
#include "frames/modelframes.h"

#include "frames/mainframe.h"
#include "frames/mainframek7.h"
#include "frames/mainframek8.h"

namespace {
using Factory = CommonFrame *(*)(QWidget *, Device *, SettingsStore *);

template <class Frame> CommonFrame *make(QWidget *parent, Device *device, SettingsStore *store)
{
    return new Frame(parent, device, store);
}

struct Entry {
    const char *model;
    Factory create;
};

// One line per model code with controls; the first is the fallback.
constexpr Entry Frames[] = {
    { "default", &make<MainFrame> },
    { "K8", &make<MainFrameK8> },
    { "K7", &make<MainFrameK7> },
};
} // namespace

namespace ModelFrames {

CommonFrame *create(const QString &model, QWidget *parent, Device *device, SettingsStore *store)
{
    // The first entry is the fallback. The loop does not stop at a match, so a later duplicate
    // code would win. A code with no entry, such as "K9", keeps the default factory and gets a
    // MainFrame.
    Factory factory = Frames[0].create;
    for (const Entry &entry : Frames) {
        if (model == QLatin1String(entry.model))
            factory = entry.create;
    }
    return factory(parent, device, store);
}

QStringList codes()
{
    QStringList result;
    for (const Entry &entry : Frames)
        result.append(QString::fromLatin1(entry.model));
    return result;
}

} // namespace ModelFrames
