/*
 * Command-line front end that parses one command, picks a client and runs that command's handler
 * against it. main looks up the first positional word in a handler table. Each handler either
 * reads properties once for display or sends one change and blocks in waitFor until the reply. The
 * client is the running program over the session bus when it is present, and otherwise a
 * DirectClient on the real adapter or, with --simulate, on a simulated one. Output goes to stdout
 * as text or compact JSON built by CtlOutput, and errors go to stderr with the client's answer
 * code as the exit status.
 */
#include "device/devicemodels.h"
#include "equalizer/eqbank.h"
#include "equalizer/eqfit.h"
#include "equalizer/eqprofile.h"
#include "platform/logcategories.h"
#include "simulator/hiddevice/simulateddevice.h"
#include "tools/ctl/busclient.h"
#include "tools/ctl/directclient.h"
#include "tools/ctl/output.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QJsonDocument>
#include <QTextStream>

#include <algorithm>
#include <cstdio>
#include <memory>

namespace {

const char Usage[] = R"(Commands:
  status [--json]                 model, connection, settings, equalizer, presets
  get NAME [--json]               one setting (kebab-case name), online, model
                                  or current-preset
  set NAME VALUE                  a setting in its unit: set mic-volume -12.5,
                                  set echo on
  eq [--json]                     the equalizer bands (counted from 0)
  eq set BAND [enabled=on|off] [type=Bell|LP|HP|LS|HS] [freq=HZ] [gain=DB] [q=Q]
  eq import FILE                  fit the bands to a parametric profile (Equalizer
                                  APO / AutoEq text) or response CSV, write them
                                  and print the fit's errors
  eq export                       the bands as parametric text
  preset list [--json]            the three presets and the current one
  preset use NAME                 load a saved preset into the adapter
  preset save NAME                store the adapter's settings under a preset
  monitor [--json]                one line per change until interrupted
  auto list [--json]              the automatic presets' rules, numbered from 1
  auto add --program NAME --preset NAME [--trigger running|front|gamemode]
                                  a rule at the end (gamemode needs no program)
  auto remove N                   remove rule N
  auto on|off                     switch automatic presets on or off

Talks to the running program over the session bus; without it, opens the
adapter itself. Exit codes: 0 done, 1 usage or bad value, 2 no adapter,
3 the adapter refused or did not answer.)";

// Flushes each write so that monitor lines reach a pipe as soon as they are printed, not when the
// buffer fills.
void print(const QString &text)
{
    std::fputs(text.toUtf8().constData(), stdout);
    std::fflush(stdout);
}

void printJson(const QJsonObject &object)
{
    std::fputs(QJsonDocument(object).toJson(QJsonDocument::Compact).constData(), stdout);
    std::fputs("\n", stdout);
    std::fflush(stdout);
}

// The answer code is returned unchanged as the exit status, so AdapterClient's codes become the
// process exit codes.
int fail(int code, const QString &message)
{
    std::fprintf(stderr, "veltrix-ctl: %s\n", qPrintable(message));
    return code;
}

int usage(const QString &message)
{
    return fail(AdapterClient::BadInput, message + QStringLiteral(" (see veltrix-ctl --help)"));
}

// Runs one change and waits for its answer.
int waitFor(const std::function<void(const AdapterClient::Reply &)> &change)
{
    AdapterClient::Answer answer;
    bool answered = false;
    // A client may reply before change returns, as DirectClient::automatic does.
    // QCoreApplication::exit then runs with no loop yet and has no effect, so the answered flag
    // skips exec, which would otherwise wait forever. A later reply ends the exec started below.
    change([&](const AdapterClient::Answer &a) {
        answer = a;
        answered = true;
        QCoreApplication::exit(0);
    });
    if (!answered)
        QCoreApplication::exec();
    return answer.code == AdapterClient::Done ? 0 : fail(answer.code, answer.message);
}

// One command's words after the subcommand name, with --json taken out of them and kept as a flag.
struct Invocation {
    QStringList args; // after the subcommand
    bool json = false;
};

// Reads the adapter's properties once and prints them as JSON or as text.
int printProperties(AdapterClient &client, const Invocation &cmd,
    QJsonObject (*json)(const QVariantMap &), QString (*text)(const QVariantMap &))
{
    QVariantMap values;
    AdapterClient::Answer answer;
    if (!client.properties(&values, &answer))
        return fail(answer.code, answer.message);
    if (cmd.json)
        printJson(json(values));
    else
        print(text(values));
    return 0;
}

int status(AdapterClient &client, const Invocation &cmd)
{
    return printProperties(client, cmd, CtlOutput::statusJson, CtlOutput::statusText);
}

