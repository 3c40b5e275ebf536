// Replies: what each reply datagram signals, every truncation of it, the
// drain of the poll, and the two blocking queries.

#include "FakeSupply.h"
#include "ParluxFirmware_p.h"
#include "ParluxTestUtil.h"
#include "Parluxkit.h"

#include <QElapsedTimer>
#include <QtTest>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <thread>

using namespace ParluxFirmware;
using namespace FakeSupplyReplies;

namespace {

const char *const Supply = "127.0.0.2";
// The same host as Supply, in the form that the fake supply takes. The two must stay equal,
// because the queries accept replies from the host they asked.
const QHostAddress SupplyAddress(QStringLiteral("127.0.0.2"));
const QHostAddress OtherAddress(QStringLiteral("127.0.0.3"));
// The address a reply names in its header: identity comes from the packet,
// not from the UDP source.
constexpr quint32 Named = 0x0A000005;
// Named as the recorder writes it, eight hex digits in lower case. Change both together.
const QString NamedText = QStringLiteral("0a000005");

// A reply datagram with the lines it must produce, in order; an empty list means that nothing may
// be signalled. replies sends it whole, truncations sends every shorter length of it.
struct Fixture
{
    const char *name;
    QByteArray datagram;
    // An empty list also turns off the use of minLength in truncations.
    QStringList events;
    int minLength; // shorter datagrams signal nothing
};

QByteArray withByte(QByteArray d, int at, char value)
{
    d[at] = value;
    return d;
}

QList<Fixture> fixtures()
{
    QList<Fixture> out;
    const QByteArray mac = hex("00 50 c2 01 02 03");

    QByteArray discover = discoverReply(0x0A010203, mac, 2, 0x00123456, 7, "QRX-517304-00 R:00",
                                        "Lobby");
    discover.replace(8, 4, hex("0b 0b 0b 0b")); // the body's address counts, not the header's
    out << Fixture{"discover", discover,
                   {QStringLiteral("discover mac=0050c2010203 ip=0a010203 sn=00123456 ver=2 "
                                   "uni=00000007 verstring='QRX-517304-00 R:00' idstring='Lobby'")},
                   32};
    // The version text starts at byte 32, and its three characters and the zero fill 32 to 35. The
    // second text therefore starts at 36, which the assertion checks.
    const QByteArray abc = discoverReply(0x0A010204, mac, 1, 1, 0, "abc", "Hall");
    Q_ASSERT(abc.at(36) == 'H');
    out << Fixture{"discover, version abc", abc,
                   {QStringLiteral("discover mac=0050c2010203 ip=0a010204 sn=00000001 ver=1 "
                                   "uni=00000000 verstring='abc' idstring='Hall'")},
                   32};
    // An empty version leaves just its zero at byte 32, so the second text starts at 33, without
    // padding.
    const QByteArray empty = discoverReply(0x0A010205, mac, 1, 1, 0, "", "Hall");
    Q_ASSERT(empty.at(33) == 'H');
    out << Fixture{"discover, empty version", empty,
                   {QStringLiteral("discover mac=0050c2010203 ip=0a010205 sn=00000001 ver=1 "
                                   "uni=00000000 verstring='' idstring='Hall'")},
                   32};
    // A changed first byte does not stop a discover reply: the expected line is the one for abc.
    // getValue is stricter about its reply, as its own rows show.
    out << Fixture{"discover, wrong magic", withByte(abc, 0, 0x05),
                   {QStringLiteral("discover mac=0050c2010203 ip=0a010204 sn=00000001 ver=1 "
                                   "uni=00000000 verstring='abc' idstring='Hall'")},
                   32};
    // The six characters have no zero behind them. The version text then ends with the datagram
    // and idstring is empty.
    out << Fixture{"discover, text runs to the end",
                   discoverReply(0x0A010206, mac, 2, 2, 3, "", "").left(32) + "ABCDEF",
                   {QStringLiteral("discover mac=0050c2010203 ip=0a010206 sn=00000002 ver=2 "
                                   "uni=00000003 verstring='ABCDEF' idstring=''")},
                   32};
    // The version is cut to 511 characters, but the second text is still found behind all 600.
    out << Fixture{"discover, long version text",
                   discoverReply(0x0A010207, mac, 2, 2, 3, QByteArray(600, 'v'), "Id"),
                   {QStringLiteral("discover mac=0050c2010203 ip=0a010207 sn=00000002 ver=2 "
                                   "uni=00000003 verstring='%1' idstring='Id'")
                        .arg(QString(511, QLatin1Char('v')))},
                   32};

    const QByteArray ports = portsReply(Named, {{1, 1}, {2, 3}});
    out << Fixture{"ports", ports, {QStringLiteral("ports ip=%1 count=2 1:1 2:3").arg(NamedText)}, 13};
    // A supply without ports is still signalled, with count 0.
    out << Fixture{"ports, none", portsReply(Named, {}),
                   {QStringLiteral("ports ip=%1 count=0").arg(NamedText)}, 13};
    // The reply announces 5 entries and carries 2. The count signalled is that of the entries
    // present, so receivers can loop up to it.
    out << Fixture{"ports, count past the end", portsReply(Named, {{1, 1}, {2, 3}}, 5),
                   {QStringLiteral("ports ip=%1 count=2 1:1 2:3").arg(NamedText)}, 13};
    // Byte 25 is the type of the second entry. With 26 bytes that entry counts although its
    // padding is missing; with 25, in the next row, it is dropped and the count falls to 1.
    out << Fixture{"ports, last entry without padding", ports.left(26),
                   {QStringLiteral("ports ip=%1 count=2 1:1 2:3").arg(NamedText)}, 13};
    out << Fixture{"ports, last entry without its type", ports.left(25),
                   {QStringLiteral("ports ip=%1 count=1 1:1").arg(NamedText)}, 13};

    out << Fixture{"blink scan", blinkScanReply(Named, 0x00ABCD01),
                   {QStringLiteral("blink ip=%1 sn=00abcd01").arg(NamedText)}, 16};
    // The signal has one byte for the address, so 0x014D arrives as 0x4D, which is 77. 0x99 is
    // 153.
    out << Fixture{"EEPROM byte", eeReadReply(Named, 0x11223344, 0x014D, 0x99),
                   {QStringLiteral("ee ip=%1 sn=11223344 addr=77 byte=153").arg(NamedText)}, 19};
    // The six bytes reach the signal in the reverse of the order given to xgBlinkScanReply.
    out << Fixture{"XG blink scan", xgBlinkScanReply(Named, 3, hex("01 02 03 04 05 06")),
                   {QStringLiteral("xg ip=%1 port=3 sn=060504030201").arg(NamedText)}, 20};
    out << Fixture{"ZR scan", zrScanReply(Named, 12, 34),
                   {QStringLiteral("zr ip=%1 12 34").arg(NamedText)}, 14};

    // Entries start at byte 16 and take four bytes plus four per value. The first covers 16 to 27,
    // the second starts at 28, and its value 170 is at 32, as the assertion checks.
    const QByteArray bs2 = blinkScan2Reply(Named, 1, {{1, 1, {0x1001, 0x1002}}, {2, 2, {170}}});
    Q_ASSERT(qFromLittleEndian<quint32>(bs2.constData() + 32) == 170);
    // List kind 1 gives a bs2sn line and kind 2 a bs2zr line, each with the values of one port.
    // The bs2 line with all entries follows last.
    out << Fixture{"blink scan 2", bs2,
                   {QStringLiteral("bs2sn ip=%1 port=1 n=2 00001001 00001002").arg(NamedText),
                    QStringLiteral("bs2zr ip=%1 port=2 n=1 000000aa").arg(NamedText),
                    QStringLiteral("bs2 ip=%1 count=2 more=1 [1:1 n=2 00001001 00001002]"
                                   "[2:2 n=1 000000aa]").arg(NamedText)},
                   14};
    // A length of 6 holds one whole value, as 6 / 4 is 1. The two bytes left over are not
    // signalled, and the second entry is still read correctly.
    out << Fixture{"blink scan 2, length 6",
                   blinkScan2Reply(Named, 0, {{1, 1, {0x01020304, 0x0000FFFF}, 6}, {2, 2, {5}}}),
                   {QStringLiteral("bs2sn ip=%1 port=1 n=1 01020304").arg(NamedText),
                    QStringLiteral("bs2zr ip=%1 port=2 n=1 00000005").arg(NamedText),
                    QStringLiteral("bs2 ip=%1 count=2 more=0 [1:1 n=1 01020304][2:2 n=1 00000005]")
                        .arg(NamedText)},
                   14};
    // A kind other than 1 and 2 has no signal of its own and appears in the summary only.
    out << Fixture{"blink scan 2, other list kind", blinkScan2Reply(Named, 0, {{3, 7, {9}}}),
                   {QStringLiteral("bs2 ip=%1 count=1 more=0 [3:7 n=1 00000009]").arg(NamedText)},
                   14};
    // Three entries announced, one present: the summary counts the one.
    out << Fixture{"blink scan 2, count past the end", blinkScan2Reply(Named, 0, {{1, 1, {4}}}, 3),
                   {QStringLiteral("bs2sn ip=%1 port=1 n=1 00000004").arg(NamedText),
                    QStringLiteral("bs2 ip=%1 count=1 more=0 [1:1 n=1 00000004]").arg(NamedText)},
                   14};
    // The entry claims 40 bytes of values, but the datagram ends at 28. After 16 bytes in front
    // and 4 of the entry's own, 8 bytes remain, which makes two values.
    out << Fixture{"blink scan 2, values past the end",
                   blinkScan2Reply(Named, 0, {{1, 1, {4, 5}, 40}}).left(28),
                   {QStringLiteral("bs2sn ip=%1 port=1 n=2 00000004 00000005").arg(NamedText),
                    QStringLiteral("bs2 ip=%1 count=1 more=0 [1:1 n=2 00000004 00000005]")
                        .arg(NamedText)},
                   14};
    out << Fixture{"blink scan 2, no entries", blinkScan2Reply(Named, 0, {}),
                   {QStringLiteral("bs2 ip=%1 count=0 more=0").arg(NamedText)}, 14};

    // The poll reads a value reply and drops it; such replies matter to getValue alone.
    out << Fixture{"value reply outside a query", valueReply(Named, 7, 99), {}, 0};
    out << Fixture{"unknown type", header(0x7777, Named) + zeros(20), {}, 0};
    out << Fixture{"header only", header(0x0002, Named), {}, 0};
    out << Fixture{"shorter than a header", header(0x0202, Named).left(11), {}, 0};
    return out;
}

} // namespace

