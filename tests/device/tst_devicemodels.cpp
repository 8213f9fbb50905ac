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
// tests check that the files filled from it at build time (the udev rule,
// the metainfo) grant and offer exactly its models, and that its look-ups
// are honest.
class tst_DeviceModels : public QObject {
    Q_OBJECT

private slots:
    void lookUps();
    void codesAndProductIdsAreUnique();
    void udevRuleCoversExactlyTheTable();
    void metainfoOffersTheProgramForEachModel();
};

// Every row with a product id is found by it and by its code; any other id
// (also 0, which K7 and the default model carry) finds nothing.
void tst_DeviceModels::lookUps()
{
    int matched = 0;
    for (const DeviceModel &model : DeviceModels::all()) {
        QCOMPARE(DeviceModels::byCode(model.codeText()), &model);
        if (!model.productId)
            continue;
        QCOMPARE(DeviceModels::byProductId(model.productId), &model);
        ++matched;
    }
    QVERIFY(matched >= 2);
    QCOMPARE(DeviceModels::byProductId(0x6001)->codeText(), QStringLiteral("Kn"));
    QVERIFY(!DeviceModels::byProductId(0x6001)->synchronises);
    QCOMPARE(DeviceModels::byProductId(0x6115)->codeText(), QStringLiteral("K8"));
    for (quint16 unknown : { 0x0000, 0x6116, 0xffff })
        QVERIFY2(!DeviceModels::byProductId(unknown), qPrintable(QString::number(unknown, 16)));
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
    QVERIFY(!DeviceModels::byCode(QStringLiteral("no such model")));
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

QTEST_GUILESS_MAIN(tst_DeviceModels)
#include "tst_devicemodels.moc"
