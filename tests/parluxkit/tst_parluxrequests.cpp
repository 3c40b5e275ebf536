// Requests: the exact bytes and the destination of every request, as the
// fake supply receives them, and the requests that must not be sent.

#include "FakeSupply.h"
#include "ParluxFirmware_p.h"
#include "ParluxSocket.h"
#include "ParluxTestUtil.h"
#include "Parluxkit.h"

#include <QElapsedTimer>
#include <QtTest>

#include <csignal>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <functional>

using namespace ParluxFirmware;

using Request = std::function<int(Parlux &)>;
// Makes the function type known to Qt's meta-type system, so QTest::addColumn can store a request
// in a test row and QFETCH can take it out again.
Q_DECLARE_METATYPE(Request)

namespace {

const char *const Supply = "127.0.0.2";
// 127.0.0.2 as a number, little-endian on the wire.
const QByteArray SupplyLE = hex("02 00 00 7f");
// Six raw bytes, not text: the requests take constData() and must copy exactly six, as a zero byte
// may stand anywhere in an address.
const QByteArray Mac = hex("00 50 c2 11 22 33");
const QByteArray Mac2 = hex("0a 0b 0c 0d 0e 0f");

// Builds the 12 bytes that start each expected request: six fixed bytes, the type in little-endian
// order and four device bytes. head(0x0104) gives 04 01 dc 4a 01 00 04 01 00 00 00 00.
QByteArray head(quint16 type, const QByteArray &device = zeros(4))
{
    return hex("04 01 dc 4a 01 00") + le16(type) + device;
}

// Only the first four bytes of the address enter the check word, read in big-endian order: Mac
// gives 0x0050C211 ^ CheckMask. The last two bytes have no influence on it.
quint32 check(const QByteArray &mac)
{
    return qFromBigEndian<quint32>(mac.constData()) ^ CheckMask;
}

} // namespace

// All tests share one fake supply and one Parlux, made in initTestCase(). Each test, or each row
// of a data-driven test, sends through the client and then looks at what the fake has recorded.
// This works only because init() empties the record before every run; the _data() functions fill
// the table that the test of the same name then runs through row by row.
class TestParluxRequests : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    // Deleting is also right when initTestCase() gave up early, as the pointer is then still null.
    void cleanupTestCase() { delete m_parlux; }
    void init();

    void header();
    void byteOrderHelpers();
    void requests_data();
    void requests();
    void badAddresses_data();
    void badAddresses();
    void refusedFrames_data();
    void refusedFrames();
    void descriptorFrames();
    void descriptorFailures_data();
    void descriptorFailures();
    void socketWrapper();
    void withoutSocket();

private:
    FakeSupply m_fake;
    Parlux *m_parlux = nullptr;
};

// The fake listens on both the port and the extra address before the client exists. Its answers
// are switched off because these tests look at requests alone.
void TestParluxRequests::initTestCase()
{
    QVERIFY(m_fake.start(Port));
    QVERIFY(m_fake.addAddress(QHostAddress(QString::fromLatin1(Supply))));
    m_fake.setAnswering(false);
    m_parlux = new Parlux;
}

void TestParluxRequests::init()
{
    // The count is far above what a test can send and the wait is zero, so this takes in what has
    // already arrived and returns. It must come before clear(), or a late datagram of the previous
    // row would be counted in the next one.
    m_fake.waitForDatagrams(1 << 30, 0);
    m_fake.clear();
}

void TestParluxRequests::header()
{
    QCOMPARE(Parlux::getVersion(), QStringLiteral("1.8.0"));
    unsigned char buf[12];
    Parlux::createHeader(buf, 0x0201, 0x0A010203);
    // Type and address both go out with the low byte first: 0x0201 becomes 01 02, and 0x0A010203
    // becomes 03 02 01 0a.
    QCOMPARE(QByteArray(reinterpret_cast<char *>(buf), 12), hex("04 01 dc 4a 01 00 01 02 03 02 01 0a"));
    // Only 32 bits of the address are written.
    Parlux::createHeader(buf, 0xFFFF, 0x1FFFFFFFFul);
    // The buffer has exactly the 12 bytes of a header, so a fifth address byte would be written
    // past its end.
    QCOMPARE(QByteArray(reinterpret_cast<char *>(buf), 12), hex("04 01 dc 4a 01 00 ff ff ff ff ff ff"));
}

