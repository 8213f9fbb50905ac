/*
 * Declares the hidapi-backed HidTransport, which keeps a single device handle.
 */
#pragma once

#include "device/hidtransport.h"

// This forward declaration keeps hidapi.h out of this header.
struct hid_device_;

// The production transport: hidapi and nothing else (hidapitransport.cpp,
// library veltrix_hidapi).
class HidapiTransport : public HidTransport {
public:
    HidapiTransport() = default;
    ~HidapiTransport() override;
    // Copies would share the handle and both close it.
    HidapiTransport(const HidapiTransport &) = delete;
    HidapiTransport &operator=(const HidapiTransport &) = delete;

    QVector<HidDeviceInfo> enumerate() override;
    bool open(quint16 vendorId, quint16 productId) override;
    int write(const uchar *data, size_t length) override;
    int readTimeout(uchar *data, size_t length, int milliseconds) override;
    void close() override;
    bool isOpen() const override;

private:
    hid_device_ *m_handle = nullptr;
};
