#pragma once

#include "control/presetbook.h"
#include "settings/presetfields.h"

#include <functional>
#include <memory>

class Device;
class SettingsStore;

// The presets of the settings file without a window, for a tool that opens
// the adapter itself: the three names as the preset bar lists them (stored
// names first, in file order), and use and save with the values and units
// the control frames read and write, so either side reads what the other
// stored. Headphone dim is no adapter setting: save keeps the stored one.
class StoredPresets : public PresetBook {
public:
    // model gives the connected model code.
    StoredPresets(Device *device, std::function<QString()> model);
    ~StoredPresets() override;

    QStringList names() const override;
    QString current() const override;
    bool isSaved(const QString &name) const override;
    bool select(const QString &name) override;
    void use(const QString &name) override;
    void save(const QString &name) override;
    bool rename(const QString &from, const QString &to) override;

private:
    QStringList storedIds() const;
    void useMic(const PresetFields &p, bool fine);
    void saveMic(bool fine);
    void useK8();
    void useClassic();
    void saveK8();
    void saveClassic();

    Device *m_device;
    std::function<QString()> m_model;
    std::unique_ptr<SettingsStore> m_store;
    QString m_current;
};
