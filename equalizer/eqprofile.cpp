/*
 * Reads equalizer profiles in two text forms and turns them into a target curve. parseEqProfile
 * chooses a parser by file extension, otherwise by whether the first line mentions "frequency".
 * parseApoProfile collects preamp and filter lines into a filter list and notes each line it
 * skips, while parseCsvProfile interpolates a frequency/gain table onto the frequency grid.
 * eqProfileTarget then returns either the stored curve or the summed ideal responses of the
 * enabled filters, and exportApoProfile writes bands back as filter lines. A failure carries the
 * line it stopped at, or 0 for the whole file.
 */
#include "equalizer/eqprofile.h"

#include "equalizer/eqideal.h"
#include "platform/boundedfile.h"

#include <QCoreApplication>
#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <cmath>

namespace {

// Any non-bell filter that states no Q or bandwidth gets this Q; a shelf with a slope replaces it.
constexpr double ButterworthQ = 0.70710678118654752;
// These limits are checked on APO filters and on every CSV row.
constexpr double LowestFreq = 10.0;
constexpr double HighestFreq = 24000.0;
// Beyond this no profile means what it says, and the maths would overflow.
constexpr double LargestGain = 100.0;

EqProfileResult failure(int line, const QString &why)
{
    EqProfileResult r;
    r.errorLine = line;
    r.error = why;
    return r;
}

// A number written the way these files write them: C locale, finite.
bool toNumber(QString text, double *out)
{
    bool ok = false;
    *out = text.toDouble(&ok);
    return ok && std::isfinite(*out);
}

QString notANumber(const QString &text)
{
    return QCoreApplication::translate("EqProfile", "\"%1\" is not a number").arg(text);
}

QString outsideFrequencies(double freq)
{
    return QCoreApplication::translate("EqProfile", "frequency %1 Hz is outside 10 Hz to 24 kHz")
        .arg(freq);
}

// Lines are split only on '\n'. The '\r' left by CRLF files is removed by the trimming that the
// callers do.
QStringList splitLines(const QByteArray &data)
{
    return QString::fromUtf8(data).split(QLatin1Char('\n'));
}

// Q of a shelf from its slope as the cookbook defines it (S = 1 is the
// steepest shelf that stays monotonic, 12 dB per octave).
bool shelfQFromSlope(double slopeDb, double gain, double *q)
{
    // This is the cookbook relation 1/Q² = (A + 1/A)(1/S − 1) + 2 with S = slope/12. Example: a 12
    // dB slope gives S = 1, so 1/Q² = 2 and Q ≈ 0.707 at any gain. A steep slope combined with a
    // large gain can make 1/Q² zero or negative, and that is refused, as is a slope of 0 or less.
    const double s = slopeDb / 12.0;
    const double a = std::pow(10.0, gain / 40.0);
    const double inverseSquared = (a + 1.0 / a) * (1.0 / s - 1.0) + 2.0;
    if (!(s > 0) || !(inverseSquared > 0))
        return false;
    *q = 1.0 / std::sqrt(inverseSquared);
    return true;
}

// Q of a peak from its bandwidth in octaves.
double qFromBandwidth(double octaves)
{
    // Example: 1 octave gives sinh(0.3466) ≈ 0.3536, so Q ≈ 1.414.
    return 1.0 / (2.0 * std::sinh(std::log(2.0) / 2.0 * octaves));
}

// ok means filter holds a valid filter. unsupported means the type is unknown, so the line is
// skipped instead of failing the file. With neither flag set, why holds the error.
struct FilterLine {
    bool ok = false;
    bool unsupported = false;
    QString why;
    EqProfileFilter filter;
};

FilterLine filterFailure(const QString &why)
{
    FilterLine f;
    f.why = why;
    return f;
}

bool typeFromToken(const QString &token, int *type)
{
    // Tokens are matched case-insensitively, and the plain and suffixed spelling of each type map
    // to the same code.
    static const struct {
        const char *name;
        int type;
    } Types[] = { { "PK", EqBell }, { "PEQ", EqBell }, { "LP", EqLowPass }, { "LPQ", EqLowPass },
        { "HP", EqHighPass }, { "HPQ", EqHighPass }, { "LS", EqLowShelf }, { "LSC", EqLowShelf },
        { "HS", EqHighShelf }, { "HSC", EqHighShelf } };
    for (const auto &t : Types) {
        if (token.compare(QLatin1String(t.name), Qt::CaseInsensitive) == 0) {
            *type = t.type;
            return true;
        }
    }
    return false;
}

// "ON PK Fc 1000 Hz Gain -3.0 dB Q 1.41", the part after "Filter N:".
FilterLine parseFilter(const QStringList &tokens)
{
    FilterLine result;
    EqProfileFilter &f = result.filter;
    // An empty filter body, or a first token that is neither ON nor OFF, fails the file rather
    // than being skipped.
    if (tokens.isEmpty())
        return filterFailure(QCoreApplication::translate("EqProfile", "expected ON or OFF"));
    if (tokens[0].compare(QLatin1String("ON"), Qt::CaseInsensitive) == 0)
        f.enabled = true;
    else if (tokens[0].compare(QLatin1String("OFF"), Qt::CaseInsensitive) == 0)
        f.enabled = false;
    else
        return filterFailure(QCoreApplication::translate("EqProfile", "expected ON or OFF"));
    // A missing or unknown type is not an error: the caller records the line as skipped and reads
    // on.
    if (tokens.size() < 2 || !typeFromToken(tokens[1], &f.type)) {
        result.unsupported = true;
        result.why = QCoreApplication::translate("EqProfile", "filter type %1 is not supported")
                         .arg(tokens.value(1));
        return result;
    }
    const bool shelf = f.type == EqLowShelf || f.type == EqHighShelf;
    const bool pass = f.type == EqLowPass || f.type == EqHighPass;
    int i = 2;
    double slopeDb = 0;
    // A shelf may carry its slope as a single token such as "12dB" directly after the type. It is
    // read only for shelves and only in that position; elsewhere the token fails as unexpected.
    static const QRegularExpression slopePattern(
        QStringLiteral("^([0-9.]+)dB$"), QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch slope = slopePattern.match(tokens.value(i));
    if (shelf && slope.hasMatch()) {
        if (!toNumber(slope.captured(1), &slopeDb))
            return filterFailure(notANumber(tokens[i]));
        ++i;
    }
    bool haveFreq = false, haveGain = false, haveQ = false;
    // Keys may come in any order, each followed by its number. Fc may be followed by "Hz" and Gain
    // by "dB", which are skipped, while Q and BW Oct take no unit. A repeated key overwrites the
    // earlier value.
    while (i < tokens.size()) {
        const QString key = tokens[i].toLower();
        int valueAt = i + 1;
        if (key == QLatin1String("bw")) {
            if (tokens.value(valueAt).compare(QLatin1String("oct"), Qt::CaseInsensitive) != 0)
                return filterFailure(
                    QCoreApplication::translate("EqProfile", "expected \"BW Oct\" and a number"));
            ++valueAt;
        } else if (key != QLatin1String("fc") && key != QLatin1String("gain")
            && key != QLatin1String("q")) {
            return filterFailure(
                QCoreApplication::translate("EqProfile", "unexpected \"%1\"").arg(tokens[i]));
        }
        double value = 0;
        if (valueAt >= tokens.size() || !toNumber(tokens[valueAt], &value))
            return filterFailure(notANumber(tokens.value(valueAt)));
        i = valueAt + 1;
        const QString unit = tokens.value(i).toLower();
        if (key == QLatin1String("fc")) {
            f.freq = value;
            haveFreq = true;
            if (unit == QLatin1String("hz"))
                ++i;
        } else if (key == QLatin1String("gain")) {
            f.gain = value;
            haveGain = true;
            if (unit == QLatin1String("db"))
                ++i;
        } else if (key == QLatin1String("q")) {
            f.q = value;
            haveQ = true;
        } else {
            f.q = value > 0 ? qFromBandwidth(value) : 0;
            haveQ = true;
        }
    }
    if (!haveFreq)
        return filterFailure(QCoreApplication::translate("EqProfile", "no \"Fc\""));
    if (f.freq < LowestFreq || f.freq > HighestFreq)
        return filterFailure(outsideFrequencies(f.freq));
    if (!pass && !haveGain)
        return filterFailure(QCoreApplication::translate("EqProfile", "no \"Gain\""));
    if (std::fabs(f.gain) > LargestGain)
        return filterFailure(
            QCoreApplication::translate("EqProfile", "gain %1 dB is beyond ±100 dB").arg(f.gain));
    if (f.type == EqBell && !haveQ)
        return filterFailure(QCoreApplication::translate("EqProfile", "no \"Q\""));
    // Without a Q, a filter gets Butterworth, unless a shelf gave a positive slope. Example: a 6
    // dB slope at +6 dB gives S = 0.5 and A ≈ 1.413, so 1/Q² ≈ 2.12 × 1 + 2 = 4.12 and Q ≈ 0.49.
    if (!haveQ) {
        f.q = ButterworthQ;
        if (shelf && slopeDb > 0 && !shelfQFromSlope(slopeDb, f.gain, &f.q))
            return filterFailure(
                QCoreApplication::translate("EqProfile", "slope %1 dB is too steep for a shelf")
                    .arg(slopeDb));
    }
    // This rejects a written Q of 0 or less, and also a BW Oct of 0 or less, which set Q to 0
    // above.
    if (!(f.q > 0) || !std::isfinite(f.q))
        return filterFailure(QCoreApplication::translate("EqProfile", "Q must be above 0"));
    // A pass filter's gain ends as EqPassBandGain whether or not one was read, though a read gain
    // was still checked against ±100 dB above.
    if (pass)
        f.gain = EqPassBandGain;
    result.ok = true;
    return result;
}

// Text after "Name:" split on white space.
QStringList fieldsAfterColon(const QString &line)
{
    // The result is everything after the first colon. Callers only pass lines they matched on a
    // colon.
    static const QRegularExpression space(QStringLiteral("\\s+"));
    return line.mid(line.indexOf(QLatin1Char(':')) + 1).split(space, Qt::SkipEmptyParts);
}

// Linear in log-frequency between the CSV's points, the end values beyond them.
QVector<double> curveOnGrid(const QVector<double> &freqs, const QVector<double> &values)
{
    // freqs must be non-empty and strictly rising, which parseCsvProfile guarantees. lower_bound
    // finds the first point at or above f. Example: between 100 Hz at 0 dB and 1000 Hz at +6 dB, a
    // grid point at 316 Hz gives t ≈ 0.5 and about +3 dB.
    const QVector<double> grid = buildFrequencyGrid();
    QVector<double> curve(grid.size());
    for (int k = 0; k < grid.size(); ++k) {
        const double f = grid[k];
        const auto upper = std::lower_bound(freqs.begin(), freqs.end(), f);
        if (upper == freqs.begin()) {
            curve[k] = values.first();
        } else if (upper == freqs.end()) {
            curve[k] = values.last();
        } else {
            const int j = int(upper - freqs.begin());
            const double t = std::log(f / freqs[j - 1]) / std::log(freqs[j] / freqs[j - 1]);
            curve[k] = values[j - 1] + t * (values[j] - values[j - 1]);
        }
    }
    return curve;
}

bool isFlat(const EqBandState &band)
{
    // The band counts as flat when its fixed-point design gives c0 equal to 1 << 24 for shelves,
    // or 1 << 28 for other types, with c1 to c4 all zero. A band whose rounded settings give
    // exactly these values is exported as OFF.
    const BiquadParams p = bandParams(band);
    BiquadCoeffs c;
    designBiquad(p, &c);
    const qint32 one = p.type == EqLowShelf || p.type == EqHighShelf ? 1 << 24 : 1 << 28;
    return c.c0 == one && c.c1 == 0 && c.c2 == 0 && c.c3 == 0 && c.c4 == 0;
}

} // namespace

QString EqProfileResult::errorText() const
{
    // An errorLine of 0 or less marks a whole-file error, which is shown without a line prefix.
    if (errorLine <= 0)
        return error;
    return QCoreApplication::translate("EqProfile", "line %1: %2").arg(errorLine).arg(error);
}

EqProfileResult parseApoProfile(const QByteArray &text)
{
    // The size is checked here as well, so a buffer passed in directly, and not through
    // readEqProfile, is also refused.
    if (text.size() > EqProfileMaxBytes)
        return failure(
            0, QCoreApplication::translate("EqProfile", "the file is larger than 1 MiB"));
    // This matches "Filter:", "Filter 3:" or "filter3:" in any case. The number is not read, so
    // filters keep their file order.
    static const QRegularExpression filterStart(
        QStringLiteral("^filter\\s*[0-9]*\\s*:"), QRegularExpression::CaseInsensitiveOption);
    EqProfileResult result;
    EqProfile &profile = result.profile;
    bool usable = false;
    const QStringList lines = splitLines(text);
    for (int n = 0; n < lines.size(); ++n) {
        const int lineNo = n + 1;
        const QString line = lines[n].trimmed();
        if (line.isEmpty())
            continue;
        // Comments and unrecognised lines are noted in skipped and are not errors. Only a bad
        // preamp line or a bad filter line fails the whole file.
        if (line.startsWith(QLatin1Char('#'))) {
            profile.skipped.append({ lineNo, QCoreApplication::translate("EqProfile", "comment") });
        } else if (line.startsWith(QLatin1String("preamp:"), Qt::CaseInsensitive)) {
            const QStringList fields = fieldsAfterColon(line);
            double db = 0;
            if (fields.isEmpty() || !toNumber(fields[0], &db))
                return failure(lineNo, notANumber(fields.value(0)));
            if (std::fabs(db) > LargestGain)
                return failure(lineNo,
                    QCoreApplication::translate("EqProfile", "gain %1 dB is beyond ±100 dB")
                        .arg(db));
            // Several Preamp lines add up: -3 and -2 give -5 dB.
            profile.preamp += db;
            usable = true;
        } else if (filterStart.match(line).hasMatch()) {
            const FilterLine f = parseFilter(fieldsAfterColon(line));
            if (f.unsupported) {
                profile.skipped.append({ lineNo, f.why });
                continue;
            }
            if (!f.ok)
                return failure(lineNo, f.why);
            profile.filters.append(f.filter);
            // The source line number stays with the filter so later messages can name it.
            profile.filters.last().line = lineNo;
            usable = true;
        } else {
            profile.skipped.append(
                { lineNo, QCoreApplication::translate("EqProfile", "not a filter line") });
        }
    }
    // A file made only of comments, skipped types or unknown lines fails here. A file with only a
    // Preamp line passes, with no filters.
    if (!usable)
        return failure(0, QCoreApplication::translate("EqProfile", "no filter line"));
    result.ok = true;
    return result;
}

EqProfileResult parseCsvProfile(const QByteArray &text)
{
    if (text.size() > EqProfileMaxBytes)
        return failure(
            0, QCoreApplication::translate("EqProfile", "the file is larger than 1 MiB"));
    const QStringList lines = splitLines(text);
    int n = 0;
    while (n < lines.size() && lines[n].trimmed().isEmpty())
        ++n;
    if (n == lines.size())
        return failure(0, QCoreApplication::translate("EqProfile", "no usable line"));
    const int headerLine = n + 1;
    // The header decides the separator for every row: a tab anywhere in it means tab-separated,
    // otherwise commas are used.
    const QChar separator
        = lines[n].contains(QLatin1Char('\t')) ? QLatin1Char('\t') : QLatin1Char(',');
    QStringList header = lines[n].split(separator);
    for (QString &name : header)
        name = name.trimmed().toLower();
    const int freqColumn = header.indexOf(QStringLiteral("frequency"));
    if (freqColumn < 0)
        return failure(
            headerLine, QCoreApplication::translate("EqProfile", "no \"frequency\" column"));
    const int eqColumn = header.indexOf(QStringLiteral("equalization"));
    const int rawColumn = header.indexOf(QStringLiteral("raw"));
    const int targetColumn = header.indexOf(QStringLiteral("target"));
    // The curve is one column, or target minus raw (subtracted with weight -1).
    int plus = -1, minus = -1;
    if (eqColumn >= 0) {
        plus = eqColumn;
    } else if (rawColumn >= 0 && targetColumn >= 0) {
        plus = targetColumn;
        minus = rawColumn;
    } else if (header.size() == 2) {
        // With exactly two columns, the value is whichever column is not frequency: a freqColumn
        // of 0 gives column 1, and 1 gives column 0.
        plus = 1 - freqColumn;
    } else {
        return failure(headerLine,
            QCoreApplication::translate("EqProfile",
                "expected an \"equalization\" column, \"raw\" and \"target\", or one column "
                "beside \"frequency\""));
    }

    QVector<double> freqs, values;
    for (++n; n < lines.size(); ++n) {
        const int lineNo = n + 1;
        if (lines[n].trimmed().isEmpty())
            continue;
        const QStringList cells = lines[n].split(separator);
        double f = 0, v = 0, w = 0;
        // The loop reads frequency, then the plus column, then the minus column when there is one.
        // A missing cell reads as empty and fails as not a number. w stays 0 without a minus
        // column, so value = v.
        for (int column : { freqColumn, plus, minus }) {
            if (column < 0)
                continue;
            const QString cell = cells.value(column).trimmed();
            double *out = column == freqColumn ? &f : column == plus ? &v : &w;
            if (!toNumber(cell, out))
                return failure(lineNo, notANumber(cell));
        }
        if (f < LowestFreq || f > HighestFreq)
            return failure(lineNo, outsideFrequencies(f));
        // Rows must rise strictly because curveOnGrid divides by log(freqs[j] / freqs[j-1]), and
        // an equal pair would make that log(1) = 0.
        if (!freqs.isEmpty() && f <= freqs.last())
            return failure(lineNo,
                QCoreApplication::translate(
                    "EqProfile", "frequency %1 Hz is not above the line before")
                    .arg(f));
        // Example with raw and target columns: a target of 2 dB and a raw of 5 dB give -3 dB.
        const double value = v - w;
        if (std::fabs(value) > LargestGain)
            return failure(lineNo,
                QCoreApplication::translate("EqProfile", "gain %1 dB is beyond ±100 dB")
                    .arg(value));
        freqs.append(f);
        values.append(value);
    }
    // A header with no data rows fails here.
    if (freqs.isEmpty())
        return failure(0, QCoreApplication::translate("EqProfile", "no usable line"));
    EqProfileResult result;
    result.ok = true;
    result.profile.kind = EqProfile::Kind::Curve;
    result.profile.curve = curveOnGrid(freqs, values);
    return result;
}

EqProfileResult parseEqProfile(const QByteArray &data, const QString &fileName)
{
    // The extension decides first, case-insensitively. Otherwise the code reads the first
    // non-blank line within the first 256 bytes: if it mentions "frequency" the data is CSV, and
    // anything else is tried as APO text.
    if (fileName.endsWith(QLatin1String(".csv"), Qt::CaseInsensitive))
        return parseCsvProfile(data);
    if (fileName.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive))
        return parseApoProfile(data);
    const QString start = QString::fromUtf8(data.left(256)).trimmed();
    const QString firstLine = start.section(QLatin1Char('\n'), 0, 0);
    if (firstLine.contains(QLatin1String("frequency"), Qt::CaseInsensitive))
        return parseCsvProfile(data);
    return parseApoProfile(data);
}