// Replies are sent to the port of the library's socket and then read by calling checkSocket
// directly, so most tests do not wait for the poll timer. m_fake, m_parlux and m_recorder live
// through all the tests, and init removes what the row before left behind.
class TestParluxReplies : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();

    void replies_data();
    void replies();
    void truncations_data();
    void truncations();
    void cutAtReceiveBuffer();
    void drainOrder();
    void pollPeriod();
    void floodIsBounded();
    void getValue_data();
    void getValue();
    void getBlinkEERead_data();
    void getBlinkEERead();
    void queryNotSent();

private:
    void inject(const QByteArray &datagram, const QHostAddress &from = SupplyAddress);
    void drain();

    FakeSupply m_fake;
    Parlux *m_parlux = nullptr;
    ParluxRecorder *m_recorder = nullptr;
    // Known only once the library has sent something; inject depends on it.
    quint16 m_port = 0;
};

void TestParluxReplies::initTestCase()
{
    QVERIFY(m_fake.start(Port));
    QVERIFY(m_fake.addAddress(SupplyAddress));
    // With answering off, the replies that reach the library are those the tests inject.
    m_fake.setAnswering(false);
    m_parlux = new Parlux;
    m_recorder = new ParluxRecorder(m_parlux);
    // The socket gets its port with its first datagram.
    QCOMPARE(m_parlux->sendDiscover("10.134.134.134"), 1);
    QVERIFY(m_fake.waitForDatagrams(1));
    m_port = m_fake.clientPort();
    QVERIFY(m_port != 0);
}

