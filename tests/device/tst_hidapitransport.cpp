// The production transport and the default Device, compiled against the
// stand-in hid_* functions below instead of libhidapi. The stand-in is backed
// by simulated adapters and records every call, so the exact hidapi usage is
// checked without hardware.
#include "device/device.h"
#include "simulator/hiddevice/simulateddevice.h"
#include "tests/device/devicefixture.h"

#include <hidapi.h>

#include <QtTest>

#include <cwchar>
#include <memory>

namespace {

// One recorded hid_* invocation: its name, numeric arguments and any written bytes.
struct Call {
    QString name;
    QList<qint64> args; // numbers: vendor/product, lengths, time-outs
    QByteArray data;
};

// Per-test state for the extern "C" functions below; init creates it and cleanup deletes it.
struct StandIn {
    std::unique_ptr<SimulatedTransport> transport;
    QList<Call> calls;
    // Lists returned by hid_enumerate minus lists freed; cleanup requires 0.
    int liveEnumerations = 0;
    // hid_open refuses a second open while this is above 0.
    int openHandles = 0;
};

// A global, because the C entry points have no parameter to carry context.
StandIn *standIn = nullptr;
// A non-null marker that is compared but never dereferenced; write, read and close act only when
// given this pointer.
hid_device *const FakeHandle = reinterpret_cast<hid_device *>(0x1);

// Allocates with new[] and appends a terminating 0; hid_free_enumeration releases it with
// delete[].
wchar_t *wideCopy(const QString &s)
{
    auto *w = new wchar_t[size_t(s.size()) + 1];
    s.toWCharArray(w);
    w[s.size()] = 0;
    return w;
}

} // namespace

extern "C" {

// Ignores the id filter and lists every device the transport reports, in transport order. The
// pointer-to-pointer tail appends each node without walking the list.
struct hid_device_info HID_API_EXPORT *HID_API_CALL hid_enumerate(
    unsigned short vendor_id, unsigned short product_id)
{
    standIn->calls.append({ "hid_enumerate", { vendor_id, product_id }, {} });
    hid_device_info *head = nullptr;
    hid_device_info **tail = &head;
    for (const HidDeviceInfo &info : standIn->transport->enumerate()) {
        auto *d = new hid_device_info {};
        d->vendor_id = info.vendorId;
        d->product_id = info.productId;
        d->interface_number = info.interfaceNumber;
        d->product_string = wideCopy(info.product);
        d->manufacturer_string = wideCopy(info.manufacturer);
        d->serial_number = wideCopy(info.serial);
        *tail = d;
        tail = &d->next;
    }
    ++standIn->liveEnumerations;
    return head;
}

// Frees each node and its three strings. The counter drops even for a null list.
void HID_API_EXPORT HID_API_CALL hid_free_enumeration(struct hid_device_info *devs)
{
    standIn->calls.append({ "hid_free_enumeration", {}, {} });
    --standIn->liveEnumerations;
    while (devs) {
        hid_device_info *next = devs->next;
        delete[] devs->product_string;
        delete[] devs->manufacturer_string;
        delete[] devs->serial_number;
        delete devs;
        devs = next;
    }
}

// Logs only whether a serial was given, as 1 or 0. It fails while a handle is open or when the
// transport cannot open the ids.
HID_API_EXPORT hid_device *HID_API_CALL hid_open(
    unsigned short vendor_id, unsigned short product_id, const wchar_t *serial_number)
{
    standIn->calls.append({ "hid_open", { vendor_id, product_id, serial_number ? 1 : 0 }, {} });
    if (standIn->openHandles > 0 || !standIn->transport->open(vendor_id, product_id))
        return nullptr;
    ++standIn->openHandles;
    return FakeHandle;
}

int HID_API_EXPORT HID_API_CALL hid_write(hid_device *dev, const unsigned char *data, size_t length)
{
    standIn->calls.append({ "hid_write", { qint64(length) },
        QByteArray(reinterpret_cast<const char *>(data), int(length)) });
    // Any handle other than FakeHandle yields -1 without touching the transport.
    return dev == FakeHandle ? standIn->transport->write(data, length) : -1;
}

int HID_API_EXPORT HID_API_CALL hid_read_timeout(
    hid_device *dev, unsigned char *data, size_t length, int milliseconds)
{
    standIn->calls.append({ "hid_read_timeout", { qint64(length), milliseconds }, {} });
    return dev == FakeHandle ? standIn->transport->readTimeout(data, length, milliseconds) : -1;
}

void HID_API_EXPORT HID_API_CALL hid_close(hid_device *dev)
{
    // Every close is logged, but only FakeHandle closes the transport and releases the open count.
    standIn->calls.append({ "hid_close", {}, {} });
    if (dev == FakeHandle) {
        standIn->transport->close();
        --standIn->openHandles;
    }
}

} // extern "C"

class TestHidapiTransport : public QObject {
    Q_OBJECT

    SimulatedDevice *k8 = nullptr;
    SimulatedDevice *kn = nullptr;

    // The ordered call names, for comparing whole call sequences.
    QStringList callNames() const
    {
        QStringList names;
        for (const Call &c : standIn->calls)
            names.append(c.name);
        return names;
    }

