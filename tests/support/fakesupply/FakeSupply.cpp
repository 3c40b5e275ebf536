/*
 * Stands in for any number of supplies on one UDP port, answering requests from prepared replies.
 * readPending takes each datagram off a socket, works out which supply it is meant for, records
 * it, lets answer send what is filed under its type and supply, and then emits it. Socket
 * notifiers drive this from the event loop, while waitForDatagrams drives the same path by
 * polling, without one. start opens the socket for all addresses and sets the port, so it must
 * come before addAddress and send.
 */
#include "FakeSupply.h"

#include <QDeadlineTimer>
#include <QSocketNotifier>
#include <QtEndian>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>

namespace {

constexpr quint16 DiscoverType = 0x0001;
constexpr quint16 DiscoverPortsType = 0x000A;
constexpr quint16 BlinkScanType = 0x0201;
constexpr quint16 BlinkScan2Type = 0x0207;

// Type in the upper half, supply address in the lower: 0x0201 and 0x0A000001 give
// 0x000002010A000001, so no two pairs share a key.
quint64 replyKey(quint16 type, quint32 supply)
{
    return (quint64(type) << 32) | supply;
}

// QHostAddress takes an IPv4 number in host byte order, while in_addr holds network order.
QHostAddress fromNetwork(in_addr a)
{
    return QHostAddress(ntohl(a.s_addr));
}

} // namespace

FakeSupply::FakeSupply(QObject *parent) : QObject(parent) {}

FakeSupply::~FakeSupply()
{
    stop();
}

bool FakeSupply::openSocket(const QHostAddress &address)
{
    const int fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_NONBLOCK | SOCK_CLOEXEC, IPPROTO_UDP);
    if (fd < 0)
        return false;
    // SO_REUSEADDR lets the sockets of addAddress share the port with the one bound to all
    // addresses. IP_PKTINFO makes the kernel report where each datagram was sent, which
    // readPending needs, and SO_BROADCAST permits sending to broadcast addresses.
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_IP, IP_PKTINFO, &on, sizeof on);
    ::setsockopt(fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on);
    // Room for a burst that arrives while the test is not reading. The system may grant less, and
    // that is not treated as an error.
    const int buffer = 4 * 1024 * 1024;
    ::setsockopt(fd, SOL_SOCKET, SO_RCVBUF, &buffer, sizeof buffer);
    sockaddr_in local;
    std::memset(&local, 0, sizeof local);
    local.sin_family = AF_INET;
    local.sin_port = htons(m_port);
    local.sin_addr.s_addr = htonl(address.toIPv4Address());
    if (::bind(fd, reinterpret_cast<sockaddr *>(&local), sizeof local) != 0) {
        ::close(fd);
        return false;
    }
    Socket s;
    s.fd = fd;
    s.local = address;
    s.notifier = new QSocketNotifier(fd, QSocketNotifier::Read, this);
    // Captures the descriptor and address by value, since the vector's elements move when it
    // grows.
    connect(s.notifier, &QSocketNotifier::activated, this,
            [this, fd, address] { readPending(fd, address); });
    m_sockets.push_back(s);
    return true;
}

// Can be called again to change the port. Prepared replies and recorded datagrams outlive the
// restart, as stop touches just the sockets.
bool FakeSupply::start(quint16 port)
{
    stop();
    m_port = port;
    return openSocket(QHostAddress(QHostAddress::AnyIPv4));
}

bool FakeSupply::addAddress(const QHostAddress &address)
{
    return !m_sockets.empty() && openSocket(address);
}

void FakeSupply::stop()
{
    for (Socket &s : m_sockets) {
        // The notifier goes before its descriptor, as it must not watch a number that is closed or
        // reused.
        delete s.notifier;
        ::close(s.fd);
    }
    m_sockets.clear();
}

void FakeSupply::addReply(quint16 requestType, quint32 supply, const QByteArray &reply)
{
    m_replies[replyKey(requestType, supply)].append(reply);
}

void FakeSupply::setReplies(quint16 requestType, quint32 supply, const QList<QByteArray> &replies)
{
    m_replies[replyKey(requestType, supply)] = replies;
}

void FakeSupply::clearReplies()
{
    m_replies.clear();
}