void TestParluxReplies::cleanupTestCase()
{
    delete m_recorder;
    delete m_parlux;
}

// Polls first, so that replies still queued in the socket are read and thrown away, then forgets
// the requests captured so far.
void TestParluxReplies::init()
{
    drain();
    m_fake.clear();
}

// from is the UDP source, which the blocking queries compare and the poll ignores. Tests poll
// right after this call and count on the datagram being queued by then. QVERIFY returns from
// inject alone, so after a failed send the test is marked as failed but runs on.
void TestParluxReplies::inject(const QByteArray &datagram, const QHostAddress &from)
{
    QVERIFY(m_fake.send(datagram, QHostAddress(QHostAddress::LocalHost), m_port, from));
}

// The poll itself appends to events, so the list is cleared after it.
void TestParluxReplies::drain()
{
    m_parlux->checkSocket();
    m_recorder->events.clear();
}

void TestParluxReplies::replies_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QStringList>("events");
    for (const Fixture &f : fixtures())
        QTest::newRow(f.name) << f.datagram << f.events;
}

void TestParluxReplies::replies()
{
    QFETCH(QByteArray, datagram);
    QFETCH(QStringList, events);
    inject(datagram);
    m_parlux->checkSocket();
    // The whole list is compared, so an extra signal fails the test just as a missing one does.
    QCOMPARE(m_recorder->events, events);
}

