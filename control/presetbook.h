#pragma once

#include <QString>
#include <QStringList>

// The user presets as a script sees them: the three names the preset bar
// offers, the current one, and the bar's use, save and rename. The window
// answers through its preset bar and control frame, so a script and the
// user act on the very same presets.
class PresetBook {
public:
    virtual ~PresetBook() = default;

    virtual QStringList names() const = 0;
    virtual QString current() const = 0;
    // Whether the preset has stored values (only those can be used).
    virtual bool isSaved(const QString &name) const = 0;
    // Makes name current without loading it; false when there is none.
    virtual bool select(const QString &name) = 0;
    // Makes name current and loads its values into the adapter.
    virtual void use(const QString &name) = 0;
    // Makes name current and stores the current settings under it.
    virtual void save(const QString &name) = 0;
    // False when the new name is empty or another preset holds it.
    virtual bool rename(const QString &from, const QString &to) = 0;
};
