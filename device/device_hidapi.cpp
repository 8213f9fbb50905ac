#include "device/device.h"
#include "device/hidapitransport.h"

// The default Device talks to the real adapter through hidapi. It lives in
// veltrix_hidapi so that veltrix_device itself needs no hidapi.
Device::Device(QObject *parent)
    : Device(new HidapiTransport, parent)
{
    m_ownedTransport.reset(m_transport);
}
