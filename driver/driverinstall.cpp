/*
 * Decides whether the kernel module, udev rule and INF-described driver are present on the system,
 * and starts a vetted installer script when asked. Every check reads files under env.root, so a
 * test can point them at a fixture tree instead of "/". A small INF reader decodes the file,
 * splits it into lowered-name sections of key/field lines and substitutes %tokens% from [Strings],
 * so findMatchingInf can compare the provider and display name. The installer is taken from the
 * first of env.installerDirs whose script passes installerTrustProblem, then run directly or
 * through env.elevator.
 */
#include "driver/driverinstall.h"

#include "platform/logcategories.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QProcess>
#include <QRegularExpression>
#include <QStringList>
#include <QVector>

#include <sys/stat.h>
#include <sys/utsname.h>
#include <unistd.h>

namespace {

QString underRoot(const DriverEnvironment &env, const QString &path)
{
    // cleanPath collapses the doubled separator: root "/" and "proc/modules" give
    // "//proc/modules", cleaned to "/proc/modules".
    return QDir::cleanPath(env.root + QLatin1Char('/') + path);
}

QString kernelRelease(const DriverEnvironment &env)
{
    // A release set in the environment overrides the running kernel's; a failing uname gives an
    // empty string, which isDriverInfInstalled treats as not installed.
    if (!env.kernelRelease.isEmpty())
        return env.kernelRelease;
    struct utsname name { };
    if (::uname(&name) != 0)
        return QString();
    return QString::fromLocal8Bit(name.release);
}

// Module names treat '-' and '_' alike ("cdc-acm.ko" is module cdc_acm).
QString normalisedModule(QString name)
{
    return name.replace(QLatin1Char('-'), QLatin1Char('_'));
}

// The module name of a modules.builtin / modules.dep path such as
// "kernel/drivers/usb/class/cdc-acm.ko.xz".
QString moduleOfPath(const QString &path)
{
    // With no slash, lastIndexOf gives -1, so base is the whole path. For
    // "kernel/drivers/usb/class/cdc-acm.ko.xz" base is "cdc-acm.ko.xz", ".ko" is at 7, and the
    // result is "cdc_acm".
    QString base = path.mid(path.lastIndexOf(QLatin1Char('/')) + 1);
    const int ko = base.indexOf(QLatin1String(".ko"));
    if (ko < 0)
        return QString();
    base.truncate(ko);
    return normalisedModule(base);
}

bool fileListsModule(const QString &fileName, const QString &module, bool depFormat)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    while (!file.atEnd()) {
        QString line = QString::fromUtf8(file.readLine()).trimmed();
        // A modules.dep line is "path: dependencies", so only the text before the first colon
        // names the module; modules.builtin lines are bare paths.
        if (depFormat)
            line = line.section(QLatin1Char(':'), 0, 0);
        if (moduleOfPath(line) == module)
            return true;
    }
    return false;
}

bool moduleIsLoaded(const DriverEnvironment &env, const QString &module)
{
    QFile modules(underRoot(env, QStringLiteral("proc/modules")));
    if (!modules.open(QIODevice::ReadOnly))
        return false;
    while (!modules.atEnd()) {
        const QString line = QString::fromUtf8(modules.readLine());
        // Each /proc/modules line starts with the module name followed by a space.
        if (normalisedModule(line.section(QLatin1Char(' '), 0, 0)) == module)
            return true;
    }
    return false;
}

// INF files: "[Section]" headers, "key = field1, field2" lines, ';'
// comments outside quotes, '\' line continuation, quoted fields with ""
// for a quote, and %token% substitution from [Strings].
struct InfLine {
    QString key;
    QStringList fields;
};

using InfSections = QHash<QString, QVector<InfLine>>; // section name lowered

QString stripComment(const QString &line)
{
    // Each quote toggles the state, so a ';' inside quotes is kept; a doubled quote toggles twice
    // and leaves the state as it was, matching splitFields' escape.
    bool quoted = false;
    for (int i = 0; i < line.size(); ++i) {
        const QChar c = line.at(i);
        if (c == QLatin1Char('"'))
            quoted = !quoted;
        else if (c == QLatin1Char(';') && !quoted)
            return line.left(i);
    }
    return line;
}