// Builds the replies one supply gives to a request of this type; an unknown type gives an empty
// list.
QList<QByteArray> FakeSupply::supplyReplies(const SupplyProfile &s, quint16 requestType)
{
    using namespace FakeSupplyReplies;
    QList<QByteArray> out;
    switch (requestType) {
    case DiscoverType:
        out.append(discoverReply(s.address, s.mac, s.protocol, s.serial, s.universe, s.version,
                                 s.id));
        break;
    case DiscoverPortsType: {
        QList<PortEntry> ports;
        for (const PortProfile &p : s.ports)
            ports.append({p.number, p.type});
        out.append(portsReply(s.address, ports));
        break;
    }
    case BlinkScanType: {
        // One reply per fixture, then the ZR node counts of ports 1 and 2.
        quint32 zr[2] = {0, 0};
        bool anyZR = false;
        for (const PortProfile &p : s.ports) {
            for (quint32 serial : p.serials)
                out.append(blinkScanReply(s.address, serial));
            for (quint32 size : p.sizes) {
                // Port 1 with sizes 50 and 50 and port 2 with 20 give the counts 100 and 20. Each
                // sum has to stay within 255 to fit the byte it is sent as.
                if (p.number == 1 || p.number == 2)
                    zr[p.number - 1] += size;
                // Set for nodes on any port, so a supply with nodes on port 3 alone still sends
                // this reply, with both counts 0.
                anyZR = true;
            }
        }
        if (anyZR)
            out.append(zrScanReply(s.address, quint8(zr[0]), quint8(zr[1])));
        break;
    }
    case BlinkScan2Type: {
        QList<BlinkScan2Entry> entries;
        // A port with both fixtures and nodes yields two entries, kind 1 and kind 2, and an empty
        // port yields none. The reply goes out even without entries.
        for (const PortProfile &p : s.ports) {
            if (!p.serials.isEmpty())
                entries.append({p.number, 1, p.serials});
            if (!p.sizes.isEmpty())
                entries.append({p.number, 2, p.sizes});
        }
        out.append(blinkScan2Reply(s.address, 0, entries));
        break;
    }
    default:
        break;
    }
    return out;
}

void FakeSupply::addSupply(const SupplyProfile &supply)
{
    // Filed under AnySupply, because a Discover is not keyed by the address of the supply that
    // answers. Appending lets every added supply reply to the same request.
    addReply(DiscoverType, AnySupply, supplyReplies(supply, DiscoverType).value(0));
    for (quint16 type : {DiscoverPortsType, BlinkScanType, BlinkScan2Type})
        setReplies(type, supply.address, supplyReplies(supply, type));
}

QList<FakeSupply::Datagram> FakeSupply::datagrams(quint16 type) const
{
    QList<Datagram> out;
    for (const Datagram &d : m_datagrams) {
        if (d.type() == type)
            out.append(d);
    }
    return out;
}

// Tries the sources from the most specific down: the field at byte 12 of a Discover, the target
// named in the data, the address of the receiving socket, then the destination of a unicast. A
// Discover shorter than 16 bytes falls through to the later steps, and 0 means that nothing named
// a supply.
quint32 FakeSupply::identityOf(const Datagram &d) const
{
    const quint16 type = d.type();
    if (type == DiscoverType && d.data.size() >= 16)
        return qFromBigEndian<quint32>(d.data.constData() + 12);
    if (const quint32 target = FakeSupplyReplies::deviceAddress(d.data))
        return target;
    if (d.localAddress != QHostAddress(QHostAddress::AnyIPv4))
        return d.localAddress.toIPv4Address();
    if (!d.isBroadcast())
        return d.destination.toIPv4Address();
    return 0;
}

void FakeSupply::readPending(int fd, const QHostAddress &local)
{
    // The descriptor may be gone by now, since a slot run for an earlier datagram can close
    // sockets.
    const Socket *socket = nullptr;
    for (const Socket &s : m_sockets) {
        if (s.fd == fd)
            socket = &s;
    }
    if (!socket)
        return;
    const Socket current = *socket; // the vector may change while answering
    // Large enough for any UDP datagram. Its content is copied out before answers or slots run, so
    // a nested call may reuse it.
    static char buf[65536];
    for (;;) {
        sockaddr_in from;
        iovec iov{buf, sizeof buf};
        char control[256];
        msghdr msg;
        // Cleared on each pass, because recvmsg overwrites the lengths with what it delivered.
        std::memset(&msg, 0, sizeof msg);
        msg.msg_name = &from;
        msg.msg_namelen = sizeof from;
        msg.msg_iov = &iov;
        msg.msg_iovlen = 1;
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        const ssize_t got = ::recvmsg(fd, &msg, MSG_DONTWAIT);
        // Normally means that the queue is empty. An empty datagram gives 0 and is recorded like
        // the others.
        if (got < 0)
            return;
        Datagram d;
        d.data = QByteArray(buf, int(got));
        d.source = fromNetwork(from.sin_addr);
        d.sourcePort = ntohs(from.sin_port);
        d.localAddress = local;
        // Stands in until the packet info below supplies the real destination; on the socket for
        // all addresses it would be 0.0.0.0.
        d.destination = local;
        for (cmsghdr *c = CMSG_FIRSTHDR(&msg); c; c = CMSG_NXTHDR(&msg, c)) {
            if (c->cmsg_level == IPPROTO_IP && c->cmsg_type == IP_PKTINFO) {
                in_pktinfo info;
                std::memcpy(&info, CMSG_DATA(c), sizeof info);
                d.destination = fromNetwork(info.ipi_addr);
            }
        }
        // Has to follow the address fields, which identityOf reads.
        d.identity = identityOf(d);
        m_datagrams.append(d);
        if (m_answering)
            answer(current, d);
        emit datagramReceived(d);
    }
}

