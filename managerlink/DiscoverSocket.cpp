/*
 * Wraps one non-blocking IPv4 datagram socket and the notifier that watches it. initialize() must
 * come first: it creates the socket, sets its flags, binds it and then starts the notifier. From
 * there arriving data runs through notifierActivated() to readReady(), and the receiver fetches it
 * with readPacket(). Sending and reading return false while there is no socket. close() takes
 * socket and notifier down together and may be called twice; initialize() begins with it, so the
 * object can be set up again.
 */
#include "DiscoverSocket.h"

#include <QHostAddress>
#include <QNetworkInterface>
#include <QSocketNotifier>

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

namespace {

// The process must survive a failed set-up (a map may be unsaved), so a
// failed flag call is printed and the set-up fails instead of exiting.
bool addFlag(int socket, int getCmd, int setCmd, int flag, const char *getFailed, const char *setFailed)
{
    // The old flags are read and the new one added, since setting it alone would clear the others.
    const int flags = fcntl(socket, getCmd, 0);
    if (flags < 0) {
        puts(getFailed);
        fflush(nullptr);
        return false;
    }
    if (fcntl(socket, setCmd, flags | flag) < 0) {
        puts(setFailed);
        fflush(nullptr);
        return false;
    }
    return true;
}

} // namespace

DiscoverSocket::DiscoverSocket(bool fixedPort, QObject *parent, const char *name)
    : QObject(parent), m_fixedPort(fixedPort)
{
    if (name)
        setObjectName(QString::fromLatin1(name));
}

DiscoverSocket::~DiscoverSocket()
{
    close();
}

void DiscoverSocket::close()
{
    // The notifier may be delivering its own signal right now.
    if (m_notifier) {
        // Disabled before the descriptor is closed, since the system may give the same number to
        // the next file opened.
        m_notifier->setEnabled(false);
        m_notifier->deleteLater();
        m_notifier = nullptr;
    }
    if (m_socket >= 0) {
        ::close(m_socket);
        m_socket = -1;
    }
}

bool DiscoverSocket::initialize(int port)
{
    close();
    m_socket = socket(AF_INET, SOCK_DGRAM, 0);
    if (m_socket < 0) {
        m_socket = -1;
        return false;
    }
    const int on = 1;
    if (setsockopt(m_socket, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) < 0)
        return false;
    // Non-blocking, so that a read with nothing waiting fails at once instead of stopping the
    // event loop; close-on-exec, so that a started program does not inherit the socket and keep
    // the port taken.
    if (!addFlag(m_socket, F_GETFL, F_SETFL, O_NONBLOCK, "FCNTL F_GETFL FAILED!!!", "FCNTL F_SETFL FAILED!!!")
        || !addFlag(m_socket, F_GETFD, F_SETFD, FD_CLOEXEC, "FCNTL F_GETFD FAILED!!!",
                    "FCNTL F_SETFD FAILED!!!"))
        return false;

    sockaddr_in address;
    std::memset(&address, 0, sizeof address);
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_ANY);
    m_bindPort = port;
    int failures = 0;
    for (;;) {
        address.sin_port = htons(quint16(m_bindPort));
        if (m_bindPort >= 0 && m_bindPort <= 0xFFFF
            && bind(m_socket, reinterpret_cast<sockaddr *>(&address), sizeof address) == 0)
            break;
        // A scan from 8081 tries 8081 to 8181, that is 101 ports: the requested one and
        // MaxPortScan more. A port outside 0 to 65535 counts as a failure without a bind.
        if (m_fixedPort || ++failures > MaxPortScan) {
            m_bindPort = -1;
            return false;
        }
        ++m_bindPort;
    }

    m_notifier = new QSocketNotifier(m_socket, QSocketNotifier::Read, this);
    m_notifier->setObjectName(QStringLiteral("notifier"));
    connect(m_notifier, &QSocketNotifier::activated, this,
            [this](QSocketDescriptor descriptor) { notifierActivated(int(descriptor)); });
    return true;
}

bool DiscoverSocket::sendBroadcastPacket(const char *data, int length)
{
    sockaddr_in to;
    std::memset(&to, 0, sizeof to);
    to.sin_family = AF_INET;
    to.sin_port = htons(DiscoverPort);
    to.sin_addr.s_addr = htonl(INADDR_BROADCAST);
    if (m_socket < 0 || length < 0
        || sendto(m_socket, data, size_t(length), 0, reinterpret_cast<sockaddr *>(&to), sizeof to) < 0) {
        puts("Failed to send broadcast packet");
        fflush(nullptr);
        return false;
    }
    return true;
}

