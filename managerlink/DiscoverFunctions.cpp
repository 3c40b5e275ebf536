/*
 * Carries out the UDP half of a connection attempt: it builds the request that says where to
 * answer, and turns the first valid reply into a command connection. The request goes out by
 * broadcast or to this host alone, with the address from getIPAddress() and the port the discover
 * socket really got. Replies come in through readDiscoverSocket(), which checks sender, shape and
 * code before it moves m_state on and hands address and port to createCommandConnection().
 */
#include "ManagerLink.h"

#include <QHostAddress>
#include <QStringList>

#include <netdb.h>
#include <netinet/in.h>
#include <unistd.h>

#include <cstring>

#include "DiscoverSocket.h"

void ManagerLink::sendDiscoverPacket(bool broadcast)
{
    if (!m_discoverSocket)
        return;
    const quint32 address = getIPAddress();
    if (address == 0) {
        emit errorMessage(tr("Cannot find an IP address for this host"));
        return;
    }
    const QString text = QStringLiteral("%1:1:%2:%3\n")
                             .arg(m_senderID)
                             .arg(QHostAddress(address).toString())
                             .arg(m_discoverSocket->getBindPort());
    const QByteArray bytes = text.toLatin1();
    if (broadcast) {
        emit statusMessage(tr("Sending broadcast discover packet: %1").arg(text));
        if (!m_discoverSocket->sendBroadcastPacket(bytes.constData(), int(bytes.size())))
            emit errorMessage(tr("Error sending broadcast discover packet"));
    } else {
        emit statusMessage(tr("Sending localhost discover packet: %1").arg(text));
        if (!m_discoverSocket->sendPacket("127.0.0.1", DiscoverSocket::DiscoverPort, bytes.constData(),
                                          int(bytes.size())))
            emit errorMessage(tr("Error sending localhost discover packet"));
    }
}

quint32 ManagerLink::getIPAddress()
{
    if (m_hostLookup)
        return m_hostLookup();
    char name[1025];
    std::memset(name, 0, sizeof name);
    // One byte less than the zeroed buffer, so a cut-off name still ends in a zero.
    if (gethostname(name, sizeof name - 1) != 0) {
        emit errorMessage(tr("Error getting hostname"));
        return 0;
    }
    const hostent *host = gethostbyname(name);
    if (!host || host->h_addrtype != AF_INET || !host->h_addr_list || !host->h_addr_list[0]) {
        emit errorMessage(tr("Error getting address from hostname"));
        return 0;
    }
    in_addr first;
    std::memcpy(&first, host->h_addr_list[0], sizeof first);
    return ntohl(first.s_addr);
}

void ManagerLink::readDiscoverSocket()
{
    if (!m_discoverSocket)
        return;
    char buffer[1024];
    std::memset(buffer, 0, sizeof buffer);
    char from[64];
    std::memset(from, 0, sizeof from);
    int fromLength = int(sizeof from) - 1;
    int fromPort = 0;
    if (!m_discoverSocket->readPacket(buffer, int(sizeof buffer), from, &fromLength, &fromPort)) {
        emit errorMessage(QStringLiteral("Error reading discover reply packet"));
        return;
    }
    // Asked for the local host only: a reply from elsewhere is not ours.
    if (!m_broadcast && !DiscoverSocket::isLocalAddress(from)) {
        emit errorMessage(tr("Discover reply from non-local address %1 discarded")
                              .arg(QString::fromLatin1(from)));
        return;
    }
    // A datagram of 1024 bytes fills the buffer and leaves no closing zero, hence the bounded
    // length.
    QString text = QString::fromLatin1(buffer, qstrnlen(buffer, sizeof buffer));
    text.remove(QLatin1Char('\n'));
    emit statusMessage(tr("Read Discover Reply: %1").arg(text));

    const QStringList fields = text.split(QLatin1Char(':'), Qt::SkipEmptyParts);
    if (fields.size() != 4) {
        emit errorMessage(tr("Invalid discover reply packet discarded"));
        return;
    }
    bool ok = false;
    int code = fields.at(1).toInt(&ok, 10);
    if (!ok)
        code = 0;
    if (code != 2) {
        emit errorMessage(tr("Invalid discover reply packet command code: %1").arg(fields.at(1)));
        return;
    }
    const QString address = fields.at(2);
    int port = fields.at(3).toInt(&ok, 10);
    if (!ok)
        port = 0;

    // Just the first valid reply is used. This method leaves the discover socket open, so later
    // ones still get here and are reported.
    if (m_state > StateDiscovering) {
        emit errorMessage(tr("Received multiple discover replies.  This one: %1").arg(text));
        emit multipleDiscoverReplies(address, port);
        return;
    }
    emit discoveredCentralManager();
    m_state = StateConnecting;
    createCommandConnection(address, port);
}
