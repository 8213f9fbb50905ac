/*
 * Tests the window's adapter object over D-Bus. init builds a fresh BusRig for each test: a
 * private bus, a simulated K8 and an empty settings file, ready once every setting has been read.
 * cleanup destroys the rig. Every call goes asynchronously over the client connection while this
 * thread serves the window. A call is judged three ways: the reply's error name, the bits the
 * simulated adapter now holds, and the property read back through org.freedesktop.DBus.Properties.
 * ChangeLog counts PropertiesChanged so a test can check that each change is announced once.
 * Widgets found with FORM_CHILD let a test act as the user.
 */
#include "busrig.h"

#include "control/settingtable.h"
#include "frames/systemframe.h"
#include "widgets/switchbutton.h"
#include "tests/formchild.h"

#include <QDBusArgument>
#include <QRegularExpression>
#include <QSlider>

#include <utility>

namespace {

// Collects PropertiesChanged on the client connection.
class ChangeLog : public QObject {
    Q_OBJECT

public:
    explicit ChangeLog(const QDBusConnection &bus)
    {
        // connect is not const, so a copy of the connection is used. The slot's signature matches
        // PropertiesChanged (s, a{sv}, as), and the list of invalidated names is ignored.
        QDBusConnection(bus).connect(BusNames::service(), BusNames::adapterPath(),
            QStringLiteral("org.freedesktop.DBus.Properties"), QStringLiteral("PropertiesChanged"),
            this, SLOT(onChanged(QString, QVariantMap, QStringList)));
    }
    // How often each property was announced.
    int count(const QString &name) const { return m_counts.value(name); }
    // Gives an invalid QVariant for a property that has not been announced since the last clear.
    QVariant last(const QString &name) const { return m_last.value(name); }
    void clear()
    {
        m_counts.clear();
        m_last.clear();
    }

public slots:
    void onChanged(const QString &, const QVariantMap &changed, const QStringList &)
    {
        for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
            // A property that appears in several signals is counted each time, which is how a
            // duplicate announcement shows up.
            ++m_counts[it.key()];
            m_last.insert(it.key(), it.value());
        }
    }

private:
    QHash<QString, int> m_counts;
    QVariantMap m_last;
};

// A successful reply gives an empty string, so comparing against QString() asserts that the call
// succeeded.
QString errorOf(const QDBusMessage &reply)
{
    return reply.type() == QDBusMessage::ErrorMessage ? reply.errorName() : QString();
}

// SetSetting takes (sv). Here the value travels as text, such as "on" or "-12.5", and the service
// parses it.
QVariant dbusValue(const QString &text)
{
    return QVariant::fromValue(QDBusVariant(text));
}

} // namespace

// The adapter object of the running window, called over a private bus.
class tst_AdapterService : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any rig exists. The introspection test reads the D-Bus description from the
    // ":/dbus/" resource path.
    void initTestCase() { initVeltrixResources(); }
    void init();
    void cleanup() { m_rig.reset(); }

    void introspectionListsTheModelsProperties();
    void settingSetAndReadBack_data();
    void settingSetAndReadBack();
    void classicSettingSetAndReadBack_data();
    void classicSettingSetAndReadBack();
    void badInputIsRefusedAndNothingWritten_data();
    void badInputIsRefusedAndNothingWritten();
    void refusedWriteIsReportedAsRefused();
    void bandSetAndRead();
    void oneAnnouncementPerChange();
    void unmuteBringsBackTheWindowsLevel();
    void presetSavedOverTheBusIsUsableInTheWindow();
    void activateShowsTheWindow();
    void quietUntilAClientAsks();

private:
    std::unique_ptr<BusRig> m_rig;
};

void tst_AdapterService::init()
{
    m_rig = std::make_unique<BusRig>();
    // An empty address means dbus-daemon printed nothing. Checking it first makes the failure name
    // the cause instead of a later timeout.
    QVERIFY2(!m_rig->bus.address().isEmpty(), "dbus-daemon did not start");
    QVERIFY(m_rig->published);
    // Waits up to 20 s for the publish, the link coming online and a first read of every setting,
    // so each test starts from known values.
    QTRY_VERIFY_WITH_TIMEOUT(m_rig->ready(), 20000);
}

