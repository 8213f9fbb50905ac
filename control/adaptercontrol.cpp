/*
 * Lets callers read and change the adapter's settings, equalizer bands and presets through one
 * Device, and tells them when the adapter has taken or refused each change. Reads come straight
 * from the Device's current values, looked up by property name. watchAll() maps each watched
 * register to the properties it holds. Register reports and accepted writes pass through
 * onRegister() into update(), which compares each property with m_announced and emits
 * propertiesChanged only for values that differ. Each change request first goes through
 * checkOnline() and the input checks, then writeAndWait(), whose WriteWaiter turns the Device's
 * per-serial reports into one Outcome for that request.
 */
#include "control/adaptercontrol.h"

#include "control/presetbook.h"
#include "control/settingtable.h"
#include "device/device.h"
#include "device/devicemodels.h"
#include "device/registermap.h"
#include "equalizer/eqbank.h"

#include <QTimer>

#include <cmath>

namespace {

// These names are the keys used by properties(), propertyValue(), update() and m_announced, so
// each must match exactly wherever it is used.
const QString OnlineProperty = QStringLiteral("Online");
const QString ModelProperty = QStringLiteral("Model");
const QString BandsProperty = QStringLiteral("EqualizerBands");
const QString PresetsProperty = QStringLiteral("Presets");
const QString CurrentPresetProperty = QStringLiteral("CurrentPreset");

// The band parameters in setting-kind order: enabled, type, gain, freq, Q.
constexpr int BandKinds = 5;

// A default-built Outcome ({}) means success, so this helper is only needed for failures.
AdapterControl::Outcome failure(AdapterControl::Status status, const QString &message)
{
    return { status, message };
}

// Turns filter type codes into their display texts, joined with commas, for error messages that
// list what a band accepts.
QString typeNames(const QVector<int> &types)
{
    QStringList names;
    for (int type : types)
        names.append(eqFilterTypeText(type));
    return names.join(QStringLiteral(", "));
}

} // namespace

// Collects the outcome of the writes one request queued: the serials after
// `first` up to the last one queued by the request. It is connected before
// the writes are queued, so no report can pass it by.
class AdapterControl::WriteWaiter : public QObject {
public:
    // m_first is read before the request queues anything, so the writes that belong to this
    // request are the serials above it. The waiter is a child of the owner, and its timer starts
    // here, so one timeout covers the whole request (8000 ms unless setAnswerTimeout changed it).
    WriteWaiter(AdapterControl *owner, const Done &done)
        : QObject(owner)
        , m_done(done)
    {
        Device *device = owner->m_device;
        m_first = device->lastWriteSerial();
        connect(device, &Device::writeAccepted, this,
            [this](uint, quint64 serial) { onAccepted(serial); });
        // Only a refusal whose serial lies in (m_first, m_last] counts; while m_last is still 0
        // this range is empty.
        connect(device, &Device::writeRefused, this, [this](uint item, quint64 serial) {
            if (serial > m_first && serial <= m_last)
                finish(failure(Status::Refused,
                    QStringLiteral("the adapter refused the write to register %1 or did not "
                                   "answer it")
                        .arg(item)));
        });
        // Any disconnect ends the wait with NoAdapter, even if some of the writes were already
        // taken.
        connect(device, &Device::connectChanged, this, [this](bool online) {
            if (!online)
                finish(failure(Status::NoAdapter,
                    QStringLiteral("the adapter went away before it took the change")));
        });
        m_timer.setSingleShot(true);
        connect(&m_timer, &QTimer::timeout, this, [this] {
            finish(failure(Status::NoAnswer, QStringLiteral("the adapter did not answer")));
        });
        m_timer.start(owner->m_answerTimeoutMs);
    }

    // Called once the request has queued its writes.
    void armed(quint64 last)
    {
        // Acceptances that came in before arming are already in m_accepted. Example: m_first 40
        // and last 43 need 3 acceptances; if 3 have been counted, or last is still 40 because
        // nothing was queued, the request succeeds at once.
        m_last = last;
        if (m_last == m_first || m_accepted >= m_last - m_first)
            finish({});
    }

private:
    void onAccepted(quint64 serial)
    {
        // Before arming, m_last is 0, so every serial above m_first is counted; after arming,
        // serials above m_last belong to a later request and are ignored.
        if (serial <= m_first || (m_last && serial > m_last))
            return;
        ++m_accepted;
        if (m_last && m_accepted >= m_last - m_first)
            finish({});
    }

