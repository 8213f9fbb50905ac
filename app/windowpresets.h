#pragma once

#include "control/presetbook.h"

class MainWindow;

// The presets a script uses are the window's: the preset bar's names and
// current preset, and its use and save buttons as the control frame answers
// them, so a preset used over the bus loads exactly what the button would.
class WindowPresets : public PresetBook {
public:
    explicit WindowPresets(MainWindow *window);

    QStringList names() const override;
    QString current() const override;
    bool isSaved(const QString &name) const override;
    bool select(const QString &name) override;
    void use(const QString &name) override;
    void save(const QString &name) override;
    bool rename(const QString &from, const QString &to) override;

private:
    MainWindow *m_window;
};
