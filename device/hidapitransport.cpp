/*
 * Adapts hidapi to the HidTransport interface: enumerate copies hidapi's linked device list into
 * HidDeviceInfo values and frees it, while open, write, readTimeout and close all work through one
 * handle that is null whenever nothing is open.
 */
#include "device/hidapitransport.h"

#include <hidapi.h>

HidapiTransport::~HidapiTransport()
{
    close();
}

QVector<HidDeviceInfo> HidapiTransport::enumerate()
{
    QVector<HidDeviceInfo> result;
    // Vendor and product id 0 list every HID interface present.
    hid_device_info *list = hid_enumerate(0, 0);
    for (const hid_device_info *d = list; d; d = d->next) {
        HidDeviceInfo info;
        info.vendorId = d->vendor_id;
        info.productId = d->product_id;
        info.interfaceNumber = d->interface_number;
        // hidapi may leave these strings null; the field then stays an empty QString.
        if (d->product_string)
            info.product = QString::fromWCharArray(d->product_string);
        if (d->manufacturer_string)
            info.manufacturer = QString::fromWCharArray(d->manufacturer_string);
        if (d->serial_number)
            info.serial = QString::fromWCharArray(d->serial_number);
        result.append(info);
    }
    hid_free_enumeration(list);
    return result;
}

bool HidapiTransport::open(quint16 vendorId, quint16 productId)
{
    // A handle already open is overwritten, not closed, so callers close first.
    m_handle = hid_open(vendorId, productId, nullptr);
    return m_handle != nullptr;
}

int HidapiTransport::write(const uchar *data, size_t length)
{
    // With no handle this returns -1, hidapi's error value.
    if (!m_handle)
        return -1;
    return hid_write(m_handle, data, length);
}

int HidapiTransport::readTimeout(uchar *data, size_t length, int milliseconds)
{
    if (!m_handle)
        return -1;
    return hid_read_timeout(m_handle, data, length, milliseconds);
}

bool HidapiTransport::isOpen() const
{
    return m_handle != nullptr;
}

void HidapiTransport::close()
{
    if (m_handle) {
        hid_close(m_handle);
        // Clearing the handle makes a second close, such as the destructor's, do nothing.
        m_handle = nullptr;
    }
}
