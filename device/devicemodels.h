#pragma once

#include "device/registermap.h"

#include <QString>
#include <QStringList>
#include <QtGlobal>

// Everything that differs between the adapter models, one row per model.
// Discovery, the model code, the demo's model list, the main window's frame
// choice and the udev rule's HID lines all follow this table; adding a model
// starts with a row here (docs/ADDING_A_MODEL.md).
struct DeviceModel {
    // The model code: selects the control frame and names the model.
    const char *code;
    // USB product id under DeviceId::Vendor, or 0 for a model that has no id
    // of its own (only the demo shows its frame, on another model's adapter).
    quint16 productId;
    // Whether the register synchronisation runs for it.
    bool synchronises;
    // Whether the main window builds a control frame, preset bar and
    // settings store for it.
    bool hasControls;
    // The equalizer bank its frame edits; meaningless without controls.
    EqBank::Bank eqBank;

    QString codeText() const { return QString::fromLatin1(code); }
};

namespace DeviceModels {
struct Rows {
    const DeviceModel *first;
    const DeviceModel *last;
    const DeviceModel *begin() const { return first; }
    const DeviceModel *end() const { return last; }
};
// Every row, in table order.
Rows all();
// The model of a product id under DeviceId::Vendor; null for any other id
// (also 0), so an unknown adapter is never taken for a known one.
const DeviceModel *byProductId(quint16 productId);
// The model with this code; null for an unknown code.
const DeviceModel *byCode(const QString &code);
// The codes in table order.
QStringList codes();
} // namespace DeviceModels