    // Clearing m_done first turns any later timeout, refusal or acceptance into a no-op, so done
    // runs exactly once. deleteLater is used because finish runs inside this object's own signal
    // handlers.
    void finish(const Outcome &outcome)
    {
        if (!m_done)
            return;
        const Done done = m_done;
        m_done = nullptr;
        m_timer.stop();
        deleteLater();
        done(outcome);
    }

    Done m_done;
    QTimer m_timer;
    quint64 m_first = 0;
    quint64 m_last = 0;
    quint64 m_accepted = 0;
};

// writeAccepted is also fed to onRegister, so the properties an accepted write touches are
// recomputed and may be announced. Only Online and Model are seeded in m_announced, so the first
// update of any other property is always announced.
AdapterControl::AdapterControl(
    Device *device, std::function<QString()> model, PresetBook *presets, QObject *parent)
    : QObject(parent)
    , m_device(device)
    , m_model(std::move(model))
    , m_presets(presets)
{
    connect(device, &Device::connectChanged, this, &AdapterControl::onConnectChanged);
    connect(device, &Device::settingChanged, this, &AdapterControl::onRegister);
    connect(device, &Device::writeAccepted, this, [this](uint item) { onRegister(item); });
    if (device->isOnline())
        watchAll();
    m_announced.insert(OnlineProperty, isOnline());
    m_announced.insert(ModelProperty, this->model());
}

AdapterControl::~AdapterControl() = default;

QString AdapterControl::model() const
{
    // An empty override falls back to the model the Device reports.
    return m_model ? m_model() : m_device->model();
}

bool AdapterControl::isOnline() const
{
    return m_device->isOnline();
}

// True also before any connection, because m_unread is only filled by watchAll().
bool AdapterControl::isFresh() const
{
    return m_unread.isEmpty();
}

QVector<const SettingSpec *> AdapterControl::settings() const
{
    return SettingTable::settingsOf(model());
}

QVariant AdapterControl::value(const SettingSpec &spec) const
{
    return spec.get(*m_device);
}

QVariantMap AdapterControl::settingValues() const
{
    QVariantMap values;
    for (const SettingSpec *spec : settings())
        values.insert(QLatin1String(spec->name), value(*spec));
    return values;
}

int AdapterControl::eqBank() const
{
    // -1 marks a model without settings; bands() and properties() then offer no bands.
    if (!SettingTable::familyOf(model()))
        return -1;
    // The model table knows each model's bank; a code it lacks has the
    // default model's frame.
    const DeviceModel *row = DeviceModels::byCode(model());
    // Falls back to the "default" row, and then to the ten-band bank if that row is also missing.
    if (!row)
        row = DeviceModels::byCode(QStringLiteral("default"));
    return row ? row->eqBank : EqBank::TenBand;
}

QVector<EqBandValues> AdapterControl::bands() const
{
    const int bank = eqBank();
    // qMax keeps the vector size from going negative if bandCount returns a negative value.
    QVector<EqBandValues> out(qMax(0, EqBank::bandCount(bank)));
    for (int b = 0; b < out.size(); ++b) {
        out[b].enabled = m_device->eqEnable(bank, b);
        out[b].type = int(m_device->eqType(bank, b));
        out[b].freq = m_device->eqFreq(bank, b);
        out[b].gain = m_device->eqGain(bank, b);
        out[b].q = m_device->eqQ(bank, b);
    }
    return out;
}

QVariantList AdapterControl::bandsToVariant(const QVector<EqBandValues> &bands)
{
    QVariantList out;
    for (const EqBandValues &b : bands) {
        // The type goes out as its text, so scripts see the same names that setBand accepts.
        out.append(QVariantMap { { QStringLiteral("enabled"), b.enabled },
            { QStringLiteral("type"), eqFilterTypeText(b.type) },
            { QStringLiteral("freq"), b.freq }, { QStringLiteral("gain"), b.gain },
            { QStringLiteral("q"), b.q } });
    }
    return out;
}

QVariantMap AdapterControl::properties() const
{
    QVariantMap out;
    out.insert(OnlineProperty, propertyValue(OnlineProperty));
    out.insert(ModelProperty, propertyValue(ModelProperty));
    for (const SettingSpec *spec : settings())
        out.insert(QLatin1String(spec->property), value(*spec));
    // EqualizerBands is present only for models with a bank, and the preset properties only when a
    // PresetBook was given.
    if (eqBank() >= 0)
        out.insert(BandsProperty, propertyValue(BandsProperty));
    if (m_presets) {
        out.insert(PresetsProperty, propertyValue(PresetsProperty));
        out.insert(CurrentPresetProperty, propertyValue(CurrentPresetProperty));
    }
    return out;
}

