#pragma once

#include <QString>

#include <QPoint>
#include <QRect>
#include <QSize>

class QApplication;
class QWidget;

// The start-up steps the program and the demo share, so both look and
// behave the same.
namespace Startup {

// Settings that must be in place before QApplication exists. The program
// draws every window with Qt's raster engine and has no OpenGL surface, yet
// Qt gives top-level widgets surfaces that could take GL children later, and
// for those the xcb plugin loads the GL stack (libGL, the DRI driver and
// with it LLVM) as the first window appears: about half of the start-up
// time and 50 MiB of memory for nothing. Plain raster surfaces leave it out.
void beforeApplication();

// Silences Qt's warnings about by-name slots without a form object,
// registers the compiled-in resources, then makes ":/qss/stylesheet.qss" the
// application style sheet and the family of ":/font/SourceHanSansCN-Normal.ttf"
// the application font, each only when it could be read.
void applyLook(QApplication *app);

// Shows the program in the language the user chose last, or else in the
// system locale's (English or Simplified Chinese). Needs applyLook first,
// which registers the translations.
void applyLanguage();

// Frameless with title hint, titled with the product name, with its icon,
// placed on its screen (see placement). MainWindow already starts frameless,
// since adding the flags to a built window re-polishes all of it; for it the
// flags here change nothing.
void prepareMainWindow(QWidget *window, const QString &title);

// Where a window of the given size goes in a screen's available area:
// centred when it fits. A window taller than the area (900 x 700 on a small
// screen, or at a scale factor of 2) keeps its top edge, with the title row,
// at the top; one wider than the area keeps its right edge, with minimise and
// close, at the right. So the window can always be dragged and closed.
QPoint placement(const QSize &size, const QRect &available);

// The program's directory with its trailing separator: argv[0] without its
// last component. A bare name (started through PATH) has no directory part;
// the executable's own directory is used then.
QString appDirFromArgv0(const QString &argv0, const QString &executableDir);

} // namespace Startup