void tst_AdapterService::introspectionListsTheModelsProperties()
{
    QDBusMessage m = QDBusMessage::createMethodCall(BusNames::service(), BusNames::adapterPath(),
        QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect"));
    const QDBusMessage reply = m_rig->callAndWait(m);
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    const QString xml = reply.arguments().value(0).toString();
    // The XML is matched as literal text, so attribute order and the self-closing form of Activate
    // matter.
    QVERIFY(xml.contains(QStringLiteral("<interface name=\"com.veltrix.GamingAudio.Adapter\">")));
    QVERIFY(xml.contains(QStringLiteral("<method name=\"SetSetting\">")));
    QVERIFY(xml.contains(QStringLiteral("<method name=\"Activate\"/>")));
    // Every K8 setting, none of the classic frames' own.
    for (const SettingSpec *spec : SettingTable::settingsOf(QStringLiteral("K8")))
        QVERIFY2(xml.contains(QStringLiteral("<property name=\"%1\"").arg(spec->property)),
            spec->property);
    // HeadphoneVolume belongs only to the classic frames, so a K8 window must not publish it.
    QVERIFY(!xml.contains(QStringLiteral("\"HeadphoneVolume\"")));
    // The equalizer is an array of dicts, one per band, which is why bandSetAndRead decodes it as
    // a QDBusArgument.
    QVERIFY(xml.contains(QStringLiteral("<property name=\"EqualizerBands\" type=\"aa{sv}\"")));

    // The description in the repository names every setting of the table.
    QFile file(QStringLiteral(":/dbus/com.veltrix.GamingAudio.Adapter.xml"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString description = QString::fromUtf8(file.readAll());
    // Unlike the live XML above, the repository file must name the settings of every model.
    // Switches are typed b, everything else d, and all are read-only.
    for (const SettingSpec &spec : SettingTable::all()) {
        const QString type = spec.isSwitch() ? QStringLiteral("b") : QStringLiteral("d");
        QVERIFY2(description.contains(
                     QStringLiteral("<property name=\"%1\" type=\"%2\" access=\"read\"/>")
                         .arg(spec.property, type)),
            spec.property);
    }
}

void tst_AdapterService::settingSetAndReadBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QVariant>("readBack");
    // item is the register number, mask selects the setting's field, and bits is what that field
    // must hold after the write.
    QTest::addColumn<uint>("item");
    QTest::addColumn<uint>("mask");
    QTest::addColumn<uint>("bits");

    // Register bits as the adapter holds them.
    QTest::newRow("mic-volume -12.5")
        << "mic-volume"
        << "-12.5" << QVariant(-12.5) << 26u << 0x7F000000u << (78u << 24);
    // Mic volume fills a 7-bit field at bit 24 in half-dB steps: 12 dB is 127, and -12.5 dB is 49
    // steps lower, at 78.
    QTest::newRow("mic-volume 12") << "mic-volume"
                                   << "12" << QVariant(12.0) << 26u << 0x7F000000u << (127u << 24);
    // Mute writes 1 into the same field as the volume, so the mute and the level share one
    // register field.
    QTest::newRow("mic-mute on") << "mic-mute"
                                 << "on" << QVariant(true) << 26u << 0x7F000000u << (1u << 24);
    QTest::newRow("echo off") << "echo"
                              << "off" << QVariant(false) << 86u << 0x80000000u << 0u;
    // echo-level is a plain byte, so 255 is its top value.
    QTest::newRow("echo-level 255") << "echo-level"
                                    << "255" << QVariant(255.0) << 87u << 0xFFu << 255u;
    // The loop ratio is a signed 7-bit field at bit 17. The expected bits keep only the low seven
    // bits of -60 in two's complement.
    QTest::newRow("echo-loop-ratio -60")
        << "echo-loop-ratio"
        << "-60" << QVariant(-60.0) << 86u << 0x00FE0000u << ((quint32(-60) << 17) & 0x00FE0000u);
    // The delay is stored in steps of 2, so 500 is held as 250.
    QTest::newRow("echo-delay 500") << "echo-delay"
                                    << "500" << QVariant(500.0) << 86u << 0xFFu << 250u;
    // The voice switch accepts "false" as well as "off". It is the top bit of the low half-word,
    // and its ratio sits in the 15 bits below.
    QTest::newRow("voice off") << "voice"
                               << "false" << QVariant(false) << 91u << 0x8000u << 0u;
    QTest::newRow("voice-ratio 150") << "voice-ratio"
                                     << "150" << QVariant(150.0) << 91u << 0x7FFFu << 150u;
}

void tst_AdapterService::settingSetAndReadBack()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QVariant, readBack);
    QFETCH(uint, item);
    QFETCH(uint, mask);
    QFETCH(uint, bits);
    // The rig's call waits for the reply, so the register check right below needs no QTRY retry.
    const QDBusMessage reply
        = m_rig->call(QStringLiteral("SetSetting"), { name, dbusValue(value) });
    QCOMPARE(errorOf(reply), QString());
    // The answer comes once the adapter took the write.
    QCOMPARE(m_rig->sim.registerValue(item) & mask, bits);
    // The property name comes from the K8 table. readBack is compared as a QVariant, so its type
    // counts too: double for levels, bool for switches.
    const SettingSpec *spec = SettingTable::find(QStringLiteral("K8"), name);
    QVERIFY(spec);
    QCOMPARE(m_rig->property(QLatin1String(spec->property)), readBack);
}