int get(AdapterClient &client, const Invocation &cmd)
{
    if (cmd.args.size() != 1)
        return usage(QStringLiteral("get takes one NAME"));
    QVariantMap values;
    AdapterClient::Answer answer;
    if (!client.properties(&values, &answer))
        return fail(answer.code, answer.message);
    const QString model = values.value(QStringLiteral("Model")).toString();
    const QString name = cmd.args.first();
    const QString property = CtlOutput::propertyOf(name, model);
    if (property.isEmpty() || !values.contains(property))
        return fail(AdapterClient::BadInput,
            QStringLiteral("the %1 adapter has no \"%2\" (see veltrix-ctl status)")
                .arg(model.isEmpty() ? QStringLiteral("connected") : model, name));
    if (cmd.json)
        printJson(CtlOutput::valueJson(name, values.value(property), model));
    else
        print(CtlOutput::valueText(name, values.value(property), model) + QLatin1Char('\n'));
    return 0;
}

int set(AdapterClient &client, const Invocation &cmd)
{
    if (cmd.args.size() != 2)
        return usage(QStringLiteral("set takes NAME and VALUE"));
    return waitFor([&](const AdapterClient::Reply &reply) {
        client.setSetting(cmd.args.at(0), cmd.args.at(1), reply);
    });
}

// The adapter's bands as the curve code takes them.
QVector<EqBandState> bandStates(const QVariantList &bands)
{
    // Each band's type text is compared against every filter type from EqBell to EqHighShelf. Text
    // matching none leaves the EqBandState default type, and missing fields read as false or 0.
    QVector<EqBandState> states;
    for (const QVariant &value : bands) {
        const QVariantMap band = value.toMap();
        EqBandState state;
        state.enabled = band.value(QStringLiteral("enabled")).toBool();
        for (int type = EqBell; type <= EqHighShelf; ++type) {
            if (band.value(QStringLiteral("type")).toString() == eqFilterTypeText(type))
                state.type = type;
        }
        state.freq = band.value(QStringLiteral("freq")).toDouble();
        state.gain = band.value(QStringLiteral("gain")).toDouble();
        state.q = band.value(QStringLiteral("q")).toDouble();
        states.append(state);
    }
    return states;
}

int eqExport(AdapterClient &client)
{
    QVariantMap values;
    AdapterClient::Answer answer;
    if (!client.properties(&values, &answer))
        return fail(answer.code, answer.message);
    const QVector<EqBandState> bands
        = bandStates(values.value(QStringLiteral("EqualizerBands")).toList());
    const QVector<double> curve = eqBandsCurve(bands);
    const QVector<double> grid = buildFrequencyGrid();
    // The peak starts at 0, so a curve that only cuts passes 0, while a boost of +4.5 dB anywhere
    // between 20 Hz and 20 kHz passes 4.5. Grid points outside that range are ignored.
    double peak = 0;
    for (int k = 0; k < grid.size(); ++k) {
        if (grid[k] >= 20 && grid[k] <= 20000)
            peak = std::max(peak, curve[k]);
    }
    print(exportApoProfile(bands, peak));
    return 0;
}

