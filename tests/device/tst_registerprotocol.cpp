/*
 * Drives Device's request/reply protocol over a ScriptedTransport, which records every write and
 * read and hands out prepared replies, then checks the exact bytes. A request is eleven bytes:
 * 0x4B, the item, three zeros, the command, a zero, and the 32-bit value low byte first in bytes
 * 7..10. A reply is read as eleven bytes with a two-second timeout, and its byte 7 serves as the
 * status for writes and stores. The tests cover how refused, short and failed exchanges leave the
 * cache and the handle, plus the separate boot request.
 */
#include "device/device.h"
#include "tests/device/scriptedtransport.h"

#include <QtTest>

// The request/reply transactions, checked byte by byte on a scripted transport.
class TestRegisterProtocol : public QObject {
    Q_OBJECT

private:
    // A Device whose transport is open without discovery (transactions only
    // need an open handle).
    struct Fixture {
        // transport is declared before device, so it is constructed first and already exists when
        // device is built with its address.
        ScriptedTransport transport;
        Device device { &transport };
        Fixture() { transport.opened = true; }
    };

private slots:
    // transact(0x31, 0x1D, 0x80000000) must send 4B 1D 00 00 00 31 00, then 00 00 00 80 with the
    // value low byte first; the reply's status 3 accepts it.
    void writeRequestIsElevenLiteralBytes()
    {
        Fixture f;
        f.transport.replies.append(ScriptedTransport::reply("0000000000000003000000"));
        QVERIFY(f.device.transact(0x31, 0x1D, 0x80000000u));
        QCOMPARE(f.transport.written.size(), 1);
        QCOMPARE(f.transport.written[0], QByteArray::fromHex("4B1D000000310000000080"));
    }

    void readRequestCarriesItemAndZeroValue()
    {
        Fixture f;
        // Reply bytes 78 56 34 12 at positions 7..10 are stored as 0x12345678.
        f.transport.replies.append(ScriptedTransport::reply("0000000000000078563412"));
        QVERIFY(f.device.transact(0x21, 229, 0));
        QCOMPARE(f.transport.written[0], QByteArray::fromHex("4BE5000000210000000000"));
        QCOMPARE(f.device.registerValue(229), 0x12345678u);
    }

    void replyIsReadWithElevenBytesAndTwoSecondTimeout()
    {
        Fixture f;
        f.transport.replies.append(ScriptedTransport::reply("0000000000000000000000"));
        f.device.transact(0x21, 1, 0);
        QCOMPARE(f.transport.reads.size(), 1);
        QCOMPARE(f.transport.reads[0], qMakePair(11, 2000));
    }

    // An item travels in one byte, so 256 and above fail before any write or read.
    void itemAbove255SendsNothing()
    {
        Fixture f;
        QVERIFY(!f.device.transact(0x21, 256, 0));
        QVERIFY(!f.device.transact(0x31, 0xFFFFFFFFu, 1));
        QVERIFY(f.transport.written.isEmpty());
        QVERIFY(f.transport.reads.isEmpty());
    }

    void noHandleSendsNothing()
    {
        Fixture f;
        f.transport.opened = false;
        QVERIFY(!f.device.transact(0x21, 1, 0));
        QVERIFY(!f.device.saveDefaults());
        QVERIFY(!f.device.enterBootMode());
        QVERIFY(f.transport.written.isEmpty());
    }

    // Status 2 refuses the write, so the cache keeps the 0x55 read before.
    void refusedWriteKeepsCache()
    {
        Fixture f;
        f.transport.replies.append(ScriptedTransport::reply("0000000000000055000000"));
        QVERIFY(f.device.transact(0x21, 40, 0));
        QCOMPARE(f.device.registerValue(40), 0x55u);
        f.transport.replies.append(ScriptedTransport::reply("0000000000000002000000"));
        QVERIFY(!f.device.transact(0x31, 40, 0x99));
        QCOMPARE(f.device.registerValue(40), 0x55u);
    }

