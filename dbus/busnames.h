#pragma once

#include <QString>

// Where the running program answers on the session bus.
namespace BusNames {

inline QString service()
{
    return QStringLiteral("com.veltrix.GamingAudio");
}
inline QString adapterPath()
{
    return QStringLiteral("/com/veltrix/GamingAudio/Adapter");
}
inline QString adapterInterface()
{
    return QStringLiteral("com.veltrix.GamingAudio.Adapter");
}
inline QString error(const char *name)
{
    return QStringLiteral("com.veltrix.GamingAudio.Error.") + QLatin1String(name);
}

} // namespace BusNames