// Fits the adapter's bank to the file and writes every band; nothing is
// written when the file cannot be used.
int eqImport(AdapterClient &client, const QString &path)
{
    QVariantMap values;
    AdapterClient::Answer answer;
    if (!client.properties(&values, &answer))
        return fail(answer.code, answer.message);
    // The bank is found only by matching the reported band count against each bank's count; a
    // count matching neither is treated as no equalizer.
    const int count = values.value(QStringLiteral("EqualizerBands")).toList().size();
    // The bank whose band count the adapter reports.
    int bank = -1;
    for (const int candidate : { EqBank::FiveBand, EqBank::TenBand }) {
        if (count == EqBank::bandCount(candidate))
            bank = candidate;
    }
    if (bank < 0)
        return fail(AdapterClient::NoAdapter, QStringLiteral("the adapter has no equalizer"));
    // The file is read and checked before any band is written, so a file that cannot be used
    // leaves the adapter as it was.
    const EqProfileResult read = readEqProfile(path);
    if (!read.ok)
        return fail(AdapterClient::BadInput, QStringLiteral("%1: %2").arg(path, read.errorText()));
    const EqFitResult fit = fitEqProfile(read.profile, bank);
    for (int b = 0; b < fit.bands.size(); ++b) {
        const EqBandState &band = fit.bands[b];
        // Fields go out as the text a user would type with eq set. The frequency is truncated to
        // whole hertz, so 105.7 becomes "105", and gain and Q are rounded to one decimal.
        const QVariantMap fields {
            { QStringLiteral("enabled"),
                band.enabled ? QStringLiteral("on") : QStringLiteral("off") },
            { QStringLiteral("type"), eqFilterTypeText(band.type) },
            { QStringLiteral("freq"), QString::number(int(band.freq)) },
            { QStringLiteral("gain"), QString::number(band.gain, 'f', 1) },
            { QStringLiteral("q"), QString::number(band.q, 'f', 1) },
        };
        // Bands are written one at a time, each awaited. The first failure ends the import with
        // its code and leaves the bands before it written.
        const int code
            = waitFor([&](const AdapterClient::Reply &reply) { client.setBand(b, fields, reply); });
        if (code != 0)
            return code;
    }
    QString text = QStringLiteral("fit: rms %1 dB, max %2 dB (20 Hz to 16 kHz)\n")
                       .arg(fit.rmsError, 0, 'f', 2)
                       .arg(fit.maxError, 0, 'f', 2);
    if (fit.preampNeeded() > 0)
        text += QStringLiteral("the curve rises %1 dB above 0 dB: lower the volume by as much\n")
                    .arg(fit.preampNeeded(), 0, 'f', 1);
    for (const EqFitMiss &miss : fit.misses)
        text += QStringLiteral("not as it stood: line %1: %2\n").arg(miss.line).arg(miss.text);
    for (const EqProfileNote &note : read.profile.skipped)
        text += QStringLiteral("skipped: line %1: %2\n").arg(note.line).arg(note.text);
    print(text);
    return 0;
}

int eq(AdapterClient &client, const Invocation &cmd)
{
    if (cmd.args.isEmpty()) {
        QVariantMap values;
        AdapterClient::Answer answer;
        if (!client.properties(&values, &answer))
            return fail(answer.code, answer.message);
        const QVariantList bands = values.value(QStringLiteral("EqualizerBands")).toList();
        if (cmd.json)
            printJson(CtlOutput::bandsJson(bands));
        else
            print(CtlOutput::bandsText(bands));
        return 0;
    }
    // export and import match only with exact argument counts, so extra words fall through to the
    // usage error below.
    if (cmd.args.first() == QLatin1String("export") && cmd.args.size() == 1)
        return eqExport(client);
    if (cmd.args.first() == QLatin1String("import") && cmd.args.size() == 2)
        return eqImport(client, cmd.args.at(1));
    if (cmd.args.first() != QLatin1String("set") || cmd.args.size() < 2)
        return usage(
            QStringLiteral("eq takes nothing, set BAND [FIELD=VALUE]..., import FILE or export"));
    bool ok = false;
    // Only that BAND is a number is checked here; no range check is made before it goes to
    // setBand.
    const int band = cmd.args.at(1).toInt(&ok);
    if (!ok)
        return usage(QStringLiteral("BAND must be a band number, not \"%1\"").arg(cmd.args.at(1)));
    QVariantMap fields;
    for (const QString &pair : cmd.args.mid(2)) {
        // Splits at the first '=', so a value may itself contain '='. An index of -1 (no '=') or 0
        // (empty field name) is rejected. For "gain=-3.5" the field is "gain" and the value
        // "-3.5"; a field given twice keeps its last value.
        const int eqAt = pair.indexOf(QLatin1Char('='));
        if (eqAt <= 0)
            return usage(QStringLiteral("\"%1\" is not FIELD=VALUE").arg(pair));
        fields.insert(pair.left(eqAt), pair.mid(eqAt + 1));
    }
    return waitFor([&](const AdapterClient::Reply &reply) { client.setBand(band, fields, reply); });
}

int preset(AdapterClient &client, const Invocation &cmd)
{
    const QString action = cmd.args.value(0);
    if (action == QLatin1String("list") && cmd.args.size() == 1)
        return printProperties(client, cmd, CtlOutput::presetsJson, CtlOutput::presetsText);
    // Apart from list, each action needs exactly one NAME, so "preset use" alone or with two names
    // is a usage error.
    if (cmd.args.size() != 2)
        return usage(QStringLiteral("preset takes: list, use NAME or save NAME"));
    if (action == QLatin1String("use"))
        return waitFor([&](const AdapterClient::Reply &r) { client.usePreset(cmd.args.at(1), r); });
    if (action == QLatin1String("save"))
        return waitFor(
            [&](const AdapterClient::Reply &r) { client.savePreset(cmd.args.at(1), r); });
    return usage(QStringLiteral("preset takes: list, use NAME or save NAME"));
}

