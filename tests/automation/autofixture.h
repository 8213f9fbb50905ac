#pragma once

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <memory>
#include <vector>

// Processes of chosen names: a copy of a small program under the name, or a
// Wine-style start whose first argument is a Windows path (the loader keeps
// its own executable). Each is ended when the fixture goes.
class NamedProcesses {
public:
    NamedProcesses() { m_dir.setAutoRemove(true); }
    ~NamedProcesses()
    {
        for (auto &p : m_processes) {
            p->kill();
            p->waitForFinished(5000);
        }
    }

    // Runs a copy of program named name; extra arguments are passed on.
    QProcess *startCopy(const QString &name, const QString &program = sleepProgram(),
        const QStringList &arguments = { QStringLiteral("600") })
    {
        const QString copy = m_dir.filePath(name);
        if (!QFile::exists(copy)) {
            QFile::copy(program, copy);
            QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        }
        return start(copy, arguments);
    }
    // Runs sleep with firstArgument as its argv[0], as Wine shows a Windows
    // program: "C:\Games\Game.exe".
    QProcess *startAs(const QString &firstArgument)
    {
        return start(QStringLiteral("bash"),
            { QStringLiteral("-c"), QStringLiteral("exec -a \"$0\" sleep 600"), firstArgument });
    }
    // A launcher that becomes name after a moment, as game launchers do.
    QProcess *startLauncherOf(const QString &name, const QString &pause)
    {
        const QString copy = m_dir.filePath(name);
        QFile::copy(sleepProgram(), copy);
        QFile::setPermissions(copy, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return start(QStringLiteral("bash"),
            { QStringLiteral("-c"), QStringLiteral("sleep %1; exec \"$0\" 600").arg(pause), copy });
    }
    static void stop(QProcess *p)
    {
        p->kill();
        p->waitForFinished(5000);
    }
    static QString sleepProgram()
    {
        return QStandardPaths::findExecutable(QStringLiteral("sleep"));
    }
    QString dir() const { return m_dir.path(); }

private:
    QProcess *start(const QString &program, const QStringList &arguments)
    {
        m_processes.push_back(std::make_unique<QProcess>());
        QProcess *p = m_processes.back().get();
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(program, arguments);
        p->waitForStarted(10000);
        return p;
    }

    QTemporaryDir m_dir;
    std::vector<std::unique_ptr<QProcess>> m_processes;
};
