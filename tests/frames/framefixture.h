#pragma once

#include "device/device.h"
#include "settings/settingsstore.h"
#include "simulator/hiddevice/simulateddevice.h"

#include <QAbstractSlider>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QSlider>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTest>

#include <memory>

// A simulated adapter behind a synchronising Device and a store over a fresh
// settings file, as the main window would hand them to a frame.
struct FrameFixture {
    explicit FrameFixture(quint16 productId = SimulatedDevice::ProductK8)
        : sim(productId)
        , transport(&sim)
    {
    }

    // Registers set before start() arrive as the first report.
    bool start()
    {
        QFile::remove(QDir(SettingsStore::settingsDir()).filePath(QStringLiteral("Settings.xml")));
        store = std::make_unique<SettingsStore>(
            QStringLiteral("Settings.xml"), QStringLiteral("device"));
        device = std::make_unique<Device>(&transport);
        device->setSyncStartDelay(0);
        device->scanDevice();
        return device->isOnline();
    }

    // Writes and stores the device received (reads are the poll).
    QVector<SimulatedDevice::Request> commands() const
    {
        QVector<SimulatedDevice::Request> out;
        for (const SimulatedDevice::Request &r : sim.requests()) {
            if (r.command != Command::Read)
                out.append(r);
        }
        return out;
    }

    bool nothingWritten() const { return nothingWrittenSince(0); }
    // Nothing beyond the first count writes.
    bool nothingWrittenSince(int count) const
    {
        return commands().size() == count && device->pendingWriteCount() == 0;
    }

    SimulatedDevice sim;
    SimulatedTransport transport;
    std::unique_ptr<Device> device;
    std::unique_ptr<SettingsStore> store;
};

// Mouse gestures on a slider's handle, so the slider reports itself held as it
// does for the user.
inline QPoint sliderHandleCentre(QSlider *slider)
{
    QStyleOptionSlider opt;
    opt.initFrom(slider);
    opt.subControls = QStyle::SC_None;
    opt.activeSubControls = QStyle::SC_None;
    opt.orientation = slider->orientation();
    opt.maximum = slider->maximum();
    opt.minimum = slider->minimum();
    opt.tickPosition = slider->tickPosition();
    opt.tickInterval = slider->tickInterval();
    opt.upsideDown = slider->invertedAppearance();
    opt.direction = slider->layoutDirection();
    opt.sliderPosition = slider->sliderPosition();
    opt.sliderValue = slider->value();
    opt.singleStep = slider->singleStep();
    opt.pageStep = slider->pageStep();
    return slider->style()
        ->subControlRect(QStyle::CC_Slider, &opt, QStyle::SC_SliderHandle, slider)
        .center();
}

inline void pressHandle(QSlider *slider)
{
    QTest::mousePress(slider, Qt::LeftButton, {}, sliderHandleCentre(slider));
}

inline void dragHandleBy(QSlider *slider, int dx)
{
    const QPoint to = sliderHandleCentre(slider) + QPoint(dx, 0);
    QMouseEvent move(QEvent::MouseMove, to, slider->mapToGlobal(to), Qt::NoButton, Qt::LeftButton,
        Qt::NoModifier);
    QApplication::sendEvent(slider, &move);
}

inline void releaseHandle(QSlider *slider)
{
    QTest::mouseRelease(slider, Qt::LeftButton, {}, sliderHandleCentre(slider));
}
