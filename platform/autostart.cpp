#include "platform/autostart.h"

#include "platform/boundedfile.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include <cstring>

namespace {

const char EntryName[] = "com.veltrix.GamingAudio.desktop";
// An entry is a dozen lines; anything much larger is not ours to parse.
constexpr qint64 MaxEntryBytes = 64 * 1024;
// Characters that make an Exec argument need quotes (desktop entry
// specification, "The Exec key").
const char Reserved[] = " \t\n\"'\\><~|&;$*?#()`";

// The [Desktop Entry] group's value for key, or an empty string.
QString entryValue(const QString &text, const QString &key)
{
    bool inEntry = false;
    const QStringList lines = text.split(QLatin1Char('\n'));
    for (QString line : lines) {
        line = line.trimmed();
        if (line.startsWith(QLatin1Char('['))) {
            inEntry = line == QLatin1String("[Desktop Entry]");
            continue;
        }
        const int eq = line.indexOf(QLatin1Char('='));
        if (inEntry && eq > 0 && line.leftRef(eq).trimmed() == key)
            return line.mid(eq + 1).trimmed();
    }
    return QString();
}

QString entryText(const QString &exec)
{
    // The name the desktop's session settings list the entry under.
    return QStringLiteral("[Desktop Entry]\n"
                          "Type=Application\n"
                          "Name=Veltrix Gaming Audio\n"
                          "Comment=Starts the Veltrix Gaming Audio tray icon at login\n"
                          "Exec=%1\n"
                          "Icon=com.veltrix.GamingAudio\n"
                          "Terminal=false\n"
                          "X-GNOME-Autostart-enabled=true\n")
        .arg(exec);
}

} // namespace

namespace Autostart {

QString entryPath()
{
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
        + QStringLiteral("/autostart/") + QLatin1String(EntryName);
}

bool isEnabled()
{
    const BoundedFile::Result file = BoundedFile::read(entryPath(), MaxEntryBytes);
    if (file.status != BoundedFile::Status::Read)
        return false;
    const QString text = QString::fromUtf8(file.data);
    return entryValue(text, QStringLiteral("Hidden")) != QLatin1String("true")
        && entryValue(text, QStringLiteral("X-GNOME-Autostart-enabled")) != QLatin1String("false");
}

QString execValue(const QString &program)
{
    bool quote = false;
    for (const QChar c : program) {
        if (c.category() == QChar::Other_Control)
            return QString();
        if (c.unicode() < 0x80 && std::strchr(Reserved, c.toLatin1()))
            quote = true;
    }
    QString argument;
    for (const QChar c : program) {
        // Inside quotes these four are escaped with a backslash.
        if (quote
            && (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$')
                || c == QLatin1Char('\\')))
            argument += QLatin1Char('\\');
        // A literal percent sign is doubled, quoted or not: %f and the like
        // are field codes.
        if (c == QLatin1Char('%'))
            argument += QLatin1Char('%');
        argument += c;
    }
    if (quote)
        argument = QLatin1Char('"') + argument + QLatin1Char('"');
    // The Exec key is a string value too, whose own escape doubles every
    // backslash (so an escaped quote is written \\").
    argument.replace(QLatin1Char('\\'), QStringLiteral("\\\\"));
    return argument + QStringLiteral(" --hidden");
}

bool setEnabled(bool enabled, const QString &program, QString *error)
{
    const QString path = entryPath();
    if (!enabled) {
        QFile file(path);
        if (!file.exists() && !QFileInfo(path).isSymLink())
            return true;
        if (file.remove())
            return true;
        *error = QCoreApplication::translate("Autostart", "Could not remove %1: %2")
                     .arg(path, file.errorString());
        return false;
    }

    const QString exec = execValue(program);
    if (exec.isEmpty()) {
        *error = QCoreApplication::translate(
            "Autostart", "The program's path %1 cannot be started from a login entry.")
                     .arg(program);
        return false;
    }
    const QString dir = QFileInfo(path).path();
    if (!QDir().mkpath(dir)) {
        *error
            = QCoreApplication::translate("Autostart", "Could not create the folder %1.").arg(dir);
        return false;
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(entryText(exec).toUtf8()) < 0
        || !file.commit()) {
        *error = QCoreApplication::translate("Autostart", "Could not write %1: %2")
                     .arg(path, file.errorString());
        return false;
    }
    return true;
}

} // namespace Autostart
