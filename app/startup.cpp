#include "app/startup.h"

#include "app/language.h"
#include "resources/resources.h"
#include "widgets/accessibility.h"
#include "widgets/afterfirstpaint.h"
#include "widgets/focusring.h"
#include "widgets/resourceloader.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QScreen>
#include <QWidget>

namespace {
QtMessageHandler nextHandler = nullptr;

// Qt 5 writes this warning through the default category, so no logging rule
// can single it out; everything else goes on to the handler before us.
void dropUnmatchedSlotWarnings(
    QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtWarningMsg
        && message.startsWith(
            QLatin1String("QMetaObject::connectSlotsByName: No matching signal for ")))
        return;
    nextHandler(type, context, message);
}
} // namespace

namespace Startup {

void beforeApplication()
{
    QCoreApplication::setAttribute(Qt::AA_ForceRasterWidgets);
}

void applyLook(QApplication *app)
{
    // The preset slots (on_useBtn_clicked and the like) and the confirmation
    // slots follow the by-name pattern but are connected by hand to objects
    // outside the forms, so Qt would warn about each of them on every frame
    // built. Only that one warning is silenced, and only once.
    if (!nextHandler)
        nextHandler = qInstallMessageHandler(dropUnmatchedSlotWarnings);
    initVeltrixResources();
    QString styleSheet;
    if (loadTextFile(QStringLiteral(":/qss/stylesheet.qss"), &styleSheet))
        app->setStyleSheet(styleSheet);
    QString family;
    if (loadFontFile(QStringLiteral(":/font/SourceHanSansCN-Normal.ttf"), &family))
        app->setFont(QFont(family));
    // Keyboard focus and screen readers, before the first window exists.
    FocusRing::install(app);
    installAccessibleInterfaces();
}

void applyLanguage()
{
    Language::install(Language::atStart());
}

void prepareMainWindow(QWidget *window, const QString &title)
{
    window->setWindowFlags(window->windowFlags() | Qt::FramelessWindowHint | Qt::WindowTitleHint);
    window->setWindowTitle(title);
    // Decoding the icon's seven sizes is no part of the first picture.
    runAfterFirstPaint(
        window, [window] { window->setWindowIcon(QIcon(QStringLiteral(":/image/logo.ico"))); });
    if (const QScreen *screen = window->screen())
        window->move(placement(window->size(), screen->availableGeometry()));
}

QPoint placement(const QSize &size, const QRect &available)
{
    const int x = size.width() <= available.width()
        ? available.x() + (available.width() - size.width()) / 2
        : available.x() + available.width() - size.width();
    const int y = size.height() <= available.height()
        ? available.y() + (available.height() - size.height()) / 2
        : available.y();
    return QPoint(x, y);
}

QString appDirFromArgv0(const QString &argv0, const QString &executableDir)
{
    const int slash = argv0.lastIndexOf(QLatin1Char('/'));
    if (slash >= 0)
        return argv0.left(slash + 1);
    return executableDir.endsWith(QLatin1Char('/')) ? executableDir
                                                    : executableDir + QLatin1Char('/');
}

} // namespace Startup
