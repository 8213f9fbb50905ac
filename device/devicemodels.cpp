#include "device/devicemodels.h"

#include "device/registermap.h"

#include <algorithm>
#include <iterator>

namespace {
// "Kn" is found and shown but never synchronised and has no controls; "K7"
// and "default" have frames but no product id on the bus.
// clang-format off
constexpr DeviceModel Models[] = {
    // code      product id  synchronises  controls  equalizer bank
    { "Kn",      0x6001,     false,        false,    EqBank::TenBand },
    { "K8",      0x6115,     true,         true,     EqBank::FiveBand },
    { "K7",      0,          true,         true,     EqBank::TenBand },
    { "default", 0,          true,         true,     EqBank::TenBand },
};
// clang-format on
} // namespace

namespace DeviceModels {

Rows all()
{
    return { std::begin(Models), std::end(Models) };
}

const DeviceModel *byProductId(quint16 productId)
{
    if (productId == 0)
        return nullptr;
    const auto it = std::find_if(std::begin(Models), std::end(Models),
        [productId](const DeviceModel &model) { return model.productId == productId; });
    return it == std::end(Models) ? nullptr : it;
}

const DeviceModel *byCode(const QString &code)
{
    const auto it = std::find_if(std::begin(Models), std::end(Models),
        [&code](const DeviceModel &model) { return code == QLatin1String(model.code); });
    return it == std::end(Models) ? nullptr : it;
}

QStringList codes()
{
    QStringList result;
    for (const DeviceModel &model : Models)
        result.append(model.codeText());
    return result;
}

} // namespace DeviceModels
