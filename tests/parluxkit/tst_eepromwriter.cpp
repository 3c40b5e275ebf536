// The fixture EEPROM programmer: command frames, pages, pauses and the
// unlock frame, as DMX frames captured by the fake supply.

#include "FakeSupply.h"
#include "ParluxEEPROMLib.h"
#include "ParluxFirmware_p.h"
#include "ParluxTestUtil.h"
#include "Parluxkit.h"
#include "sendfault.h"

#include <QElapsedTimer>
#include <QtTest>

#include <cstring>
#include <functional>

using namespace ParluxFirmware;

using Operation = std::function<int(EEPROMWriter &)>;
// Lets QTest::addColumn and QFETCH carry a std::function in the test data. An Operation gets its
// writer from the test that runs it and hands back the writer's result, which the tests expect to
// be 1 when everything was sent and 0 when the call failed or was refused.
Q_DECLARE_METATYPE(Operation)

namespace {

// Must be the destination of every captured datagram; received compares it.
const char *const Supply = "127.0.0.2";
// The same address in two forms: the argument given to the writer, and the four bytes expected in
// the frame. Change both together. The bytes all differ, so a wrong order shows.
const EEPROMAddress Fixture(0x11, 0x22, 0x33, 0x44);
const QByteArray FixtureBytes = hex("11 22 33 44");

// A command frame with its check byte.
QByteArray command(int code, const QByteArray &params)
{
    // The check byte makes code, check byte and parameters add up to CommandFrameSum modulo 256.
    // For code 5 with 11 22 33 44 the sum is 0x05 + 0xAA = 0xAF, so the check byte is
    // CommandFrameSum - 0xAF, cut to eight bits.
    unsigned sum = unsigned(code);
    for (char c : params)
        sum += (unsigned char)c;
    QByteArray out;
    out.append(char(code));
    out.append(char((CommandFrameSum - sum) & 0xFF));
    return out + params;
}

// High byte first, unlike le16: 0x004D gives 00 4d. Bits above the low 16 are dropped.
QByteArray be16(int v)
{
    return QByteArray(1, char((v >> 8) & 0xFF)) + QByteArray(1, char(v & 0xFF));
}

// The frame expected for writing one byte: code 3, EEPROM address, the count 1, fixture address,
// value. Address 0x43 with value 10 gives the nine parameter bytes 00 43 00 01 11 22 33 44 0a.
QByteArray write1(int eepromAddress, char value)
{
    return command(3, be16(eepromAddress) + be16(1) + FixtureBytes + QByteArray(1, value));
}

// One expected frame per byte, in ascending order. A page has 16 bytes, so byte 3 of page 2 has
// the EEPROM address 2 * 16 + 3 = 0x23.
QList<QByteArray> writes(int page, const QByteArray &bytes)
{
    QList<QByteArray> out;
    for (int i = 0; i < bytes.size(); ++i)
        out << write1(page * 16 + i, bytes.at(i));
    return out;
}

// What programPage0(Fixture, 1, 2, 3, 4, 5, 0x106) must write: four signature bytes, 01 to 06
// (0x106 keeps its low byte), then zeros up to 16. Byte 15 is still zero while the sum is formed
// and then takes the value that brings the whole page to Page0Sum modulo 256.
QByteArray page0()
{
    QByteArray p(reinterpret_cast<const char *>(Page0Signature), 4);
    p += hex("01 02 03 04 05 06") + zeros(6);
    unsigned sum = 0;
    for (char c : p)
        sum += (unsigned char)c;
    p[15] = char((Page0Sum - sum) & 0xFF);
    return p;
}

} // namespace

// Calls the writer and compares the frames that a fake supply captured. m_fake and m_parlux serve
// all tests, while a test that sends makes its own EEPROMWriter. Pauses are part of the contract,
// so several tests also measure time.
class TestEEPROMWriter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase() { delete m_parlux; }
    void init();
    // Runs after every test row, even when a failed comparison left the test early, so an armed
    // fault cannot reach the next row.
    void cleanup() { SendFault::disarm(); }

    void addresses_data();
    void addresses();
    void frames_data();
    void frames();
    void startupColour();
    void stopsAtFirstFailure_data();
    void stopsAtFirstFailure();
    void refused_data();
    void refused();
    void checksumPage0();
    void keepsItsOwnAddressText();

