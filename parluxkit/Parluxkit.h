#ifndef PARLUXKIT_PARLUXKIT_H
#define PARLUXKIT_PARLUXKIT_H

#include <QObject>
#include <QString>

class ParluxSocket;
class QTimer;

// One entry of a blink scan 2 reply. `values` points at `valueCount`
// fixture serial numbers or sizes in host order, each a 32-bit value.
struct BlinkScan2_Reply_Entry
{
    unsigned char portNum;
    unsigned char listKind;
    unsigned char valueCount;
    const unsigned long *values;
};

// The protocol object of the supplies' UDP protocol (remote port 6038).
//
// Requests take the supply's IPv4 address as dotted-quad text (parsed as
// inet_addr does) and return 1 when the datagram was sent, else 0.
// Replies are read by a 500 ms poll and come out as signals emitted inside
// that poll; every `ip` argument is the replying supply's IPv4 address as a
// number, first octet in the most significant byte (only 32 bits are used
// of an unsigned long). Every pointer a signal hands on belongs to this
// object and is valid only while the signal is being emitted.
class Parlux : public QObject
{
    Q_OBJECT
public:
    explicit Parlux(QObject *parent = nullptr);
    ~Parlux() override;

    static QString getVersion();

    // Byte order helpers: host order <-> wire order (little-endian).
    static void createHeader(void *buf, unsigned short type, unsigned long deviceAddress);
    static unsigned long swapDWord(unsigned long value);
    static unsigned short swapWord(unsigned short value);
    static void hostToParlux(unsigned char *field, unsigned long size);

    // Discovery, scans and programming.
    int sendDiscover(const char *address);
    int sendDiscoverPorts(const char *ip);
    int sendBlinkScan(const char *ip);
    int sendBlinkScan2(const char *ip);
    int sendSetIP(const char *mac, const char *newIP);
    int sendSetUniverse(const char *ip, unsigned long universe);
    int sendSetID(const char *ip, const char *text);
    int sendSetMAC(const char *mac, unsigned long value);
    int sendSetMAC2(const char *first, const char *second, unsigned long value);
    int sendBlinkEERead(const char *ip, unsigned long serial, unsigned char address);
    int sendSetValue(const char *ip, unsigned short key, unsigned long value);
    int sendDMXTimerSync();
    int sendPortOutSync();

    // DMX frames (type 0x0101): n data bytes after the start code.
    int sendDMXFrame(const char *ip, unsigned char startCode, unsigned short word,
                     const unsigned char *data, int n);
    int sendDMXFrame(const char *ip, unsigned long word32, unsigned char startCode,
                     unsigned short word, const unsigned char *data, int n);
    int sendDMXFrame(unsigned long word32, unsigned char startCode, unsigned short word,
                     const unsigned char *data, int n);
    int sendDMXFrame(int socket, unsigned char startCode, unsigned short word,
                     const unsigned char *data, int n);

    // DMX requests that address one port of a supply.
    int sendDMXFrame(const char *ip, unsigned char port, const unsigned char *data, int n);
    int sendDMXFrame(const char *ip, unsigned char port, const unsigned char *serial,
                     const unsigned char *four);
    int sendDMXFrame(const char *ip, unsigned char port, const unsigned char *serial,
                     unsigned int value);
    int sendXGRefresh(const char *ip, unsigned char port);

    // Port-out frames (type 0x0108).
    int sendPortOut(const char *ip, unsigned long word32, unsigned char port, unsigned int first,
                    unsigned int n, unsigned int second, const unsigned char *data);
    int sendPortOut(unsigned long word32, unsigned char port, unsigned int first,
                    unsigned int n, unsigned int second, const unsigned char *data);
    int sendPortOut(int socket, unsigned long word32, unsigned char port, unsigned int first,
                    unsigned int n, unsigned int second, const unsigned char *data);

    // Blocking queries: send, then wait up to about two seconds for the
    // matching reply of that supply. 1 and the result stored on success.
    int getValue(const char *ip, unsigned short key, unsigned long *value);
    int getBlinkEERead(const char *ip, unsigned long serial, unsigned char address,
                       unsigned char *byte);

public slots:
    void checkSocket();

signals:
    void signalDiscoverResponse(const char *mac, unsigned long ip, unsigned long sn,
                                unsigned short ver, unsigned long uni,
                                const char *verstring, const char *idstring);
    void signalDiscoverPortsResponse(unsigned long ip, unsigned char portcount,
                                     const unsigned char *portnums,
                                     const unsigned char *porttypes);
    void signalBlinkScanResponse(unsigned long ip, unsigned long sn);
    void signalBlinkScan2Response(unsigned long ip, unsigned char entryCount, unsigned char more,
                                  const BlinkScan2_Reply_Entry *entryArray);
    void signalBlinkScan2SNResponse(unsigned long ip, unsigned char portNum,
                                    unsigned char snCount, const unsigned long *snArray);
    void signalBlinkScan2ZRResponse(unsigned long ip, unsigned char portNum,
                                    unsigned char fixtureCount,
                                    const unsigned long *fixtureSizeArray);
    void signalZRScanResponse(unsigned long ip, unsigned char port1, unsigned char port2);
    void signalXGBlinkScanResponse(unsigned long ip, unsigned char port, const unsigned char *sn);
    void signalBlinkEEReadResponse(unsigned long ip, unsigned long sn, unsigned char addr,
                                   unsigned char b);

private:
    friend class ParluxReplyFeed;

    void handleDatagram(const unsigned char *data, int len);
    int sendRequest(unsigned int address, const unsigned char *buf, int len);
    int sendBroadcast(const unsigned char *buf, int len);
    int sendOnDescriptor(int socket, const unsigned char *buf, int len);
    void restartPoll();
    // Pauses the poll and sends a blocking query's request to ip (supply
    // set to its address); on failure the poll resumes and it returns false.
    bool startQuery(const char *ip, const unsigned char *request, int len, quint32 *supply);

    ParluxSocket *m_socket = nullptr;
    QTimer *m_timer = nullptr;
};

#endif