// The frames with headphone and 3D rows (here on the K8 adapter, as the demo
// shows them) have their own settings and ranges.
void tst_AdapterService::classicSettingSetAndReadBack_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QVariant>("readBack");
    QTest::addColumn<uint>("item");
    QTest::addColumn<uint>("mask");
    QTest::addColumn<uint>("bits");

    // On the K7 frame the mic volume is a 7-bit field at the bottom of register 26, not at bit 24
    // as on the K8.
    QTest::newRow("mic-volume -51") << "mic-volume"
                                    << "-51" << QVariant(-51.0) << 26u << 0x7Fu << 1u;
    // Headphone volume writes the same value into both bytes of register 27.
    QTest::newRow("headphone-volume -20") << "headphone-volume"
                                          << "-20" << QVariant(-20.0) << 27u << 0x7F7Fu << 0x3F3Fu;
    // Headphone mute clears the 30 low bits of register 229.
    QTest::newRow("headphone-mute on") << "headphone-mute"
                                       << "on" << QVariant(true) << 229u << 0x3FFFFFFFu << 0u;
    QTest::newRow("sidetone on") << "sidetone"
                                 << "on" << QVariant(true) << 29u << 0x80000000u << 0x80000000u;
    QTest::newRow("stereo on") << "stereo"
                               << "on" << QVariant(true) << 92u << 0x80000000u << 0x80000000u;
    // stereo-value lands in the low byte of register 92, next to the stereo switch at bit 31.
    QTest::newRow("stereo-value -12") << "stereo-value"
                                      << "-12" << QVariant(-12.0) << 92u << 0xFFu << 0xE8u;
}

void tst_AdapterService::classicSettingSetAndReadBack()
{
    QFETCH(QString, name);
    QFETCH(QString, value);
    QFETCH(QVariant, readBack);
    QFETCH(uint, item);
    QFETCH(uint, mask);
    QFETCH(uint, bits);
    // The old rig goes first because its bus teardown disconnects the named connections. If the
    // new rig were built first, connectToBus would hand back the old connection under the same
    // name, still on the old daemon.
    m_rig.reset();
    m_rig = std::make_unique<BusRig>(QStringLiteral("K7"));
    QVERIFY(m_rig->published);
    QTRY_VERIFY_WITH_TIMEOUT(m_rig->ready(), 20000);
    // The K7 frame does not publish Echo, so the Get call fails and property() gives an invalid
    // QVariant.
    QVERIFY(!m_rig->property(QStringLiteral("Echo")).isValid());
    const QDBusMessage reply
        = m_rig->call(QStringLiteral("SetSetting"), { name, dbusValue(value) });
    QCOMPARE(errorOf(reply), QString());
    QCOMPARE(m_rig->sim.registerValue(item) & mask, bits);
    const SettingSpec *spec = SettingTable::find(QStringLiteral("K7"), name);
    QVERIFY(spec);
    QCOMPARE(m_rig->property(QLatin1String(spec->property)), readBack);
    // echo is a K8 setting, so on the K7 frame it is refused as BadInput.
    QCOMPARE(errorOf(m_rig->call(QStringLiteral("SetSetting"),
                 { QStringLiteral("echo"), dbusValue(QStringLiteral("on")) })),
        BusNames::error("BadInput"));
}