    // The sync loop treats a refusal (the adapter answered) unlike a lost
    // link (it did not), so the outcome must say which one it was.
    void outcomeSaysWhyItFailed_data()
    {
        // readResult is what the scripted read reports: 11 for a full reply, 0 for a timeout, 10
        // for a short read, -1 for an error. Only writes and stores are judged by status 3; a read
        // is Done with any status.
        QTest::addColumn<uint>("command");
        QTest::addColumn<int>("readResult");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<int>("outcome");
        const QByteArray accepted("0000000000000003000000");
        const QByteArray refused("0000000000000002000000");
        QTest::newRow("write accepted") << 0x31u << 11 << accepted << int(Device::Outcome::Done);
        QTest::newRow("write refused") << 0x31u << 11 << refused << int(Device::Outcome::Refused);
        QTest::newRow("store refused") << 0x32u << 11 << refused << int(Device::Outcome::Refused);
        QTest::newRow("read, any status") << 0x21u << 11 << refused << int(Device::Outcome::Done);
        QTest::newRow("write time-out")
            << 0x31u << 0 << accepted << int(Device::Outcome::LinkFault);
        QTest::newRow("write, short reply")
            << 0x31u << 10 << refused << int(Device::Outcome::LinkFault);
        QTest::newRow("read error") << 0x21u << -1 << accepted << int(Device::Outcome::LinkFault);
    }

    void outcomeSaysWhyItFailed()
    {
        QFETCH(uint, command);
        QFETCH(int, readResult);
        QFETCH(QByteArray, reply);
        QFETCH(int, outcome);
        Fixture f;
        // The single scripted reply is used up here. The transact below meets an empty script and
        // fails, and closing the handle then makes the exchange a link fault.
        f.transport.replies.append({ QByteArray::fromHex(reply), readResult });
        QCOMPARE(int(f.device.exchange(command, 40, 7)), outcome);
        QCOMPARE(f.device.transact(command, 40, 7), false); // no reply left: a link fault
        f.transport.opened = false;
        QCOMPARE(f.device.exchange(command, 40, 7), Device::Outcome::LinkFault);
    }

    void acceptedWriteStoresValueSentNotReply()
    {
        Fixture f;
        // Byte 10 of the reply is 0xAA, yet the cache gets the value sent, 0x1234.
        f.transport.replies.append(ScriptedTransport::reply("00000000000000030000AA"));
        QVERIFY(f.device.transact(0x31, 40, 0x1234));
        QCOMPARE(f.device.registerValue(40), 0x1234u);
    }

    void readStoresBytesSevenToTenWhateverByteSeven_data()
    {
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<uint>("expected");
        QTest::newRow("status-like 3") << QByteArray("0000000000000003000000") << 3u;
        // Bytes 7..10, 02 01 00 80, read as 0x80000102; for a read, byte 7 is the value's low
        // byte, not a status.
        QTest::newRow("other") << QByteArray("FFFFFFFFFFFFFF02010080") << 0x80000102u;
        QTest::newRow("zero") << QByteArray("0000000000000000000000") << 0u;
    }

    void readStoresBytesSevenToTenWhateverByteSeven()
    {
        QFETCH(QByteArray, reply);
        QFETCH(uint, expected);
        Fixture f;
        f.transport.replies.append({ QByteArray::fromHex(reply), 11 });
        QVERIFY(f.device.transact(0x21, 7, 0));
        QCOMPARE(f.device.registerValue(7), expected);
    }

    void incompleteReplyFailsWithoutTouchingCache_data()
    {
        QTest::addColumn<int>("result");
        QTest::newRow("time-out") << 0;
        QTest::newRow("error") << -1;
        QTest::newRow("short") << 10;
        QTest::newRow("one byte") << 1;
    }