private:
    // A captured datagram without its 20 header bytes: byte 20 is the start code, the rest is
    // data.
    struct Frame
    {
        unsigned char startCode;
        QByteArray data;
    };
    QList<Frame> received();

    FakeSupply m_fake;
    // Stays null if the fake supply does not start, and deleting null in cleanupTestCase does
    // nothing.
    Parlux *m_parlux = nullptr;
};

void TestEEPROMWriter::initTestCase()
{
    QVERIFY(m_fake.start(Port));
    // The fake supply is here to capture; no test in this class reads a reply.
    m_fake.setAnswering(false);
    m_parlux = new Parlux;
}

void TestEEPROMWriter::init()
{
    // The result is ignored, since a count of 1 << 30 will not be reached. The call stands before
    // clear so that datagrams still arriving from the row before are thrown away with the rest and
    // not counted in the next one.
    m_fake.waitForDatagrams(1 << 30, 0);
    m_fake.clear();
}

// Besides splitting the datagrams, this checks the destination and the header of each one, so a
// test that calls it covers those too.
QList<TestEEPROMWriter::Frame> TestEEPROMWriter::received()
{
    QList<Frame> out;
    for (const FakeSupply::Datagram &d : m_fake.datagrams()) {
        // Every command is the plain unicast DMX frame with word 0.
        [&] {
            // QCOMPARE and QVERIFY leave the enclosing function with a plain return, which would
            // not compile in a function that returns a list. Hence the lambda: a failed check
            // marks the test as failed but ends only the lambda.
            QCOMPARE(d.destination, QHostAddress(QString::fromLatin1(Supply)));
            QVERIFY(d.data.size() >= 21);
            // toHex(' ') takes three characters per byte, so left(60) is exactly the first 20
            // bytes with the blank behind them. The start code at byte 20 differs between
            // commands; it is appended on the expected side only so that the same blank appears
            // there.
            QCOMPARE(d.data.left(21).toHex(' ').left(60),
                     (hex("04 01 dc 4a 01 00 01 01 00 00 00 00 00 00 00 00 ff ff ff ff")
                      + d.data.mid(20, 1)).toHex(' ').left(60));
        }();
        out << Frame{(unsigned char)d.data.at(20), d.data.mid(21)};
    }
    return out;
}

// kind tells which constructor was used: 0 for none given, 1 for four bytes, 2 for one number. A
// number fills the last two bytes behind ff ff, high byte first, and loses its upper 16 bits:
// 0x12345678 becomes ff ff 56 78.
void TestEEPROMWriter::addresses_data()
{
    QTest::addColumn<EEPROMAddress>("address");
    QTest::addColumn<int>("kind");
    QTest::addColumn<QByteArray>("bytes");
    QTest::newRow("default") << EEPROMAddress() << 0
                             << QByteArray(reinterpret_cast<const char *>(DefaultFixtureAddress), 4);
    QTest::newRow("four bytes") << EEPROMAddress(1, 2, 3, 250) << 1 << hex("01 02 03 fa");
    QTest::newRow("number") << EEPROMAddress(0x1234) << 2 << hex("ff ff 12 34");
    QTest::newRow("number, low 16 bits") << EEPROMAddress(0x12345678) << 2 << hex("ff ff 56 78");
    QTest::newRow("number -1") << EEPROMAddress(-1) << 2 << hex("ff ff ff ff");
}

void TestEEPROMWriter::addresses()
{
    QFETCH(EEPROMAddress, address);
    QFETCH(int, kind);
    QFETCH(QByteArray, bytes);
    QCOMPARE(address.kind, kind);
    // Starting from a QByteArray makes each + append a byte; chars added to one another would be
    // summed as integers.
    const QByteArray got = QByteArray(1, char(address.b1)) + char(address.b2) + char(address.b3)
                           + char(address.b4);
    QCOMPARE(got.toHex(' '), bytes.toHex(' '));
    // It goes on the wire as given.
    EEPROMWriter writer(Supply, m_parlux);
    QCOMPARE(writer.exitAdvancedMode(address), 1);
    QVERIFY(m_fake.waitForDatagrams(1));
    QCOMPARE(received().constFirst().data.toHex(' '), command(5, bytes).toHex(' '));
}