QVariant AdapterControl::propertyValue(const QString &name) const
{
    // The fixed names are checked first, then each setting's property. An unknown name gives an
    // invalid QVariant, which update() skips.
    if (name == OnlineProperty)
        return isOnline();
    if (name == ModelProperty)
        return model();
    if (name == BandsProperty)
        return bandsToVariant(bands());
    if (name == PresetsProperty)
        return m_presets ? m_presets->names() : QStringList();
    if (name == CurrentPresetProperty)
        return m_presets ? m_presets->current() : QString();
    for (const SettingSpec *spec : settings()) {
        if (name == QLatin1String(spec->property))
            return value(*spec);
    }
    return {};
}

void AdapterControl::watchAll()
{
    // Clearing both maps first makes sure a model change leaves no registers from the old model
    // being tracked.
    m_propertiesOf.clear();
    m_unread.clear();
    // Kinds the Device cannot watch return InvalidItem and are skipped. A register may hold
    // several properties, and each name is stored only once.
    auto watch = [this](uint kind, uint band, const QString &property) {
        const uint item = m_device->watchSetting(kind, band);
        if (item == Device::InvalidItem)
            return;
        m_unread.insert(item);
        QStringList &names = m_propertiesOf[item];
        if (!names.contains(property))
            names.append(property);
    };
    for (const SettingSpec *spec : settings())
        watch(spec->kind, 0, QLatin1String(spec->property));
    const int bank = eqBank();
    // A band's five kinds are consecutive from firstKind, in the order given above. For example,
    // band 3's gain is watched as kind firstKind + 2 with band 3.
    const uint firstKind
        = bank == EqBank::FiveBand ? SettingKind::Eq5Enable : SettingKind::Eq10Enable;
    for (int band = 0; band < EqBank::bandCount(bank); ++band) {
        for (uint k = 0; k < BandKinds; ++k)
            watch(firstKind + k, uint(band), BandsProperty);
    }
}

void AdapterControl::onConnectChanged(bool online)
{
    // Rewatching on each connection resets m_unread, so fresh() fires again once everything has
    // been read. Model is recomputed because the connected adapter may be a different one.
    if (online)
        watchAll();
    update({ OnlineProperty, ModelProperty });
}

void AdapterControl::onRegister(uint item)
{
    // QSet::remove is true only the first time a register is seen, so fresh() fires once, when the
    // last unread register arrives.
    if (m_unread.remove(item) && m_unread.isEmpty())
        emit fresh();
    const auto names = m_propertiesOf.constFind(item);
    if (names != m_propertiesOf.cend())
        update(*names);
}

void AdapterControl::presetsChanged()
{
    update({ PresetsProperty, CurrentPresetProperty });
}

void AdapterControl::update(const QStringList &names)
{
    QStringList changed;
    for (const QString &name : names) {
        const QVariant now = propertyValue(name);
        // Example: a gain write that leaves EqualizerBands equal to its announced value emits
        // nothing; only names whose values really changed go into the one signal.
        if (!now.isValid() || m_announced.value(name) == now)
            continue;
        m_announced.insert(name, now);
        changed.append(name);
    }
    if (!changed.isEmpty())
        emit propertiesChanged(changed);
}

// On failure, done is called synchronously and nothing is written.
bool AdapterControl::checkOnline(const Done &done) const
{
    if (!isOnline()) {
        done(failure(Status::NoAdapter, QStringLiteral("no adapter is connected")));
        return false;
    }
    if (!SettingTable::familyOf(model())) {
        done(failure(Status::NoAdapter,
            QStringLiteral("the %1 adapter has no settings to change").arg(model())));
        return false;
    }
    return true;
}

void AdapterControl::writeAndWait(const std::function<void()> &write, const Done &done)
{
    // The waiter must exist before write() runs so it records the serial before the request and is
    // already connected for any report. armed() then gets the last serial the request queued.
    auto *waiter = new WriteWaiter(this, done);
    write();
    waiter->armed(m_device->lastWriteSerial());
}