void TestParluxRequests::byteOrderHelpers()
{
    // The wire is little-endian: on a little-endian host nothing changes,
    // on a big-endian one the bytes reverse; either way the helpers are
    // their own inverse.
    const bool little = QSysInfo::ByteOrder == QSysInfo::LittleEndian;
    QCOMPARE(Parlux::swapDWord(Parlux::swapDWord(0x12345678)), 0x12345678ul);
    QCOMPARE(Parlux::swapWord(Parlux::swapWord(0x1234)), (unsigned short)0x1234);
    // Fixes the direction as well; the round trips above would also hold for a helper that does
    // the wrong thing twice.
    QCOMPARE(Parlux::swapDWord(0x12345678), little ? 0x12345678ul : 0x78563412ul);
    unsigned char field[8] = {1, 2, 3, 4, 5, 6, 7, 8};
    // Works in place on the whole field. On a big-endian host the 8 bytes turn round, so the first
    // becomes 8, and the second call brings back the 1.
    Parlux::hostToParlux(field, 8);
    QCOMPARE(field[0], little ? 1 : 8);
    Parlux::hostToParlux(field, 8);
    QCOMPARE(field[0], 1);
    Parlux::hostToParlux(field, 3); // other sizes are left alone
    QCOMPARE(QByteArray(reinterpret_cast<char *>(field), 3), hex("01 02 03"));
}

