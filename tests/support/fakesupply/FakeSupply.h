#ifndef FAKESUPPLY_FAKESUPPLY_H
#define FAKESUPPLY_FAKESUPPLY_H

#include "FakeSupplyReplies.h"

#include <QByteArray>
#include <QHash>
#include <QHostAddress>
#include <QList>
#include <QObject>

#include <functional>
#include <vector>

class QSocketNotifier;

// A stand-in for the supplies on the lighting network, for tests and manual
// runs inside a private network namespace. It listens on UDP 6038 on the
// wildcard address (so it also receives the library's broadcasts), records
// every datagram with its source, and answers with scripted replies.
//
// Identity comes from the datagram, so one fake poses as many supplies: a
// discover request names the address in its body, a request with a target
// in its header names that one, any other unicast its destination address.
// Replies go back to the datagram's source; the reply to a unicast leaves
// from the address it was sent to (127.0.0.2 and up, never 127.0.0.1).
//
// It works from the event loop (socket notifiers) and also synchronously:
// waitForDatagrams() reads the sockets itself, without running the loop.
//
//   FakeSupply fake;
//   QVERIFY(fake.start());                        // 0.0.0.0:6038
//   FakeSupply::SupplyProfile s;
//   s.address = 0x7F000002;                       // 127.0.0.2
//   s.serial = 0x1234;
//   s.ports = {{1, 1, {0x10, 0x11}, {}}, {2, 3, {}, {170}}};
//   fake.addSupply(s);                            // discovery, ports, blink scans
//   fake.addReply(0x0105, s.address, FakeSupplyReplies::valueReply(s.address, 7, 42));
//   ... the code under test broadcasts a discover request ...
//   QVERIFY(fake.waitForDatagrams(1, 2000));
//   QCOMPARE(fake.datagrams().first().type(), 0x0001);
class FakeSupply : public QObject
{
    Q_OBJECT
public:
    static constexpr quint32 AnySupply = 0xFFFFFFFFu;

    struct Datagram
    {
        QByteArray data;
        QHostAddress source;
        quint16 sourcePort = 0;
        QHostAddress destination;  // 255.255.255.255 for a broadcast
        QHostAddress localAddress; // the socket that took it: 0.0.0.0 or an added address
        quint32 identity = 0;      // the supply it is meant for

        quint16 type() const { return FakeSupplyReplies::packetType(data); }
        bool isBroadcast() const
        {
            return destination == QHostAddress(QHostAddress::Broadcast);
        }
    };

    struct PortProfile
    {
        quint8 number = 1;
        quint8 type = 1;
        QList<quint32> serials; // fixtures found by a blink scan (list kind 1)
        QList<quint32> sizes;   // fixture sizes of a ZR port (list kind 2)
    };

    // A supply that answers discovery, the ports request and both blink
    // scans from these fields.
    struct SupplyProfile
    {
        quint32 address = 0; // as a number; a unicast address should be 127.0.0.2 and up
        QByteArray mac = QByteArray("\x00\x50\xC2\x00\x00\x01", 6);
        quint16 protocol = 2;
        quint32 serial = 0;
        quint32 universe = 0;
        QByteArray version = "FAKE-1.0";
        QByteArray id;
        QList<PortProfile> ports;
    };

    using Responder = std::function<QList<QByteArray>(const Datagram &)>;

    explicit FakeSupply(QObject *parent = nullptr);
    ~FakeSupply() override;

    // Listens on 0.0.0.0:port; false when the port cannot be bound.
    bool start(quint16 port = 6038);
    // A socket bound to this address and the same port beside the wildcard one.
    bool addAddress(const QHostAddress &address);
    void stop();
    quint16 port() const { return m_port; }

    // Replies to a request of this type for this supply (or AnySupply), in
    // the order added; each request of the type is answered with all of them.
    void addReply(quint16 requestType, quint32 supply, const QByteArray &reply);
    void setReplies(quint16 requestType, quint32 supply, const QList<QByteArray> &replies);
    void clearReplies();
    void addSupply(const SupplyProfile &supply);
    // Called for every datagram after the scripted replies; its results are
    // sent back as replies too.
    void setResponder(Responder responder) { m_responder = std::move(responder); }
    void setAnswering(bool on) { m_answering = on; }

    QList<Datagram> datagrams() const { return m_datagrams; }
    QList<Datagram> datagrams(quint16 type) const;
    int count() const { return int(m_datagrams.size()); }
    void clear() { m_datagrams.clear(); }
    // True once at least n datagrams are recorded in all.
    bool waitForDatagrams(int n, int timeoutMs = 2000);
    // Waits a short while and says whether anything further arrived.
    bool nothingMoreWithin(int ms);
    // The source port of the last datagram: the library's own port.
    quint16 clientPort() const;

    // Sends one datagram, from `from` when it is a local address.
    bool send(const QByteArray &data, const QHostAddress &to, quint16 port,
              const QHostAddress &from = QHostAddress(QHostAddress::AnyIPv4));

    static QList<QByteArray> supplyReplies(const SupplyProfile &supply, quint16 requestType);

signals:
    void datagramReceived(const FakeSupply::Datagram &datagram);

private:
    struct Socket
    {
        int fd = -1;
        QHostAddress local;
        QSocketNotifier *notifier = nullptr;
    };

    bool openSocket(const QHostAddress &address);
    void readPending(int fd, const QHostAddress &local);
    void answer(const Socket &socket, const Datagram &datagram);
    bool sendFrom(int fd, const QByteArray &data, quint32 to, quint16 port, quint32 from);
    quint32 identityOf(const Datagram &d) const;

    std::vector<Socket> m_sockets;
    quint16 m_port = 0;
    bool m_answering = true;
    QHash<quint64, QList<QByteArray>> m_replies;
    Responder m_responder;
    QList<Datagram> m_datagrams;
};

#endif
