#include "app/language.h"

#include "platform/nativesettings.h"

#include <QApplication>
#include <QLibraryInfo>
#include <QPixmapCache>
#include <QPointer>
#include <QStyle>
#include <QTranslator>
#include <QWidget>

namespace Language {

namespace {
const char Key[] = "soft/language";

// Parented to the application, so they go with it; the pointers notice.
QPointer<QTranslator> g_program;
QPointer<QTranslator> g_qt;
QString g_current = english();

bool isKnown(const QString &language)
{
    return language == english() || language == chinese();
}

// The pictures that carry words come in both languages under the same
// resource names; Qt's resource lookup picks the Chinese ones while the
// default locale is Chinese. So the default locale follows the language: the
// system's own while it already speaks the chosen language (English users on
// an English system see nothing change), else a locale of that language.
// Mainland Chinese and US English write numbers alike ("1,234.5").
// Returns whether the pictures to show changed.
bool pointPicturesAt(const QString &language)
{
    const bool wantChinese = language == chinese();
    if ((QLocale().language() == QLocale::Chinese) == wantChinese)
        return false;
    const QLocale system = QLocale::system();
    if ((system.language() == QLocale::Chinese) == wantChinese)
        QLocale::setDefault(system);
    else
        QLocale::setDefault(wantChinese ? QLocale(QLocale::Chinese, QLocale::China)
                                        : QLocale(QLocale::English, QLocale::UnitedStates));
    return true;
}

// Pictures already shown were loaded in the other language: style sheets
// keep the pictures they loaded in each widget's style rules, and QPixmap
// keeps every file it read in QPixmapCache under its path. Dropping both and
// polishing every widget again makes them load the pictures anew. The
// pictures code sets itself (band markers, update status, the icon) carry no
// words.
void reloadPictures()
{
    QPixmapCache::clear();
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;
    const QWidgetList widgets = QApplication::allWidgets();
    for (QWidget *widget : widgets) {
        // One not polished yet loads its pictures when it first shows.
        if (!widget->testAttribute(Qt::WA_WState_Polished))
            continue;
        QStyle *style = widget->style();
        style->unpolish(widget);
        style->polish(widget);
        widget->update();
    }
}

void drop(QPointer<QTranslator> &translator)
{
    if (!translator)
        return;
    QCoreApplication::removeTranslator(translator);
    delete translator;
}
} // namespace

QString forLocale(const QLocale &locale)
{
    return locale.language() == QLocale::Chinese ? chinese() : english();
}

QString other(const QString &language)
{
    return language == chinese() ? english() : chinese();
}

QString nativeName(const QString &language)
{
    return language == chinese() ? QStringLiteral("简体中文") : QStringLiteral("English");
}

QString stored()
{
    const QString language = NativeSettings::open().value(QLatin1String(Key)).toString();
    return isKnown(language) ? language : QString();
}

void store(const QString &language)
{
    if (isKnown(language))
        NativeSettings::open().setValue(QLatin1String(Key), language);
}

QString atStart()
{
    const QString language = stored();
    return language.isEmpty() ? forLocale(QLocale::system()) : language;
}

bool install(const QString &language)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || !isKnown(language))
        return false;
    // English is the language of the sources: its file only holds plural
    // forms, and without it the texts are still right.
    auto *program = new QTranslator(app);
    if (!program->load(QStringLiteral(":/i18n/veltrix_") + language)) {
        delete program;
        program = nullptr;
        if (language != english())
            return false;
    }
    // Qt's own dialogs (the file dialog) follow when the system has Qt's
    // translations; without them they stay English.
    auto *qt = new QTranslator(app);
    if (!qt->load(QStringLiteral("qtbase_") + language,
            QLibraryInfo::location(QLibraryInfo::TranslationsPath))) {
        delete qt;
        qt = nullptr;
    }
    drop(g_program);
    drop(g_qt);
    g_program = program;
    g_qt = qt;
    if (qt)
        QCoreApplication::installTranslator(qt);
    if (program)
        QCoreApplication::installTranslator(program);
    g_current = language;
    if (pointPicturesAt(language))
        reloadPictures();
    return true;
}

QString current()
{
    return g_current;
}

} // namespace Language