// Each row holds a call, the complete datagram it must produce and whether it goes out as a
// broadcast. The calls run after this function has returned, so the lambdas capture their data by
// value; a reference to a local array would dangle.
void TestParluxRequests::requests_data()
{
    QTest::addColumn<Request>("request");
    QTest::addColumn<QByteArray>("expected");
    QTest::addColumn<bool>("broadcast");

    const QByteArray data510 = pattern(510);
    const QByteArray data1020 = pattern(1020, 3);
    const QByteArray data513 = pattern(513, 5);
    const QByteArray dataMax = pattern(MaxDMXData, 1);
    const QByteArray portMax = pattern(MaxPortDMXData, 2);
    const QByteArray portOutMax = pattern(MaxPortOutData, 4);
    const QByteArray serial = hex("01 02 03 04 05 06");
    const QByteArray four = hex("a1 a2 a3 a4");

    QTest::newRow("discover") << Request([](Parlux &p) { return p.sendDiscover("10.134.134.134"); })
                              << hex("04 01 dc 4a 01 00 01 00 00 00 00 00 0a 86 86 86") << true;
    QTest::newRow("discover ports") << Request([](Parlux &p) { return p.sendDiscoverPorts(Supply); })
                                    << head(0x000A, SupplyLE) + zeros(4) << false;
    QTest::newRow("blink scan") << Request([](Parlux &p) { return p.sendBlinkScan(Supply); })
                                << head(0x0201, SupplyLE) + zeros(4) << false;
    QTest::newRow("blink scan 2") << Request([](Parlux &p) { return p.sendBlinkScan2(Supply); })
                                  << head(0x0207, SupplyLE) + zeros(4) << false;
    // The six address bytes are padded to eight so that the new IP address starts on a multiple of
    // four. That IP address is in written order, 0a 00 00 09, unlike the little-endian device
    // field of other requests.
    QTest::newRow("set IP")
        << Request([mac = Mac](Parlux &p) { return p.sendSetIP(mac.constData(), "10.0.0.9"); })
        << head(0x0003) + le32(AddressGuardWord) + Mac + zeros(2) + hex("0a 00 00 09") << true;
    QTest::newRow("set universe")
        << Request([](Parlux &p) { return p.sendSetUniverse(Supply, 0x01020304); })
        << head(0x0005) + le32(AddressGuardWord) + hex("04 03 02 01") << false;
    // The text takes only its own length plus the terminating zero and is not padded: 4 + 5 + 1
    // bytes follow the header.
    QTest::newRow("set ID")
        << Request([](Parlux &p) { return p.sendSetID(Supply, "Lobby"); })
        << head(0x0006) + le32(AddressGuardWord) + QByteArray("Lobby") + zeros(1) << false;
    QTest::newRow("set ID empty")
        << Request([](Parlux &p) { return p.sendSetID(Supply, ""); })
        << head(0x0006) + le32(AddressGuardWord) + zeros(1) << false;
    // The longest text that goes out whole: 31 characters and the zero make 32 bytes.
    QTest::newRow("set ID 31 characters")
        << Request([](Parlux &p) { return p.sendSetID(Supply, "abcdefghijklmnopqrstuvwxyz01234"); })
        << head(0x0006) + le32(AddressGuardWord) + QByteArray("abcdefghijklmnopqrstuvwxyz01234")
               + zeros(1)
        << false;
    // The 44 characters are cut to the first 31 and the terminator is still sent. A long text is
    // therefore shortened, not refused as an overlong frame is.
    QTest::newRow("set ID too long is cut to the field")
        << Request([](Parlux &p) {
               return p.sendSetID(Supply, "abcdefghijklmnopqrstuvwxyz0123456789ABCDEFGH");
           })
        << head(0x0006) + le32(AddressGuardWord) + QByteArray("abcdefghijklmnopqrstuvwxyz01234")
               + zeros(1)
        << false;
    // The check word is computed from the address being sent, then written in little-endian order
    // like the guard word before it.
    QTest::newRow("set MAC")
        << Request([mac = Mac](Parlux &p) { return p.sendSetMAC(mac.constData(), 0x11223344); })
        << head(0x0004) + le32(HardwareAddressGuardWord) + le32(check(Mac)) + Mac + zeros(2)
               + hex("44 33 22 11")
        << true;
    // The arguments change places on the wire: the second address comes first and also supplies
    // the check word, 0x0A0B0C0D ^ CheckMask. Two different addresses are used so that a mix-up
    // shows.
    QTest::newRow("set MAC 2")
        << Request([a = Mac, b = Mac2](Parlux &p) {
               return p.sendSetMAC2(a.constData(), b.constData(), 7);
           })
        << head(0x0009) + le32(HardwareAddressGuardWord) + le32(check(Mac2)) + Mac2 + zeros(2)
               + Mac + zeros(2) + le32(7)
        << true;
    QTest::newRow("blink EEPROM read")
        << Request([](Parlux &p) { return p.sendBlinkEERead(Supply, 0x11223344, 0x4D); })
        << head(0x0203, SupplyLE) + hex("44 33 22 11 4d 00 00 00") << false;
    QTest::newRow("set value")
        << Request([](Parlux &p) { return p.sendSetValue(Supply, 0x0102, 0xA0B0C0D0); })
        << head(0x0103, SupplyLE) + hex("02 01 00 00 d0 c0 b0 a0") << false;
    QTest::newRow("DMX timer sync") << Request([](Parlux &p) { return p.sendDMXTimerSync(); })
                                    << head(0x0104) + zeros(4) << true;
    QTest::newRow("port-out sync") << Request([](Parlux &p) { return p.sendPortOutSync(); })
                                   << head(0x0109) + zeros(4) << true;
    // This overload has no word32 argument and fills that field with ff ff ff ff. Ahead of the
    // data stand 12 + 4 + 4 + 1 = 21 bytes.
    QTest::newRow("DMX 510")
        << Request([d = data510](Parlux &p) { return p.sendDMXFrame(Supply, 0, 0, bytes(d), 510); })
        << head(0x0101) + zeros(4) + hex("ff ff ff ff 00") + data510 << false;
    // The number in the name is the size of the whole datagram: 21 + 1020 = 1041 bytes.
    QTest::newRow("DMX colour frame 1041")
        << Request([d = data1020](Parlux &p) { return p.sendDMXFrame(Supply, 0, 0, bytes(d), 1020); })
        << head(0x0101) + zeros(4) + hex("ff ff ff ff 00") + data1020 << false;
    // A null pointer is accepted when the length is 0; with a length of 5 the same pointer is
    // refused, see refusedFrames_data().
    QTest::newRow("DMX empty")
        << Request([](Parlux &p) { return p.sendDMXFrame(Supply, 0x82, 0, nullptr, 0); })
        << head(0x0101) + zeros(4) + hex("ff ff ff ff 82") << false;
    // Exactly at the limit, with one byte more refused in refusedFrames_data(). The values also
    // tell the fields apart: 0xBEEF goes before the four ff bytes as ef be, 0x10 after them.
    QTest::newRow("DMX largest")
        << Request([d = dataMax](Parlux &p) {
               return p.sendDMXFrame(Supply, 0x10, 0xBEEF, bytes(d), MaxDMXData);
           })
        << head(0x0101) + zeros(2) + hex("ef be ff ff ff ff 10") + dataMax << false;
    QTest::newRow("DMX with word32")
        << Request([](Parlux &p) {
               return p.sendDMXFrame(Supply, 0x01020304ul, 0x82, 0xBEEF, bytes("\x05\x06\x07"), 3);
           })
        << head(0x0101) + zeros(2) + hex("ef be 04 03 02 01 82 05 06 07") << false;
    // The suffix ul chooses the overload: with an int as first argument the call would mean a
    // descriptor, as in descriptorFrames().
    QTest::newRow("DMX broadcast")
        << Request([](Parlux &p) {
               return p.sendDMXFrame(0x01020304ul, 0x82, 0x0102, bytes("\x05\x06"), 2);
           })
        << head(0x0101) + zeros(2) + hex("02 01 04 03 02 01 82 05 06") << true;
    // After the header come the port in four bytes and a second four-byte word that tells the
    // forms apart: 0 for plain data, 1 for serial and four bytes, 2 for serial and value, 3 for
    // the refresh.
    QTest::newRow("port DMX data")
        << Request([](Parlux &p) {
               return p.sendDMXFrame(Supply, (unsigned char)2, bytes("\x09\x08\x07"), 3);
           })
        << head(0x0101) + hex("02 00 00 00 00 00 00 00 09 08 07") << false;
    QTest::newRow("port DMX largest")
        << Request([d = portMax](Parlux &p) {
               return p.sendDMXFrame(Supply, (unsigned char)1, bytes(d), MaxPortDMXData);
           })
        << head(0x0101) + hex("01 00 00 00 00 00 00 00") + portMax << false;
    // The serial number is sent in reverse, 01..06 as 06..01, while the four bytes after it keep
    // their order.
    QTest::newRow("port DMX serial four")
        << Request([s = serial, f = four](Parlux &p) {
               return p.sendDMXFrame(Supply, (unsigned char)3, bytes(s), bytes(f));
           })
        << head(0x0101) + hex("03 00 00 00 01 00 00 00 06 05 04 03 02 01 a1 a2 a3 a4") << false;
    // The u suffix matters: an int in this place is the length of plain data. Only the low 16 bits
    // of the value are sent, so 0x12345 becomes 45 23.
    QTest::newRow("port DMX serial value")
        << Request([s = serial](Parlux &p) {
               return p.sendDMXFrame(Supply, (unsigned char)3, bytes(s), 0x12345u);
           })
        << head(0x0101) + hex("03 00 00 00 02 00 00 00 06 05 04 03 02 01 45 23") << false;
    QTest::newRow("XG refresh")
        << Request([](Parlux &p) { return p.sendXGRefresh(Supply, 4); })
        << head(0x0101) + hex("04 00 00 00 03 00 00 00") << false;
    // The length is a 16-bit little-endian field: 513 is 0x0201, hence 01 02. A length above 255
    // is needed to show that both bytes are right.
    QTest::newRow("port out 513")
        << Request([d = data513](Parlux &p) {
               return p.sendPortOut(Supply, 0ul, 1, 0u, 513u, 0xFFF0u, bytes(d));
           })
        << head(0x0108) + hex("00 00 00 00 01 00 00 00 01 02 f0 ff") + data513 << false;
    // Arguments wider than their 16-bit fields lose the upper bits without being refused: 0x12345
    // is sent as 45 23 and 0x6789A as 9a 78. The length is the exception and is checked against
    // its limit.
    QTest::newRow("port out words")
        << Request([](Parlux &p) {
               return p.sendPortOut(Supply, 0x0A0B0C0Dul, 7, 0x12345u, 2u, 0x6789Au,
                                    bytes("\x01\x02"));
           })
        << head(0x0108) + hex("0d 0c 0b 0a 07 00 45 23 02 00 9a 78 01 02") << false;
    QTest::newRow("port out largest")
        << Request([d = portOutMax](Parlux &p) {
               return p.sendPortOut(Supply, 0ul, 1, 0u, unsigned(MaxPortOutData), 0u, bytes(d));
           })
        << head(0x0108) + hex("00 00 00 00 01 00 00 00") + le16(MaxPortOutData) + zeros(2)
               + portOutMax
        << false;
    // Without an address the same layout goes to everyone; the first argument is then the 32-bit
    // word.
    QTest::newRow("port out broadcast")
        << Request([](Parlux &p) { return p.sendPortOut(5ul, 2, 0u, 1u, 0u, bytes("\x33")); })
        << head(0x0108) + hex("05 00 00 00 02 00 00 00 01 00 00 00 33") << true;
}