    // Searches from the end, so it returns the most recent call with that name, or nullptr if
    // there is none.
    const Call *lastCall(const QString &name) const
    {
        for (int i = standIn->calls.size() - 1; i >= 0; --i) {
            if (standIn->calls[i].name == name)
                return &standIn->calls[i];
        }
        return nullptr;
    }

private slots:
    // kn is unplugged, so by default only k8 is found. The list order {kn, k8} places kn first for
    // firstMatchIsOpened.
    void init()
    {
        k8 = new SimulatedDevice(SimulatedDevice::ProductK8);
        kn = new SimulatedDevice(SimulatedDevice::ProductKn);
        kn->setPlugged(false);
        standIn = new StandIn;
        standIn->transport
            = std::make_unique<SimulatedTransport>(QList<SimulatedDevice *> { kn, k8 });
    }

    // The check runs before teardown. Deleting standIn destroys the transport before the devices
    // it was given.
    void cleanup()
    {
        QCOMPARE(standIn->liveEnumerations, 0);
        delete standIn;
        standIn = nullptr;
        delete k8;
        delete kn;
    }

    void discoveryEnumeratesAllAndOpensByIds()
    {
        Device device;
        // Pushes the sync start far out, so no polling calls enter the log.
        device.setSyncStartDelay(1000000);
        device.scanDevice();
        QVERIFY(device.isOnline());
        // The list is freed before the open, and the open goes by ids rather than by serial.
        QCOMPARE(callNames(), QStringList({ "hid_enumerate", "hid_free_enumeration", "hid_open" }));
        QCOMPARE(standIn->calls[0].args, QList<qint64>({ 0, 0 }));
        QCOMPARE(standIn->calls[2].args, QList<qint64>({ 0x292B, 0x6115, 0 })); // serial NULL
        QCOMPARE(device.info().product, k8->info().product);
        QCOMPARE(device.info().serial, QStringLiteral("SIM0001"));
        QCOMPARE(device.info().manufacturer, QStringLiteral("Veltrix"));
    }

    void firstMatchIsOpened()
    {
        // With both adapters plugged, the first listed match is the one opened.
        kn->setPlugged(true); // listed before the K8
        Device device;
        device.setSyncStartDelay(1000000);
        device.scanDevice();
        QCOMPARE(device.model(), QStringLiteral("Kn"));
        QCOMPARE(lastCall("hid_open")->args, QList<qint64>({ 0x292B, 0x6001, 0 }));
    }

    void transactionIsElevenByteReportAndTwoSecondRead()
    {
        Device device;
        device.setSyncStartDelay(1000000);
        device.scanDevice();
        // Drops the discovery calls, so only the transaction remains in the log.
        standIn->calls.clear();
        QVERIFY(device.transact(0x31, 0x1D, 0x80000000u));
        QCOMPARE(callNames(), QStringList({ "hid_write", "hid_read_timeout" }));
        QCOMPARE(standIn->calls[0].args, QList<qint64>({ 11 }));
        QCOMPARE(standIn->calls[0].data, QByteArray::fromHex("4B1D000000310000000080"));
        QCOMPARE(standIn->calls[1].args, QList<qint64>({ 11, 2000 }));
        // Both the simulated register and the device cache must hold the written value.
        QCOMPARE(k8->registerValue(0x1D), 0x80000000u);
        QCOMPARE(device.registerValue(0x1D), 0x80000000u);
    }

    void bootRequestIsNineBytesThenClose()
    {
        Device device;
        device.setSyncStartDelay(1000000);
        device.scanDevice();
        standIn->calls.clear();
        // A single write followed by a close, with no read.
        QVERIFY(device.enterBootMode());
        QCOMPARE(callNames(), QStringList({ "hid_write", "hid_close" }));
        QCOMPARE(standIn->calls[0].args, QList<qint64>({ 9 }));
        QCOMPARE(standIn->calls[0].data, QByteArray("S16263049"));
        QVERIFY(k8->bootRequestSeen());
        standIn->calls.clear();
        // After the boot request the handle is gone, so transact fails without calling any hid_*
        // function.
        QVERIFY(!device.transact(0x21, 0, 0)); // no handle: nothing reaches hidapi
        QVERIFY(standIn->calls.isEmpty());
    }

    void syncThreadPollsThroughHidapi()
    {
        Device device;
        // A zero delay lets the sync thread start polling at once.
        device.setSyncStartDelay(0);
        ReportLog changed(&device);
        // Preset in the simulator, so the single change report must carry it into the cache.
        k8->setRegisterValue(87, 0x33);
        device.watchSetting(SettingKind::EchoLevel, 0);
        device.scanDevice();
        QTRY_COMPARE(changed.count(), 1);
        QCOMPARE(device.echoLevel(), 0x33);
        device.closeDevice();
        // closeDevice stops the thread; the open count returning to 0 shows the handle was closed.
        QTRY_VERIFY(!device.syncThread()->isRunning());
        QCOMPARE(standIn->openHandles, 0);
        QCOMPARE(lastCall("hid_close")->name, QStringLiteral("hid_close"));
    }

    void destructionClosesHandle()
    {
        {
            Device device;
            device.setSyncStartDelay(1000000);
            device.scanDevice();
            QCOMPARE(standIn->openHandles, 1);
        }
        QCOMPARE(standIn->openHandles, 0);
    }
};

QTEST_GUILESS_MAIN(TestHidapiTransport)
#include "tst_hidapitransport.moc"
