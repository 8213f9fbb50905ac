#include "app/startup.h"

#include "resources/resources.h"
#include "widgets/resourceloader.h"

#include <QApplication>
#include <QFont>
#include <QIcon>
#include <QWidget>

namespace Startup {

void applyLook(QApplication *app)
{
    initVeltrixResources();
    QString styleSheet;
    if (loadTextFile(QStringLiteral(":/qss/stylesheet.qss"), &styleSheet))
        app->setStyleSheet(styleSheet);
    QString family;
    if (loadFontFile(QStringLiteral(":/font/SourceHanSansCN-Normal.ttf"), &family))
        app->setFont(QFont(family));
}

void prepareMainWindow(QWidget *window, const QString &title)
{
    window->setWindowFlags(window->windowFlags() | Qt::FramelessWindowHint | Qt::WindowTitleHint);
    window->setWindowTitle(title);
    window->setWindowIcon(QIcon(QStringLiteral(":/image/logo.ico")));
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