void tst_AdapterService::badInputIsRefusedAndNothingWritten_data()
{
    QTest::addColumn<QString>("method");
    QTest::addColumn<QVariantList>("args");
    QTest::addColumn<QString>("error");
    // says is a piece of text that the error message must contain, so each case also checks that
    // the message explains the refusal.
    QTest::addColumn<QString>("says");

    const QString bad = BusNames::error("BadInput");
    // Unlike dbusValue, this wraps the raw QVariant, so ints, doubles, bools and NaN reach the
    // service with their own D-Bus types.
    auto set = [](const char *n, const QVariant &v) {
        return QVariantList { QString::fromLatin1(n), QVariant::fromValue(QDBusVariant(v)) };
    };
    // An unknown name is answered with the names the model does have.
    QTest::newRow("unknown name") << "SetSetting" << set("loudness", 3) << bad
                                  << "it has: mic-mute, mic-volume";
    QTest::newRow("classic-only name")
        << "SetSetting" << set("headphone-volume", 0) << bad << "has no setting";
    // 12 dB is the top of the range, so 12.5 is one step too high.
    QTest::newRow("above range") << "SetSetting" << set("mic-volume", 12.5) << bad
                                 << "-50.5 to 12 dB in steps of 0.5";
    QTest::newRow("below range") << "SetSetting" << set("voice-ratio", 49) << bad << "50 to 150";
    // As a string, "-12.3" parses but falls off the 0.5 dB grid.
    QTest::newRow("off the step") << "SetSetting" << set("mic-volume", "-12.3") << bad
                                  << "steps of 0.5";
    // 7 is odd, and the delay moves in steps of 2.
    QTest::newRow("odd delay") << "SetSetting" << set("echo-delay", 7) << bad << "steps of 2";
    QTest::newRow("not a number") << "SetSetting" << set("echo-level", "loud") << bad << "0 to 255";
    // NaN fails every range comparison, so it must be refused on its own terms and not slip
    // through as in range.
    QTest::newRow("NaN") << "SetSetting" << set("echo-level", qQNaN()) << bad << "0 to 255";
    QTest::newRow("number for a switch") << "SetSetting" << set("echo", 5) << bad << "on or off";
    QTest::newRow("bool for a number")
        << "SetSetting" << set("echo-level", true) << bad << "0 to 255";
    // A single argument cannot match (sv), so the refusal carries the standard InvalidArgs name
    // instead of BadInput.
    QTest::newRow("wrong signature") << "SetSetting" << QVariantList { QStringLiteral("echo") }
                                     << "org.freedesktop.DBus.Error.InvalidArgs"
                                     << "takes (sv)";
    // SetBand takes the band index and a map of only the fields to change.
    auto band = [](int b, const char *key, const QVariant &v) {
        return QVariantList { b, QVariantMap { { QString::fromLatin1(key), v } } };
    };
    // There are five bands, numbered 0 to 4, so 5 is the first index past the end.
    QTest::newRow("band 5 of five") << "SetBand" << band(5, "gain", 1) << bad << "bands 0 to 4";
    QTest::newRow("band -1") << "SetBand" << band(-1, "gain", 1) << bad << "bands 0 to 4";
    QTest::newRow("gain above") << "SetBand" << band(2, "gain", 12.5) << bad << "-12 to 12 dB";
    QTest::newRow("q below") << "SetBand" << band(2, "q", 0.1) << bad << "0.19 to 12";
    // Each band has its own frequency span, and 5000 Hz for band 0 lies in a later band's span.
    QTest::newRow("freq into the next band") << "SetBand" << band(0, "freq", 5000) << bad << "Hz";
    QTest::newRow("type the band lacks")
        << "SetBand" << band(1, "type", "HS") << bad << "offers Bell";
    QTest::newRow("unknown field") << "SetBand" << band(1, "width", 2) << bad << "no field";
    QTest::newRow("unknown preset") << "UsePreset" << QVariantList { QStringLiteral("Nope") } << bad
                                    << "Custom1, Custom2, Custom3";
    // The settings file is fresh, so no preset has been saved yet.
    QTest::newRow("unsaved preset")
        << "UsePreset" << QVariantList { QStringLiteral("Custom2") } << bad << "never been saved";
    // A name that another preset already holds cannot be reused.
    QTest::newRow("rename onto another")
        << "RenamePreset" << QVariantList { QStringLiteral("Custom1"), QStringLiteral("Custom2") }
        << bad << "held by another preset";
}

