#pragma once

#include <QtGlobal>

#include <array>

// Framing of the HID register protocol: every request and reply is one
// 11-byte report; the boot hand-off is a 9-byte string instead.
namespace Protocol {
constexpr int ReportSize = 11;
constexpr uchar ReportId = 0x4B; // 'K'
constexpr int StatusOffset = 7; // reply: status of writes and stores, value of reads (7..10)
constexpr uchar StatusAccepted = 3;
constexpr int ReplyTimeoutMs = 2000;
constexpr char BootString[] = "S16263049"; // sent without its terminating zero
constexpr int BootStringSize = 9;

using Report = std::array<uchar, ReportSize>;

// Request layout: report ID, item (LE32), command, 0, value (LE32).
inline Report buildRequest(uint command, uint item, quint32 value)
{
    Report r {};
    r[0] = ReportId;
    for (int i = 0; i < 4; ++i) {
        r[1 + i] = uchar((item >> (8 * i)) & 0xFF);
        r[7 + i] = uchar((value >> (8 * i)) & 0xFF);
    }
    r[5] = uchar(command & 0xFF);
    r[6] = 0;
    return r;
}

inline quint32 readLe32(const uchar *p)
{
    return quint32(p[0]) | (quint32(p[1]) << 8) | (quint32(p[2]) << 16) | (quint32(p[3]) << 24);
}

inline void writeLe32(uchar *p, quint32 v)
{
    for (int i = 0; i < 4; ++i)
        p[i] = uchar((v >> (8 * i)) & 0xFF);
}
} // namespace Protocol
