/*
 * Serves the adapter object on D-Bus by hand, as a virtual object. handleMessage routes each
 * method call to introspection, to the Properties interface or to the adapter methods. Adapter
 * methods go on to AdapterControl, or to AutoPresets for members containing "Automatic". Property
 * values are AdapterControl's plus, once setAutomaticPresets is given a non-null AutoPresets,
 * three rule properties, and they get explicit D-Bus types only when sent. Change notices from
 * both sources end in onPropertiesChanged, which signals only after registerOn succeeded. Callers
 * are tracked by unique name, and listeningChanged marks the first arriving and the last leaving.
 */
#include "dbus/adapterservice.h"

#include "automation/autopresets.h"
#include "control/adaptercontrol.h"
#include "dbus/busnames.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>
#include <QFile>

namespace {
// One automatic rule as the bus carries it: (trigger, program, preset, on).
struct RuleOnTheWire {
    QString trigger;
    QString program;
    QString preset;
    bool enabled = true;
};
} // namespace
// The type is made known to the meta-type system so that qDBusRegisterMetaType in the constructor
// can attach the stream operators below.
Q_DECLARE_METATYPE(RuleOnTheWire)

static QDBusArgument &operator<<(QDBusArgument &argument, const RuleOnTheWire &rule)
{
    // The fields go out as one structure in declaration order, giving (sssb); operator>> must read
    // them in the same order.
    argument.beginStructure();
    argument << rule.trigger << rule.program << rule.preset << rule.enabled;
    argument.endStructure();
    return argument;
}

static const QDBusArgument &operator>>(const QDBusArgument &argument, RuleOnTheWire &rule)
{
    argument.beginStructure();
    argument >> rule.trigger >> rule.program >> rule.preset >> rule.enabled;
    argument.endStructure();
    return argument;
}

// Q_INIT_RESOURCE must be called from the global namespace. It makes the :/dbus resource that
// interfaceXml reads available.
static void initBusResources()
{
    Q_INIT_RESOURCE(dbus);
}

namespace {

const QString PropertiesInterface = QStringLiteral("org.freedesktop.DBus.Properties");
const QString IntrospectableInterface = QStringLiteral("org.freedesktop.DBus.Introspectable");
// These are the properties that onTheWire gives explicit array types. These three automatic names
// exist only while AutoPresets is set.
const QString BandsProperty = QStringLiteral("EqualizerBands");
const QString RulesProperty = QStringLiteral("AutomaticRules");
const QString AutoEnabledProperty = QStringLiteral("AutomaticEnabled");
const QString RuleInUseProperty = QStringLiteral("AutomaticRuleInUse");

// a{sv} values as D-Bus wants them: the band list as aa{sv} rather than the
// av QtDBus would make of a QVariantList.
QVariant onTheWire(const QString &name, const QVariant &value)
{
    // Each rule arrives as a QVariantList (trigger, program, preset, enabled). A short list still
    // yields a full entry, because value() gives an empty string or false for a missing field.
    if (name == RulesProperty) {
        QDBusArgument rules;
        // Giving beginArray the element type keeps the array typed a(sssb) even when there are no
        // rules.
        rules.beginArray(qMetaTypeId<RuleOnTheWire>());
        for (const QVariant &rule : value.toList()) {
            const QVariantList fields = rule.toList();
            rules << RuleOnTheWire { fields.value(0).toString(), fields.value(1).toString(),
                fields.value(2).toString(), fields.value(3).toBool() };
        }
        rules.endArray();
        return QVariant::fromValue(rules);
    }
    if (name != BandsProperty)
        return value;
    QDBusArgument bands;
    bands.beginArray(qMetaTypeId<QVariantMap>());
    for (const QVariant &band : value.toList())
        bands << band.toMap();
    bands.endArray();
    return QVariant::fromValue(bands);
}

QVariantMap onTheWire(const QVariantMap &values)
{
    QVariantMap out;
    for (auto it = values.cbegin(); it != values.cend(); ++it)
        out.insert(it.key(), onTheWire(it.key(), it.value()));
    return out;
}

QString errorName(AdapterControl::Status status)
{
    switch (status) {
    case AdapterControl::Status::BadInput:
        return BusNames::error("BadInput");
    case AdapterControl::Status::NoAdapter:
        return BusNames::error("NoAdapter");
    case AdapterControl::Status::Refused:
        return BusNames::error("Refused");
    default:
        return BusNames::error("NoAnswer");
    }
}

// The a{sv} argument of SetBand as plain values.
QVariantMap fieldsOf(const QVariant &argument)
{
    // A real bus call delivers a{sv} as a QDBusArgument whose values are still wrapped in
    // QDBusVariant. They are unwrapped here so that setBand sees plain values.
    if (argument.canConvert<QDBusArgument>()) {
        QVariantMap fields;
        argument.value<QDBusArgument>() >> fields;
        for (auto it = fields.begin(); it != fields.end(); ++it) {
            if (it.value().canConvert<QDBusVariant>())
                it.value() = it.value().value<QDBusVariant>().variant();
        }
        return fields;
    }
    return argument.toMap();
}

} // namespace

