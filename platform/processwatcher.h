#pragma once

#include <QObject>
#include <QSet>
#include <QString>
#include <QStringList>

class QThread;
class ProcessScanWorker;

// Tells which of a set of program names (ProcessNames keys) the user's
// processes run now. /proc is scanned on a thread of its own, so the GUI
// thread never waits for it, and only while there is a name to look for: with
// none there is no timer at all.
class ProcessWatcher : public QObject {
    Q_OBJECT

public:
    explicit ProcessWatcher(
        const QString &procRoot = QStringLiteral("/proc"), QObject *parent = nullptr);
    ~ProcessWatcher() override;

    // The names to look for; an empty set stops scanning.
    void setPrograms(const QSet<QString> &keys);
    // The pause between scans. By default 2 s: a program's start is seen
    // within it, and listing /proc with a thousand processes (the kernel's
    // work, about a millisecond) stays near 0.05 % of a core.
    static constexpr int DefaultInterval = 2000;
    void setInterval(int milliseconds);
    bool isScanning() const { return !m_programs.isEmpty(); }
    // The names of the set found at the last scan.
    QSet<QString> running() const { return m_running; }

signals:
    // The names of the set that run changed.
    void runningChanged(const QSet<QString> &keys);

private:
    void onFound(const QStringList &keys);

    QThread *m_thread;
    ProcessScanWorker *m_worker;
    QSet<QString> m_programs;
    QSet<QString> m_running;
};