void TestParluxReplies::truncations_data()
{
    QTest::addColumn<QByteArray>("datagram");
    QTest::addColumn<QStringList>("events");
    QTest::addColumn<int>("minLength");
    for (const Fixture &f : fixtures())
        QTest::newRow(f.name) << f.datagram << f.events << f.minLength;
}

void TestParluxReplies::truncations()
{
    // Every cut of the datagram, read right after a large datagram filled
    // once with zeros and once with 0xEE: what a cut signals must not depend
    // on bytes left in the buffer (and under AddressSanitizer the buffer past
    // the datagram is poisoned).
    QFETCH(QByteArray, datagram);
    QFETCH(QStringList, events);
    QFETCH(int, minLength);
    // The first word of the first expected line, such as "discover"; empty for datagrams that
    // signal nothing.
    const QString kind = events.isEmpty() ? QString() : events.constFirst().section(QLatin1Char(' '), 0, 0);
    // An unknown type signals nothing, so the datagram in front fills the buffer without adding a
    // line.
    const QByteArray before = header(0x7777, Named);
    for (int len = 0; len < datagram.size(); ++len) {
        const QByteArray cut = datagram.left(len);
        QStringList seen[2];
        for (int run = 0; run < 2; ++run) {
            // 12 header bytes and PollBufferSize - 12 more fill the receive buffer exactly, so
            // each byte behind the cut holds a known value.
            inject(before + QByteArray(PollBufferSize - 12, run ? '\xEE' : '\0'));
            // For length 0 no second datagram is sent; that round shows that the filler alone
            // signals nothing.
            if (len > 0)
                inject(cut);
            m_parlux->checkSocket();
            seen[run] = m_recorder->events;
            m_recorder->events.clear();
        }
        const QByteArray where = "length " + QByteArray::number(len);
        QVERIFY2(seen[0] == seen[1], where.constData());
        if (len < minLength || kind.isEmpty()) {
            QVERIFY2(seen[0].isEmpty(), where.constData());
        } else {
            QVERIFY2(!seen[0].isEmpty(), where.constData());
            // From minLength on a cut must signal something, though perhaps with shorter text or
            // fewer entries. For that reason only the first word of the last line is compared.
            QVERIFY2(seen[0].constLast().startsWith(events.constLast().section(QLatin1Char(' '), 0, 0)),
                     where.constData());
        }
    }
}

