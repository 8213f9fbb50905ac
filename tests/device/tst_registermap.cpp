/*
 * Checks how Device turns each setting into a 32-bit register word and decodes register words back
 * into settings, using data-driven Qt tests on a DeviceFixture. Each setter test presets the
 * fixture's cache for one item and runs a setter held in a std::function. It then compares the
 * last queued write, while the cache keeps its preset value until a sync. Further tests show that
 * two setters on one register build on each other's queued words, that extreme input stays inside
 * its field, and that invalid EQ banks, bands and items queue nothing.
 */
#include "tests/device/devicefixture.h"

#include <QtTest>

#include <cmath>
#include <functional>
#include <limits>

using Setter = std::function<void(Device *)>;
using Getter = std::function<double(const Device *)>;
// Registering both function types lets QTest data columns carry one lambda per row, so a single
// test body serves every setter or getter.
Q_DECLARE_METATYPE(Setter)
Q_DECLARE_METATYPE(Getter)

// Settings to register bits and back, including the composition of two
// setters on one register and input outside every field.
class TestRegisterMap : public QObject {
    Q_OBJECT

private slots:
    // Each row names the item, the word preset in the cache, the setter, and the word that must be
    // queued; bits outside the setter's field come from the cached word. For example, the
    // headphone setter over 0xFFFF8080 keeps bits 7 and 15 and writes code 0x3F into each byte,
    // giving 0xFFFFBFBF, while over 0 it gives 0x3F3F.
    void setterQueuesWord_data()
    {
        QTest::addColumn<uint>("item");
        QTest::addColumn<uint>("cached");
        QTest::addColumn<Setter>("setter");
        QTest::addColumn<uint>("expected");

        // Mic volume sits in bits 0..6. -51 dB is code 1 and +10 dB is code 123, so the 61 dB
        // between them span 122 codes, two per dB; cached bits above bit 6 survive.
        QTest::newRow("mic -51 dB is code 1")
            << 26u << 0xFFFFFF80u << Setter([](Device *d) { d->setMicVolume(-51); }) << 0xFFFFFF81u;
        QTest::newRow("mic +10 dB is code 123")
            << 26u << 0u << Setter([](Device *d) { d->setMicVolume(10); }) << 123u;
        // The fine level lives in bits 24..30 in half-dB steps, with code 103 at 0 dB, so 1.5 dB
        // is 103 + 3 = 106; the cached low byte 0x11 is kept.
        QTest::newRow("mic fine 1.5 is code 106 in 24..30")
            << 26u << 0x00000011u << Setter([](Device *d) { d->setMicVolumeFine(1.5, nullptr); })
            << ((106u << 24) | 0x11u);
        QTest::newRow("mic fine keeps bit 31")
            << 26u << 0xFF000000u << Setter([](Device *d) { d->setMicVolumeFine(0, nullptr); })
            << (0x80000000u | (103u << 24));
        // Switching the headphone on replaces bits 0..29 with 0x0006800D and keeps bits 30..31.
        // Switching it off clears bits 0..29, so an all-ones cache becomes 0xC0000000.
        QTest::newRow("headphone on over 0xC0000000")
            << 229u << 0xC0000000u << Setter([](Device *d) { d->setHeadphoneOn(true); })
            << 0xC006800Du;
        QTest::newRow("headphone off keeps 30..31")
            << 229u << 0xFFFFFFFFu << Setter([](Device *d) { d->setHeadphoneOn(false); })
            << 0xC0000000u;
        QTest::newRow("headphone -20 dB both bytes")
            << 27u << 0xFFFF8080u << Setter([](Device *d) { d->setHeadphoneVolume(-20); })
            << 0xFFFFBFBFu;
        QTest::newRow("headphone -20 dB low 15 bits")
            << 27u << 0u << Setter([](Device *d) { d->setHeadphoneVolume(-20); }) << 0x3F3Fu;
        QTest::newRow("voice on") << 91u << 0u
                                  << Setter([](Device *d) { d->setVoiceEnabled(true); }) << 0x8000u;
        // 0x12345 is cut to its low 15 bits, 0x2345, and the cached bit 15 adds 0x8000, giving
        // 0xA345 under the untouched upper half.
        QTest::newRow("voice ratio low 15 bits")
            << 91u << 0xFFFF8000u << Setter([](Device *d) { d->setVoiceRatio(0x12345); })
            << 0xFFFFA345u;
        QTest::newRow("stereo on")
            << 92u << 1u << Setter([](Device *d) { d->setStereoEnabled(true); }) << 0x80000001u;
        // The stereo byte holds twice the value in two's complement: -12 becomes -24, which is
        // 0xE8, while bits 8 and 31 of the cache stay.
        QTest::newRow("stereo -12 is 0xE8")
            << 92u << 0x80000100u << Setter([](Device *d) { d->setStereoValue(-12); })
            << 0x800001E8u;
        QTest::newRow("sidetone off")
            << 29u << 0xFFFFFFFFu << Setter([](Device *d) { d->setSidetoneEnabled(false); })
            << 0x7FFFFFFFu;
        QTest::newRow("echo on") << 86u << 0u << Setter([](Device *d) { d->setEchoEnabled(true); })
                                 << 0x80000000u;
        // Register 86 packs enable in bit 31, the loop ratio doubled in bits 16..23, the delay
        // limit in 8..15 and the halved delay in 0..7. A loop of -1 stores -2, byte 0xFE, which
        // also clears the cached bit 16; a loop of 5 stores 0x0A over an all-ones cache.
        QTest::newRow("echo loop -1 clears bit 16")
            << 86u << 0x0001FA32u << Setter([](Device *d) { d->setEchoLoopRatio(-1); })
            << 0x00FEFA32u;
        QTest::newRow("echo loop 5")
            << 86u << 0xFFFFFFFFu << Setter([](Device *d) { d->setEchoLoopRatio(5); })
            << 0xFF0AFFFFu;
        // The delay is stored shifted right by one: 101 becomes 50 (0x32), and -3 becomes -2, byte
        // 0xFE, because the shift keeps the sign.
        QTest::newRow("echo delay 101 stores 50")
            << 86u << 0x0000FA00u << Setter([](Device *d) { d->setEchoDelay(101); }) << 0x0000FA32u;
        QTest::newRow("echo delay -3 shifts arithmetically")
            << 86u << 0u << Setter([](Device *d) { d->setEchoDelay(-3); }) << 0xFEu;
        QTest::newRow("echo level low byte")
            << 87u << 0xABCDEF00u << Setter([](Device *d) { d->setEchoLevel(0x1FF); })
            << 0xABCDEFFFu;
        // EQ gain is the upper 16 bits in tenths of a dB (-3.5 is -35, 0xFFDD), and Q is the lower
        // 16 bits in thousandths (0.707 is 707, 0x02C3); each setter leaves the other half alone.
        QTest::newRow("eq gain bank 0 band 2 -3.5")
            << 168u << 0x000002C3u << Setter([](Device *d) { d->setEqGain(0, 2, -3.5); })
            << 0xFFDD02C3u;
        QTest::newRow("eq q 0.707")
            << 134u << 0x00640000u << Setter([](Device *d) { d->setEqQ(1, 0, 0.707); })
            << 0x006402C3u;
        // Frequency takes bits 0..19 in tenths of a Hz, so 8000 Hz is 80000, 0x13880, and the
        // cached 0xFFF in bits 20..31 stays.
        QTest::newRow("eq freq bank 1 band 8 8000 Hz")
            << 151u << 0xFFF00000u << Setter([](Device *d) { d->setEqFreq(1, 8, 8000); })
            << 0xFFF13880u;
        QTest::newRow("eq enable")
            << 135u << 0u << Setter([](Device *d) { d->setEqEnable(1, 0, true); }) << 0x80000000u;
        // The type is masked to three bits and placed at 28..30: 12 & 7 is 4, which sets bit 30
        // and gives 0xCFFFFFFF over the cached 0x8FFFFFFF.
        QTest::newRow("eq type masked to 3 bits")
            << 173u << 0x8FFFFFFFu << Setter([](Device *d) { d->setEqType(0, 4, 12); })
            << 0xCFFFFFFFu;
        // setEqBand writes the whole gain/Q word, so the all-ones cache is not used: gain -1.0 is
        // 0xFFF6 and Q 1.5 is 1500, 0x05DC.
        QTest::newRow("eq band gain/Q register ignores cache")
            << 140u << 0xFFFFFFFFu << Setter([](Device *d) {
                   d->setEqBand(1, 3, { true, 2, 1000.0, -1.0, 1.5 });
               })
            << 0xFFF605DCu;
        // On the frequency word setEqBand sets enable in bit 31, type 2 in bits 28..30 and 1000 Hz
        // as 10000 (0x2710), while the cached bits 20..27 (0xAB) remain.
        QTest::newRow("eq band frequency register keeps 20..27")
            << 141u << 0x0AB00000u << Setter([](Device *d) {
                   d->setEqBand(1, 3, { true, 2, 1000.0, -1.0, 1.5 });
               })
            << 0xAAB02710u;
    }