void AdapterControl::setSetting(const QString &name, const QVariant &value, const Done &done)
{
    if (!checkOnline(done))
        return;
    const SettingSpec *spec = SettingTable::find(model(), name);
    if (!spec) {
        QStringList names;
        for (const SettingSpec *s : settings())
            names.append(QLatin1String(s->name));
        done(failure(Status::BadInput,
            QStringLiteral("the %1 adapter has no setting \"%2\"; it has: %3")
                .arg(model(), name, names.join(QStringLiteral(", ")))));
        return;
    }
    double v = 0;
    QString error;
    if (!SettingTable::parseValue(*spec, m_device, value, &v, &error)) {
        done(failure(Status::BadInput, error));
        return;
    }
    writeAndWait([this, spec, v] { spec->set(*m_device, v); }, done);
}

void AdapterControl::setBand(int band, const QVariantMap &fields, const Done &done)
{
    if (!checkOnline(done))
        return;
    const int bank = eqBank();
    const int count = EqBank::bandCount(bank);
    auto bad = [&done](const QString &message) { done(failure(Status::BadInput, message)); };
    if (band < 0 || band >= count) {
        bad(QStringLiteral("band %1 does not exist: the %2 adapter has bands 0 to %3")
                .arg(band)
                .arg(model())
                .arg(count - 1));
        return;
    }
    // The band's current values are the starting point, so any field the caller leaves out keeps
    // its value.
    const QVector<EqBandValues> now = bands();
    EqBandValues v = now[band];
    static const QStringList known { QStringLiteral("enabled"), QStringLiteral("type"),
        QStringLiteral("freq"), QStringLiteral("gain"), QStringLiteral("q") };
    // Every key is checked before any is parsed, so one unknown key rejects the whole request and
    // nothing is written.
    for (auto it = fields.cbegin(); it != fields.cend(); ++it) {
        if (!known.contains(it.key())) {
            bad(QStringLiteral("a band has no field \"%1\"; it has: %2")
                    .arg(it.key(), known.join(QStringLiteral(", "))));
            return;
        }
    }
    if (fields.contains(QStringLiteral("enabled"))) {
        // This one-off switch spec reuses parseValue's "on"/"off"/bool parsing without a device.
        const SettingSpec onOff { "enabled", "", "", SettingSpec::Type::Switch, 0, 1, 1, 0, 0,
            nullptr, nullptr };
        double on = 0;
        QString error;
        if (!SettingTable::parseValue(
                onOff, nullptr, fields.value(QStringLiteral("enabled")), &on, &error)) {
            bad(error);
            return;
        }
        v.enabled = on != 0;
    }
    if (fields.contains(QStringLiteral("type"))) {
        const QString text = fields.value(QStringLiteral("type")).toString();
        const QVector<int> offered = eqOfferedTypes(bank, band);
        int found = -1;
        // Matching ignores case ("bell" matches "Bell") and only considers types this band offers.
        for (int type : offered) {
            if (text.compare(eqFilterTypeText(type), Qt::CaseInsensitive) == 0)
                found = type;
        }
        if (found < 0) {
            bad(QStringLiteral("type cannot be \"%1\": band %2 offers %3")
                    .arg(text)
                    .arg(band)
                    .arg(typeNames(offered)));
            return;
        }
        v.type = found;
    }
    auto number = [&](const QString &key, double minimum, double maximum, const QString &unit,
                      double *out) {
        if (!fields.contains(key))
            return true;
        const QVariant input = fields.value(key);
        // Booleans are refused. Numbers and numeric strings both go through toString, and the 1e-9
        // slack lets values that round to a limit still pass.
        bool ok = input.userType() != QMetaType::Bool;
        const double x = ok ? input.toString().toDouble(&ok) : 0;
        if (!ok || !std::isfinite(x) || x < minimum - 1e-9 || x > maximum + 1e-9) {
            bad(QStringLiteral("%1 cannot be \"%2\": band %3 takes %4 to %5%6")
                    .arg(key, input.toString())
                    .arg(band)
                    .arg(minimum, 0, 'g', 10)
                    .arg(maximum, 0, 'g', 10)
                    .arg(unit.isEmpty() ? QString() : QLatin1Char(' ') + unit));
            return false;
        }
        *out = x;
        return true;
    };
    // A band holding no usable frequency (a fresh adapter) counts as its
    // centre, as the equalizer window would show it.
    const QVector<int> centres = eqBandCentres(bank);
    QVector<int> freqs;
    for (int b = 0; b < now.size(); ++b) {
        // The allowed frequency range comes from eqFrequencyLimits over the frequencies of all
        // bands, so an out-of-range stored value is replaced by its band centre first.
        const long f = std::lround(now[b].freq);
        freqs.append(f >= EqFreqLowest && f <= EqFreqHighest ? int(f) : centres.value(b));
    }
    const EqFreqLimits limits = eqFrequencyLimits(freqs)[band];
    // Checks run in the order freq, gain, q and stop at the first bad value; v is then dropped
    // without being written.
    if (!number(
            QStringLiteral("freq"), limits.minimum, limits.maximum, QStringLiteral("Hz"), &v.freq)
        || !number(
            QStringLiteral("gain"), EqGainMinimum, EqGainMaximum, QStringLiteral("dB"), &v.gain)
        || !number(QStringLiteral("q"), EqQMinimum, EqQMaximum, QString(), &v.q))
        return;
    // All five fields go to the Device as one band write, with v captured by value.
    writeAndWait([this, bank, band, v] { m_device->setEqBand(bank, band, v); }, done);
}

