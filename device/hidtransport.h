#pragma once

#include <QString>
#include <QVector>

#include <cstddef>

// What an enumeration reports for one HID interface.
struct HidDeviceInfo {
    quint16 vendorId = 0;
    quint16 productId = 0;
    int interfaceNumber = -1;
    QString product;
    QString manufacturer;
    QString serial;
};

// The seam between the device link and the HID layer. One transport carries
// at most one open device at a time. Device calls open/write/readTimeout/
// close/isOpen one transaction at a time (device/syncengine.h), never
// concurrently; enumerate() may run on the GUI thread while the sync thread
// is inside a transaction, so an implementation must allow that.
// Return values follow hidapi: write/readTimeout give the byte count, 0 for
// a time-out (or nothing written) and -1 for an error.
class HidTransport {
public:
    virtual ~HidTransport() = default;

    // Every HID interface present, in enumeration order (hid_enumerate(0, 0)).
    virtual QVector<HidDeviceInfo> enumerate() = 0;
    // Opens the first device with these IDs; closes nothing that is open.
    virtual bool open(quint16 vendorId, quint16 productId) = 0;
    virtual int write(const uchar *data, size_t length) = 0;
    virtual int readTimeout(uchar *data, size_t length, int milliseconds) = 0;
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
};