    // Each row builds a fresh fixture, so no write queued by another row can leak into the word
    // under test.
    void setterQueuesWord()
    {
        QFETCH(uint, item);
        QFETCH(uint, cached);
        QFETCH(Setter, setter);
        QFETCH(uint, expected);
        DeviceFixture f;
        f.connect();
        f.preset(item, cached);
        setter(&f.device);
        QCOMPARE(f.lastQueued(item), expected);
        QCOMPARE(f.device.registerValue(item), cached); // the cache waits for the device
    }

    // Getter rows read a preset word through one getter and compare it as a double, so booleans
    // are 1.0 or 0.0. Decoding mirrors the setters: mic code 2 gives -50 and code 123 gives 10.
    // Stereo 0xE9 is -23 halved toward zero to -11. The echo delay and limit bytes are doubled, 50
    // to 100 and 250 to 500.
    void getterDecodes_data()
    {
        QTest::addColumn<uint>("item");
        QTest::addColumn<uint>("value");
        QTest::addColumn<Getter>("getter");
        QTest::addColumn<double>("expected");

        QTest::newRow("mic code 2 is -50")
            << 26u << 2u << Getter([](const Device *d) { return d->micVolume(); }) << -50.0;
        QTest::newRow("mic code 123 is 10")
            << 26u << 123u << Getter([](const Device *d) { return d->micVolume(); }) << 10.0;
        QTest::newRow("mic fine code 106")
            << 26u << (106u << 24) << Getter([](const Device *d) { return d->micVolumeFine(); })
            << 1.5;
        QTest::newRow("mic fine code 0")
            << 26u << 0x80000000u << Getter([](const Device *d) { return d->micVolumeFine(); })
            << -51.5;
        // The headphone counts as muted when the low 15 bits are zero while higher bits are set;
        // the switched-on word 0x0006800D is not muted.
        QTest::newRow("muted: low 15 bits 0, high field set")
            << 229u << 0x3FFF8000u << Getter([](const Device *d) { return d->isHeadphoneMuted(); })
            << 1.0;
        QTest::newRow("not muted")
            << 229u << 0x0006800Du << Getter([](const Device *d) { return d->isHeadphoneMuted(); })
            << 0.0;
        QTest::newRow("headphone code 63")
            << 27u << 0x3F3Fu << Getter([](const Device *d) { return d->headphoneVolume(); })
            << -20.0;
        QTest::newRow("stereo 0xE8 is -12")
            << 92u << 0xE8u << Getter([](const Device *d) { return d->stereoValue(); }) << -12.0;
        QTest::newRow("stereo 0xE9 is -11")
            << 92u << 0xE9u << Getter([](const Device *d) { return d->stereoValue(); }) << -11.0;
        QTest::newRow("voice ratio")
            << 91u << 0xFFFFu << Getter([](const Device *d) { return d->voiceRatio(); }) << 32767.0;
        QTest::newRow("voice enabled")
            << 91u << 0x8000u << Getter([](const Device *d) { return d->isVoiceEnabled(); }) << 1.0;
        QTest::newRow("echo delay 50 is 100")
            << 86u << 50u << Getter([](const Device *d) { return d->echoDelay(); }) << 100.0;
        QTest::newRow("echo delay limit 250 is 500")
            << 86u << (250u << 8) << Getter([](const Device *d) { return d->echoDelayLimit(); })
            << 500.0;
        // The loop ratio is read with its sign from bits 17..23: 0xFE in bits 16..23 is -1, and 63
        // shifted to bit 17 reads back as 63.
        QTest::newRow("echo loop sign-extended")
            << 86u << 0x00FE0000u << Getter([](const Device *d) { return d->echoLoopRatio(); })
            << -1.0;
        QTest::newRow("echo loop 63")
            << 86u << (63u << 17) << Getter([](const Device *d) { return d->echoLoopRatio(); })
            << 63.0;
        // Only the low byte is the echo level, so 0xFFFFFF80 reads 128.
        QTest::newRow("echo level")
            << 87u << 0xFFFFFF80u << Getter([](const Device *d) { return d->echoLevel(); })
            << 128.0;
        QTest::newRow("eq gain 0xFFDD")
            << 168u << 0xFFDD0000u << Getter([](const Device *d) { return d->eqGain(0, 2); })
            << -3.5;
        QTest::newRow("eq freq 80000")
            << 151u << 0xFFF13880u << Getter([](const Device *d) { return d->eqFreq(1, 8); })
            << 8000.0;
        QTest::newRow("eq q") << 134u << 0xFFFF02C3u
                              << Getter([](const Device *d) { return d->eqQ(1, 0); }) << 0.707;
        QTest::newRow("eq type") << 135u << 0xC0000000u
                                 << Getter([](const Device *d) { return d->eqType(1, 0); }) << 4.0;
        QTest::newRow("eq enable")
            << 165u << 0x80000000u << Getter([](const Device *d) { return d->eqEnable(0, 0); })
            << 1.0;
        // Bank 2 does not exist, so the getter returns 0 even though item 135 is all ones.
        QTest::newRow("eq unknown bank reads 0")
            << 135u << 0xFFFFFFFFu << Getter([](const Device *d) { return d->eqFreq(2, 0); })
            << 0.0;
    }