// minMs is the least time the call must take, from the pauses after its writes: 100 ms for a
// single write and 1000 ms for a bank. A page written byte by byte needs 16 * 100 = 1600 ms, and
// two pages need 3200 ms.
void TestEEPROMWriter::frames_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<QList<QByteArray>>("frames");
    QTest::addColumn<int>("minMs");

    const QByteArray bank = pattern(16, 9);
    QTest::newRow("reset fixtures") << Operation([](EEPROMWriter &w) { return w.resetFixtures(); })
                                    << QList<QByteArray>{command(0, {})} << 0;
    QTest::newRow("exit advanced mode")
        << Operation([](EEPROMWriter &w) { return w.exitAdvancedMode(Fixture); })
        << QList<QByteArray>{command(5, FixtureBytes)} << 0;
    QTest::newRow("exit others' advanced mode")
        << Operation([](EEPROMWriter &w) { return w.exitOthersAdvancedMode(Fixture); })
        << QList<QByteArray>{command(6, FixtureBytes)} << 0;
    QTest::newRow("echo") << Operation([](EEPROMWriter &w) { return w.echoString("hi"); })
                          << QList<QByteArray>{command(1, "hi")} << 0;
    QTest::newRow("dump") << Operation([](EEPROMWriter &w) { return w.dumpEEPROM(0x0010, 0x0120); })
                          << QList<QByteArray>{command(2, hex("00 10 01 20"))} << 0;
    // Both numbers are cut to their low byte, 0x1C2 to c2 and 0x103 to 03, and stand before the
    // fixture address.
    QTest::newRow("IR baud rate")
        << Operation([](EEPROMWriter &w) { return w.setIRBaudRate(Fixture, 0x1C2, 0x103); })
        << QList<QByteArray>{command(7, hex("c2 03") + FixtureBytes)} << 0;
    // The call takes an address, yet the frame expected has no parameters.
    QTest::newRow("broadcast address")
        << Operation([](EEPROMWriter &w) { return w.broadcastAddress(Fixture); })
        << QList<QByteArray>{command(8, {})} << 0;
    // Page 4, offset 13 is 4 * 16 + 13 = 0x4D, the byte that programMapMode writes further down.
    QTest::newRow("write byte page 4 offset 13")
        << Operation([](EEPROMWriter &w) { return w.writeByte(Fixture, 4, 13, 0x5A); })
        << QList<QByteArray>{command(3, hex("00 4d 00 01") + FixtureBytes + hex("5a"))} << 100;
    QTest::newRow("write bank")
        << Operation([bank](EEPROMWriter &w) { return w.writeBank(Fixture, 2, bytes(bank)); })
        << QList<QByteArray>{command(3, hex("00 20 00 10") + FixtureBytes + bank)} << 1000;
    // Entries are two bytes wide from 0x80 on, so entry 5 lies at 0x80 + 5 * 2 = 0x8A. Both bytes
    // go out in one write, and 0x51234 is cut to 12 34.
    QTest::newRow("map entry 5")
        << Operation([](EEPROMWriter &w) { return w.programMapEntry(Fixture, 0x51234, 5); })
        << QList<QByteArray>{command(3, hex("00 8a 00 02") + FixtureBytes + hex("12 34"))} << 100;
    QTest::newRow("map entry 0")
        << Operation([](EEPROMWriter &w) { return w.programMapEntry(Fixture, 7, 0); })
        << QList<QByteArray>{command(3, hex("00 80 00 02") + FixtureBytes + hex("00 07"))} << 100;
    // The highest entry accepted: it takes 0x8E and 0x8F, the end of its page. Larger numbers are
    // in refused_data.
    QTest::newRow("map entry 7")
        << Operation([](EEPROMWriter &w) { return w.programMapEntry(Fixture, 7, 7); })
        << QList<QByteArray>{command(3, hex("00 8e 00 02") + FixtureBytes + hex("00 07"))} << 100;
    // The data is the eleven arguments alone, one byte each, without a code or check byte. The
    // last one, 0x10B, is cut to 0b.
    QTest::newRow("masked address data")
        << Operation([](EEPROMWriter &w) {
               return w.sendMaskedAddressData(1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 0x10B);
           })
        << QList<QByteArray>{hex("01 02 03 04 05 06 07 08 09 0a 0b")} << 0;
    // The five frames below are written out by hand, while minMs follows UnlockRepeats, so a
    // change of that constant needs a change of the list as well.
    const QByteArray unlock(reinterpret_cast<const char *>(UnlockFrame), 6);
    QTest::newRow("enter advanced mode")
        << Operation([](EEPROMWriter &w) { return w.enterAdvancedMode(); })
        << QList<QByteArray>{unlock, unlock, unlock, unlock, unlock}
        << UnlockRepeats * UnlockPauseMicroseconds / 1000;
    // Unlike a map entry, the address goes out as two writes of one byte, high byte first, so
    // there are two pauses. 0x70123 is cut to 0x0123.
    QTest::newRow("DMX address")
        << Operation([](EEPROMWriter &w) { return w.programDMXAddress(Fixture, 0x70123); })
        << QList<QByteArray>{write1(0x40, 0x01), write1(0x41, 0x23)} << 200;
    QTest::newRow("EEPROM flag")
        << Operation([](EEPROMWriter &w) { return w.programEEPROMFlag(Fixture, 9); })
        << QList<QByteArray>{write1(0x42, 9)} << 100;
    QTest::newRow("time-out colour")
        << Operation([](EEPROMWriter &w) { return w.programTimeoutColor(Fixture, 1, 2, 3); })
        << QList<QByteArray>{write1(0x47, 1), write1(0x48, 2), write1(0x49, 3)} << 300;
    QTest::newRow("time-out value")
        << Operation([](EEPROMWriter &w) { return w.programTimeoutValue(Fixture, 0xABCD); })
        << QList<QByteArray>{write1(0x4B, char(0xAB)), write1(0x4C, char(0xCD))} << 200;
    QTest::newRow("map mode")
        << Operation([](EEPROMWriter &w) { return w.programMapMode(Fixture, 2); })
        << QList<QByteArray>{write1(0x4D, 2)} << 100;
    QTest::newRow("scale values")
        << Operation([](EEPROMWriter &w) { return w.programScaleValues(Fixture, 7, 8, 9); })
        << QList<QByteArray>{write1(0x60, 7), write1(0x61, 8), write1(0x62, 9)} << 300;
    // 0x106 keeps its low byte and 0x10708 its low two, high byte first. The remaining eight bytes
    // are written as zeros, so the page always costs 16 writes.
    QTest::newRow("page 2")
        << Operation([](EEPROMWriter &w) { return w.programPage2(Fixture, 1, 2, 3, 4, 5, 0x106, 0x10708); })
        << writes(2, hex("01 02 03 04 05 06 07 08") + zeros(8)) << 1600;
    // Byte 13 of the page, EEPROM address 0x4D, gets 1 and the 13 bytes before it get ff.
    QTest::newRow("page 4 defaults")
        << Operation([](EEPROMWriter &w) { return w.programPage4(Fixture); })
        << writes(4, QByteArray(13, char(0xFF)) + hex("01 00 00")) << 1600;
    // The same 16 bytes are written twice, the whole of page 0 before the first byte of page 1.
    QTest::newRow("page 0, then page 1")
        << Operation([](EEPROMWriter &w) { return w.programPage0(Fixture, 1, 2, 3, 4, 5, 0x106); })
        << writes(0, page0()) + writes(1, page0()) << 3200;
}