void TestParluxRequests::requests()
{
    QFETCH(Request, request);
    QFETCH(QByteArray, expected);
    QFETCH(bool, broadcast);

    QCOMPARE(request(*m_parlux), 1);
    QVERIFY(m_fake.waitForDatagrams(1));
    // Together with the wait above this demands exactly one datagram, so a request sent twice or
    // split in two fails.
    QVERIFY(m_fake.nothingMoreWithin(20));
    const FakeSupply::Datagram d = m_fake.datagrams().constFirst();
    QVERIFY(d.data.size() <= RequestBufferSize);
    // Compared as hex text so that a failure prints readable bytes.
    QCOMPARE(d.data.toHex(' '), expected.toHex(' '));
    QCOMPARE(d.isBroadcast(), broadcast);
    if (broadcast) {
        // Broadcasts reach only the wildcard socket.
        QCOMPARE(d.localAddress, QHostAddress(QHostAddress::AnyIPv4));
    } else {
        QCOMPARE(d.destination, QHostAddress(QString::fromLatin1(Supply)));
        // Shows that the datagram came in on the socket bound to the supply's own address, not on
        // the wildcard one that takes the broadcasts.
        QCOMPARE(d.localAddress, QHostAddress(QString::fromLatin1(Supply)));
    }
    // The client must send from a port of its own, since the supply already uses Port on this
    // machine.
    QVERIFY(d.sourcePort != 0 && d.sourcePort != Port);
}