// m_bus starts as an unconnected connection and is replaced in registerOn. The rule type is
// registered here, before any property read can build a rule array.
AdapterService::AdapterService(
    AdapterControl *control, std::function<void()> activate, QObject *parent)
    : QDBusVirtualObject(parent)
    , m_control(control)
    , m_activate(std::move(activate))
    , m_bus(QString())
{
    initBusResources();
    qDBusRegisterMetaType<RuleOnTheWire>();
    connect(
        control, &AdapterControl::propertiesChanged, this, &AdapterService::onPropertiesChanged);
}

AdapterService::~AdapterService()
{
    if (m_registered) {
        m_bus.unregisterService(BusNames::service());
        m_bus.unregisterObject(BusNames::adapterPath());
    }
}

// The current values become the baseline, so the first onAutomaticChanged reports only what
// differs from this moment.
void AdapterService::setAutomaticPresets(AutoPresets *autos)
{
    m_autos = autos;
    if (!autos)
        return;
    m_autoAnnounced = allProperties();
    connect(autos, &AutoPresets::rulesChanged, this, &AdapterService::onAutomaticChanged);
    connect(autos, &AutoPresets::enabledChanged, this, &AdapterService::onAutomaticChanged);
    connect(autos, &AutoPresets::winnerChanged, this, &AdapterService::onAutomaticChanged);
}

// The three automatic properties are added only when AutoPresets is set, so Get, GetAll and the
// introspection XML all leave them out otherwise.
QVariantMap AdapterService::allProperties() const
{
    QVariantMap values = m_control->properties();
    if (m_autos) {
        values.insert(RulesProperty, m_autos->rulesAsList());
        values.insert(AutoEnabledProperty, m_autos->isEnabled());
        values.insert(RuleInUseProperty, m_autos->winner());
    }
    return values;
}

// AutoPresets signals do not say what changed. The three values are compared with the last
// announced ones, and only those that differ are reported, so a signal with nothing new emits
// nothing.
void AdapterService::onAutomaticChanged()
{
    const QVariantMap now = allProperties();
    QStringList changed;
    for (const QString &name : { RulesProperty, AutoEnabledProperty, RuleInUseProperty }) {
        if (now.value(name) != m_autoAnnounced.value(name)) {
            m_autoAnnounced.insert(name, now.value(name));
            changed.append(name);
        }
    }
    if (!changed.isEmpty())
        onPropertiesChanged(changed);
}

// The object path is registered before the name. If the name cannot be taken, the object is
// withdrawn again, so a failed call leaves m_registered false and nothing registered. The watcher
// starts empty; noteCaller adds each caller.
bool AdapterService::registerOn(QDBusConnection bus)
{
    if (!bus.isConnected()
        || !bus.registerVirtualObject(BusNames::adapterPath(), this, QDBusConnection::SingleNode))
        return false;
    if (!bus.registerService(BusNames::service())) {
        bus.unregisterObject(BusNames::adapterPath());
        return false;
    }
    m_bus = bus;
    m_registered = true;
    m_callerWatcher = new QDBusServiceWatcher(
        QString(), bus, QDBusServiceWatcher::WatchForUnregistration, this);
    connect(m_callerWatcher, &QDBusServiceWatcher::serviceUnregistered, this,
        &AdapterService::forgetCaller);
    return true;
}

