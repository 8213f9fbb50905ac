/*
 * Answers the preset book's questions from the preset bar the window shows at that moment, looked
 * up again on every call, so a bar rebuilt for another model is used at once. With no bar, queries
 * give empty or false and the actions do nothing; use and save select the named preset, then press
 * the bar's own button handler.
 */
#include "app/windowpresets.h"

#include "app/mainwindow.h"
#include "frames/customlistview.h"
#include "frames/systemframe.h"

WindowPresets::WindowPresets(MainWindow *window)
    : m_window(window)
{
}

QStringList WindowPresets::names() const
{
    QStringList out;
    if (SystemFrame *bar = m_window->currentPresetFrame()) {
        for (int row = 0; row < bar->presets()->rowCount(); ++row)
            out.append(bar->presets()->text(row));
    }
    return out;
}

QString WindowPresets::current() const
{
    SystemFrame *bar = m_window->currentPresetFrame();
    return bar ? bar->presets()->currentText() : QString();
}

bool WindowPresets::isSaved(const QString &name) const
{
    SystemFrame *bar = m_window->currentPresetFrame();
    return bar && bar->storedPresetIds().contains(name);
}

bool WindowPresets::select(const QString &name)
{
    SystemFrame *bar = m_window->currentPresetFrame();
    return bar && bar->selectPreset(name);
}

void WindowPresets::use(const QString &name)
{
    if (SystemFrame *bar = m_window->currentPresetFrame()) {
        bar->selectPreset(name);
        bar->on_useBtn_clicked();
    }
}

void WindowPresets::save(const QString &name)
{
    if (SystemFrame *bar = m_window->currentPresetFrame()) {
        bar->selectPreset(name);
        bar->on_saveBtn_clicked();
    }
}

// Renaming works on the bar's current preset, so the old name is selected first; if that selection
// fails, nothing is renamed.
bool WindowPresets::rename(const QString &from, const QString &to)
{
    SystemFrame *bar = m_window->currentPresetFrame();
    return bar && bar->selectPreset(from) && bar->renameCurrent(to);
}