void TestParluxRequests::badAddresses_data()
{
    QTest::addColumn<QByteArray>("address");
    // A separate flag is needed because constData() of a null QByteArray points to an empty string
    // and never is a null pointer.
    QTest::addColumn<bool>("null");
    QTest::newRow("empty") << QByteArray("") << false;
    QTest::newRow("null") << QByteArray() << true;
    QTest::newRow("octet too large") << QByteArray("256.1.1.1") << false;
    // Well-formed, yet refused: only the calls without a destination address may broadcast.
    QTest::newRow("broadcast is not a unicast") << QByteArray("255.255.255.255") << false;
    QTest::newRow("leading blank") << QByteArray(" 10.0.0.5") << false;
    QTest::newRow("name") << QByteArray("supply.local") << false;
    QTest::newRow("five groups") << QByteArray("1.2.3.4.5") << false;
}

void TestParluxRequests::badAddresses()
{
    QFETCH(QByteArray, address);
    QFETCH(bool, null);
    const char *a = null ? nullptr : address.constData();
    const unsigned char data[4] = {1, 2, 3, 4};
    Parlux &p = *m_parlux;

    // Every request that takes an address as text is called here, also discover and set IP, where
    // the address is payload. The calls all run while the list is built, before the first result
    // is looked at.
    const QList<std::pair<const char *, int>> results = {
        {"discover", p.sendDiscover(a)},
        {"discover ports", p.sendDiscoverPorts(a)},
        {"blink scan", p.sendBlinkScan(a)},
        {"blink scan 2", p.sendBlinkScan2(a)},
        {"set IP", p.sendSetIP(Mac.constData(), a)},
        {"set universe", p.sendSetUniverse(a, 1)},
        {"set ID", p.sendSetID(a, "x")},
        {"blink EEPROM read", p.sendBlinkEERead(a, 1, 2)},
        {"set value", p.sendSetValue(a, 1, 2)},
        {"DMX", p.sendDMXFrame(a, 0, 0, data, 4)},
        {"DMX word32", p.sendDMXFrame(a, 1ul, 0, 0, data, 4)},
        {"port DMX", p.sendDMXFrame(a, (unsigned char)1, data, 4)},
        {"port DMX four", p.sendDMXFrame(a, (unsigned char)1, data, data)},
        {"port DMX value", p.sendDMXFrame(a, (unsigned char)1, data, 5u)},
        {"XG refresh", p.sendXGRefresh(a, 1)},
        {"port out", p.sendPortOut(a, 0ul, 1, 0u, 4u, 0u, data)},
    };
    for (const auto &[name, result] : results) {
        // The name goes into the message because one row covers many requests, and the row alone
        // would not tell which one failed.
        if (result != 0)
            QFAIL(qPrintable(QStringLiteral("%1 sent to a bad address").arg(QLatin1String(name))));
    }
    // A result of 0 is not enough: nothing may have left the socket either. One wait covers all
    // the calls above.
    QVERIFY(m_fake.nothingMoreWithin(50));
}