// clientAsked fires for every call, even repeats, while listeningChanged(true) fires only when the
// set grows from 0 to 1. Before registerOn, or for an empty sender, no caller is tracked.
void AdapterService::noteCaller(const QString &uniqueName)
{
    emit clientAsked();
    if (!m_callerWatcher || uniqueName.isEmpty() || m_callers.contains(uniqueName))
        return;
    m_callers.insert(uniqueName);
    m_callerWatcher->addWatchedService(uniqueName);
    if (m_callers.size() == 1)
        emit listeningChanged(true);
    // A caller that left before the watch was in place would never be seen
    // leaving: ask the bus whether it is still there (without blocking the
    // window on the answer).
    const QDBusPendingCall pending = m_bus.asyncCall(
        QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.DBus"),
            QStringLiteral("/org/freedesktop/DBus"), QStringLiteral("org.freedesktop.DBus"),
            QStringLiteral("NameHasOwner"))
        << uniqueName);
    // Only a valid reply of false forgets the caller; an error reply leaves it tracked. The
    // watcher deletes itself after the reply.
    auto *watcher = new QDBusPendingCallWatcher(pending, this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this,
        [this, uniqueName](QDBusPendingCallWatcher *call) {
            call->deleteLater();
            const QDBusPendingReply<bool> stillThere = *call;
            if (stillThere.isValid() && !stillThere.value())
                forgetCaller(uniqueName);
        });
}

// This can be reached twice for one name, from the bus watcher and from the NameHasOwner reply.
// The remove check makes the second call do nothing, so listeningChanged(false) fires once, when
// the set empties.
void AdapterService::forgetCaller(const QString &uniqueName)
{
    if (!m_callers.remove(uniqueName))
        return;
    m_callerWatcher->removeWatchedService(uniqueName);
    if (m_callers.isEmpty())
        emit listeningChanged(false);
}

// Reads the interface description from the resource. It drops comment blocks and every property
// line whose name is not among the current properties, so introspection lists exactly what Get
// answers. It returns an empty string when the resource cannot be opened.
QString AdapterService::interfaceXml() const
{
    QFile file(QStringLiteral(":/dbus/com.veltrix.GamingAudio.Adapter.xml"));
    if (!file.open(QIODevice::ReadOnly))
        return QString();
    const QVariantMap now = allProperties();
    QString xml;
    bool inComment = false;
    // One property per line in the description, so a line is kept or left.
    for (const QString &line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        // A comment counts only when it starts a line. Every line up to and including the one
        // holding --> is skipped.
        if (line.startsWith(QLatin1String("<!--")))
            inComment = true;
        if (inComment) {
            inComment = !line.contains(QLatin1String("-->"));
            continue;
        }
        const int at = line.indexOf(QLatin1String("<property name=\""));
        if (at >= 0) {
            // 16 is the length of <property name=", so start points at the first character of the
            // name, which runs to the next quote.
            const int start = at + 16;
            const QString name = line.mid(start, line.indexOf(QLatin1Char('"'), start) - start);
            if (!now.contains(name))
                continue;
        }
        xml += line + QLatin1Char('\n');
    }
    return xml;
}

QString AdapterService::introspect(const QString &) const
{
    return interfaceXml();
}

