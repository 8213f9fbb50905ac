#pragma once

#include "tools/ctl/adapterclient.h"

#include <memory>

class AdapterControl;
class AutoPresets;
class Device;
class HidTransport;
class PresetBook;

// The adapter opened by the tool itself, for as long as one command runs,
// through the same device link and settings table the program uses.
class DirectClient : public AdapterClient {
    Q_OBJECT

public:
    // transport: null for hidapi; otherwise not owned, must outlive this.
    explicit DirectClient(HidTransport *transport, QObject *parent = nullptr);
    ~DirectClient() override;

    // Finds the adapter and waits until every setting was read once. False
    // with *answer when there is no adapter or it does not answer.
    bool open(Answer *answer);
    // Reads the automatic presets' rules file, without the adapter: the
    // rules live in the program's configuration, not on the adapter.
    void openRules();

    bool properties(QVariantMap *values, Answer *answer) override;
    void setSetting(const QString &name, const QString &value, const Reply &reply) override;
    void setBand(int band, const QVariantMap &fields, const Reply &reply) override;
    void usePreset(const QString &name, const Reply &reply) override;
    void savePreset(const QString &name, const Reply &reply) override;
    void automatic(
        const QString &method, const QVariantList &arguments, const Reply &reply) override;
    bool startMonitor(Answer *answer) override;

private:
    std::unique_ptr<Device> m_device;
    std::unique_ptr<PresetBook> m_presets;
    std::unique_ptr<AdapterControl> m_control;
    std::unique_ptr<AutoPresets> m_autos;
};