    // Any read result other than 11 fails both a read and a write and leaves the cache at 0, even
    // though the bytes hold status 3; the handle stays open.
    void incompleteReplyFailsWithoutTouchingCache()
    {
        QFETCH(int, result);
        Fixture f;
        f.transport.replies.append({ QByteArray::fromHex("0000000000000003FFFFFF"), result });
        QVERIFY(!f.device.transact(0x21, 9, 0));
        QCOMPARE(f.device.registerValue(9), 0u);
        f.transport.replies.append({ QByteArray::fromHex("0000000000000003FFFFFF"), result });
        QVERIFY(!f.device.transact(0x31, 9, 5));
        QCOMPARE(f.device.registerValue(9), 0u);
        QVERIFY(f.transport.isOpen()); // a failure never closes the handle
    }

    void writeErrorSkipsTheRead()
    {
        Fixture f;
        // A failed request write returns at once, and no reply is read.
        f.transport.writeResult = -1;
        QVERIFY(!f.device.transact(0x31, 9, 5));
        QVERIFY(f.transport.reads.isEmpty());
    }

    // Store commands 0x32 and 0x33 succeed only on status 3, while a command such as 0x55 succeeds
    // on any full reply. Byte 5 of the request carries the command.
    void storeCommandsNeedStatusThree_data()
    {
        QTest::addColumn<uint>("command");
        QTest::addColumn<QByteArray>("reply");
        QTest::addColumn<bool>("ok");
        QTest::newRow("0x32 accepted") << 0x32u << QByteArray("0000000000000003000000") << true;
        QTest::newRow("0x32 refused") << 0x32u << QByteArray("0000000000000001000000") << false;
        QTest::newRow("0x33 accepted") << 0x33u << QByteArray("0000000000000003000000") << true;
        QTest::newRow("0x33 refused") << 0x33u << QByteArray("0000000000000000000000") << false;
        QTest::newRow("unknown any reply") << 0x55u << QByteArray("0000000000000000000000") << true;
    }

    void storeCommandsNeedStatusThree()
    {
        QFETCH(uint, command);
        QFETCH(QByteArray, reply);
        QFETCH(bool, ok);
        Fixture f;
        f.transport.replies.append({ QByteArray::fromHex(reply), 11 });
        QCOMPARE(f.device.transact(command, 0, 0), ok);
        QCOMPARE(f.transport.written[0].at(5), char(command));
    }

    // saveDefaults is a store, command 0x32, for item 0 with value 0.
    void saveDefaultsSendsStoreForRegisterZero()
    {
        Fixture f;
        f.transport.replies.append(ScriptedTransport::reply("0000000000000003000000"));
        QVERIFY(f.device.saveDefaults());
        QCOMPARE(f.transport.written[0], QByteArray::fromHex("4B00000000320000000000"));
    }

    // Commands are one byte, so 0x121 is rejected before sending.
    void commandAboveOneByteSendsNothing()
    {
        Fixture f;
        QVERIFY(!f.device.transact(0x121, 1, 0));
        QVERIFY(f.transport.written.isEmpty());
    }

    // The boot request is a nine-byte text sent without waiting for a reply. The handle is closed
    // afterwards, so a second call has nothing to send on.
    void bootRequestIsNineBytesAndCloses()
    {
        Fixture f;
        QVERIFY(f.device.enterBootMode());
        QCOMPARE(f.transport.written.size(), 1);
        QCOMPARE(f.transport.written[0], QByteArray("S16263049"));
        QVERIFY(f.transport.reads.isEmpty());
        QCOMPARE(f.transport.closeCount, 1);
        QVERIFY(!f.transport.isOpen());
        QVERIFY(!f.device.enterBootMode()); // no handle left
    }

    // A negative write result still returns true and closes the handle; only a write of zero bytes
    // fails and keeps the handle open.
    void bootRequestWithErrorStillCloses()
    {
        Fixture f;
        f.transport.writeResult = -1;
        QVERIFY(f.device.enterBootMode());
        QVERIFY(!f.transport.isOpen());
    }

    void bootRequestWritingNothingKeepsHandle()
    {
        Fixture f;
        f.transport.writeResult = 0;
        QVERIFY(!f.device.enterBootMode());
        QVERIFY(f.transport.isOpen());
        QCOMPARE(f.transport.closeCount, 0);
    }
};

QTEST_GUILESS_MAIN(TestRegisterProtocol)
#include "tst_registerprotocol.moc"
