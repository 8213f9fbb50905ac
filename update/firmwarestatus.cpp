/*
 * Turns a firmware log line into status text by trying each table entry's anchored regular
 * expression in order. The first full-line match wins: its text is translated at call time, and
 * its first one or two captures fill the placeholders. A line no entry matches comes back with its
 * leading bracketed tag and the whitespace after it removed.
 */
#include "update/firmwarestatus.h"

#include <QCoreApplication>
#include <QRegularExpression>

namespace FirmwareStatus {

namespace {

// Both members are plain C strings so the table can be a constant array; a pattern becomes a
// QRegularExpression only inside describe.
struct Wording {
    // Matched against the whole log line; its captures fill %1, %2, ...
    const char *pattern;
    // Source text marked with QT_TRANSLATE_NOOP under the FirmwareStatus context; describe must
    // pass that same context to translate for the lookup to find it.
    const char *text;
};

// More specific lines first: the file-path line would match the others.
const Wording Wordings[] = {
    { "^\\[错误信息\\]  请先打开正确程序文件$",
        QT_TRANSLATE_NOOP("FirmwareStatus", "Open a firmware file first.") },
    { "^\\[错误信息\\]  加壳文件中没有程序数据,未加载$",
        QT_TRANSLATE_NOOP("FirmwareStatus",
            "The encrypted file holds no firmware, so nothing was loaded. Open another file.") },
    { "^\\[错误信息\\]  切换串口失败,HID通信可能未打开$",
        QT_TRANSLATE_NOOP("FirmwareStatus",
            "Update failed: the adapter did not take the request. Check that it is connected, "
            "then try again.") },
    { "^\\[错误信息\\]  升级失败,串口无法打开$",
        QT_TRANSLATE_NOOP("FirmwareStatus",
            "Update failed: the boot loader's serial port cannot be opened. Close any program "
            "using it, then try again.") },
    { "^\\[错误信息\\]  升级失败,未找到可用串口$",
        QT_TRANSLATE_NOOP("FirmwareStatus",
            "Update failed: the boot loader's serial port did not appear. Replug the adapter, "
            "then try again.") },
    { "^\\[错误信息\\]  升级失败,串口数据中断$",
        QT_TRANSLATE_NOOP("FirmwareStatus",
            "Update failed: the boot loader stopped answering. Replug the adapter, then try "
            "again.") },
    { "^\\[信息\\]  开始烧录$", QT_TRANSLATE_NOOP("FirmwareStatus", "Starting the update...") },
    { "^\\[信息\\]  切换串口中\\.*$",
        QT_TRANSLATE_NOOP("FirmwareStatus", "Restarting the adapter into its boot loader...") },
    { "^\\[信息\\]  识别到串口,时间为\\s+(\\S+)\\s+s$",
        QT_TRANSLATE_NOOP(
            "FirmwareStatus", "Boot loader found after %1 s. Do not unplug the adapter.") },
    { "^\\[信息\\]  当前发送： 第 (\\d+) 包\\.*$",
        QT_TRANSLATE_NOOP("FirmwareStatus", "Sending block %1... Do not unplug the adapter.") },
    { "^\\[信息\\]  升级总共用时 ：\\s+(\\S+) s$",
        QT_TRANSLATE_NOOP("FirmwareStatus", "The update took %1 s.") },
    { "^\\[信息\\]  升级成功!*\\s*$",
        QT_TRANSLATE_NOOP("FirmwareStatus", "Firmware updated successfully.") },
    { "^\\[程序文件\\]  bin文件为加壳文件$",
        QT_TRANSLATE_NOOP("FirmwareStatus", "Encrypted firmware file opened.") },
    { "^\\[程序文件\\]  bin文件为原始文件$",
        QT_TRANSLATE_NOOP("FirmwareStatus", "Plain firmware file read.") },
    { "^\\[程序文件\\]  bin文件大小为 :(\\d+)\\s+总包数为 ： (\\d+)$",
        QT_TRANSLATE_NOOP("FirmwareStatus", "Firmware of %1 bytes, %2 blocks.") },
    { "^\\[程序文件\\]  芯片类型 :(.*)$",
        QT_TRANSLATE_NOOP("FirmwareStatus",
            "Firmware for chip type \"%1\" loaded. Press update to install it.") },
    { "^\\[程序文件\\]  (.+)$", QT_TRANSLATE_NOOP("FirmwareStatus", "Reading %1") },
};

} // namespace

QString describe(const QString &logLine)
{
    // An empty line matches no entry, since every pattern needs its bracketed tag, so it falls
    // through to the prefix strip below.
    for (const Wording &wording : Wordings) {
        // Compiled on use: the table is short and a line comes at most once
        // per block sent.
        const QRegularExpression pattern(QString::fromUtf8(wording.pattern));
        const QRegularExpressionMatch match = pattern.match(logLine);
        if (!match.hasMatch())
            continue;
        const QString text = QCoreApplication::translate("FirmwareStatus", wording.text);
        // Both pieces in one call, so a file name holding "%2" stays as it is.
        switch (pattern.captureCount()) {
        case 0:
            return text;
        case 1:
            return text.arg(match.captured(1));
        default:
            // Example: a file-size line with captures 2048 and 2 gives "Firmware of 2048 bytes, 2
            // blocks."; captures beyond the second are not used.
            return text.arg(match.captured(1), match.captured(2));
        }
    }
    // Static, so it is compiled once. It strips one leading bracketed tag and the whitespace after
    // it, so "[tag]  text" becomes "text"; a line without a leading tag comes back unchanged.
    static const QRegularExpression prefix(QStringLiteral("^\\[[^\\]]*\\]\\s*"));
    return QString(logLine).remove(prefix);
}

} // namespace FirmwareStatus