void TestParluxRequests::refusedFrames_data()
{
    QTest::addColumn<Request>("request");
    // Static because the lambdas capture only the raw pointer and run after this function has
    // returned. It is longer than the largest positive length claimed with it on the DMX rows, 3 *
    // RequestBufferSize.
    static const QByteArray big = pattern(4 * RequestBufferSize);
    const unsigned char *d = bytes(big);

    QTest::newRow("DMX one byte too many")
        << Request([d](Parlux &p) { return p.sendDMXFrame(Supply, 0, 0, d, MaxDMXData + 1); });
    QTest::newRow("DMX far too many")
        << Request([d](Parlux &p) { return p.sendDMXFrame(Supply, 0, 0, d, 3 * RequestBufferSize); });
    // A signed comparison with the maximum alone would let -1 through, so the lower bound needs
    // its own row.
    QTest::newRow("DMX negative length")
        << Request([d](Parlux &p) { return p.sendDMXFrame(Supply, 0, 0, d, -1); });
    QTest::newRow("DMX null data")
        << Request([](Parlux &p) { return p.sendDMXFrame(Supply, 0, 0, nullptr, 5); });
    QTest::newRow("DMX word32 too many")
        << Request([d](Parlux &p) { return p.sendDMXFrame(Supply, 1ul, 0, 0, d, MaxDMXData + 1); });
    QTest::newRow("DMX broadcast too many")
        << Request([d](Parlux &p) { return p.sendDMXFrame(1ul, 0, 0, d, MaxDMXData + 1); });
    QTest::newRow("DMX broadcast negative")
        << Request([d](Parlux &p) { return p.sendDMXFrame(1ul, 0, 0, d, -100); });
    QTest::newRow("port DMX too many")
        << Request([d](Parlux &p) {
               return p.sendDMXFrame(Supply, (unsigned char)1, d, MaxPortDMXData + 1);
           });
    QTest::newRow("port DMX negative")
        << Request([d](Parlux &p) { return p.sendDMXFrame(Supply, (unsigned char)1, d, -1); });
    QTest::newRow("port DMX null data")
        << Request([](Parlux &p) {
               return p.sendDMXFrame(Supply, (unsigned char)1, (const unsigned char *)nullptr, 3);
           });
    QTest::newRow("port DMX null serial")
        << Request([d](Parlux &p) {
               return p.sendDMXFrame(Supply, (unsigned char)1, (const unsigned char *)nullptr, d);
           });
    QTest::newRow("port DMX null four")
        << Request([d](Parlux &p) {
               return p.sendDMXFrame(Supply, (unsigned char)1, d, (const unsigned char *)nullptr);
           });
    QTest::newRow("port DMX value null serial")
        << Request([](Parlux &p) {
               return p.sendDMXFrame(Supply, (unsigned char)1, (const unsigned char *)nullptr, 1u);
           });
    QTest::newRow("port out too many")
        << Request([d](Parlux &p) {
               return p.sendPortOut(Supply, 0ul, 1, 0u, unsigned(MaxPortOutData + 1), 0u, d);
           });
    // A sum in 32 bits would wrap: 0xFFFFFFFF plus the 24 bytes before the data is 23, which looks
    // like a small request. The length has to be checked before anything is added to it.
    QTest::newRow("port out huge length")
        << Request([d](Parlux &p) { return p.sendPortOut(Supply, 0ul, 1, 0u, 0xFFFFFFFFu, 0u, d); });
    QTest::newRow("port out null data")
        << Request([](Parlux &p) { return p.sendPortOut(Supply, 0ul, 1, 0u, 3u, 0u, nullptr); });
    QTest::newRow("port out broadcast too many")
        << Request([d](Parlux &p) {
               return p.sendPortOut(0ul, 1, 0u, unsigned(MaxPortOutData + 1), 0u, d);
           });
    QTest::newRow("set IP null MAC")
        << Request([](Parlux &p) { return p.sendSetIP(nullptr, "10.0.0.1"); });
    QTest::newRow("set ID null text")
        << Request([](Parlux &p) { return p.sendSetID(Supply, nullptr); });
    QTest::newRow("set MAC null") << Request([](Parlux &p) { return p.sendSetMAC(nullptr, 1); });
    // The first address is valid, so the refusal can only come from the second.
    QTest::newRow("set MAC 2 null second")
        << Request([](Parlux &p) { return p.sendSetMAC2(Mac.constData(), nullptr, 1); });
}