bool DiscoverSocket::sendPacket(const char *host, int port, const char *data, int length)
{
    const in_addr_t address = inet_addr(host);
    if (address == INADDR_NONE || m_socket < 0 || length < 0)
        return false;
    sockaddr_in to;
    std::memset(&to, 0, sizeof to);
    to.sin_family = AF_INET;
    to.sin_port = htons(quint16(port));
    to.sin_addr.s_addr = address;
    return sendto(m_socket, data, size_t(length), 0, reinterpret_cast<sockaddr *>(&to), sizeof to) >= 0;
}

// Takes one datagram. On entry fromHostLength holds the room in fromHost, on return the length of
// the text if that was smaller. fromPort is filled only when the host is asked for too.
bool DiscoverSocket::readPacket(char *buffer, int length, char *fromHost, int *fromHostLength, int *fromPort)
{
    if (m_socket < 0 || length <= 0)
        return false;
    sockaddr_storage from;
    socklen_t fromLength = sizeof from;
    std::memset(&from, 0, sizeof from);
    const ssize_t received = recvfrom(m_socket, buffer, size_t(length), 0,
                                      reinterpret_cast<sockaddr *>(&from), &fromLength);
    // An empty datagram counts as a failure, like an error or an empty queue.
    if (received <= 0)
        return false;
    if (fromHostLength && fromHost && *fromHostLength > 0) {
        int port = 0;
        const char *text = sock_ntop(&port, reinterpret_cast<sockaddr *>(&from));
        if (!text)
            text = "";
        const int textLength = int(qstrlen(text));
        const int n = qMin(textLength, *fromHostLength);
        std::memcpy(fromHost, text, size_t(n));
        // A text that fills the room gets no closing zero, so a caller offers one byte less than a
        // zeroed buffer, as readDiscoverSocket() does.
        if (n < *fromHostLength)
            fromHost[n] = '\0';
        if (textLength < *fromHostLength)
            *fromHostLength = textLength;
        if (fromPort)
            *fromPort = port;
    }
    return true;
}

// The result points to a static buffer that the next call overwrites, and is null for anything but
// IPv4.
const char *DiscoverSocket::sock_ntop(int *port, const sockaddr *address)
{
    static char text[128];
    if (!address || address->sa_family != AF_INET)
        return nullptr;
    const sockaddr_in *in = reinterpret_cast<const sockaddr_in *>(address);
    // Calls the class's own inet_ntop(), which hides the system function of that name.
    if (!inet_ntop(AF_INET, &in->sin_addr, text, sizeof text))
        return nullptr;
    if (port)
        *port = ntohs(in->sin_port);
    return text;
}

char *DiscoverSocket::inet_ntop(int family, const void *address, char *buffer, unsigned long size)
{
    if (family != AF_INET || !address || !buffer)
        return nullptr;
    const unsigned char *p = static_cast<const unsigned char *>(address);
    char text[16];
    const int n = std::snprintf(text, sizeof text, "%d.%d.%d.%d", p[0], p[1], p[2], p[3]);
    if (n < 0 || static_cast<unsigned long>(n) + 1 > size)
        return nullptr;
    std::memcpy(buffer, text, size_t(n) + 1);
    return buffer;
}

// Text that is no IPv4 address, the empty text included, is not local. The host's own addresses
// are asked for on each call, as interfaces can come and go.
bool DiscoverSocket::isLocalAddress(const char *dottedAddress)
{
    const QHostAddress address(QString::fromLatin1(dottedAddress));
    if (address.isNull() || address.protocol() != QAbstractSocket::IPv4Protocol)
        return false;
    if (address.isLoopback())
        return true;
    const QList<QHostAddress> own = QNetworkInterface::allAddresses();
    return own.contains(address);
}

void DiscoverSocket::notifierActivated(int descriptor)
{
    if (descriptor == m_socket) {
        if (m_notifier && m_notifier->type() == QSocketNotifier::Read)
            emit readReady();
        else
            puts("Socket notifier NON-READ Event!!!");
    } else {
        puts("Socket notifier activated for non m_socket socket!!!!!");
    }
    fflush(nullptr);
}
