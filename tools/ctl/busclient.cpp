/*
 * Implements AdapterClient over D-Bus against the running program's adapter object. Reads use a
 * blocking Properties.GetAll call. Each change is sent as an asynchronous method call, and its
 * watcher turns the reply into an Answer through answerOf. Monitoring subscribes to
 * PropertiesChanged and forwards only the adapter interface's changes. Values from the bus pass
 * through plain, so callers see ordinary lists and maps instead of QDBusArgument or QDBusVariant
 * wrappers.
 */
#include "tools/ctl/busclient.h"

#include "dbus/busnames.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace {

// What the program's error names mean for the exit code.
AdapterClient::Answer answerOf(const QDBusMessage &reply)
{
    // Any non-error reply gives the default Answer: Done with an empty message.
    if (reply.type() != QDBusMessage::ErrorMessage)
        return {};
    const QString name = reply.errorName();
    // Unrecognised error names, including timeouts and a missing service, fall back to NoAnswer.
    int code = AdapterClient::NoAnswer;
    if (name == BusNames::error("BadInput")
        || name == QLatin1String("org.freedesktop.DBus.Error.InvalidArgs"))
        code = AdapterClient::BadInput;
    else if (name == BusNames::error("NoAdapter"))
        code = AdapterClient::NoAdapter;
    return { code, reply.errorMessage() };
}

// Values off the wire as plain variants: nested D-Bus arguments (the band
// list, aa{sv}) become lists of maps.
QVariant plain(const QVariant &value)
{
    // A value wrapped in a variant is unwrapped and converted again, since it may itself hold a
    // nested argument.
    if (value.canConvert<QDBusVariant>())
        return plain(value.value<QDBusVariant>().variant());
    if (!value.canConvert<QDBusArgument>())
        return value;
    const QDBusArgument argument = value.value<QDBusArgument>();
    if (argument.currentType() == QDBusArgument::ArrayType) {
        QVariantList list;
        argument.beginArray();
        while (!argument.atEnd()) {
            // The automatic rules, a(sssb): each a list of its fields.
            if (argument.currentType() == QDBusArgument::StructureType) {
                QVariantList fields;
                argument.beginStructure();
                while (!argument.atEnd())
                    fields.append(plain(argument.asVariant()));
                argument.endStructure();
                list.append(QVariant(fields));
                continue;
            }
            QVariantMap map;
            // Other array elements are read as a{sv} maps, and each value is converted in turn.
            argument >> map;
            for (auto it = map.begin(); it != map.end(); ++it)
                it.value() = plain(it.value());
            list.append(map);
        }
        argument.endArray();
        return list;
    }
    if (argument.currentType() == QDBusArgument::MapType) {
        QVariantMap map;
        argument >> map;
        for (auto it = map.begin(); it != map.end(); ++it)
            it.value() = plain(it.value());
        return map;
    }
    // Arguments that are neither arrays nor maps are returned unconverted.
    return value;
}

QVariantMap plainMap(const QVariantMap &values)
{
    QVariantMap out;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        out.insert(it.key(), plain(it.value()));
    return out;
}

// Long enough for the adapter's answer, which the program waits for.
constexpr int CallTimeoutMs = 30000;

} // namespace

BusClient::BusClient(const QDBusConnection &bus, QObject *parent)
    : AdapterClient(parent)
    , m_bus(bus)
{
}

bool BusClient::isProgramRunning(const QDBusConnection &bus)
{
    // interface() is checked before use; value() waits for the bus daemon's answer.
    return bus.isConnected() && bus.interface()
        && bus.interface()->isServiceRegistered(BusNames::service()).value();
}

bool BusClient::properties(QVariantMap *values, Answer *answer)
{
    QDBusMessage call = QDBusMessage::createMethodCall(BusNames::service(), BusNames::adapterPath(),
        QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("GetAll"));
    // GetAll takes the interface name whose properties are wanted.
    call << BusNames::adapterInterface();
    const QDBusMessage reply = m_bus.call(call, QDBus::Block, CallTimeoutMs);
    // An error, a timeout or an empty reply all count as no answer.
    if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
        *answer = { NoAnswer,
            QStringLiteral("the running program did not answer: %1").arg(reply.errorMessage()) };
        return false;
    }
    *values = plain(reply.arguments().first()).toMap();
    return true;
}

void BusClient::call(const QString &method, const QVariantList &arguments, const Reply &reply)
{
    QDBusMessage message = QDBusMessage::createMethodCall(
        BusNames::service(), BusNames::adapterPath(), BusNames::adapterInterface(), method);
    message.setArguments(arguments);
    // The watcher is parented to the client so it is freed with the client if the call never ends;
    // otherwise deleteLater frees it after the reply.
    auto *watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(message, CallTimeoutMs), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [reply](QDBusPendingCallWatcher *finished) {
            finished->deleteLater();
            reply(answerOf(finished->reply()));
        });
}

void BusClient::setSetting(const QString &name, const QString &value, const Reply &reply)
{
    // The value is wrapped in QDBusVariant so it goes out as a D-Bus variant.
    call(QStringLiteral("SetSetting"), { name, QVariant::fromValue(QDBusVariant(value)) }, reply);
}

void BusClient::setBand(int band, const QVariantMap &fields, const Reply &reply)
{
    call(QStringLiteral("SetBand"), { band, fields }, reply);
}

void BusClient::usePreset(const QString &name, const Reply &reply)
{
    call(QStringLiteral("UsePreset"), { name }, reply);
}

void BusClient::savePreset(const QString &name, const Reply &reply)
{
    call(QStringLiteral("SavePreset"), { name }, reply);
}

void BusClient::automatic(const QString &method, const QVariantList &arguments, const Reply &reply)
{
    call(method, arguments, reply);
}

bool BusClient::startMonitor(Answer *answer)
{
    // The string-based SLOT must match the slot's signature exactly, or the connect fails and
    // monitoring reports NoAnswer.
    if (m_bus.connect(BusNames::service(), BusNames::adapterPath(),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
            this, SLOT(onPropertiesChanged(QString, QVariantMap, QStringList))))
        return true;
    *answer = { NoAnswer, QStringLiteral("cannot follow the running program's changes") };
    return false;
}

void BusClient::onPropertiesChanged(
    const QString &interface, const QVariantMap &changed, const QStringList &)
{
    // Changes on other interfaces of the same object are dropped.
    if (interface == BusNames::adapterInterface())
        emit propertiesChanged(plainMap(changed));
}