void TestParluxRequests::refusedFrames()
{
    QFETCH(Request, request);
    QCOMPARE(request(*m_parlux), 0);
    QVERIFY(m_fake.nothingMoreWithin(30));
}

namespace {

// A connected pair of stream sockets: what the descriptor overloads send on.
struct StreamPair
{
    // -1 marks an end that is not open, both when socketpair() fails and when a test has closed
    // the end itself.
    int fds[2] = {-1, -1};
    StreamPair() { ::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds); }
    ~StreamPair()
    {
        for (int fd : fds)
            if (fd >= 0)
                ::close(fd);
    }
    // Does not block: on a local socket pair the bytes are there as soon as the send has returned.
    // An error or a closed peer gives an empty array. A stream keeps no message borders, so read
    // after each send, or two requests come back as one.
    QByteArray readAll()
    {
        QByteArray out(8192, '\0');
        const ssize_t n = ::recv(fds[1], out.data(), size_t(out.size()), MSG_DONTWAIT);
        out.resize(n > 0 ? int(n) : 0);
        return out;
    }
};

} // namespace

void TestParluxRequests::descriptorFrames()
{
    StreamPair pair;
    QVERIFY(pair.fds[0] >= 0);
    // The int as first argument picks the descriptor overload. The bytes are the same as in a
    // datagram, with nothing added to mark the length.
    QCOMPARE(m_parlux->sendDMXFrame(pair.fds[0], 0x82, 0x0102, bytes("\x05\x06"), 2), 1);
    QCOMPARE(pair.readAll().toHex(' '),
             (head(0x0101) + hex("00 00 02 01 ff ff ff ff 82 05 06")).toHex(' '));
    QCOMPARE(m_parlux->sendPortOut(pair.fds[0], 9ul, 2, 1u, 1u, 3u, bytes("\x44")), 1);
    QCOMPARE(pair.readAll().toHex(' '),
             (head(0x0108) + hex("09 00 00 00 02 00 01 00 01 00 03 00 44")).toHex(' '));
    // A request for a descriptor must not go out on the UDP socket as well.
    QVERIFY(m_fake.nothingMoreWithin(20));
}

void TestParluxRequests::descriptorFailures_data()
{
    QTest::addColumn<QString>("kind");
    QTest::newRow("peer gone") << QStringLiteral("peer gone");
    // No branch of the test handles this kind, so the descriptor keeps its initial value of -1.
    QTest::newRow("minus one") << QStringLiteral("minus one");
    QTest::newRow("closed descriptor") << QStringLiteral("closed");
    QTest::newRow("unconnected UDP socket") << QStringLiteral("udp");
    QTest::newRow("not a socket") << QStringLiteral("file");
}

void TestParluxRequests::descriptorFailures()
{
    QFETCH(QString, kind);
    // The default action of SIGPIPE ends the process: the library must not
    // raise it.
    std::signal(SIGPIPE, SIG_DFL);
    StreamPair pair;
    int fd = -1;
    int extra = -1;
    if (kind == QLatin1String("peer gone")) {
        ::close(pair.fds[1]);
        // Keeps the destructor from closing the number a second time, when it might already belong
        // to another file.
        pair.fds[1] = -1;
        fd = pair.fds[0];
    } else if (kind == QLatin1String("closed")) {
        // The copy gives a number that was valid a moment ago and is closed now, while the pair
        // itself stays intact.
        fd = ::dup(pair.fds[0]);
        ::close(fd);
    } else if (kind == QLatin1String("udp")) {
        // A UDP socket without a peer has nowhere to send to, so the system reports an error
        // instead of dropping the data.
        fd = extra = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    } else if (kind == QLatin1String("file")) {
        // A plain write() to /dev/null would succeed; only a socket call fails on it.
        fd = extra = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    }
    QCOMPARE(m_parlux->sendDMXFrame(fd, 0, 0, bytes("\x01"), 1), 0);
    // Run on the same descriptor after the first failure, so with the peer gone both calls have to
    // hold back SIGPIPE.
    QCOMPARE(m_parlux->sendPortOut(fd, 0ul, 1, 0u, 1u, 0u, bytes("\x01")), 0);
    if (extra >= 0)
        ::close(extra);
    QVERIFY(m_fake.nothingMoreWithin(20));
}

