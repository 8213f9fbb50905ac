#pragma once

#include "equalizer/eqpresets.h"
#include "equalizer/responsecurve.h"

#include <QFrame>
#include <QList>
#include <QVector>

class Device;
class EqBandFrame;
class QSignalMapper;
class SettingsStore;

// The band editors of one equalizer bank. Turns control edits into device
// writes and device reports into control updates (which write nothing back),
// and tells the window which band changed through parameterChanged().
//
// The device and the store are not owned and may be null (nothing is then
// written or stored).
class ParaFrame : public QFrame {
    Q_OBJECT

public:
    ParaFrame(QWidget *parent, Device *device, SettingsStore *store, int bank);
    ~ParaFrame() override;

    int bandCount() const;
    EqBandFrame *bandFrame(int band) const;

    virtual bool isBandEnabled(int band) const;
    virtual int bandType(int band) const;
    virtual double bandGain(int band) const;
    virtual int bandFreq(int band) const;
    virtual double bandQ(int band) const;
    virtual double bandFreqMinimum(int band) const;
    virtual double bandFreqMaximum(int band) const;
    virtual void setBandEnabled(int band, bool on, bool notify);
    virtual void setBandFreq(int band, int freq, bool notify);
    virtual void setBandGain(int band, double gain, bool notify);
    virtual void setBandQ(int band, double q, bool notify);
    virtual void setBandFreqMinimum(int band, double minimum);
    virtual void setBandFreqMaximum(int band, double maximum);

    // The preset buttons, connected by the window. Plain members rather than
    // slots: this frame has no children of those names, so the form's
    // by-name connection must not look for them.
    virtual void on_saveBtn_clicked() = 0;
    virtual void on_gameBtn_clicked() = 0;
    virtual void on_movieBtn_clicked() = 0;
    virtual void on_musicBtn_clicked() = 0;
    virtual void on_flatBtn_clicked() = 0;
    virtual void on_recallBtn_clicked() = 0;

    // One device write of the whole band, as its controls show it.
    void sendBand(int band);
    // Sets every band's controls to bands (one entry per band) and writes
    // each band with one sendBand, as a preset does.
    void applyBands(const QVector<EqBandState> &bands);
    // Pulls the device's band values into the controls without writing back.
    void syncFromDevice();
    // Registers every band parameter with the device's watch list.
    void watchAll();

    int bank() const { return m_bank; }
    QList<uint> watchedItems() const { return m_watchedItems; }

signals:
    // A band index, or -1 for all bands.
    void parameterChanged(int index);

public slots:
    void onBandChanged(int band);
    void onTypeChanged(int band);
    void onGainChanged(int band);
    void onFreqChanged(int band);
    void onQChanged(int band);
    virtual void onSettingChanged(uint item);

protected:
    // Called by the subclass once its form is built: numbers, ranges, types
    // and limits of every editor, the edit connections and the device watch.
    void buildBands(const QList<EqBandFrame *> &editors);

    void applyPreset(EqPresetKind kind);
    void saveToStore();
    void recallFromStore();

    QList<EqBandFrame *> bands;

private:
    Device *m_device;
    SettingsStore *m_store;
    int m_bank;
    QSignalMapper *m_enableMapper;
    QSignalMapper *m_typeMapper;
    QSignalMapper *m_gainMapper;
    QSignalMapper *m_freqMapper;
    QSignalMapper *m_qMapper;
    QList<uint> m_watchKinds;
    QList<uint> m_watchedItems;
};