    void getterDecodes()
    {
        QFETCH(uint, item);
        QFETCH(uint, value);
        QFETCH(Getter, getter);
        QFETCH(double, expected);
        DeviceFixture f;
        f.connect();
        f.preset(item, value);
        QCOMPARE(getter(&f.device), expected);
    }

    // Each row gives the requested dB, the level reported back through the out-pointer, and the
    // code queued in bits 24..30. Inputs between half-dB steps pin which neighbour is chosen for
    // positive and for negative values; the ends, -51.5 and 12, map to codes 0 and 127.
    void micFineQuantises_data()
    {
        QTest::addColumn<double>("dB");
        QTest::addColumn<double>("applied");
        QTest::addColumn<uint>("code");
        QTest::newRow("1.5") << 1.5 << 1.5 << 106u;
        QTest::newRow("1.25") << 1.25 << 1.0 << 105u;
        QTest::newRow("1.3") << 1.3 << 1.5 << 106u;
        QTest::newRow("1.8") << 1.8 << 2.0 << 107u;
        QTest::newRow("1.6") << 1.6 << 1.5 << 106u;
        QTest::newRow("-1.8") << -1.8 << -1.5 << 100u;
        QTest::newRow("-1.3") << -1.3 << -1.0 << 101u;
        QTest::newRow("-51.5") << -51.5 << -51.5 << 0u;
        QTest::newRow("12") << 12.0 << 12.0 << 127u;
    }

