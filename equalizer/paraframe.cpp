/*
 * Implements the band editors of one bank. buildBands, called once by the subclass after its form
 * exists, gives every editor its number, types, ranges and starting values, then routes each
 * control's valueChanged through a per-field QSignalMapper to a handler that writes just that
 * field and emits parameterChanged(band). Device reports for watched items reach syncFromDevice,
 * which updates the controls without notifying, so nothing is written back. Presets, applyBands
 * and store recall also set controls silently, then write each band whole with sendBand and emit
 * parameterChanged(-1).
 */
#include "equalizer/paraframe.h"

#include "device/device.h"
#include "device/registermap.h"
#include "equalizer/eqbandframe.h"
#include "equalizer/eqbank.h"
#include "settings/settingsstore.h"
#include "widgets/bandbutton.h"
#include "widgets/customcombobox.h"
#include "widgets/customspinbox.h"

#include <QSignalMapper>
#include <QVector>

#include <cmath>

namespace {

// What the device register would hold for a control value, so that a value
// the device stores truncated (Q 4.1 is kept as 4.099) does not count as a
// difference on every report.
int gainField(double gain)
{
    // Truncates toward zero on the register's tenth-of-a-dB scale, e.g. gainField(-3.5) is -35;
    // syncFromDevice compares it with the rounded device value.
    return static_cast<int>(gain * 10.0);
}

// Same idea in thousandths, e.g. qField(2.5) is 2500.
int qField(double q)
{
    return static_cast<int>(q * 1000.0);
}

} // namespace

// The mappers are children of this frame, so Qt deletes them with it; only the bank and the watch
// kinds are chosen here, and editors arrive later through buildBands.
ParaFrame::ParaFrame(QWidget *parent, Device *device, SettingsStore *store, int bank)
    : QFrame(parent)
    , m_device(device)
    , m_store(store)
    , m_bank(bank)
    , m_enableMapper(new QSignalMapper(this))
    , m_typeMapper(new QSignalMapper(this))
    , m_gainMapper(new QSignalMapper(this))
    , m_freqMapper(new QSignalMapper(this))
    , m_qMapper(new QSignalMapper(this))
{
    // Any bank value other than EqBank::TenBand watches the five-band setting kinds.
    if (bank == EqBank::TenBand) {
        m_watchKinds = { SettingKind::Eq10Enable, SettingKind::Eq10Type, SettingKind::Eq10Gain,
            SettingKind::Eq10Freq, SettingKind::Eq10Q };
    } else {
        m_watchKinds = { SettingKind::Eq5Enable, SettingKind::Eq5Type, SettingKind::Eq5Gain,
            SettingKind::Eq5Freq, SettingKind::Eq5Q };
    }
}

ParaFrame::~ParaFrame() = default;

int ParaFrame::bandCount() const
{
    return bands.size();
}

EqBandFrame *ParaFrame::bandFrame(int band) const
{
    // An out-of-range index yields null, so every accessor below returns false or zero and every
    // setter does nothing for it.
    return band >= 0 && band < bands.size() ? bands.at(band) : nullptr;
}

bool ParaFrame::isBandEnabled(int band) const
{
    const EqBandFrame *f = bandFrame(band);
    return f && f->isEnabled();
}

int ParaFrame::bandType(int band) const
{
    const EqBandFrame *f = bandFrame(band);
    return f ? f->type() : 0;
}

double ParaFrame::bandGain(int band) const
{
    const EqBandFrame *f = bandFrame(band);
    return f ? f->gain() : 0.0;
}

int ParaFrame::bandFreq(int band) const
{
    const EqBandFrame *f = bandFrame(band);
    return f ? f->freq() : 0;
}

double ParaFrame::bandQ(int band) const
{
    const EqBandFrame *f = bandFrame(band);
    return f ? f->q() : 0.0;
}

double ParaFrame::bandFreqMinimum(int band) const
{
    const EqBandFrame *f = bandFrame(band);
    return f ? f->freqMinimum() : 0.0;
}

double ParaFrame::bandFreqMaximum(int band) const
{
    const EqBandFrame *f = bandFrame(band);
    return f ? f->freqMaximum() : 0.0;
}