void tst_AdapterService::badInputIsRefusedAndNothingWritten()
{
    QFETCH(QString, method);
    QFETCH(QVariantList, args);
    QFETCH(QString, error);
    QFETCH(QString, says);
    // Clearing the log first means writesSent counts only what this one call sent.
    m_rig->sim.clearRequests();
    const QDBusMessage reply = m_rig->call(method, args);
    QCOMPARE(errorOf(reply), error);
    QVERIFY2(reply.errorMessage().contains(says), qPrintable(reply.errorMessage()));
    // Both counts must be zero: nothing may be queued on the link and nothing sent to the adapter,
    // so refusal happens before any write.
    QCOMPARE(m_rig->device()->pendingWriteCount(), 0);
    QCOMPARE(m_rig->writesSent(), 0);
}

void tst_AdapterService::refusedWriteIsReportedAsRefused()
{
    // Refused for good: a refusal a later try overcomes is answered as done.
    m_rig->sim.setWriteStatus(2);
    const QDBusMessage reply = m_rig->call(QStringLiteral("SetSetting"),
        { QStringLiteral("echo-level"), dbusValue(QStringLiteral("9")) });
    // With every write answered by status 2, the call ends with the Refused error name.
    QCOMPARE(errorOf(reply), BusNames::error("Refused"));
    m_rig->sim.setWriteStatus(3);
    // Only the first write is refused, and the link's retry then gets through.
    m_rig->sim.refuseNextWrites(1);
    QCOMPARE(errorOf(m_rig->call(QStringLiteral("SetSetting"),
                 { QStringLiteral("echo-level"), dbusValue(QStringLiteral("10")) })),
        QString());
    // The low byte of register 87 holds 10, the value from the second call.
    QCOMPARE(m_rig->sim.registerValue(87) & 0xFF, 10u);
}

void tst_AdapterService::bandSetAndRead()
{
    const QVariantMap fields { { QStringLiteral("enabled"), true },
        { QStringLiteral("gain"), -3.5 }, { QStringLiteral("q"), 2.0 },
        { QStringLiteral("freq"), 130 } };
    // The reply is only checked for success here. The registers below show how the fields were
    // packed.
    QCOMPARE(errorOf(m_rig->call(QStringLiteral("SetBand"), { 2, fields })), QString());
    // Band 2 of the five-band bank: gain/Q in 168, frequency in 169.
    QCOMPARE(m_rig->sim.registerValue(168), (quint32(quint16(-35)) << 16) | 2000u);
    // The expected values put the gain in tenths of a dB in the high half of 168 (-3.5 as -35) and
    // Q in thousandths in the low half (2.0 as 2000). Register 169 holds the frequency in tenths
    // of a Hz (130 as 1300) and the enable flag in bit 31.
    QCOMPARE(m_rig->sim.registerValue(169) & 0x800FFFFFu, 0x80000000u | 1300u);

    // An aa{sv} property arrives as an undecoded QDBusArgument, which is then streamed into a list
    // of maps.
    const QDBusArgument arg
        = m_rig->property(QStringLiteral("EqualizerBands")).value<QDBusArgument>();
    QList<QVariantMap> bands;
    arg >> bands;
    QCOMPARE(bands.size(), 5);
    QCOMPARE(bands[2].value(QStringLiteral("gain")).toDouble(), -3.5);
    QCOMPARE(bands[2].value(QStringLiteral("freq")).toDouble(), 130.0);
    // The type was not set by the call, so this is band 2's own type, Bell.
    QCOMPARE(bands[2].value(QStringLiteral("type")).toString(), QStringLiteral("Bell"));
    QVERIFY(bands[2].value(QStringLiteral("enabled")).toBool());
}