QStringList splitFields(const QString &text)
{
    QStringList fields;
    QString current;
    bool quoted = false;
    for (int i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('"')) {
            // Inside quotes a doubled quote adds one literal quote and skips its partner; any
            // other quote only toggles and is dropped. Example: a,"b,""c""" gives the fields a and
            // b,"c".
            if (quoted && i + 1 < text.size() && text.at(i + 1) == QLatin1Char('"')) {
                current += c;
                ++i;
            } else {
                quoted = !quoted;
            }
        } else if (c == QLatin1Char(',') && !quoted) {
            fields.append(current.trimmed());
            current.clear();
        } else {
            current += c;
        }
    }
    // The last field is always appended, so empty text yields one empty field and a trailing comma
    // an empty last field.
    fields.append(current.trimmed());
    return fields;
}

QString decodeInf(const QByteArray &data)
{
    // The byte-order mark picks UTF-16 little-endian (FF FE) or big-endian (FE FF); each byte pair
    // becomes one QChar, so surrogate pairs pass through as two units and an odd trailing byte is
    // dropped. Otherwise UTF-8, with its mark stripped.
    if (data.startsWith("\xFF\xFE") || data.startsWith("\xFE\xFF")) {
        const bool little = data.at(0) == '\xFF';
        QString text;
        text.reserve((data.size() - 2) / 2);
        for (int i = 2; i + 1 < data.size(); i += 2) {
            const uchar a = uchar(data.at(i));
            const uchar b = uchar(data.at(i + 1));
            text.append(QChar(little ? ushort(a | (b << 8)) : ushort(b | (a << 8))));
        }
        return text;
    }
    if (data.startsWith("\xEF\xBB\xBF"))
        return QString::fromUtf8(data.mid(3));
    return QString::fromUtf8(data);
}

bool readInf(const QString &fileName, InfSections *sections)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        return false;
    const QString text = decodeInf(file.readAll());
    QString section;
    QString pending;
    // Splits on CRLF, LF or a lone CR, so files from any platform give the same lines.
    const QStringList lines = text.split(QRegularExpression(QStringLiteral("\r\n|\n|\r")));
    for (const QString &raw : lines) {
        QString line = stripComment(raw).trimmed();
        // The comment is stripped first, so a backslash before a comment still continues; pieces
        // are joined with no blank between them.
        if (line.endsWith(QLatin1Char('\\'))) {
            pending += line.left(line.size() - 1);
            continue;
        }
        line = pending + line;
        pending.clear();
        if (line.isEmpty())
            continue;
        if (line.startsWith(QLatin1Char('[')) && line.endsWith(QLatin1Char(']'))) {
            // Names are lowered so lookups in any case match, and indexing creates the entry so a
            // header with no lines still counts as a section.
            section = line.mid(1, line.size() - 2).trimmed().toLower();
            (*sections)[section];
            continue;
        }
        // Lines before the first section header are ignored.
        if (section.isEmpty())
            continue;
        InfLine entry;
        // Only the first '=' splits; a line without one gets an empty key and all its text as
        // fields.
        const int eq = line.indexOf(QLatin1Char('='));
        if (eq >= 0) {
            entry.key = line.left(eq).trimmed();
            entry.fields = splitFields(line.mid(eq + 1));
        } else {
            entry.fields = splitFields(line);
        }
        (*sections)[section].append(entry);
    }
    return true;
}

// The [Strings] value of token (matched in any case); false when it has none.
bool stringValue(const InfSections &sections, const QString &token, QString *value)
{
    // A missing [Strings] section gives an empty list; the first line whose key matches wins.
    for (const InfLine &line : sections.value(QStringLiteral("strings"))) {
        if (line.key.compare(token, Qt::CaseInsensitive) == 0 && !line.fields.isEmpty()) {
            *value = line.fields.first();
            return true;
        }
    }
    return false;
}