void TestParluxRequests::socketWrapper()
{
    ParluxSocket socket;
    QVERIFY(socket.descriptor() >= 0);
    const QByteArray d = head(0x0104) + zeros(4);
    // The broadcast address is not a unicast destination.
    QCOMPARE(socket.sendPacket("255.255.255.255", d.constData(), int(d.size())), 0);
    QCOMPARE(socket.sendPacket(Supply, nullptr, 4), 0);
    QCOMPARE(socket.sendBroadcastPacket(d.constData(), -1), 0);
    QCOMPARE(socket.sendBroadcastPacket(d.constData(), int(d.size())), 1);
    QVERIFY(m_fake.waitForDatagrams(1));
    QVERIFY(m_fake.datagrams().constFirst().isBroadcast());
    QCOMPARE(m_fake.datagrams().constFirst().data, d);

    // A datagram longer than the buffer is cut to it; the rest is lost.
    const QByteArray reply = pattern(100, 1);
    // The reply is sent from the supply's address to the port the client uses, so the source
    // reported below can be told from plain 127.0.0.1.
    QVERIFY(m_fake.send(reply, QHostAddress(QHostAddress::LocalHost), m_fake.clientPort(),
                        QHostAddress(QString::fromLatin1(Supply))));
    char buf[10] = {};
    int received = 0;
    std::uint32_t source = 0;
    QCOMPARE(socket.readPacket(buf, 10, &received, &source), 1);
    QCOMPARE(received, 10);
    QCOMPARE(source, 0x7F000002u);
    QCOMPARE(QByteArray(buf, 10), reply.left(10));
    // The 90 bytes that did not fit are not kept for the next read, and an empty socket gives 0
    // instead of blocking. The length and source pointers may be left out.
    QCOMPARE(socket.readPacket(buf, 10), 0);
    QCOMPARE(socket.readPacket(nullptr, 10), 0);
}

void TestParluxRequests::withoutSocket()
{
    // With no descriptor left, the socket cannot be made: every request
    // gives 0, the poll and the queries return at once.
    rlimit saved;
    QCOMPARE(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit none = saved;
    // Only the soft limit is lowered. The hard limit stays, so the process may raise the soft one
    // again without privileges, and descriptors already open, such as those of the fake, go on
    // working.
    none.rlim_cur = 0;
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &none), 0);
    // Both objects must be made between the two setrlimit() calls. The limit is restored before
    // any result is checked, so that a failure does not leave the process without descriptors.
    auto *socket = new ParluxSocket;
    auto *parlux = new Parlux;
    QCOMPARE(::setrlimit(RLIMIT_NOFILE, &saved), 0);

    // Still -1 although descriptors are available again: the failure at construction is kept.
    QCOMPARE(socket->descriptor(), -1);
    char buf[16] = {};
    QCOMPARE(socket->sendBroadcastPacket(buf, 16), 0);
    QCOMPARE(socket->sendPacket(Supply, buf, 16), 0);
    QCOMPARE(socket->readPacket(buf, 16), 0);
    delete socket;

    QCOMPARE(parlux->sendDiscover("10.134.134.134"), 0);
    QCOMPARE(parlux->sendDiscoverPorts(Supply), 0);
    QCOMPARE(parlux->sendDMXFrame(Supply, 0, 0, bytes("\x01"), 1), 0);
    QElapsedTimer t;
    t.start();
    unsigned long value = 0;
    // The fake does not answer, so with a working socket this query would have to wait for its
    // reply. Without one it has to give up at once, which the time limit below checks for the poll
    // too.
    QCOMPARE(parlux->getValue(Supply, 1, &value), 0);
    parlux->checkSocket();
    QVERIFY2(t.elapsed() < 500, "no socket, no waiting");
    delete parlux;
    QVERIFY(m_fake.nothingMoreWithin(30));
}

// Gives the test an event loop without a GUI, so it runs on machines that have no display.
QTEST_GUILESS_MAIN(TestParluxRequests)
#include "tst_parluxrequests.moc"