// Whatever changes a value (the adapter itself, a script, the window), it is
// announced once.
void tst_AdapterService::oneAnnouncementPerChange()
{
    // The log is made before any change, so each count starts at zero.
    ChangeLog log(m_rig->bus.client());
    // The adapter itself.
    m_rig->sim.setRegisterValue(Register::EchoLevel, 42);
    // The simulator's register change becomes visible at the next poll, so the count is retried
    // until it arrives.
    QTRY_COMPARE(log.count(QStringLiteral("EchoLevel")), 1);
    QCOMPARE(log.last(QStringLiteral("EchoLevel")).toDouble(), 42.0);
    // A script.
    QCOMPARE(errorOf(m_rig->call(QStringLiteral("SetSetting"),
                 { QStringLiteral("voice-ratio"), dbusValue(QStringLiteral("120")) })),
        QString());
    QTRY_COMPARE(log.count(QStringLiteral("VoiceRatio")), 1);
    // The window: the voice switch, which also makes the frame follow.
    auto *voice = FORM_CHILD(SwitchButton, m_rig->window, QStringLiteral("vcSwBtn"));
    // BusRig switched voice on (bit 15 of its start value), so the switch starts on and turning it
    // off is a real change.
    QVERIFY(voice && voice->state());
    voice->setState(false, true);
    QTRY_COMPARE(log.count(QStringLiteral("Voice")), 1);
    QCOMPARE(log.last(QStringLiteral("Voice")).toBool(), false);
    // Several polls later, still once each; a value set to what it is is
    // no change.
    QCOMPARE(errorOf(m_rig->call(QStringLiteral("SetSetting"),
                 { QStringLiteral("voice-ratio"), dbusValue(QStringLiteral("120")) })),
        QString());
    // The wait leaves time for more polls, which must not announce the same values again.
    QTest::qWait(200);
    QCOMPARE(log.count(QStringLiteral("EchoLevel")), 1);
    QCOMPARE(log.count(QStringLiteral("VoiceRatio")), 1);
    QCOMPARE(log.count(QStringLiteral("Voice")), 1);
    // Mic volume never changed, so it must never be announced.
    QCOMPARE(log.count(QStringLiteral("MicVolume")), 0);
}

// The window's switch and a script share one microphone switch: what one
// muted, the other brings back at the level it had.
void tst_AdapterService::unmuteBringsBackTheWindowsLevel()
{
    // The level is set over the bus first, so the window's slider follows a value it did not set
    // itself.
    QCOMPARE(errorOf(m_rig->call(QStringLiteral("SetSetting"),
                 { QStringLiteral("mic-volume"), dbusValue(QStringLiteral("-12.5")) })),
        QString());
    auto *sw = FORM_CHILD(SwitchButton, m_rig->window, QStringLiteral("micSwBtn"));
    auto *slider = FORM_CHILD(QSlider, m_rig->window, QStringLiteral("micSlider"));
    // The slider counts half-dB steps, so -12.5 dB shows as -25.
    QTRY_COMPARE(slider->value(), -25);
    sw->setState(false, true);
    // Switching off in the window puts the mute value 1 into the shared field.
    QTRY_COMPARE(m_rig->sim.registerValue(26) & 0x7F000000u, 1u << 24);
    QTRY_COMPARE(m_rig->property(QStringLiteral("MicMute")), QVariant(true));

    QCOMPARE(errorOf(m_rig->call(QStringLiteral("SetSetting"),
                 { QStringLiteral("mic-mute"), dbusValue(QStringLiteral("off")) })),
        QString());
    // Unmuting over the bus restores 78, the -12.5 dB level, and not some default level.
    QCOMPARE(m_rig->sim.registerValue(26) & 0x7F000000u, 78u << 24);
    QTRY_VERIFY(sw->state());
    QVERIFY(slider->isEnabled());
    // The slider keeps its place through the mute and unmute.
    QCOMPARE(slider->value(), -25);
}

