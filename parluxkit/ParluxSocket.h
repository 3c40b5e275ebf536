#ifndef PARLUXKIT_PARLUXSOCKET_H
#define PARLUXKIT_PARLUXSOCKET_H

#include <cstdint>

// The one UDP socket of a Parlux object: unbound, broadcast enabled, all
// datagrams to port 6038. The descriptor is -1 when no socket could be made;
// every operation then fails at once.
class ParluxSocket
{
public:
    ParluxSocket();
    ~ParluxSocket();
    ParluxSocket(const ParluxSocket &) = delete;
    ParluxSocket &operator=(const ParluxSocket &) = delete;

    int sendBroadcastPacket(const char *buf, int len);
    int sendPacket(const char *ip, const char *buf, int len);
    int readPacket(char *buf, int len);

    // As sendPacket, to an address already parsed: a number, first octet
    // most significant.
    int sendPacketTo(std::uint32_t address, const char *buf, int len);

    // As readPacket, also giving the received length (at most len) and the
    // sender's IPv4 address as a number (first octet most significant).
    int readPacket(char *buf, int len, int *received, std::uint32_t *source);

    int descriptor() const { return m_fd; }

private:
    int sendTo(std::uint32_t networkOrderAddress, const char *buf, int len);

    int m_fd = -1;
};

#endif
