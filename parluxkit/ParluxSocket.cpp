#include "ParluxSocket.h"

#include "ParluxFirmware_p.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

ParluxSocket::ParluxSocket()
{
    // Each option only once the step before it worked; the receive buffer is
    // a request the system may clamp, so its result is not looked at.
    m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_UDP);
    if (m_fd < 0) {
        m_fd = -1;
        return;
    }
    int on = 1;
    if (::setsockopt(m_fd, SOL_SOCKET, SO_BROADCAST, &on, sizeof on) != 0)
        return;
    int sendBuffer = 1000000;
    if (::setsockopt(m_fd, SOL_SOCKET, SO_SNDBUF, &sendBuffer, sizeof sendBuffer) != 0)
        return;
    int receiveBuffer = 100000000;
    ::setsockopt(m_fd, SOL_SOCKET, SO_RCVBUF, &receiveBuffer, sizeof receiveBuffer);
}

ParluxSocket::~ParluxSocket()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

int ParluxSocket::sendTo(std::uint32_t networkOrderAddress, const char *buf, int len)
{
    if (m_fd < 0 || len < 0 || (!buf && len > 0))
        return 0;
    sockaddr_in to;
    std::memset(&to, 0, sizeof to);
    to.sin_family = AF_INET;
    to.sin_port = htons(ParluxFirmware::Port);
    to.sin_addr.s_addr = networkOrderAddress;
    const ssize_t sent = ::sendto(m_fd, buf, size_t(len), MSG_NOSIGNAL,
                                  reinterpret_cast<const sockaddr *>(&to), sizeof to);
    return sent == -1 ? 0 : 1;
}

int ParluxSocket::sendBroadcastPacket(const char *buf, int len)
{
    return sendTo(htonl(INADDR_BROADCAST), buf, len);
}

int ParluxSocket::sendPacket(const char *ip, const char *buf, int len)
{
    if (!ip)
        return 0;
    // inet_addr cannot tell 255.255.255.255 from an error: both refuse.
    const in_addr_t address = ::inet_addr(ip);
    if (address == INADDR_NONE)
        return 0;
    return sendTo(address, buf, len);
}

int ParluxSocket::sendPacketTo(std::uint32_t address, const char *buf, int len)
{
    return sendTo(htonl(address), buf, len);
}

int ParluxSocket::readPacket(char *buf, int len)
{
    return readPacket(buf, len, nullptr, nullptr);
}

int ParluxSocket::readPacket(char *buf, int len, int *received, std::uint32_t *source)
{
    if (m_fd < 0 || !buf || len <= 0)
        return 0;
    sockaddr_in from;
    std::memset(&from, 0, sizeof from);
    socklen_t fromLength = sizeof from;
    // A queued datagram is taken at once; only an empty queue waits, at most
    // 1 ms. MSG_DONTWAIT also keeps a datagram that fails its checksum from
    // blocking a socket that looked readable. poll rather than select:
    // select is undefined for descriptors >= 1024.
    ssize_t got = ::recvfrom(m_fd, buf, size_t(len), MSG_DONTWAIT,
                             reinterpret_cast<sockaddr *>(&from), &fromLength);
    if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
        pollfd readable;
        readable.fd = m_fd;
        readable.events = POLLIN;
        readable.revents = 0;
        if (::poll(&readable, 1, 1) <= 0 || !(readable.revents & POLLIN))
            return 0;
        fromLength = sizeof from;
        got = ::recvfrom(m_fd, buf, size_t(len), MSG_DONTWAIT,
                         reinterpret_cast<sockaddr *>(&from), &fromLength);
    }
    if (got <= 0)
        return 0;
    if (received)
        *received = int(got);
    if (source)
        *source = from.sin_family == AF_INET ? ntohl(from.sin_addr.s_addr) : 0;
    return 1;
}