void ParaFrame::setBandEnabled(int band, bool on, bool notify)
{
    if (EqBandFrame *f = bandFrame(band))
        f->setEnabled(on, notify);
}

void ParaFrame::setBandFreq(int band, int freq, bool notify)
{
    if (EqBandFrame *f = bandFrame(band))
        f->setFreq(freq, notify);
}

void ParaFrame::setBandGain(int band, double gain, bool notify)
{
    if (EqBandFrame *f = bandFrame(band))
        f->setGain(gain, notify);
}

void ParaFrame::setBandQ(int band, double q, bool notify)
{
    if (EqBandFrame *f = bandFrame(band))
        f->setQ(q, notify);
}

void ParaFrame::setBandFreqMinimum(int band, double minimum)
{
    if (EqBandFrame *f = bandFrame(band))
        f->setFreqMinimum(minimum);
}

void ParaFrame::setBandFreqMaximum(int band, double maximum)
{
    if (EqBandFrame *f = bandFrame(band))
        f->setFreqMaximum(maximum);
}

void ParaFrame::buildBands(const QList<EqBandFrame *> &editors)
{
    // Editors are numbered from 1 on screen while their index in bands, and in every device call,
    // starts at 0.
    bands.clear();
    for (int i = 0; i < editors.size(); ++i) {
        editors.at(i)->setBand(i + 1, false);
        bands.append(editors.at(i));
    }

    const QVector<int> centres = eqBandCentres(m_bank);
    // Only editors that have a centre frequency get types, ranges, defaults and edit connections;
    // any extra editor stays as the form built it.
    for (int i = 0; i < bands.size() && i < centres.size(); ++i) {
        EqBandFrame *f = bands.at(i);
        // The initial values are set before the connections below, so they
        // write nothing to the device.
        for (int code : eqOfferedTypes(m_bank, i))
            f->addType(code);
        f->setGainRange(EqGainMinimum, EqGainMaximum);
        f->setGainDecimals(1);
        f->setGainStep(EqGainStep);
        // notify is true, but the mapper connections do not exist yet, so this reaches no handler
        // and writes nothing.
        f->setGain(0.0, true);
        f->setFreqDecimals(0);
        f->setFreqStep(1);
        f->setFreq(centres.at(i), true);
        f->setQRange(EqQMinimum, EqQMaximum);
        f->setQDecimals(1);
        f->setQStep(EqQStep);
        f->setQ(EqQDefault, true);
        // Every band starts read-only; a handler or a sync unlocks it once the band is on.
        f->setReadOnly(true);

        // Each control's valueChanged goes to the mapper for its field, which re-emits it as
        // mappedInt(i) with the band index set just below.
        connect(f->bandButton(), &BandButton::valueChanged, m_enableMapper,
            qOverload<>(&QSignalMapper::map));
        m_enableMapper->setMapping(f->bandButton(), i);
        connect(f->typeBox(), &CustomComboBox::valueChanged, m_typeMapper,
            qOverload<>(&QSignalMapper::map));
        m_typeMapper->setMapping(f->typeBox(), i);
        connect(f->gainBox(), &CustomSpinBox::valueChanged, m_gainMapper,
            qOverload<>(&QSignalMapper::map));
        m_gainMapper->setMapping(f->gainBox(), i);
        connect(f->freqBox(), &CustomSpinBox::valueChanged, m_freqMapper,
            qOverload<>(&QSignalMapper::map));
        m_freqMapper->setMapping(f->freqBox(), i);
        connect(
            f->qBox(), &CustomSpinBox::valueChanged, m_qMapper, qOverload<>(&QSignalMapper::map));
        m_qMapper->setMapping(f->qBox(), i);
    }

    // Limits are fixed once, from the frequencies the bands start with.
    QVector<int> current;
    for (EqBandFrame *f : qAsConst(bands))
        current.append(f->freq());
    const QVector<EqFreqLimits> limits = eqFrequencyLimits(current);
    for (int i = 0; i < bands.size() && i < limits.size(); ++i) {
        bands.at(i)->setFreqMinimum(limits.at(i).minimum);
        bands.at(i)->setFreqMaximum(limits.at(i).maximum);
    }

    // Connected once per buildBands call, after all mappings, so one edit gives one handler call.
    connect(m_enableMapper, &QSignalMapper::mappedInt, this, &ParaFrame::onBandChanged);
    connect(m_typeMapper, &QSignalMapper::mappedInt, this, &ParaFrame::onTypeChanged);
    connect(m_gainMapper, &QSignalMapper::mappedInt, this, &ParaFrame::onGainChanged);
    connect(m_freqMapper, &QSignalMapper::mappedInt, this, &ParaFrame::onFreqChanged);
    connect(m_qMapper, &QSignalMapper::mappedInt, this, &ParaFrame::onQChanged);

    watchAll();
    // Writes the device accepts also come back through onSettingChanged and resync the controls.
    if (m_device)
        m_device->followAcceptedWrites(this, &ParaFrame::onSettingChanged);
}