    void micFineQuantises()
    {
        QFETCH(double, dB);
        QFETCH(double, applied);
        QFETCH(uint, code);
        DeviceFixture f;
        f.connect();
        f.preset(26, 0);
        // The value 99 can never be a reported level, so the comparison proves the setter
        // overwrote it.
        double a = 99;
        f.device.setMicVolumeFine(dB, &a);
        QCOMPARE(a, applied);
        QCOMPARE(f.lastQueued(26), code << 24);
    }

    // Maps a setting kind and band to the register item that holds it. The EQ rows follow a layout
    // of two items per band: bank 1 starts at 134 (band 3 gives 140 and 141, band 9's first item
    // is 152), and bank 0 starts at 164 (band 0's second item is 165, band 4's first item is 172).
    // Kind 99 yields 26, and a band outside its bank yields Device::InvalidItem.
    void watchSettingMapsKinds_data()
    {
        QTest::addColumn<uint>("kind");
        QTest::addColumn<uint>("band");
        QTest::addColumn<uint>("item");
        QTest::newRow("mic on") << 0u << 0u << 26u;
        QTest::newRow("mic volume") << 1u << 7u << 26u;
        QTest::newRow("headphone mute") << 2u << 0u << 229u;
        QTest::newRow("headphone volume") << 3u << 0u << 27u;
        QTest::newRow("voice") << 5u << 0u << 91u;
        QTest::newRow("stereo") << 6u << 0u << 92u;
        QTest::newRow("sidetone") << 8u << 0u << 29u;
        QTest::newRow("echo delay") << 12u << 0u << 86u;
        QTest::newRow("echo level") << 10u << 0u << 87u;
        QTest::newRow("16, 3") << 16u << 3u << 141u;
        QTest::newRow("15, 9") << 15u << 9u << 152u;
        QTest::newRow("20, 4") << 20u << 4u << 172u;
        QTest::newRow("18, 0") << 18u << 0u << 165u;
        QTest::newRow("99, 0") << 99u << 0u << 26u;
        QTest::newRow("band outside bank") << 13u << 10u << Device::InvalidItem;
        QTest::newRow("huge band") << 22u << 0xFFFFFFFFu << Device::InvalidItem;
    }