// Replaces %token% with its [Strings] value; %% is a literal percent sign.
// An unknown token stays as written, so it can never equal a real name.
QString substitute(const QString &field, const InfSections &sections)
{
    QString out;
    int i = 0;
    while (i < field.size()) {
        // Example with Name = X in [Strings]: "%Name% Driver" gives "X Driver", "100%%" gives
        // "100%", and a lone '%' with no partner is copied as it stands.
        const int open = field.indexOf(QLatin1Char('%'), i);
        const int close = open < 0 ? -1 : field.indexOf(QLatin1Char('%'), open + 1);
        if (close < 0) {
            out += field.mid(i);
            break;
        }
        out += field.mid(i, open - i);
        const QString token = field.mid(open + 1, close - open - 1);
        QString value;
        if (token.isEmpty())
            out += QLatin1Char('%');
        else if (stringValue(sections, token, &value))
            out += value;
        else
            out += field.mid(open, close - open + 1);
        i = close + 1;
    }
    return out;
}

// Field 1 of the first line of `section` whose key is `key`.
bool firstField(
    const InfSections &sections, const QString &section, const QString &key, QString *value)
{
    // Only the first line with the key counts: if it has no fields the result is false even when a
    // later line would match.
    const auto it = sections.constFind(section.toLower());
    if (it == sections.constEnd())
        return false;
    for (const InfLine &line : it.value()) {
        if (line.key.compare(key, Qt::CaseInsensitive) == 0) {
            if (line.fields.isEmpty())
                return false;
            *value = substitute(line.fields.first(), sections);
            return true;
        }
    }
    return false;
}

} // namespace

DriverEnvironment systemDriverEnvironment()
{
    DriverEnvironment env;
    // Where the checks read the system's files: "/" unless a test points
    // them at a fixture. It only decides whether the installer is offered,
    // never which installer runs.
    const QString root = qEnvironmentVariable("VELTRIX_DRIVER_ROOT");
    if (!root.isEmpty())
        env.root = root;
    // Running as root, the installer is started directly rather than through the elevator program.
    if (::geteuid() == 0)
        env.elevator.clear();
    env.installerDirs << QStringLiteral(VELTRIX_INSTALLED_DRIVER_DIR);
    // /proc/self/exe names the running program, so a "driver" folder beside it is searched after
    // the installed folder.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    if (!exe.isEmpty())
        env.installerDirs << QFileInfo(exe).absolutePath() + QStringLiteral("/driver");
    return env;
}

bool isDriverInfInstalled(const DriverEnvironment &env)
{
    // The module counts as present when sysfs has its folder, /proc/modules lists it, or
    // modules.builtin or modules.dep of the running kernel names it under lib/modules or
    // usr/lib/modules.
    const QString module = DriverNames::kernelModule();
    if (QFileInfo(underRoot(env, QStringLiteral("sys/module/") + module)).isDir())
        return true;
    if (moduleIsLoaded(env, module))
        return true;
    const QString release = kernelRelease(env);
    if (release.isEmpty())
        return false;
    for (const QString &base :
        { QStringLiteral("lib/modules/"), QStringLiteral("usr/lib/modules/") }) {
        const QString dir = underRoot(env, base + release);
        if (fileListsModule(dir + QLatin1String("/modules.builtin"), module, false)
            || fileListsModule(dir + QLatin1String("/modules.dep"), module, true))
            return true;
    }
    return false;
}

bool isDriverServicePresent(const DriverEnvironment &env)
{
    // udev reads these folders in this order of precedence; the first file
    // of the name wins, and an empty file or a link to /dev/null masks it.
    const QStringList folders { QStringLiteral("etc/udev/rules.d"),
        QStringLiteral("run/udev/rules.d"), QStringLiteral("usr/local/lib/udev/rules.d"),
        QStringLiteral("usr/lib/udev/rules.d"), QStringLiteral("lib/udev/rules.d") };
    for (const QString &folder : folders) {
        const QFileInfo rule(
            underRoot(env, folder) + QLatin1Char('/') + DriverNames::ruleFileName());
        // A dangling link fails exists() but passes isSymLink(), so it still takes the folder's
        // turn and is judged below.
        if (!rule.exists() && !rule.isSymLink())
            continue;
        if (rule.isSymLink() && rule.symLinkTarget() == QLatin1String("/dev/null"))
            return false;
        // The first folder holding the name decides alone; an empty file there yields false
        // whatever later folders hold.
        return rule.isFile() && rule.size() > 0;
    }
    return false;
}