int automatic(AdapterClient &client, const Invocation &cmd)
{
    const QString action = cmd.args.value(0);
    const QString usageText = QStringLiteral(
        "auto takes: list, add --program NAME --preset NAME [--trigger running|front|gamemode], "
        "remove N, on or off");
    if (action == QLatin1String("list") && cmd.args.size() == 1)
        return printProperties(client, cmd, CtlOutput::rulesJson, CtlOutput::rulesText);
    if ((action == QLatin1String("on") || action == QLatin1String("off")) && cmd.args.size() == 1) {
        const bool on = action == QLatin1String("on");
        return waitFor([&](const AdapterClient::Reply &r) {
            client.automatic(QStringLiteral("SetAutomaticEnabled"), { on }, r);
        });
    }
    if (action == QLatin1String("remove") && cmd.args.size() == 2) {
        bool ok = false;
        // Rules are listed from 1 but removed by index from 0, so "auto remove 2" sends 1.
        const int number = cmd.args.at(1).toInt(&ok);
        if (!ok)
            return usage(QStringLiteral("N must be a rule number, not \"%1\"").arg(cmd.args.at(1)));
        return waitFor([&](const AdapterClient::Reply &r) {
            client.automatic(QStringLiteral("RemoveAutomaticRule"), { number - 1 }, r);
        });
    }
    if (action == QLatin1String("add")) {
        QString program;
        QString preset;
        QString trigger = QStringLiteral("running");
        // Options are read in pairs after "add", in any order. A repeated option keeps its last
        // value, and an option with no value after it, such as a trailing --preset, is a usage
        // error.
        for (int i = 1; i < cmd.args.size(); i += 2) {
            const QString option = cmd.args.at(i);
            if (i + 1 >= cmd.args.size())
                return usage(QStringLiteral("%1 needs a value").arg(option));
            const QString value = cmd.args.at(i + 1);
            if (option == QLatin1String("--program"))
                program = value;
            else if (option == QLatin1String("--preset"))
                preset = value;
            else if (option == QLatin1String("--trigger"))
                trigger = value;
            else
                return usage(QStringLiteral("unknown option \"%1\"; ").arg(option) + usageText);
        }
        // A preset is always required, and a program unless the trigger is gamemode. The trigger
        // text itself is not checked here but by the client it is sent to.
        if (preset.isEmpty() || (program.isEmpty() && trigger != QLatin1String("gamemode")))
            return usage(usageText);
        return waitFor([&](const AdapterClient::Reply &r) {
            client.automatic(QStringLiteral("AddAutomaticRule"), { trigger, program, preset }, r);
        });
    }
    return usage(usageText);
}

int monitor(AdapterClient &client, const Invocation &cmd)
{
    QVariantMap values;
    AdapterClient::Answer answer;
    // The properties are read first for the model code that names each changed property; if either
    // call fails, the command ends with that call's answer.
    if (!client.properties(&values, &answer) || !client.startMonitor(&answer))
        return fail(answer.code, answer.message);
    QString model = values.value(QStringLiteral("Model")).toString();
    // model is captured by reference and lives on this frame while exec runs. A change that
    // carries a new model updates it before any key of that same change is named.
    QObject::connect(&client, &AdapterClient::propertiesChanged, &client,
        [&model, json = cmd.json](const QVariantMap &changed) {
            if (changed.contains(QStringLiteral("Model")))
                model = changed.value(QStringLiteral("Model")).toString();
            for (auto it = changed.cbegin(); it != changed.cend(); ++it) {
                // The automatic presets have their own command (auto list).
                if (CtlOutput::nameOf(it.key(), model).isEmpty())
                    continue;
                print(CtlOutput::changeLine(it.key(), it.value(), model, json) + QLatin1Char('\n'));
            }
        });
    return QCoreApplication::exec();
}

