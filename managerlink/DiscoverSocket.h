#ifndef MANAGERLINK_DISCOVERSOCKET_H
#define MANAGERLINK_DISCOVERSOCKET_H

#include <QObject>

class QSocketNotifier;
struct sockaddr;

// The UDP socket of one central manager discovery: bound to a port of its
// own, it sends the discover request and is watched for replies.
class DiscoverSocket : public QObject
{
    Q_OBJECT
public:
    static constexpr int DiscoverPort = 6775;
    // Ports above the requested one that a scanning bind tries.
    static constexpr int MaxPortScan = 100;

    DiscoverSocket(bool fixedPort, QObject *parent = nullptr, const char *name = nullptr);
    ~DiscoverSocket() override;

    bool initialize(int port);
    int getBindPort() const { return m_bindPort; }
    // Closes the descriptor at once, so that its port is free again even
    // while the object itself waits for deferred deletion.
    void close();

    bool sendBroadcastPacket(const char *data, int length);
    bool sendPacket(const char *host, int port, const char *data, int length);
    bool readPacket(char *buffer, int length, char *fromHost, int *fromHostLength, int *fromPort);

    static const char *sock_ntop(int *port, const sockaddr *address);
    static char *inet_ntop(int family, const void *address, char *buffer, unsigned long size);
    // Loopback or one of this host's own addresses.
    static bool isLocalAddress(const char *dottedAddress);

signals:
    void readReady();

private slots:
    void notifierActivated(int descriptor);

private:
    bool m_fixedPort;
    int m_bindPort = -1;
    QSocketNotifier *m_notifier = nullptr;
    int m_socket = -1;
};

#endif