void TestParluxReplies::cutAtReceiveBuffer()
{
    // 255 entries of 63 values would run far past the 4096-byte buffer: the
    // walk stops at its end, inside the 16th entry.
    QList<BlinkScan2Entry> entries;
    // The datagram has 16 + 255 * 256 = 65296 bytes, just within the 65507 that UDP over IPv4 can
    // carry.
    for (int i = 0; i < 255; ++i) {
        QList<quint32> values;
        for (int k = 0; k < 63; ++k)
            values << quint32(i * 100 + k);
        entries.append({quint8(i), 1, values});
    }
    const QByteArray datagram = blinkScan2Reply(Named, 0, entries);
    QVERIFY(datagram.size() > PollBufferSize);
    inject(datagram);
    m_parlux->checkSocket();
    // An entry takes 4 + 63 * 4 = 256 bytes and the entries start at 16. With 4096 bytes, whole is
    // 4080 / 256 = 15, and the entry after them keeps (4080 - 3840 - 4) / 4 = 59 values.
    const int whole = (PollBufferSize - 16) / 256;
    const int lastValues = (PollBufferSize - 16 - whole * 256 - 4) / 4;
    // 15 whole entries and the cut one give a bs2sn line each, and the summary makes 17.
    QCOMPARE(m_recorder->events.size(), whole + 2);
    QVERIFY(m_recorder->events.at(0).startsWith(QStringLiteral("bs2sn ip=%1 port=0 n=63 00000000").arg(NamedText)));
    QVERIFY(m_recorder->events.at(whole).startsWith(
        QStringLiteral("bs2sn ip=%1 port=%2 n=%3 ").arg(NamedText).arg(whole).arg(lastValues)));
    QVERIFY(m_recorder->events.constLast().startsWith(
        QStringLiteral("bs2 ip=%1 count=%2 more=0").arg(NamedText).arg(whole + 1)));
}

void TestParluxReplies::drainOrder()
{
    // One poll reads everything queued, in arrival order, whatever the UDP
    // source; each signal is handled before the next datagram is read.
    inject(zrScanReply(Named, 1, 2), OtherAddress);
    inject(blinkScanReply(Named, 5));
    inject(portsReply(Named, {{1, 1}}), OtherAddress);
    inject(blinkScanReply(Named, 6));
    QSignalSpy spy(m_parlux, &Parlux::signalBlinkScanResponse); // usable with these signals
    int seenAtFirst = -1;
    // The recorder was connected earlier, and slots run in the order of connection, so the zr line
    // is already in the list here. A size of exactly 1 shows that no later datagram had been
    // signalled yet.
    auto c = connect(m_parlux, &Parlux::signalZRScanResponse, this,
                     [&] { seenAtFirst = int(m_recorder->events.size()); });
    m_parlux->checkSocket();
    // The lambda refers to a local variable. It is disconnected before the first comparison,
    // because a failed one returns from the function at once.
    disconnect(c);
    QCOMPARE(seenAtFirst, 1);
    QCOMPARE(spy.count(), 2);
    QCOMPARE(spy.at(1).at(1).value<unsigned long>(), 6ul);
    QCOMPARE(m_recorder->events,
             QStringList({QStringLiteral("zr ip=%1 1 2").arg(NamedText),
                          QStringLiteral("blink ip=%1 sn=00000005").arg(NamedText),
                          QStringLiteral("ports ip=%1 count=1 1:1").arg(NamedText),
                          QStringLiteral("blink ip=%1 sn=00000006").arg(NamedText)}));
}

void TestParluxReplies::pollPeriod()
{
    // The 500 ms period runs from the end of a drain.
    m_parlux->checkSocket();
    QElapsedTimer t;
    t.start();
    inject(blinkScanReply(Named, 7));
    QTRY_VERIFY_WITH_TIMEOUT(!m_recorder->events.isEmpty(), 3000);
    // 450 instead of 500 leaves a margin for a timer that fires a little early.
    QVERIFY2(t.elapsed() >= 450, QByteArray::number(t.elapsed()).constData());
}