bool infMatches(const QString &infFile, const QString &provider, const QString &displayName)
{
    InfSections sections;
    if (!readInf(infFile, &sections))
        return false;
    QString value;
    // Both values are compared exactly, case included, after %token% substitution.
    if (!firstField(sections, QStringLiteral("Version"), QStringLiteral("Provider"), &value)
        || value != provider)
        return false;
    return firstField(
               sections, QStringLiteral("ServiceInstall.nt"), QStringLiteral("DisplayName"), &value)
        && value == displayName;
}

QString findMatchingInf(const QString &infDir)
{
    QDir dir(infDir);
    // Without QDir::CaseSensitive the pattern matches in any case, as on
    // the file systems these files come from.
    const QStringList files
        = dir.entryList({ QStringLiteral("OEM*.INF") }, QDir::Files, QDir::Name);
    // The list is sorted by name, so the first matching file in name order is returned.
    for (const QString &name : files) {
        const QString path = dir.filePath(name);
        if (infMatches(path, DriverNames::provider(), DriverNames::displayName()))
            return path;
    }
    return QString();
}

namespace {

bool writableByOthers(const struct stat &st)
{
    return (st.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

bool trustedOwner(const struct stat &st, uint owner)
{
    return st.st_uid == 0 || st.st_uid == owner;
}

} // namespace

QString installerTrustProblem(const QString &script, uint owner)
{
    struct stat st { };
    // lstat looks at a link itself, so a script that is a symbolic link fails the regular-file
    // check below.
    if (::lstat(QFile::encodeName(script).constData(), &st) != 0)
        return QStringLiteral("it does not exist");
    if (!S_ISREG(st.st_mode))
        return QStringLiteral("it is not a regular file (or is a link)");
    if (!trustedOwner(st, owner))
        return QStringLiteral("it belongs to user %1").arg(st.st_uid);
    if (writableByOthers(st))
        return QStringLiteral("others may change it");

    // The canonical folder has no links left to swap; each folder up to the
    // root must keep others from replacing what lies below it.
    QString dir = QFileInfo(script).canonicalPath();
    if (dir.isEmpty())
        return QStringLiteral("its folder cannot be resolved");
    // own is true only for the script's own folder; above it a root-owned sticky folder may be
    // writable by others, since sticky keeps them from removing entries they don't own. The loop
    // climbs with path(), e.g. "/opt/app/driver", "/opt/app", "/opt", "/", and an empty result
    // means no objection.
    for (bool own = true;; own = false) {
        struct stat folder { };
        if (::stat(QFile::encodeName(dir).constData(), &folder) != 0)
            return QStringLiteral("%1 cannot be examined").arg(dir);
        if (!trustedOwner(folder, owner))
            return QStringLiteral("%1 belongs to user %2").arg(dir).arg(folder.st_uid);
        const bool sharedSticky = !own && folder.st_uid == 0 && (folder.st_mode & S_ISVTX);
        if (writableByOthers(folder) && !sharedSticky)
            return QStringLiteral("others may change %1").arg(dir);
        if (dir == QLatin1String("/"))
            return QString();
        dir = QFileInfo(dir).path();
    }
}

QString driverInstallerPath(const DriverEnvironment &env)
{
    for (const QString &dir : env.installerDirs) {
        const QString script
            = QDir::cleanPath(dir + QLatin1Char('/') + DriverNames::installerFileName());
        // A dangling link is not skipped: it reaches the trust check, which refuses it and logs
        // why.
        if (!QFileInfo(script).exists() && !QFileInfo(script).isSymLink())
            continue;
        const QString problem = installerTrustProblem(script, env.trustedOwner);
        if (problem.isEmpty())
            return script;
        qCDebug(lcPlatform).noquote() << "driver installer" << script << "refused:" << problem;
    }
    return QString();
}

bool startDriverInstaller(QProcess *process, const DriverEnvironment &env)
{
    const QString installer = driverInstallerPath(env);
    if (installer.isEmpty())
        return false;
    // Program and arguments go to the kernel as they are: a path with
    // blanks stays one argument, and no shell ever sees it.
    if (env.elevator.isEmpty())
        process->start(installer, QStringList());
    else
        process->start(env.elevator, { installer });
    return true;
}
