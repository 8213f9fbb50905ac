#pragma once

#include <QObject>
#include <QString>
#include <QVariantMap>

#include <functional>

// How veltrix-ctl reaches the adapter: through the running program on the
// session bus, or, when no program runs, by opening the adapter itself. Both
// speak in the D-Bus property names and answer every change with an exit
// code: 0 done, 1 bad input, 2 no adapter, 3 refused or no answer.
class AdapterClient : public QObject {
    Q_OBJECT

public:
    enum ExitCode { Done = 0, BadInput = 1, NoAdapter = 2, NoAnswer = 3 };
    struct Answer {
        int code = Done;
        QString message;
    };
    using Reply = std::function<void(const Answer &)>;

    using QObject::QObject;

    // Every readable value by property name; bands as a list of maps.
    // False with *answer when the values cannot be had.
    virtual bool properties(QVariantMap *values, Answer *answer) = 0;
    // Each call answers through reply exactly once, possibly at once.
    virtual void setSetting(const QString &name, const QString &value, const Reply &reply) = 0;
    virtual void setBand(int band, const QVariantMap &fields, const Reply &reply) = 0;
    virtual void usePreset(const QString &name, const Reply &reply) = 0;
    virtual void savePreset(const QString &name, const Reply &reply) = 0;
    // A change of the automatic presets: a method of the adapter object
    // (AddAutomaticRule, RemoveAutomaticRule, SetAutomaticEnabled, ...) with
    // its arguments.
    virtual void automatic(const QString &method, const QVariantList &arguments, const Reply &reply)
        = 0;
    // Starts reporting changes through propertiesChanged; false with *answer
    // when changes cannot be followed.
    virtual bool startMonitor(Answer *answer) = 0;

signals:
    void propertiesChanged(const QVariantMap &changed);
};