void tst_AdapterService::presetSavedOverTheBusIsUsableInTheWindow()
{
    ChangeLog log(m_rig->bus.client());
    // Renaming Custom2 to Night keeps its position in the list, as the check of Presets shows.
    QCOMPARE(errorOf(m_rig->call(QStringLiteral("RenamePreset"),
                 { QStringLiteral("Custom2"), QStringLiteral("Night") })),
        QString());
    QCOMPARE(errorOf(m_rig->call(QStringLiteral("SetSetting"),
                 { QStringLiteral("echo-level"), dbusValue(QStringLiteral("30")) })),
        QString());
    // Night is saved with echo-level 30.
    QCOMPARE(
        errorOf(m_rig->call(QStringLiteral("SavePreset"), { QStringLiteral("Night") })), QString());
    SystemFrame *bar = m_rig->window->currentPresetFrame();
    QVERIFY(bar->storedPresetIds().contains(QStringLiteral("Night")));
    QCOMPARE(m_rig->property(QStringLiteral("CurrentPreset")).toString(), QStringLiteral("Night"));
    QCOMPARE(m_rig->property(QStringLiteral("Presets")).toStringList(),
        (QStringList {
            QStringLiteral("Custom1"), QStringLiteral("Night"), QStringLiteral("Custom3") }));
    // At least once, because both the rename and the save may each announce CurrentPreset.
    QTRY_VERIFY(log.count(QStringLiteral("CurrentPreset")) >= 1);

    QCOMPARE(errorOf(m_rig->call(QStringLiteral("SetSetting"),
                 { QStringLiteral("echo-level"), dbusValue(QStringLiteral("200")) })),
        QString());
    QCOMPARE(
        errorOf(m_rig->call(QStringLiteral("UsePreset"), { QStringLiteral("Night") })), QString());
    // UsePreset wrote back the saved 30 over the 200 set just before.
    QCOMPARE(m_rig->sim.registerValue(Register::EchoLevel) & 0xFF, 30u);
}

void tst_AdapterService::activateShowsTheWindow()
{
    // The window is hidden first so that the call has something to change.
    m_rig->window->hide();
    QCOMPARE(errorOf(m_rig->call(QStringLiteral("Activate"))), QString());
    QVERIFY(m_rig->window->isVisible());
}

// With the window hidden and nobody on the bus the link polls at the quiet
// pace. A client that reads gets a poll at once and counts as listening (it
// may follow PropertiesChanged) until it leaves the bus. Both pauses are far
// longer than the test, so a poll seen here is one the read asked for.
void tst_AdapterService::quietUntilAClientAsks()
{
    // A day-long pause means no timed poll falls inside the test, so any read seen later was asked
    // for.
    Device *device = m_rig->device();
    device->setIdlePause(24 * 3600 * 1000);
    device->setQuietPause(24 * 3600 * 1000);
    m_rig->window->show();
    m_rig->window->hide();
    // Hidden with no client listening, the link must drop to the quiet pace.
    QTRY_COMPARE(device->pollPace(), Device::PollPace::Quiet);
    auto reads = [this] {
        int n = 0;
        for (const SimulatedDevice::Request &r : m_rig->sim.requests())
            n += r.command == Command::Read;
        return n;
    };
    int last = -1;
    // The read count must be the same on two tries in a row, meaning reads have settled. last
    // starts at -1, so the first try never passes.
    QTRY_VERIFY([&] {
        const int now = reads();
        return std::exchange(last, now) == now;
    }());

    // This Get goes over the client connection. 100 is the echo level BusRig set at start.
    QCOMPARE(m_rig->property(QStringLiteral("EchoLevel")).toDouble(), 100.0);
    QTRY_COMPARE(device->pollPace(), Device::PollPace::Live);
    // The read asked for a poll, so the adapter saw at least one more read.
    QTRY_VERIFY(reads() > last);
    // Once the client's name leaves the bus it no longer counts as listening, and the pace falls
    // back.
    QDBusConnection::disconnectFromBus(QStringLiteral("veltrix-test-client"));
    QTRY_COMPARE(device->pollPace(), Device::PollPace::Quiet);
}

QTEST_MAIN(tst_AdapterService)
#include "tst_adapterservice.moc"