void ParaFrame::watchAll()
{
    if (!m_device)
        return;
    // Each band is watched for each of the five kinds; InvalidItem and items already in the list
    // are skipped, and UniqueConnection keeps repeated calls from connecting the report signal
    // twice.
    for (int b = 0; b < bands.size(); ++b) {
        for (uint kind : qAsConst(m_watchKinds)) {
            const uint item = m_device->watchSetting(kind, static_cast<uint>(b));
            if (item != Device::InvalidItem && !m_watchedItems.contains(item))
                m_watchedItems.append(item);
        }
    }
    connect(m_device, &Device::settingChanged, this, &ParaFrame::onSettingChanged,
        Qt::UniqueConnection);
}

void ParaFrame::onBandChanged(int band)
{
    // The switch's new state is read back from the editor; turning a band off also locks its other
    // fields below.
    const bool on = isBandEnabled(band);
    if (m_device) {
        // Spin boxes re-emit unchanged values and a drag step may move one
        // field only: the handlers send only what changes.
        const Device::OnlyChanges onlyChanges(m_device);
        // The OnlyChanges guard lives until the closing brace, so it covers this single write.
        m_device->setEqEnable(m_bank, band, on);
    }
    if (EqBandFrame *f = bandFrame(band))
        f->setReadOnly(!on);
    // Emitted even without a device, so the plot still follows the edit.
    emit parameterChanged(band);
}

void ParaFrame::onTypeChanged(int band)
{
    if (m_device) {
        const Device::OnlyChanges onlyChanges(m_device);
        m_device->setEqType(m_bank, band, bandType(band));
    }
    emit parameterChanged(band);
}

void ParaFrame::onGainChanged(int band)
{
    if (m_device) {
        const Device::OnlyChanges onlyChanges(m_device);
        m_device->setEqGain(m_bank, band, bandGain(band));
    }
    emit parameterChanged(band);
}

void ParaFrame::onFreqChanged(int band)
{
    if (m_device) {
        const Device::OnlyChanges onlyChanges(m_device);
        m_device->setEqFreq(m_bank, band, bandFreq(band));
    }
    emit parameterChanged(band);
}

void ParaFrame::onQChanged(int band)
{
    if (m_device) {
        const Device::OnlyChanges onlyChanges(m_device);
        m_device->setEqQ(m_bank, band, bandQ(band));
    }
    emit parameterChanged(band);
}

// Writes all five fields in one call, outside any OnlyChanges guard; nothing happens without a
// device or for an out-of-range band.
void ParaFrame::sendBand(int band)
{
    if (!m_device || !bandFrame(band))
        return;
    EqBandValues values;
    values.enabled = isBandEnabled(band);
    values.type = bandType(band);
    values.freq = bandFreq(band);
    values.gain = bandGain(band);
    values.q = bandQ(band);
    m_device->setEqBand(m_bank, band, values);
}

void ParaFrame::onSettingChanged(uint item)
{
    // Any watched item triggers a resync of every band, not just the one reported.
    if (m_watchedItems.contains(item))
        syncFromDevice();
}