void TestEEPROMWriter::frames()
{
    QFETCH(Operation, operation);
    QFETCH(QList<QByteArray>, frames);
    QFETCH(int, minMs);

    EEPROMWriter writer(Supply, m_parlux);
    QElapsedTimer t;
    t.start();
    QCOMPARE(operation(writer), 1);
    // The pauses run inside the call, so the time is checked as soon as it has returned, before
    // the waits below add to it.
    QVERIFY2(t.elapsed() >= minMs, QByteArray::number(t.elapsed()).constData());
    QVERIFY(m_fake.waitForDatagrams(int(frames.size())));
    // Catches frames beyond the expected number, which waiting for that number alone would not
    // notice.
    QVERIFY(m_fake.nothingMoreWithin(20));
    const QList<Frame> got = received();
    QCOMPARE(got.size(), frames.size());
    for (int i = 0; i < got.size(); ++i) {
        QCOMPARE(got[i].data.toHex(' '), frames[i].toHex(' '));
        // These two kinds carry bare data without a code and a check byte, so neither of the rules
        // below applies to them.
        if (got[i].startCode == UnlockStartCode || got[i].startCode == MaskedAddressStartCode)
            continue;
        // A command frame: the start code counts its parameters, and its
        // bytes add up to the firmware's sum.
        QCOMPARE(int(got[i].startCode), (CommandStartCodeBase + got[i].data.size() - 2) & 0xFF);
        unsigned sum = 0;
        for (char c : got[i].data)
            sum += (unsigned char)c;
        QCOMPARE(sum & 0xFF, unsigned(CommandFrameSum));
    }
}