void FakeSupply::answer(const Socket &socket, const Datagram &d)
{
    // Replies for the exact supply go first, then those for any supply, then what the responder
    // adds for this datagram.
    QList<QByteArray> replies = m_replies.value(replyKey(d.type(), d.identity));
    replies += m_replies.value(replyKey(d.type(), AnySupply));
    if (m_responder)
        replies += m_responder(d);
    // A unicast is answered from the address it was sent to.
    const quint32 from = d.isBroadcast() ? 0 : d.destination.toIPv4Address();
    for (const QByteArray &reply : std::as_const(replies))
        sendFrom(socket.fd, reply, d.source.toIPv4Address(), d.sourcePort, from);
}

// Both addresses are in host byte order. A from of 0 leaves the source address to the socket and
// the system.
bool FakeSupply::sendFrom(int fd, const QByteArray &data, quint32 to, quint16 port, quint32 from)
{
    sockaddr_in dest;
    std::memset(&dest, 0, sizeof dest);
    dest.sin_family = AF_INET;
    dest.sin_port = htons(port);
    dest.sin_addr.s_addr = htonl(to);
    iovec iov{const_cast<char *>(data.constData()), size_t(data.size())};
    msghdr msg;
    std::memset(&msg, 0, sizeof msg);
    msg.msg_name = &dest;
    msg.msg_namelen = sizeof dest;
    msg.msg_iov = &iov;
    msg.msg_iovlen = 1;
    // The kernel's header structure is written into this buffer, so it needs that structure's
    // alignment.
    alignas(cmsghdr) char control[CMSG_SPACE(sizeof(in_pktinfo))];
    if (from != 0) {
        std::memset(control, 0, sizeof control);
        msg.msg_control = control;
        msg.msg_controllen = sizeof control;
        cmsghdr *c = CMSG_FIRSTHDR(&msg);
        c->cmsg_level = IPPROTO_IP;
        c->cmsg_type = IP_PKTINFO;
        c->cmsg_len = CMSG_LEN(sizeof(in_pktinfo));
        in_pktinfo info;
        std::memset(&info, 0, sizeof info);
        // Sets the source address of this one datagram, so a socket bound to all addresses can
        // speak for any single local one. The interface index stays 0 and routing picks the
        // interface.
        info.ipi_spec_dst.s_addr = htonl(from);
        std::memcpy(CMSG_DATA(c), &info, sizeof info);
    }
    return ::sendmsg(fd, &msg, 0) == ssize_t(data.size());
}

bool FakeSupply::send(const QByteArray &data, const QHostAddress &to, quint16 port,
                      const QHostAddress &from)
{
    if (m_sockets.empty())
        return false;
    int fd = m_sockets.front().fd;
    quint32 fromAddress = 0;
    if (from != QHostAddress(QHostAddress::AnyIPv4)) {
        fromAddress = from.toIPv4Address();
        // A socket bound to the wanted address already sends from it, so the override is dropped.
        // Otherwise the first socket sends with the source set per datagram.
        for (const Socket &s : m_sockets) {
            if (s.local == from) {
                fd = s.fd;
                fromAddress = 0;
            }
        }
    }
    return sendFrom(fd, data, to.toIPv4Address(), port, fromAddress);
}

bool FakeSupply::waitForDatagrams(int n, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (count() < n) {
        // Rebuilt on each pass, because slots run by readPending may open or close sockets.
        std::vector<pollfd> fds;
        std::vector<QHostAddress> locals;
        for (const Socket &s : m_sockets) {
            fds.push_back({s.fd, POLLIN, 0});
            locals.push_back(s.local);
        }
        // Kept from going negative, which poll would take as a wait without end.
        const int wait = int(qMax<qint64>(0, deadline.remainingTime()));
        if (fds.empty() || ::poll(fds.data(), nfds_t(fds.size()), wait) <= 0)
            return count() >= n;
        for (size_t i = 0; i < fds.size(); ++i) {
            if (fds[i].revents & POLLIN)
                readPending(fds[i].fd, locals[i]);
        }
    }
    return true;
}

// Waits for one datagram beyond the present count. A quiet line takes the full time, and an
// arrival ends the wait early with false. Datagrams already queued on a socket count as new.
bool FakeSupply::nothingMoreWithin(int ms)
{
    const int before = count();
    waitForDatagrams(before + 1, ms);
    return count() == before;
}

// The source port of the latest datagram, or 0 before the first one.
quint16 FakeSupply::clientPort() const
{
    return m_datagrams.isEmpty() ? 0 : m_datagrams.last().sourcePort;
}