// The subcommand's words with --json taken out wherever it stands: the
// values after the subcommand are positional (set mic-volume -12.5), so
// only this one flag is looked for among them.
Invocation commandOf(const QStringList &words)
{
    Invocation cmd;
    for (const QString &word : words) {
        if (word == QLatin1String("--json"))
            cmd.json = true;
        else
            cmd.args.append(word);
    }
    return cmd;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    // The direct mode's core lines (a settings file it could not use) print
    // as written, not behind a category name.
    Logging::useBareMessages();
    QCoreApplication::setApplicationName(QStringLiteral("veltrix-ctl"));
    QCoreApplication::setApplicationVersion(QStringLiteral(VELTRIX_VERSION));

    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("Reads and changes the Veltrix Gaming Audio adapter's settings.\n\n")
        + QLatin1String(Usage));
    // In this mode every word from the command name on is positional, so a value such as -12.5 is
    // not taken for an option, and a --json after the command is picked out by commandOf. Options
    // before the command are still parsed here.
    parser.setOptionsAfterPositionalArgumentsMode(QCommandLineParser::ParseAsPositionalArguments);
    parser.addHelpOption();
    parser.addVersionOption();
    const QCommandLineOption jsonOption(QStringLiteral("json"),
        QStringLiteral("Print JSON (status, get, eq, preset list, monitor)."));
    const QCommandLineOption simulateOption(QStringLiteral("simulate"),
        QStringLiteral("Work on a simulated adapter of this model (K8 or Kn) instead of the "
                       "running program or the real adapter; for tests and trying things out."),
        QStringLiteral("model"));
    parser.addOption(jsonOption);
    parser.addOption(simulateOption);
    parser.addPositionalArgument(QStringLiteral("command"),
        QStringLiteral("status, get, set, eq, preset, monitor or auto, then its arguments."));
    // parse is used rather than process, so errors return the usage exit code and help and version
    // are handled by hand below.
    if (!parser.parse(QCoreApplication::arguments()))
        return usage(parser.errorText());
    if (parser.isSet(QStringLiteral("help"))) {
        print(parser.helpText());
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        print(QStringLiteral("veltrix-ctl %1\n").arg(QCoreApplication::applicationVersion()));
        return 0;
    }
    const QStringList words = parser.positionalArguments();
    if (words.isEmpty())
        return usage(QStringLiteral("no command given"));
    // --json counts whether it stands before the command, where the parser sees it, or anywhere
    // after it.
    Invocation cmd = commandOf(words.mid(1));
    cmd.json = cmd.json || parser.isSet(jsonOption);
    const QString name = words.first();
    using Handler = int (*)(AdapterClient &, const Invocation &);
    // Names match exactly and case-sensitively. The chosen pointer is compared later to send auto
    // down the rules-only path.
    const QList<QPair<QString, Handler>> handlers { { QStringLiteral("status"), status },
        { QStringLiteral("get"), get }, { QStringLiteral("set"), set },
        { QStringLiteral("eq"), eq }, { QStringLiteral("preset"), preset },
        { QStringLiteral("monitor"), monitor }, { QStringLiteral("auto"), automatic } };
    Handler handler = nullptr;
    for (const auto &entry : handlers) {
        if (entry.first == name)
            handler = entry.second;
    }
    if (!handler)
        return usage(QStringLiteral("unknown command \"%1\"").arg(name));

    // Declared before the client so they are destroyed after it: the DirectClient's Device uses
    // the transport, which must outlive it, and the transport is built on the simulated device.
    std::unique_ptr<SimulatedDevice> simulated;
    std::unique_ptr<SimulatedTransport> transport;
    if (parser.isSet(simulateOption)) {
        // Only a model with a product id of its own can be on the bus.
        const QString model = parser.value(simulateOption);
        const DeviceModel *row = DeviceModels::byCode(model);
        // A model missing from the table, or one with a zero product id, is refused, and the error
        // lists every code that has a product id.
        if (!row || !row->productId) {
            QStringList onTheBus;
            for (const DeviceModel &candidate : DeviceModels::all()) {
                if (candidate.productId)
                    onTheBus.append(candidate.codeText());
            }
            return usage(QStringLiteral("--simulate takes %1, not \"%2\"")
                             .arg(onTheBus.join(QStringLiteral(" or ")), model));
        }
        simulated = std::make_unique<SimulatedDevice>(row->productId);
        transport = std::make_unique<SimulatedTransport>(simulated.get());
    } else {
        // Without --simulate the running program is preferred: when it is on the session bus, the
        // command goes through it and no adapter is opened here.
        const QDBusConnection bus = QDBusConnection::sessionBus();
        if (BusClient::isProgramRunning(bus)) {
            BusClient client(bus);
            return handler(client, cmd);
        }
    }
    // A null transport means hidapi. auto with --simulate still goes through open because the
    // transport is set, so only the real-adapter path skips the scan.
    DirectClient client(transport.get());
    // The rules are the program's configuration: no adapter needed.
    if (handler == automatic && !transport) {
        client.openRules();
        return handler(client, cmd);
    }
    AdapterClient::Answer answer;
    // Every other command needs the adapter found and its settings read once; open's answer code
    // becomes the exit status.
    if (!client.open(&answer))
        return fail(answer.code, answer.message);
    return handler(client, cmd);
}