void TestParluxReplies::floodIsBounded()
{
    // A host sending without pause: the poll still returns, after a bounded
    // number of datagrams, and reads on at the next poll.
    std::atomic<bool> stop{false};
    std::atomic<long> sent{0};
    // The thread works on its own copy and touches no member of the test object.
    const quint16 port = m_port;
    std::thread flooder([&stop, &sent, port] {
        const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_port = htons(port);
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const QByteArray d = blinkScanReply(Named, 1);
        QElapsedTimer limit;
        limit.start();
        // The thread also stops by itself after 30 seconds. If the poll went on for as long as
        // datagrams came, it would end then, and the limit of 25 seconds below would fail the test
        // instead of letting it hang.
        while (!stop && limit.elapsed() < 30000) {
            if (::sendto(fd, d.constData(), size_t(d.size()), 0, reinterpret_cast<sockaddr *>(&to),
                         sizeof to) > 0)
                ++sent;
        }
        ::close(fd);
    });
    // Lets the flood get going first, so that the poll finds datagrams waiting.
    while (sent < 1000)
        std::this_thread::yield();
    QElapsedTimer t;
    t.start();
    m_parlux->checkSocket();
    const qint64 took = t.elapsed();
    const qsizetype first = m_recorder->events.size();
    m_recorder->events.clear();
    m_parlux->checkSocket();
    const qsizetype second = m_recorder->events.size();
    // The thread is joined before the checks: a QVERIFY that returned while it was still joinable
    // would end the program through std::terminate.
    stop = true;
    flooder.join();
    qInfo("flood: %lld sent, %lld and %lld read by two polls, the first in %lld ms",
          (long long)sent.load(), (long long)first, (long long)second, (long long)took);
    QVERIFY2(took < 25000, "the drain must end while the flood goes on");
    QVERIFY(first > 0 && first <= MaxDatagramsPerPoll);
    QVERIFY(second > 0 && second <= MaxDatagramsPerPoll);
    drain();
}

// A datagram put into the socket before a query starts, with the address it is sent from.
struct Queued
{
    QByteArray datagram;
    QString from;
};
Q_DECLARE_METATYPE(QList<Queued>)

void TestParluxReplies::getValue_data()
{
    QTest::addColumn<QList<Queued>>("queued");
    QTest::addColumn<int>("result");
    QTest::addColumn<unsigned long>("value");

    const QString supply = QStringLiteral("127.0.0.2");
    const QString other = QStringLiteral("127.0.0.3");
    const QByteArray match = valueReply(Named, 7, 0xCAFE0001);
    QTest::newRow("match") << QList<Queued>{{match, supply}} << 1 << 0xCAFE0001ul;
    // The first three must be passed over: another key, another type of reply, and the right key
    // from another host. The last of these carries 2, so taking it would show in the value.
    QTest::newRow("match after others")
        << QList<Queued>{{valueReply(Named, 8, 1), supply},
                         {blinkScanReply(Named, 3), supply},
                         {valueReply(Named, 7, 2), other},
                         {match, supply}}
        << 1 << 0xCAFE0001ul;
    QTest::newRow("other key") << QList<Queued>{{valueReply(Named, 8, 1), supply}} << 0 << 0ul;
    QTest::newRow("other supply") << QList<Queued>{{match, other}} << 0 << 0ul;
    // A changed byte 3, a reply of another type, and the matching reply without its last byte:
    // none may end the query.
    QTest::newRow("wrong magic, wrong type, short")
        << QList<Queued>{{withByte(match, 3, 0x4B), supply},
                         {eeReadReply(Named, 7, 0, 1), supply},
                         {match.left(19), supply}}
        << 0 << 0ul;
    QTest::newRow("no reply") << QList<Queued>{} << 0 << 0ul;
}