void TestEEPROMWriter::startupColour()
{
    // Red, green and blue go to page 4 bytes 3, 4 and 5, one write each,
    // each followed by its pause.
    EEPROMWriter writer(Supply, m_parlux);
    QElapsedTimer t;
    t.start();
    QCOMPARE(writer.programStartupColor(Fixture, 10, 20, 30), 1);
    QVERIFY(t.elapsed() >= 3 * WriteBytePauseMicroseconds / 1000);
    QVERIFY(m_fake.waitForDatagrams(3));
    const QList<Frame> got = received();
    QCOMPARE(got.size(), 3);
    QCOMPARE(got[0].data.toHex(' '), write1(0x43, 10).toHex(' '));
    QCOMPARE(got[1].data.toHex(' '), write1(0x44, 20).toHex(' '));
    QCOMPARE(got[2].data.toHex(' '), write1(0x45, 30).toHex(' '));
    // A write of one byte has nine parameter bytes, so this is CommandStartCodeBase + 9.
    QCOMPARE(int(got[0].startCode), 0x8B);
}

// failAt is the number of the sendto call that fails, sent the number of datagrams that still
// arrive. They are equal in these rows because calls count from 0: when call 3 fails, calls 0, 1
// and 2 have gone out and nothing may follow.
void TestEEPROMWriter::stopsAtFirstFailure_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::addColumn<int>("failAt");
    QTest::addColumn<int>("sent");
    QTest::newRow("start-up colour, second write")
        << Operation([](EEPROMWriter &w) { return w.programStartupColor(Fixture, 10, 20, 30); })
        << 1 << 1;
    QTest::newRow("enter advanced mode, third frame")
        << Operation([](EEPROMWriter &w) { return w.enterAdvancedMode(); }) << 2 << 2;
    QTest::newRow("page 0, fourth byte")
        << Operation([](EEPROMWriter &w) { return w.programPage0(Fixture, 1, 2, 3, 4, 5, 6); })
        << 3 << 3;
    // Page 0 uses calls 0 to 15, so call 16 is the first byte of page 1.
    QTest::newRow("page 0, first byte of page 1")
        << Operation([](EEPROMWriter &w) { return w.programPage0(Fixture, 1, 2, 3, 4, 5, 6); })
        << 16 << 16;
    QTest::newRow("single command")
        << Operation([](EEPROMWriter &w) { return w.resetFixtures(); }) << 0 << 0;
}

void TestEEPROMWriter::stopsAtFirstFailure()
{
    QFETCH(Operation, operation);
    QFETCH(int, failAt);
    QFETCH(int, sent);
    EEPROMWriter writer(Supply, m_parlux);
    // Arming sets the count back to 0, so it must come right before the operation; another send in
    // between would shift the numbers.
    SendFault::arm(failAt);
    QCOMPARE(operation(writer), 0);
    // Reached only if the comparison above passed; otherwise cleanup disarms.
    SendFault::disarm();
    if (sent > 0)
        QVERIFY(m_fake.waitForDatagrams(sent));
    QVERIFY(m_fake.nothingMoreWithin(50));
    QCOMPARE(m_fake.count(), sent);
}

