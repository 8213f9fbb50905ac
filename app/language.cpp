#include "app/language.h"

#include "platform/nativesettings.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QPointer>
#include <QTranslator>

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
    return true;
}

QString current()
{
    return g_current;
}

} // namespace Language
