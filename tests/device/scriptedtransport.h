#pragma once

#include "device/hidtransport.h"

#include <QByteArray>
#include <QList>

// A transport that records every call and answers reads from a script, for
// checking the protocol byte by byte. Used from one thread only.
class ScriptedTransport : public HidTransport {
public:
    struct Reply {
        QByteArray bytes;
        int result; // what readTimeout returns
    };

    QVector<HidDeviceInfo> listing;
    bool openResult = true;
    bool opened = false;
    int writeResult = -2; // -2: report the length written
    QList<QByteArray> written;
    QList<Reply> replies; // taken from the front; empty: time-out
    QList<QPair<int, int>> reads; // {length, milliseconds}
    int closeCount = 0;

    static Reply reply(const char *hex, int result = 11)
    {
        return { QByteArray::fromHex(hex), result };
    }

    QVector<HidDeviceInfo> enumerate() override { return listing; }
    bool open(quint16, quint16) override { return opened = openResult; }
    int write(const uchar *data, size_t length) override
    {
        written.append(QByteArray(reinterpret_cast<const char *>(data), int(length)));
        return writeResult == -2 ? int(length) : writeResult;
    }
    int readTimeout(uchar *data, size_t length, int milliseconds) override
    {
        reads.append({ int(length), milliseconds });
        if (replies.isEmpty())
            return 0;
        const Reply r = replies.takeFirst();
        std::copy_n(r.bytes.constData(), qMin(size_t(r.bytes.size()), length), data);
        return r.result;
    }
    void close() override
    {
        ++closeCount;
        opened = false;
    }
    bool isOpen() const override { return opened; }
};