EqProfileResult readEqProfile(const QString &path)
{
    const BoundedFile::Result file = BoundedFile::read(path, EqProfileMaxBytes);
    // TooLarge gets the same message the parsers give for oversized data. Any other status that is
    // not Read passes on the reader's own reason.
    if (file.status == BoundedFile::Status::TooLarge)
        return failure(
            0, QCoreApplication::translate("EqProfile", "the file is larger than 1 MiB"));
    if (file.status != BoundedFile::Status::Read)
        return failure(0, file.reason);
    return parseEqProfile(file.data, path);
}

QVector<double> eqProfileTarget(const EqProfile &profile)
{
    // A curve profile is returned as it is. For a filter profile, the Preamp value is not added,
    // disabled filters add nothing, and a profile with no enabled filter gives 0 dB everywhere.
    if (profile.kind == EqProfile::Kind::Curve)
        return profile.curve;
    const QVector<double> grid = buildFrequencyGrid();
    QVector<double> curve(grid.size(), 0.0);
    for (const EqProfileFilter &f : profile.filters) {
        if (f.enabled)
            addIdealResponse({ f.type, f.freq, f.gain, f.q }, grid, EqSampleRate, curve.data());
    }
    return curve;
}

QString exportApoProfile(const QVector<EqBandState> &bands, double peakDb)
{
    // Preamp is the negated peak to one decimal when the peak is above 0 dB, otherwise 0. Example:
    // a peak of 2.34 dB writes "Preamp: -2.3 dB".
    QString text = QStringLiteral("Preamp: %1 dB\n")
                       .arg(QString::number(peakDb > 0 ? -peakDb : 0.0, 'f', 1));
    for (int b = 0; b < bands.size(); ++b) {
        const EqBandState &band = bands[b];
        // A band is written ON only when it is enabled and not flat by isFlat. Frequency is
        // written as a whole number, Q with two decimals and gain with one.
        const bool on = band.enabled && !isFlat(band);
        const QString state = on ? QStringLiteral("ON") : QStringLiteral("OFF");
        const QString freq = QString::number(int(band.freq));
        const QString q = QString::number(band.q, 'f', 2);
        QString line;
        // Pass filters are written as LPQ or HPQ with no gain. Every other type code, including
        // unknown ones, is written with a gain as LSC, HSC or PK.
        switch (band.type) {
        case EqLowPass:
        case EqHighPass:
            line = QStringLiteral("%1 %2 Fc %3 Hz Q %4")
                       .arg(state, band.type == EqLowPass ? "LPQ" : "HPQ", freq, q);
            break;
        default:
            line = QStringLiteral("%1 %2 Fc %3 Hz Gain %4 dB Q %5")
                       .arg(state,
                           band.type == EqLowShelf        ? QStringLiteral("LSC")
                               : band.type == EqHighShelf ? QStringLiteral("HSC")
                                                          : QStringLiteral("PK"),
                           freq, QString::number(band.gain, 'f', 1), q);
            break;
        }
        // Filters are numbered from 1 in band order, in the "Filter N:" form that parseApoProfile
        // reads back.
        text += QStringLiteral("Filter %1: %2\n").arg(b + 1).arg(line);
    }
    return text;
}
