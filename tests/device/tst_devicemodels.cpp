#include "device/devicemodels.h"
#include "device/registermap.h"

#include <QFile>
#include <QRegularExpression>
#include <QSet>
#include <QtTest>

namespace {
QString readText(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromUtf8(file.readAll());
}

QSet<QString> tableProductIds()
{
    QSet<QString> ids;
    for (const DeviceModel &model : DeviceModels::all()) {
        if (model.productId)
            ids.insert(QStringLiteral("%1").arg(model.productId, 4, 16, QLatin1Char('0')));
    }
    return ids;
}
} // namespace

// The model table is the one home of what differs between models: these
// tests keep the files that cannot read it (the udev rule, the metainfo, the
// README) in step with it, and its look-ups honest.
class tst_DeviceModels : public QObject {
    Q_OBJECT

private slots:
    void lookUps_data();
    void lookUps();
    void codesAndProductIdsAreUnique();
    void udevRuleCoversExactlyTheTable();
    void metainfoOffersTheProgramForEachModel();
    void readmeListsEveryModel();
};

void tst_DeviceModels::lookUps_data()
{
    QTest::addColumn<int>("productId");
    QTest::addColumn<QString>("code"); // empty: no model
    QTest::addColumn<bool>("synchronises");
    QTest::newRow("Kn") << 0x6001 << "Kn" << false;
    QTest::newRow("K8") << 0x6115 << "K8" << true;
    QTest::newRow("unknown id") << 0x6116 << QString() << false;
    // K7 and the default model carry 0: it must never match.
    QTest::newRow("no id") << 0 << QString() << false;
}

void tst_DeviceModels::lookUps()
{
    QFETCH(int, productId);
    QFETCH(QString, code);
    QFETCH(bool, synchronises);
    const DeviceModel *model = DeviceModels::byProductId(quint16(productId));
    if (code.isEmpty()) {
        QVERIFY(!model);
        return;
    }
    QVERIFY(model);
    QCOMPARE(model->codeText(), code);
    QCOMPARE(model->synchronises, synchronises);
    QCOMPARE(DeviceModels::byCode(code), model);
}

void tst_DeviceModels::codesAndProductIdsAreUnique()
{
    QSet<QString> codes;
    QSet<quint16> ids;
    int rows = 0;
    for (const DeviceModel &model : DeviceModels::all()) {
        ++rows;
        QVERIFY2(!codes.contains(model.codeText()), model.code);
        codes.insert(model.codeText());
        QVERIFY2(model.productId == 0 || !ids.contains(model.productId), model.code);
        ids.insert(model.productId);
        if (model.hasControls)
            QVERIFY2(EqBank::bandCount(model.eqBank) > 0, model.code);
    }
    QVERIFY(rows >= 4);
    QCOMPARE(DeviceModels::codes().size(), rows);
    QVERIFY(!DeviceModels::byCode(QStringLiteral("K9")));
    QVERIFY(!DeviceModels::byCode(QString()));
}

void tst_DeviceModels::udevRuleCoversExactlyTheTable()
{
    const QString rule = readText(QStringLiteral(VELTRIX_RULE_FILE));
    QVERIFY(!rule.isEmpty());
    const char *line
        = R"re(^SUBSYSTEM=="hidraw", ATTRS\{idVendor\}=="([0-9a-f]{4})", ATTRS\{idProduct\}=="([0-9a-f]{4})", TAG\+="uaccess"$)re";
    const QRegularExpression hidraw(QString::fromLatin1(line), QRegularExpression::MultilineOption);
    QSet<QString> granted;
    for (auto it = hidraw.globalMatch(rule); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QCOMPARE(m.captured(1).toUShort(nullptr, 16), DeviceId::Vendor);
        granted.insert(m.captured(2));
    }
    QCOMPARE(granted, tableProductIds());
}

// Software centres suggest the program for a plugged-in device through the
// metainfo's modalias lines (USB ids in upper-case hex).
void tst_DeviceModels::metainfoOffersTheProgramForEachModel()
{
    const QString metainfo = readText(QStringLiteral(VELTRIX_METAINFO_FILE));
    QVERIFY(!metainfo.isEmpty());
    const QRegularExpression modalias(
        QStringLiteral("<modalias>usb:v([0-9A-F]{4})p([0-9A-F]{4})\\*</modalias>"));
    QSet<QString> offered;
    for (auto it = modalias.globalMatch(metainfo); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        QCOMPARE(m.captured(1).toUShort(nullptr, 16), DeviceId::Vendor);
        offered.insert(m.captured(2).toLower());
    }
    QCOMPARE(offered, tableProductIds());
}

void tst_DeviceModels::readmeListsEveryModel()
{
    const QString readme = readText(QStringLiteral(VELTRIX_README_FILE));
    // The demo's option list: "    --model A|B|C   explanation".
    const QRegularExpressionMatch option
        = QRegularExpression(QStringLiteral(R"(^\s+--model ([A-Za-z0-9]+(\|[A-Za-z0-9]+)+)\s)"),
            QRegularExpression::MultilineOption)
              .match(readme);
    QVERIFY(option.hasMatch());
    const QStringList listed = option.captured(1).split(QLatin1Char('|'));
    const QStringList codes = DeviceModels::codes();
    QCOMPARE(
        QSet<QString>(listed.cbegin(), listed.cend()), QSet<QString>(codes.cbegin(), codes.cend()));
    for (const QString &id : tableProductIds())
        QVERIFY2(readme.contains(QStringLiteral("292b:") + id), qPrintable(id));
}

QTEST_GUILESS_MAIN(tst_DeviceModels)
#include "tst_devicemodels.moc"