void TestEEPROMWriter::refused_data()
{
    QTest::addColumn<Operation>("operation");
    QTest::newRow("map entry 8 would overwrite entry 0")
        << Operation([](EEPROMWriter &w) { return w.programMapEntry(Fixture, 1, 8); });
    QTest::newRow("map entry 9")
        << Operation([](EEPROMWriter &w) { return w.programMapEntry(Fixture, 1, 9); });
    QTest::newRow("map entry 31")
        << Operation([](EEPROMWriter &w) { return w.programMapEntry(Fixture, 1, 31); });
    QTest::newRow("map entry 255")
        << Operation([](EEPROMWriter &w) { return w.programMapEntry(Fixture, 1, 255); });
    // The code and the check byte need room in the frame too, so MaxDMXData characters are already
    // too many. The temporary QByteArray lives until echoString has returned.
    QTest::newRow("echo longer than a frame")
        << Operation([](EEPROMWriter &w) { return w.echoString(QByteArray(MaxDMXData, 'x').constData()); });
    QTest::newRow("echo null") << Operation([](EEPROMWriter &w) { return w.echoString(nullptr); });
    QTest::newRow("negative parameter count")
        << Operation([](EEPROMWriter &w) {
               return w.sendParamCode(EEPROMWriter::ResetFixtures, bytes("ab"), -1);
           });
    QTest::newRow("null parameters")
        << Operation([](EEPROMWriter &w) {
               return w.sendParamCode(EEPROMWriter::EchoString, nullptr, 2);
           });
    QTest::newRow("write bank null") << Operation([](EEPROMWriter &w) { return w.writeBank(Fixture, 1, nullptr); });
    QTest::newRow("program page null")
        << Operation([](EEPROMWriter &w) { return w.programPage(Fixture, 1, nullptr); });
}

void TestEEPROMWriter::refused()
{
    QFETCH(Operation, operation);
    EEPROMWriter writer(Supply, m_parlux);
    QElapsedTimer t;
    t.start();
    QCOMPARE(operation(writer), 0);
    // A single write pauses for 100 ms, so a call that returns in less than 95 ms cannot have
    // paused.
    QVERIFY2(t.elapsed() < 95, "a refused write does not pause");
    QVERIFY(m_fake.nothingMoreWithin(30));
}

void TestEEPROMWriter::checksumPage0()
{
    unsigned char page[16];
    // Tries 64 different pages; seed 1, for example, starts 37, 48, 59. After the call, which
    // works on the array in place, all 16 bytes must add up to Page0Sum modulo 256.
    for (int seed = 0; seed < 64; ++seed) {
        for (int i = 0; i < 15; ++i)
            page[i] = (unsigned char)(seed * 37 + i * 11);
        page[15] = 0;
        QCOMPARE(EEPROMWriter::checksumPage0(page), 1);
        unsigned sum = 0;
        for (unsigned char b : page)
            sum += b;
        QCOMPARE(sum & 0xFF, unsigned(Page0Sum));
    }
}

void TestEEPROMWriter::keepsItsOwnAddressText()
{
    char text[32];
    std::strcpy(text, Supply);
    EEPROMWriter writer(text, m_parlux);
    // The caller's buffer changes after construction and the command must still go to Supply, so
    // the writer may not rely on the pointer it was given. The call of received below checks the
    // destination.
    std::strcpy(text, "bad");
    QCOMPARE(writer.resetFixtures(), 1);
    QVERIFY(m_fake.waitForDatagrams(1));
    QCOMPARE(received().size(), 1);

    // A writer may be constructed with a null address or a null Parlux; its commands then return 0
    // and send nothing.
    EEPROMWriter noAddress(nullptr, m_parlux);
    QCOMPARE(noAddress.resetFixtures(), 0);
    EEPROMWriter noParlux(Supply, nullptr);
    QCOMPARE(noParlux.resetFixtures(), 0);
    QCOMPARE(noParlux.enterAdvancedMode(), 0);
    QVERIFY(m_fake.nothingMoreWithin(30));
}

QTEST_GUILESS_MAIN(TestEEPROMWriter)
#include "tst_eepromwriter.moc"