void ParaFrame::syncFromDevice()
{
    if (!m_device)
        return;
    bool changed = false;
    for (int b = 0; b < bands.size(); ++b) {
        EqBandFrame *f = bands.at(b);
        // Each field is compared and, when different, set with notify false, so no handler runs
        // and nothing is written back.
        const bool on = m_device->eqEnable(m_bank, b);
        if (on != f->isEnabled()) {
            setBandEnabled(b, on, false);
            f->setReadOnly(!on);
            changed = true;
        }
        const int type = static_cast<int>(m_device->eqType(m_bank, b));
        if (type != f->type()) {
            f->setType(type, false);
            changed = true;
        }
        const double gain = m_device->eqGain(m_bank, b);
        // Device gain is rounded but the control's is truncated: a device 2.5 gives lround(25.0) =
        // 25 and a control 2.5 gives gainField = 25, so no update.
        if (std::lround(gain * 10.0) != gainField(f->gain())) {
            f->setGain(gain, false);
            changed = true;
        }
        const int freq = static_cast<int>(m_device->eqFreq(m_bank, b));
        if (freq != f->freq()) {
            f->setFreq(freq, false);
            changed = true;
        }
        const double q = m_device->eqQ(m_bank, b);
        if (std::lround(q * 1000.0) != qField(f->q())) {
            f->setQ(q, false);
            changed = true;
        }
    }
    // One -1 signal covers any number of changed fields; while the frame is hidden the controls
    // still update but the window is not told.
    if (changed && !isHidden())
        emit parameterChanged(-1);
}

void ParaFrame::applyPreset(EqPresetKind kind)
{
    // Bands beyond the preset's length keep their values and are not written.
    const QVector<EqPresetBand> preset = eqPreset(kind, m_bank);
    for (int b = 0; b < bands.size() && b < preset.size(); ++b) {
        EqBandFrame *f = bands.at(b);
        const EqPresetBand &p = preset.at(b);
        // A preset turns every band it covers on and unlocks it, keeping the current type when the
        // entry says EqPresetKeepType.
        setBandEnabled(b, true, false);
        if (p.type != EqPresetKeepType)
            f->setType(p.type, false);
        setBandGain(b, p.gain, false);
        setBandFreq(b, p.freq, false);
        setBandQ(b, p.q, false);
        f->setReadOnly(false);
        sendBand(b);
    }
    // Emitted even when no band was covered.
    emit parameterChanged(-1);
}

void ParaFrame::applyBands(const QVector<EqBandState> &values)
{
    // Entries beyond the band count, or bands beyond the entries, are ignored.
    for (int b = 0; b < bands.size() && b < values.size(); ++b) {
        EqBandFrame *f = bands.at(b);
        const EqBandState &v = values.at(b);
        setBandEnabled(b, v.enabled, false);
        f->setType(v.type, false);
        setBandGain(b, v.gain, false);
        setBandFreq(b, static_cast<int>(v.freq), false);
        setBandQ(b, v.q, false);
        f->setReadOnly(!v.enabled);
        sendBand(b);
    }
    emit parameterChanged(-1);
}

void ParaFrame::saveToStore()
{
    if (!m_store)
        return;
    // Every field of every band is staged, then written with one write call.
    for (int b = 0; b < bands.size(); ++b) {
        m_store->storeBandEnable(b, isBandEnabled(b));
        m_store->storeBandType(b, bandType(b));
        m_store->storeBandGain(b, bandGain(b));
        m_store->storeBandFreq(b, bandFreq(b));
        m_store->storeBandQ(b, bandQ(b));
    }
    m_store->write();
}

void ParaFrame::recallFromStore()
{
    if (!m_store)
        return;
    bool recalled = false;
    for (int b = 0; b < bands.size(); ++b) {
        // A band that was never saved keeps what it has: reading it would give
        // all zeros and switch the band off on the device.
        QString text;
        const QString enablePath
            = QStringLiteral("setting/headphone/equalizer/band%1/enable").arg(b);
        // A nonzero result from get skips this band, leaving its controls and the device as they
        // are.
        if (m_store->document.get(enablePath, m_store->id, &text) != 0)
            continue;
        EqBandFrame *f = bands.at(b);
        const bool on = m_store->storedBandEnable(b);
        setBandEnabled(b, on, false);
        f->setType(m_store->storedBandType(b), false);
        setBandGain(b, m_store->storedBandGain(b), false);
        setBandFreq(b, static_cast<int>(m_store->storedBandFreq(b)), false);
        setBandQ(b, m_store->storedBandQ(b), false);
        f->setReadOnly(!on);
        sendBand(b);
        recalled = true;
    }
    // The window is told only when at least one band was recalled.
    if (recalled)
        emit parameterChanged(-1);
}
