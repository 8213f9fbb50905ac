#include "app/mainwindow.h"
#include "app/startup.h"
#include "device/device.h"
#include "platform/instances.h"

#include <QApplication>

int main(int argc, char *argv[])
{
    // A new start replaces the running instance.
    Instances::endOtherInstances();

    QApplication app(argc, argv);
    Startup::applyLook(&app);

    MainWindow window;
    Startup::prepareMainWindow(&window, window.deviceLink()->name());
    window.setAppDir(Startup::appDirFromArgv0(
        QString::fromLocal8Bit(argv[0]), QCoreApplication::applicationDirPath()));
    window.show();
    return app.exec();
}