void AdapterControl::usePreset(const QString &name, const Done &done)
{
    if (!checkOnline(done))
        return;
    if (!m_presets || !m_presets->names().contains(name)) {
        done(failure(Status::BadInput,
            QStringLiteral("there is no preset \"%1\"; the presets are: %2")
                .arg(name, m_presets ? m_presets->names().join(QStringLiteral(", ")) : QString())));
        return;
    }
    // A preset that exists but was never saved is refused before anything is written.
    if (!m_presets->isSaved(name)) {
        done(failure(Status::BadInput,
            QStringLiteral("preset \"%1\" has never been saved, so it holds no values").arg(name)));
        return;
    }
    writeAndWait([this, name] { m_presets->use(name); }, done);
    // Called right after the writes are queued, so the new current preset is announced without
    // waiting for the adapter.
    presetsChanged();
}

void AdapterControl::savePreset(const QString &name, const Done &done)
{
    // No online check is needed here: saving works on the PresetBook alone and reports its result
    // synchronously.
    if (!m_presets || !m_presets->names().contains(name)) {
        done(failure(Status::BadInput,
            QStringLiteral("there is no preset \"%1\"; the presets are: %2 (rename one first)")
                .arg(name, m_presets ? m_presets->names().join(QStringLiteral(", ")) : QString())));
        return;
    }
    m_presets->save(name);
    presetsChanged();
    done({});
}

void AdapterControl::renamePreset(const QString &from, const QString &to, const Done &done)
{
    if (!m_presets || !m_presets->names().contains(from)) {
        done(failure(Status::BadInput,
            QStringLiteral("there is no preset \"%1\"; the presets are: %2")
                .arg(from, m_presets ? m_presets->names().join(QStringLiteral(", ")) : QString())));
        return;
    }
    // rename() returning false covers both an empty name and a name already in use.
    if (!m_presets->rename(from, to)) {
        done(failure(Status::BadInput,
            QStringLiteral("preset \"%1\" cannot be named \"%2\": a name must not be empty or "
                           "held by another preset, shown or only kept in the settings file")
                .arg(from, to)));
        return;
    }
    presetsChanged();
    done({});
}

bool AdapterControl::selectPreset(const QString &name)
{
    if (!m_presets || !m_presets->select(name))
        return false;
    presetsChanged();
    return true;
}

void AdapterControl::restoreSettings(const QVariantMap &values, const Done &done)
{
    if (!checkOnline(done))
        return;
    writeAndWait(
        [this, values] {
            // Runs inside the waiter's write step, so every write joins one request. Values equal
            // to the adapter's current ones, and values parseValue rejects, are skipped without an
            // error. If nothing differs, the request succeeds at once.
            for (const SettingSpec *spec : settings()) {
                const auto found = values.constFind(QLatin1String(spec->name));
                if (found == values.constEnd() || value(*spec) == *found)
                    continue;
                double v = 0;
                if (SettingTable::parseValue(*spec, m_device, *found, &v, nullptr))
                    spec->set(*m_device, v);
            }
        },
        done);
}

void AdapterControl::saveDefaults(const Done &done)
{
    if (!checkOnline(done))
        return;
    // The Device's result is returned directly, without a WriteWaiter or a timeout.
    if (m_device->saveDefaults())
        done({});
    else
        done(failure(Status::Refused, QStringLiteral("the adapter refused to store its defaults")));
}
