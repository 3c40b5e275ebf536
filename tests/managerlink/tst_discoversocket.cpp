// The discover socket on its own: binding, sending, reading with the
// sender's address, and the address helpers.
#include <QtTest>

#include <QNetworkDatagram>
#include <QUdpSocket>

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstring>

#include "DiscoverSocket.h"

// Runs a UDP discover socket against real sockets on the loopback network, then checks its static
// address helpers without a socket. The socket tests build their own objects and keep to port
// ranges of their own, from 9500, 9600 and 9650, with the sending peer on 9700, so they do not
// compete for a port. The helper tests for text conversion and local addresses are driven by
// tables: the function ending in _data supplies the rows for the one named without it.
class TestDiscoverSocket : public QObject
{
    Q_OBJECT
private slots:
    void fixedPort();
    void sendAndRead();
    void readNothing();
    void inetNtop_data();
    void inetNtop();
    void sockNtopOtherFamily();
    void localAddresses_data();
    void localAddresses();
};

void TestDiscoverSocket::fixedPort()
{
    // With true the socket takes the given port or fails; with false it moves on to a free one.
    // While first holds 9500, second fails and reports port -1, and scanning ends up on 9501.
    DiscoverSocket first(true);
    QVERIFY(first.initialize(9500));
    QCOMPARE(first.getBindPort(), 9500);
    DiscoverSocket second(true);
    QVERIFY(!second.initialize(9500));
    QCOMPARE(second.getBindPort(), -1);
    DiscoverSocket scanning(false);
    QVERIFY(scanning.initialize(9500));
    QCOMPARE(scanning.getBindPort(), 9501);
    first.close();
    DiscoverSocket again(true);
    QVERIFY(again.initialize(9500));  // close() frees the port at once
}

void TestDiscoverSocket::sendAndRead()
{
    DiscoverSocket socket(false);
    QVERIFY(socket.initialize(9600));
    QSignalSpy ready(&socket, &DiscoverSocket::readReady);
    QUdpSocket peer;
    // The peer gets a loopback address of its own, so the sender's address read back cannot be
    // confused with that of the socket under test.
    QVERIFY(peer.bind(QHostAddress(QStringLiteral("127.0.0.2")), 9700));
    QCOMPARE(peer.writeDatagram("hello", QHostAddress::LocalHost, 9600), qint64(5));
    QVERIFY(ready.wait(2000));

    char buffer[16];
    // The packet's five bytes carry no terminating zero, so the zero fill is what ends the string
    // compared below.
    std::memset(buffer, 0, sizeof buffer);
    char host[5];
    // The length goes in as the room available and comes back as the length written. Here the text
    // is cut to its first four characters, and the comparison takes exactly four bytes because no
    // terminator is promised.
    int hostLength = 4;  // shorter than "127.0.0.2"
    int port = 0;
    QVERIFY(socket.readPacket(buffer, sizeof buffer, host, &hostLength, &port));
    QCOMPARE(QByteArray(buffer), QByteArray("hello"));
    QCOMPARE(QByteArray(host, 4), QByteArray("127."));
    QCOMPARE(hostLength, 4);
    QCOMPARE(port, 9700);

    // Unicast to a dotted address; anything else is refused unsent.
    QVERIFY(socket.sendPacket("127.0.0.2", 9700, "abc", 3));
    QVERIFY(peer.waitForReadyRead(2000));
    QCOMPARE(peer.receiveDatagram().data(), QByteArray("abc"));
    QVERIFY(!socket.sendPacket("not an address", 9700, "abc", 3));
}

void TestDiscoverSocket::readNothing()
{
    DiscoverSocket socket(false);
    QVERIFY(socket.initialize(9650));
    char buffer[8];
    // A caller that does not want the sender may pass null for host, length and port. With no
    // packet waiting the read returns false at once.
    QVERIFY(!socket.readPacket(buffer, sizeof buffer, nullptr, nullptr, nullptr));
    // Without initialize() both reading and sending fail.
    DiscoverSocket unbound(false);
    QVERIFY(!unbound.readPacket(buffer, sizeof buffer, nullptr, nullptr, nullptr));
    QVERIFY(!unbound.sendPacket("127.0.0.1", 9650, "x", 1));
}

void TestDiscoverSocket::inetNtop_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<int>("size");
    QTest::addColumn<QByteArray>("text");
    // The address has eight characters and needs a ninth byte for the terminating zero, so size 9
    // fits and size 8 does not. The null QByteArray stands for an expected failure.
    QTest::newRow("fits") << QByteArray("10.0.0.5") << 9 << QByteArray("10.0.0.5");
    QTest::newRow("no room for the zero") << QByteArray("10.0.0.5") << 8 << QByteArray();
    QTest::newRow("widest") << QByteArray("255.255.255.255") << 16 << QByteArray("255.255.255.255");
}

void TestDiscoverSocket::inetNtop()
{
    QFETCH(QByteArray, address);
    QFETCH(int, size);
    QFETCH(QByteArray, text);
    in_addr a;
    QCOMPARE(inet_pton(AF_INET, address.constData(), &a), 1);
    char buffer[32];
    const char *result = DiscoverSocket::inet_ntop(AF_INET, &a, buffer, static_cast<unsigned long>(size));
    if (text.isNull())
        QVERIFY(!result);
    else
        QCOMPARE(QByteArray(result), text);
    // Another address family is refused even though the buffer has room.
    QVERIFY(!DiscoverSocket::inet_ntop(AF_INET6, &a, buffer, sizeof buffer));
}

void TestDiscoverSocket::sockNtopOtherFamily()
{
    sockaddr_in6 six;
    std::memset(&six, 0, sizeof six);
    six.sin6_family = AF_INET6;
    int port = -1;
    QVERIFY(!DiscoverSocket::sock_ntop(&port, reinterpret_cast<sockaddr *>(&six)));
    sockaddr_in four;
    std::memset(&four, 0, sizeof four);
    four.sin_family = AF_INET;
    // Port and address are stored in network byte order. The helper has to turn the port back,
    // giving 6775, and print 0x0A000009 as 10.0.0.9.
    four.sin_port = htons(6775);
    four.sin_addr.s_addr = htonl(0x0A000009);
    QCOMPARE(QByteArray(DiscoverSocket::sock_ntop(&port, reinterpret_cast<sockaddr *>(&four))),
             QByteArray("10.0.0.9"));
    QCOMPARE(port, 6775);
}

void TestDiscoverSocket::localAddresses_data()
{
    QTest::addColumn<QByteArray>("address");
    QTest::addColumn<bool>("local");
    QTest::newRow("127.0.0.1") << QByteArray("127.0.0.1") << true;
    QTest::newRow("127.0.0.2") << QByteArray("127.0.0.2") << true;
    QTest::newRow("elsewhere") << QByteArray("10.1.2.3") << false;
    QTest::newRow("any") << QByteArray("0.0.0.0") << false;
    QTest::newRow("empty") << QByteArray("") << false;
}

void TestDiscoverSocket::localAddresses()
{
    QFETCH(QByteArray, address);
    QFETCH(bool, local);
    QCOMPARE(DiscoverSocket::isLocalAddress(address.constData()), local);
}

QTEST_GUILESS_MAIN(TestDiscoverSocket)
#include "tst_discoversocket.moc"
