#pragma once

#include <QLocale>
#include <QString>

// The program's two languages, English and Simplified Chinese: which one to
// show, installing its translations, and the user's choice, remembered in
// the application's settings (organisation "ZEMK27", application "APP",
// value "soft/language").
namespace Language {

inline QString english()
{
    return QStringLiteral("en");
}
inline QString chinese()
{
    return QStringLiteral("zh_CN");
}

// Chinese for a Chinese locale (any script or country), English otherwise.
QString forLocale(const QLocale &locale);
// The other one of the two.
QString other(const QString &language);
// The language's own name, for the switch's tool tip.
QString nativeName(const QString &language);

// The stored choice, or empty when the user never switched or the stored
// value names no language of ours.
QString stored();
void store(const QString &language);

// The stored choice, else the system locale's.
QString atStart();

// Installs the program's translations (and Qt's own, when the system has
// them) for the language, replacing those installed before; every widget
// then gets a LanguageChange event. The default locale becomes one of the
// language (the system's, when it is), so the pictures with words load in
// that language, and the widgets shown load them again. Needs the
// application object. Returns false for an unknown language or a missing
// translation file, in which case the texts stay English.
bool install(const QString &language);
// The language installed last (English before any install).
QString current();

} // namespace Language
