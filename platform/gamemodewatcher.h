#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QVariantMap>

class QDBusServiceWatcher;

// Whether GameMode (the com.feralinteractive.GameMode service on the session
// bus) has at least one client. Follows its ClientCount property through the
// property change signal; a service that is not there, or goes away, means
// inactive, and nothing is asked again until it appears.
class GameModeWatcher : public QObject {
    Q_OBJECT

public:
    explicit GameModeWatcher(const QDBusConnection &bus, QObject *parent = nullptr);
    ~GameModeWatcher() override;

    static QString service() { return QStringLiteral("com.feralinteractive.GameMode"); }
    static QString path() { return QStringLiteral("/com/feralinteractive/GameMode"); }

    void start();
    void stop();
    bool isWatching() const { return m_watcher != nullptr; }
    bool isActive() const { return m_active; }

signals:
    void activeChanged(bool active);

private slots:
    void onPropertiesChanged(
        const QString &interface, const QVariantMap &changed, const QStringList &invalidated);

private:
    void ask();
    void setActive(bool active);

    QDBusConnection m_bus;
    QDBusServiceWatcher *m_watcher = nullptr;
    bool m_active = false;
};