void TestParluxReplies::getValue()
{
    QFETCH(QList<Queued>, queued);
    QFETCH(int, result);
    QFETCH(unsigned long, value);
    // The replies are queued before the request goes out, so these rows also expect the query to
    // consider what is already waiting.
    for (const Queued &q : queued)
        inject(q.datagram, QHostAddress(q.from));
    unsigned long got = 0;
    QElapsedTimer t;
    t.start();
    QCOMPARE(m_parlux->getValue(Supply, 7, &got), result);
    const qint64 took = t.elapsed();
    QCOMPARE(got, value);
    // A query without a match must use up all its rounds of sleep before it gives up.
    if (!result)
        QVERIFY2(took >= QueryRounds * QuerySleepMicroseconds / 1000, QByteArray::number(took).constData());
    // The request; the datagrams the query read reach no signal.
    QVERIFY(m_fake.waitForDatagrams(1));
    // The header names no target, and the key 7 follows as four bytes, low byte first.
    QCOMPARE(m_fake.datagrams().constFirst().data.toHex(' '),
             (header(0x0105, 0) + hex("07 00 00 00")).toHex(' '));
    QCOMPARE(m_fake.datagrams().constFirst().destination, SupplyAddress);
    // Polls once more to show that the query took the other replies out of the queue as well: the
    // blink scan reply among them must not appear now.
    m_parlux->checkSocket();
    QCOMPARE(m_recorder->events, QStringList());
}

void TestParluxReplies::getBlinkEERead_data()
{
    QTest::addColumn<QList<Queued>>("queued");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("byte");

    const QString supply = QStringLiteral("127.0.0.2");
    const QByteArray match = eeReadReply(Named, 0x11223344, 0x4D, 0x5C);
    QTest::newRow("match") << QList<Queued>{{match, supply}} << 1 << 0x5C;
    QTest::newRow("other serial")
        << QList<Queued>{{eeReadReply(Named, 0x11223345, 0x4D, 1), supply}} << 0 << 0;
    // The low byte is the one asked for, yet the reply must not match. The query compares the
    // whole address, while signalBlinkEEReadResponse carries only its low byte.
    QTest::newRow("other EEPROM address")
        << QList<Queued>{{eeReadReply(Named, 0x11223344, 0x14D, 1), supply}} << 0 << 0;
    QTest::newRow("other supply")
        << QList<Queued>{{match, QStringLiteral("127.0.0.3")}} << 0 << 0;
}

void TestParluxReplies::getBlinkEERead()
{
    QFETCH(QList<Queued>, queued);
    QFETCH(int, result);
    QFETCH(int, byte);
    for (const Queued &q : queued)
        inject(q.datagram, QHostAddress(q.from));
    unsigned char got = 0;
    QElapsedTimer t;
    t.start();
    QCOMPARE(m_parlux->getBlinkEERead(Supply, 0x11223344, 0x4D, &got), result);
    const qint64 took = t.elapsed();
    QCOMPARE(int(got), byte);
    if (!result)
        QVERIFY(took >= QueryRounds * QuerySleepMicroseconds / 1000);
    QVERIFY(m_fake.waitForDatagrams(1));
    // Unlike the plain EEPROM read request, the header names no target.
    QCOMPARE(m_fake.datagrams().constFirst().data.toHex(' '),
             (header(0x0203, 0) + hex("44 33 22 11 4d 00 00 00")).toHex(' '));
    m_parlux->checkSocket();
    QCOMPARE(m_recorder->events, QStringList());
}

void TestParluxReplies::queryNotSent()
{
    // A query that cannot be sent returns at once and the poll goes on.
    QElapsedTimer t;
    t.start();
    unsigned long value = 5;
    unsigned char byte = 5;
    QCOMPARE(m_parlux->getValue("no address", 1, &value), 0);
    QCOMPARE(m_parlux->getBlinkEERead("", 1, 1, &byte), 0);
    QVERIFY(t.elapsed() < 500);
    // The caller's variable keeps its value when the query fails.
    QCOMPARE(value, 5ul);
    inject(blinkScanReply(Named, 9));
    // No direct poll here: the line can only come from the library's own timer, which shows that
    // the failed queries left it running.
    QTRY_VERIFY_WITH_TIMEOUT(!m_recorder->events.isEmpty(), 3000);
    QVERIFY(t.elapsed() >= 450);
    QVERIFY(m_fake.nothingMoreWithin(10));
}

QTEST_GUILESS_MAIN(TestParluxReplies)
#include "tst_parluxreplies.moc"