    // The mapping is checked on an unconnected fixture.
    void watchSettingMapsKinds()
    {
        QFETCH(uint, kind);
        QFETCH(uint, band);
        QFETCH(uint, item);
        DeviceFixture f;
        QCOMPARE(f.device.watchSetting(kind, band), item);
    }

    // Watching a setting replaces its cached word with its logical negation: 0 becomes 1, and
    // 0x1234 becomes 0.
    void watchSettingNegatesCache()
    {
        DeviceFixture f;
        f.connect();
        f.preset(87, 0);
        f.device.watchSetting(SettingKind::EchoLevel, 0);
        QCOMPARE(f.device.registerValue(87), 1u);
        f.preset(87, 0x1234);
        f.device.watchSetting(SettingKind::EchoLevel, 0);
        QCOMPARE(f.device.registerValue(87), 0u);
    }

    // The cache stays 0 until a sync, so a second queued word that still carries code 83 shows the
    // fine-level setter starts from the mic setter's pending write, not from the cache. One sync
    // then sends both writes to the simulated device, updates the cache to the combined word and
    // empties the queue.
    void twoSettersOnOneRegisterCompose()
    {
        DeviceFixture f;
        f.connect();
        f.preset(26, 0x00000000);
        f.device.setMicVolume(-10); // code 83 in bits 0..6
        f.device.setMicVolumeFine(1.5, nullptr); // code 106 in bits 24..30
        const auto writes = f.device.queuedWrites();
        QCOMPARE(writes.size(), 2);
        QCOMPARE(writes[0].second, 83u);
        QCOMPARE(writes[1].second, (106u << 24) | 83u);
        // And through the device.
        f.device.syncOnce();
        QCOMPARE(f.sim.registerValue(26), (106u << 24) | 83u);
        QCOMPARE(f.device.registerValue(26), (106u << 24) | 83u);
        QCOMPARE(f.device.pendingWriteCount(), 0);
    }

    // Three setters on register 86 must each keep the others' fields: the enable bit, loop -2 as
    // 0x7E in bits 17..23, the preset delay limit 250, and delay 40 stored as 20. After a sync
    // each getter reads back its own value.
    void echoSettersComposeOnSharedRegister()
    {
        DeviceFixture f;
        f.connect();
        f.preset(86, 250u << 8);
        f.device.setEchoEnabled(true);
        f.device.setEchoLoopRatio(-2);
        f.device.setEchoDelay(40);
        QCOMPARE(f.lastQueued(86), 0x80000000u | (0x7Eu << 17) | (250u << 8) | 20u);
        f.device.syncOnce();
        QCOMPARE(f.device.echoDelay(), 40);
        QCOMPARE(f.device.echoLoopRatio(), -2);
        QVERIFY(f.device.isEchoEnabled());
        QCOMPARE(f.device.echoDelayLimit(), 500);
    }