// Non-call messages are declined. The sender is noted before routing, so even a call that ends in
// an error counts as a client. A call with no interface goes to the adapter handler.
bool AdapterService::handleMessage(const QDBusMessage &message, const QDBusConnection &connection)
{
    if (message.type() != QDBusMessage::MethodCallMessage)
        return false;
    noteCaller(message.service());
    const QString interface = message.interface();
    if (interface == IntrospectableInterface && message.member() == QLatin1String("Introspect")) {
        // The fixed header describes the two standard interfaces; interfaceXml supplies the
        // adapter's own, and the node is closed after it.
        const QString xml = QStringLiteral(
            "<!DOCTYPE node PUBLIC \"-//freedesktop//DTD D-BUS Object Introspection 1.0//EN\"\n"
            "\"http://www.freedesktop.org/standards/dbus/1.0/introspect.dtd\">\n<node>\n"
            "<interface name=\"org.freedesktop.DBus.Introspectable\">\n"
            "  <method name=\"Introspect\"><arg name=\"xml\" type=\"s\" direction=\"out\"/>"
            "</method>\n</interface>\n"
            "<interface name=\"org.freedesktop.DBus.Properties\">\n"
            "  <method name=\"Get\"><arg name=\"interface\" type=\"s\" direction=\"in\"/>"
            "<arg name=\"name\" type=\"s\" direction=\"in\"/>"
            "<arg name=\"value\" type=\"v\" direction=\"out\"/></method>\n"
            "  <method name=\"GetAll\"><arg name=\"interface\" type=\"s\" direction=\"in\"/>"
            "<arg name=\"values\" type=\"a{sv}\" direction=\"out\"/></method>\n"
            "  <method name=\"Set\"><arg name=\"interface\" type=\"s\" direction=\"in\"/>"
            "<arg name=\"name\" type=\"s\" direction=\"in\"/>"
            "<arg name=\"value\" type=\"v\" direction=\"in\"/></method>\n"
            "  <signal name=\"PropertiesChanged\"><arg name=\"interface\" type=\"s\"/>"
            "<arg name=\"changed\" type=\"a{sv}\"/><arg name=\"invalidated\" type=\"as\"/>"
            "</signal>\n</interface>\n");
        connection.send(message.createReply(xml + interfaceXml() + QStringLiteral("</node>\n")));
        return true;
    }
    if (interface == PropertiesInterface)
        return handleProperties(message, connection);
    if (interface == BusNames::adapterInterface() || interface.isEmpty())
        return handleAdapter(message, connection);
    return false;
}

bool AdapterService::handleProperties(
    const QDBusMessage &message, const QDBusConnection &connection)
{
    const QVariantList args = message.arguments();
    const QString member = message.member();
    const QString interface = args.value(0).toString();
    // An empty interface argument is taken as the adapter's own. Any other foreign name gets
    // UnknownInterface.
    if (!interface.isEmpty() && interface != BusNames::adapterInterface()) {
        connection.send(message.createErrorReply(QDBusError::UnknownInterface,
            QStringLiteral("no interface \"%1\" here").arg(interface)));
        return true;
    }
    const QVariantMap values = allProperties();
    if (member == QLatin1String("GetAll")) {
        connection.send(message.createReply(QVariant(onTheWire(values))));
        return true;
    }
    const QString name = args.value(1).toString();
    if (member == QLatin1String("Get")) {
        if (!values.contains(name)) {
            connection.send(message.createErrorReply(QDBusError::UnknownProperty,
                QStringLiteral("the %1 adapter has no property \"%2\"")
                    .arg(m_control->model(), name)));
        } else {
            connection.send(message.createReply(
                QVariant::fromValue(QDBusVariant(onTheWire(name, values.value(name))))));
        }
        return true;
    }
    // Every property here is read-only; the error points the caller to the SetSetting method
    // instead.
    if (member == QLatin1String("Set")) {
        connection.send(message.createErrorReply(QDBusError::PropertyReadOnly,
            QStringLiteral("\"%1\" is read-only: change settings with SetSetting").arg(name)));
        return true;
    }
    return false;
}

bool AdapterService::handleAdapter(const QDBusMessage &message, const QDBusConnection &connection)
{
    const QVariantList args = message.arguments();
    const QString member = message.member();
    const QString signature = message.signature();
    // The caller waits for the outcome; the answer goes out when it is known.
    auto answer = [message, connection](const AdapterControl::Outcome &outcome) {
        if (outcome.ok())
            connection.send(message.createReply());
        else
            connection.send(message.createErrorReply(errorName(outcome.status), outcome.message));
    };
    // Signatures are checked before at() reads any argument, so a wrong call gets InvalidArgs
    // instead of indexing missing arguments. For example, SetSetting sent with (ss) gets
    // "SetSetting takes (sv), not (ss)".
    auto wrongArguments = [&](const char *expected) {
        connection.send(message.createErrorReply(QDBusError::InvalidArgs,
            QStringLiteral("%1 takes (%2), not (%3)")
                .arg(member, QLatin1String(expected), signature)));
        return true;
    };
    if (member == QLatin1String("SetSetting")) {
        if (signature != QLatin1String("sv"))
            return wrongArguments("sv");
        m_control->setSetting(
            args.at(0).toString(), args.at(1).value<QDBusVariant>().variant(), answer);
    } else if (member == QLatin1String("SetBand")) {
        if (signature != QLatin1String("ia{sv}"))
            return wrongArguments("ia{sv}");
        m_control->setBand(args.at(0).toInt(), fieldsOf(args.at(1)), answer);
    } else if (member == QLatin1String("UsePreset")) {
        if (signature != QLatin1String("s"))
            return wrongArguments("s");
        m_control->usePreset(args.at(0).toString(), answer);
    } else if (member == QLatin1String("SavePreset")) {
        if (signature != QLatin1String("s"))
            return wrongArguments("s");
        m_control->savePreset(args.at(0).toString(), answer);
    } else if (member == QLatin1String("RenamePreset")) {
        if (signature != QLatin1String("ss"))
            return wrongArguments("ss");
        m_control->renamePreset(args.at(0).toString(), args.at(1).toString(), answer);
    } else if (member == QLatin1String("StoreDefaults")) {
        m_control->saveDefaults(answer);
    } else if (member.contains(QLatin1String("Automatic"))) {
        return handleAutomatic(message, connection);
    } else if (member == QLatin1String("Activate")) {
        if (m_activate)
            m_activate();
        connection.send(message.createReply());
    } else {
        return false;
    }
    return true;
}

