/*
 * Watches, off the GUI thread, which of a set of program keys the user's processes currently
 * answer to. ProcessWatcher owns a thread and a worker moved onto it, and every call into the
 * worker is queued, so the scanner and the timer are only touched on that thread. The worker scans
 * at once on a new list, then on each timer tick, and emits the matching keys. onFound() filters
 * them and emits runningChanged() only when the set differs.
 */
#include "platform/processwatcher.h"

#include "platform/processnames.h"

#include <QThread>
#include <QTimer>

// Lives on the watcher's thread: owns the scanner and the timer.
class ProcessScanWorker : public QObject {
    Q_OBJECT

public:
    explicit ProcessScanWorker(const QString &procRoot)
        : m_scanner(procRoot)
    {
    }

    void start()
    {
        m_timer = new QTimer(this);
        m_timer->setInterval(m_interval);
        connect(m_timer, &QTimer::timeout, this, &ProcessScanWorker::scan);
    }

    void setPrograms(const QStringList &keys)
    {
        m_programs = keys;
        // start() is queued first in the constructor, so the timer exists here; an empty list
        // halts scanning.
        if (m_programs.isEmpty()) {
            m_timer->stop();
            return;
        }
        // A new name is answered at once, not one pause later.
        scan();
        m_timer->start();
    }

    void setInterval(int milliseconds)
    {
        m_interval = milliseconds;
        if (m_timer)
            m_timer->setInterval(milliseconds);
    }

    void stop()
    {
        delete m_timer;
        m_timer = nullptr;
    }

signals:
    void found(const QStringList &keys);

private:
    void scan()
    {
        // When the process folder cannot be read, nothing is emitted and the last result stands.
        if (!m_scanner.scan())
            return;
        QStringList keys;
        for (const QString &k : qAsConst(m_programs)) {
            if (m_scanner.isRunning(k))
                keys.append(k);
        }
        emit found(keys);
    }

    ProcessScanner m_scanner;
    QTimer *m_timer = nullptr;
    QStringList m_programs;
    int m_interval = ProcessWatcher::DefaultInterval;
};

ProcessWatcher::ProcessWatcher(const QString &procRoot, QObject *parent)
    : QObject(parent)
    , m_thread(new QThread(this))
    , m_worker(new ProcessScanWorker(procRoot))
{
    m_thread->setObjectName(QStringLiteral("ProcessWatcher"));
    // The worker has no parent so it can be moved; the destructor deletes it.
    m_worker->moveToThread(m_thread);
    connect(m_worker, &ProcessScanWorker::found, this, &ProcessWatcher::onFound);
    m_thread->start();
    QMetaObject::invokeMethod(m_worker, [w = m_worker] { w->start(); });
}

ProcessWatcher::~ProcessWatcher()
{
    // Blocks until the timer is deleted on its own thread, before that thread quits.
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker] { w->stop(); }, Qt::BlockingQueuedConnection);
    m_thread->quit();
    m_thread->wait();
    delete m_worker;
}

void ProcessWatcher::setPrograms(const QSet<QString> &keys)
{
    // An unchanged set sends nothing to the worker, which saves a scan.
    if (keys == m_programs)
        return;
    m_programs = keys;
    const QStringList list = keys.values();
    QMetaObject::invokeMethod(m_worker, [w = m_worker, list] { w->setPrograms(list); });
    // Names no longer looked for are no longer running as far as anyone asks.
    const QSet<QString> still = m_running & keys;
    if (still != m_running) {
        m_running = still;
        emit runningChanged(m_running);
    }
}

void ProcessWatcher::setInterval(int milliseconds)
{
    QMetaObject::invokeMethod(
        m_worker, [w = m_worker, milliseconds] { w->setInterval(milliseconds); });
}

void ProcessWatcher::onFound(const QStringList &keys)
{
    // A result may still arrive for names dropped meanwhile.
    QSet<QString> now;
    for (const QString &k : keys) {
        if (m_programs.contains(k))
            now.insert(k);
    }
    if (now == m_running)
        return;
    m_running = now;
    emit runningChanged(m_running);
}

#include "processwatcher.moc"