    // The preset 0x05500000 supplies bits 20..27, which setEqBand keeps. setEqBand replaces the
    // type 3 queued by setEqType with type 1, leaves enable clear and encodes 100 Hz as 1000. It
    // queues gain/Q item 134 before frequency item 135, after the earlier type write.
    void setEqBandComposesWithQueuedFrequencyWrite()
    {
        DeviceFixture f;
        f.connect();
        f.preset(135, 0x05500000u);
        f.device.setEqType(1, 0, 3);
        f.device.setEqBand(1, 0, { false, 1, 100.0, 2.0, 0.5 });
        QCOMPARE(f.lastQueued(135), 0x15500000u | 1000u);
        const auto writes = f.device.queuedWrites();
        QCOMPARE(writes.size(), 3);
        QCOMPARE(writes[1].first, 134u); // gain/Q before frequency
        QCOMPARE(writes[2].first, 135u);
    }

    // Each setter with extreme arguments changes only its own field.
    void badInputStaysInField_data()
    {
        // fieldMask marks the bits a row's setter may change; NaN, infinities, ±1e300 and the int
        // limits must not spill beyond it.
        QTest::addColumn<uint>("item");
        QTest::addColumn<uint>("fieldMask");
        QTest::addColumn<Setter>("setter");
        const double inf = std::numeric_limits<double>::infinity();
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const int imin = std::numeric_limits<int>::min();
        const int imax = std::numeric_limits<int>::max();
        QTest::newRow("mic int min")
            << 26u << 0x7Fu << Setter([=](Device *d) { d->setMicVolume(imin); });
        QTest::newRow("mic int max")
            << 26u << 0x7Fu << Setter([=](Device *d) { d->setMicVolume(imax); });
        QTest::newRow("mic fine nan") << 26u << 0x7F000000u << Setter([=](Device *d) {
            double a;
            d->setMicVolumeFine(nan, &a);
        });
        QTest::newRow("mic fine inf") << 26u << 0x7F000000u << Setter([=](Device *d) {
            double a;
            d->setMicVolumeFine(inf, &a);
        });
        QTest::newRow("mic fine -1e300")
            << 26u << 0x7F000000u
            << Setter([=](Device *d) { d->setMicVolumeFine(-1e300, nullptr); });
        QTest::newRow("headphone int min")
            << 27u << 0x7F7Fu << Setter([=](Device *d) { d->setHeadphoneVolume(imin); });
        QTest::newRow("voice ratio int min")
            << 91u << 0x7FFFu << Setter([=](Device *d) { d->setVoiceRatio(imin); });
        QTest::newRow("stereo int max")
            << 92u << 0xFFu << Setter([=](Device *d) { d->setStereoValue(imax); });
        QTest::newRow("stereo int min")
            << 92u << 0xFFu << Setter([=](Device *d) { d->setStereoValue(imin); });
        QTest::newRow("loop int min")
            << 86u << 0x00FF0000u << Setter([=](Device *d) { d->setEchoLoopRatio(imin); });
        QTest::newRow("loop int max")
            << 86u << 0x00FF0000u << Setter([=](Device *d) { d->setEchoLoopRatio(imax); });
        QTest::newRow("delay int min")
            << 86u << 0xFFu << Setter([=](Device *d) { d->setEchoDelay(imin); });
        QTest::newRow("delay int max")
            << 86u << 0xFFu << Setter([=](Device *d) { d->setEchoDelay(imax); });
        QTest::newRow("level -1") << 87u << 0xFFu
                                  << Setter([=](Device *d) { d->setEchoLevel(-1); });
        QTest::newRow("eq gain 1e300")
            << 134u << 0xFFFF0000u << Setter([=](Device *d) { d->setEqGain(1, 0, 1e300); });
        QTest::newRow("eq gain nan")
            << 134u << 0xFFFF0000u << Setter([=](Device *d) { d->setEqGain(1, 0, nan); });
        QTest::newRow("eq q -inf")
            << 134u << 0xFFFFu << Setter([=](Device *d) { d->setEqQ(1, 0, -inf); });
        QTest::newRow("eq q 1e12")
            << 134u << 0xFFFFu << Setter([=](Device *d) { d->setEqQ(1, 0, 1e12); });
        QTest::newRow("eq freq -1")
            << 135u << 0xFFFFFu << Setter([=](Device *d) { d->setEqFreq(1, 0, -1); });
        QTest::newRow("eq freq inf")
            << 135u << 0xFFFFFu << Setter([=](Device *d) { d->setEqFreq(1, 0, inf); });
        QTest::newRow("eq type -1")
            << 135u << 0x70000000u << Setter([=](Device *d) { d->setEqType(1, 0, -1); });
        // With NaN values and an int-min type, setEqBand may touch only bit 31, bits 28..30 and
        // bits 0..19 (mask 0xF00FFFFF), so bits 20..27 keep their cached value.
        QTest::newRow("eq band nan") << 135u << 0xF00FFFFFu << Setter([=](Device *d) {
            d->setEqBand(1, 0, { true, imin, nan, nan, nan });
        });
    }