bool AdapterService::handleAutomatic(const QDBusMessage &message, const QDBusConnection &connection)
{
    if (!m_autos)
        return false;
    const QVariantList args = message.arguments();
    const QString member = message.member();
    const QString signature = message.signature();
    // This answer goes out at once. AutoPresets returns a refusal text, where empty means success,
    // and a refusal becomes a BadInput error.
    auto answer = [&](const QString &refusal) {
        connection.send(refusal.isEmpty()
                ? message.createReply()
                : message.createErrorReply(BusNames::error("BadInput"), refusal));
        return true;
    };
    auto wrongArguments = [&](const char *expected) {
        connection.send(message.createErrorReply(QDBusError::InvalidArgs,
            QStringLiteral("%1 takes (%2), not (%3)")
                .arg(member, QLatin1String(expected), signature)));
        return true;
    };
    if (member == QLatin1String("AddAutomaticRule")) {
        if (signature != QLatin1String("sss"))
            return wrongArguments("sss");
        AutoRule rule;
        // An unknown trigger is refused before a rule is built; program and preset pass to add as
        // given.
        if (!AutoRules::parseTrigger(args.at(0).toString(), &rule.trigger))
            return answer(QStringLiteral("the trigger is \"running\", \"front\" or \"gamemode\", "
                                         "not \"%1\"")
                              .arg(args.at(0).toString()));
        rule.program = args.at(1).toString();
        rule.preset = args.at(2).toString();
        return answer(m_autos->add(rule));
    }
    if (member == QLatin1String("RemoveAutomaticRule")) {
        if (signature != QLatin1String("i"))
            return wrongArguments("i");
        return answer(m_autos->remove(args.at(0).toInt()));
    }
    if (member == QLatin1String("MoveAutomaticRule")) {
        if (signature != QLatin1String("ii"))
            return wrongArguments("ii");
        return answer(m_autos->move(args.at(0).toInt(), args.at(1).toInt()));
    }
    if (member == QLatin1String("SetAutomaticRuleEnabled")) {
        if (signature != QLatin1String("ib"))
            return wrongArguments("ib");
        return answer(m_autos->setRuleEnabled(args.at(0).toInt(), args.at(1).toBool()));
    }
    if (member == QLatin1String("SetAutomaticEnabled")) {
        if (signature != QLatin1String("b"))
            return wrongArguments("b");
        return answer(m_autos->setEnabled(args.at(0).toBool()));
    }
    return false;
}

// Does nothing before registration. Each name still in allProperties goes out with its converted
// value in changed; any other name goes in invalidated.
void AdapterService::onPropertiesChanged(const QStringList &names)
{
    if (!m_registered)
        return;
    const QVariantMap values = allProperties();
    QVariantMap changed;
    QStringList invalidated;
    for (const QString &name : names) {
        if (values.contains(name))
            changed.insert(name, onTheWire(name, values.value(name)));
        else
            invalidated.append(name);
    }
    QDBusMessage signal = QDBusMessage::createSignal(
        BusNames::adapterPath(), PropertiesInterface, QStringLiteral("PropertiesChanged"));
    signal << BusNames::adapterInterface() << changed << invalidated;
    m_bus.send(signal);
}
