/*
 * Opens the adapter inside the tool's own process for one command and answers the same client
 * calls the running program answers over the bus. The constructor builds a Device, a preset store
 * on it and an AdapterControl over both, then forwards the control's change signals as
 * name-to-value maps. The automatic-preset rules load separately through openRules. open must
 * succeed before the adapter calls are used, while automatic needs only the rules. Each change
 * call hands its reply to the control and converts the control's outcome into the client's answer
 * codes.
 */
#include "tools/ctl/directclient.h"

#include "automation/autopresets.h"
#include "control/adaptercontrol.h"
#include "control/storedpresets.h"
#include "device/device.h"

#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

namespace {

// The first read of every watched register: a round trip each, far below
// this even on a slow bus.
constexpr int FirstReadTimeoutMs = 10000;

// Done gives a default Answer with no message, BadInput and NoAdapter keep their meaning, and any
// other status becomes NoAnswer with the control's message.
AdapterClient::Answer answerOf(const AdapterControl::Outcome &outcome)
{
    switch (outcome.status) {
    case AdapterControl::Status::Done:
        return {};
    case AdapterControl::Status::BadInput:
        return { AdapterClient::BadInput, outcome.message };
    case AdapterControl::Status::NoAdapter:
        return { AdapterClient::NoAdapter, outcome.message };
    default:
        return { AdapterClient::NoAnswer, outcome.message };
    }
}

} // namespace

DirectClient::DirectClient(HidTransport *transport, QObject *parent)
    : AdapterClient(parent)
    , m_device(transport ? std::make_unique<Device>(transport) : std::make_unique<Device>())
{
    // One command, one session: nothing to wait for after discovery.
    m_device->setSyncStartDelay(0);
    // The lambda reads the Device's model each time it is called rather than once here, before any
    // scan has run.
    m_presets
        = std::make_unique<StoredPresets>(m_device.get(), [this] { return m_device->model(); });
    m_control = std::make_unique<AdapterControl>(m_device.get(), nullptr, m_presets.get());
    // The control names only what changed, so the lambda reads the full map once and copies those
    // names; a name missing from the map arrives as an invalid QVariant.
    connect(m_control.get(), &AdapterControl::propertiesChanged, this,
        [this](const QStringList &names) {
            const QVariantMap all = m_control->properties();
            QVariantMap changed;
            for (const QString &name : names)
                changed.insert(name, all.value(name));
            emit propertiesChanged(changed);
        });
}

// Released by hand so each part goes before what it uses: the rules use the control, and the
// control and presets use the Device, which is declared first and destroyed last.
DirectClient::~DirectClient()
{
    // The control answers from the Device, so it goes first.
    m_autos.reset();
    m_control.reset();
    m_presets.reset();
}

// A second call keeps the rules already loaded, so open, automatic and main can all call it.
void DirectClient::openRules()
{
    if (m_autos)
        return;
    m_autos = std::make_unique<AutoPresets>(m_control.get(), AutoPresets::Mode::EditOnly);
    m_autos->load();
}

bool DirectClient::open(Answer *answer)
{
    openRules();
    m_device->scanDevice();
    if (!m_device->isOnline()) {
        *answer = { NoAdapter, QStringLiteral("no adapter found") };
        return false;
    }
    // Model Kn is never synchronised: only its identity is known.
    if (m_control->eqBank() < 0)
        return true;
    // Spins a local loop until the control reports every watched value read once, checked every 5
    // ms, or until FirstReadTimeoutMs passes. Both timers are tied to the loop, so neither fires
    // after open returns.
    QEventLoop loop;
    QTimer poll;
    connect(&poll, &QTimer::timeout, &loop, [&] {
        if (m_control->isFresh())
            loop.quit();
    });
    poll.start(5);
    QTimer::singleShot(FirstReadTimeoutMs, &loop, &QEventLoop::quit);
    loop.exec();
    if (!m_control->isFresh()) {
        *answer = { NoAnswer, QStringLiteral("the adapter did not answer") };
        return false;
    }
    return true;
}

bool DirectClient::properties(QVariantMap *values, Answer *)
{
    *values = m_control->properties();
    if (m_autos) {
        values->insert(QStringLiteral("AutomaticRules"), m_autos->rulesAsList());
        values->insert(QStringLiteral("AutomaticEnabled"), m_autos->isEnabled());
        // Which rule wins is known only to the running program.
        values->insert(QStringLiteral("AutomaticRuleInUse"), -1);
    }
    return true;
}

// Works on the rules file alone and replies before returning, so waitFor needs no event loop.
// Missing arguments read as empty text, 0 or false through QVariantList::value.
void DirectClient::automatic(
    const QString &method, const QVariantList &arguments, const Reply &reply)
{
    openRules();
    QString refusal;
    if (method == QLatin1String("AddAutomaticRule")) {
        AutoRule rule;
        if (!AutoRules::parseTrigger(arguments.value(0).toString(), &rule.trigger)) {
            reply({ BadInput, QStringLiteral("the trigger is running, front or gamemode") });
            return;
        }
        rule.program = arguments.value(1).toString();
        rule.preset = arguments.value(2).toString();
        refusal = m_autos->add(rule);
    } else if (method == QLatin1String("RemoveAutomaticRule")) {
        refusal = m_autos->remove(arguments.value(0).toInt());
    } else if (method == QLatin1String("SetAutomaticEnabled")) {
        refusal = m_autos->setEnabled(arguments.value(0).toBool());
    } else {
        refusal = QStringLiteral("%1 is not done without the running program").arg(method);
    }
    // An empty refusal means the rules accepted the change, and any other text goes back as
    // BadInput.
    reply(refusal.isEmpty() ? Answer {} : Answer { BadInput, refusal });
}

void DirectClient::setSetting(const QString &name, const QString &value, const Reply &reply)
{
    // The reply is copied into the callback because the control may answer after this call has
    // returned.
    m_control->setSetting(
        name, value, [reply](const AdapterControl::Outcome &o) { reply(answerOf(o)); });
}

void DirectClient::setBand(int band, const QVariantMap &fields, const Reply &reply)
{
    m_control->setBand(
        band, fields, [reply](const AdapterControl::Outcome &o) { reply(answerOf(o)); });
}

void DirectClient::usePreset(const QString &name, const Reply &reply)
{
    m_control->usePreset(name, [reply](const AdapterControl::Outcome &o) { reply(answerOf(o)); });
}

void DirectClient::savePreset(const QString &name, const Reply &reply)
{
    m_control->savePreset(name, [reply](const AdapterControl::Outcome &o) { reply(answerOf(o)); });
}

// Nothing needs starting, because changes already flow through the forwarding set up in the
// constructor.
bool DirectClient::startMonitor(Answer *)
{
    return true;
}