    void badInputStaysInField()
    {
        QFETCH(uint, item);
        QFETCH(uint, fieldMask);
        QFETCH(Setter, setter);
        // Three cache patterns (all zeros, all ones and alternating bits) catch a setter that
        // clears or sets foreign bits; each pattern gets its own fixture.
        for (quint32 cached : { 0u, 0xFFFFFFFFu, 0xA5A5A5A5u }) {
            DeviceFixture f;
            f.connect();
            f.preset(item, cached);
            setter(&f.device);
            // Requiring at least one queued write rules out a setter that passes only by queuing
            // nothing.
            QVERIFY(f.device.pendingWriteCount() >= 1);
            QCOMPARE(f.lastQueued(item) & ~fieldMask, cached & ~fieldMask);
        }
    }

    // Bank 0 has five bands and bank 1 has ten. Any other bank, a negative band, or a band one
    // past the end is rejected.
    void badBankOrBandWritesNothing_data()
    {
        QTest::addColumn<int>("bank");
        QTest::addColumn<int>("band");
        QTest::newRow("bank 2") << 2 << 0;
        QTest::newRow("bank -1") << -1 << 0;
        QTest::newRow("band -1") << 1 << -1;
        QTest::newRow("band 10 of ten") << 1 << 10;
        QTest::newRow("band 5 of five") << 0 << 5;
        QTest::newRow("band int max") << 1 << std::numeric_limits<int>::max();
    }

    // Every EQ setter, setEqBand included, must queue nothing for such a pair, and the getters
    // must read 0 and false.
    void badBankOrBandWritesNothing()
    {
        QFETCH(int, bank);
        QFETCH(int, band);
        DeviceFixture f;
        f.connect();
        f.device.setEqEnable(bank, band, true);
        f.device.setEqType(bank, band, 1);
        f.device.setEqGain(bank, band, 1);
        f.device.setEqFreq(bank, band, 1);
        f.device.setEqQ(bank, band, 1);
        f.device.setEqBand(bank, band, {});
        QCOMPARE(f.device.pendingWriteCount(), 0);
        QCOMPARE(f.device.eqGain(bank, band), 0.0);
        QCOMPARE(f.device.eqEnable(bank, band), false);
    }

    // Items beyond 255 fall outside the register bank: queueWrite drops them, and registerValue
    // reads 0 for them.
    void itemOutsideBankIsIgnored()
    {
        DeviceFixture f;
        f.device.queueWrite(256, 1);
        f.device.queueWrite(0xFFFFFFFFu, 1);
        QCOMPARE(f.device.pendingWriteCount(), 0);
        QCOMPARE(f.device.registerValue(256), 0u);
        QCOMPARE(f.device.registerValue(0xFFFFFFFFu), 0u);
    }
};

QTEST_GUILESS_MAIN(TestRegisterMap)
#include "tst_registermap.moc"
