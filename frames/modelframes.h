#pragma once

#include <QString>
#include <QStringList>

class CommonFrame;
class Device;
class QWidget;
class SettingsStore;

namespace ModelFrames {
// A new control frame for the model code (device/devicemodels.h) in parent.
// A code without a frame of its own gets the default model's frame.
CommonFrame *create(const QString &model, QWidget *parent, Device *device, SettingsStore *store);
// The codes that have a frame of their own.
QStringList codes();
} // namespace ModelFrames
