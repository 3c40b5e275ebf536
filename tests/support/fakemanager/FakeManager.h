#ifndef ZELM_TESTS_FAKEMANAGER_H
#define ZELM_TESTS_FAKEMANAGER_H

#include <QByteArray>
#include <QDomDocument>
#include <QElapsedTimer>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>

class QTcpServer;
class QTcpSocket;
class QUdpSocket;

// A central manager of our own for tests and manual runs inside a private
// network namespace: it answers discover requests on UDP 6775, serves the
// command connection on TCP, reads and writes frames in either encoding,
// answers Register, can send heartbeats and any other message, and records
// everything the client sends. Written apart from the client library, so
// that the two check each other.
class FakeManager : public QObject
{
    Q_OBJECT
public:
    enum class Encoding { Auto, Unicode, Ascii };
    // The central manager's own sender id.
    static constexpr quint32 ManagerID = 0;
    static constexpr quint16 DiscoverPort = 6775;

    struct Message
    {
        QByteArray body;    // the frame's body bytes
        bool unicode = true;
        QString text;       // the decoded document text
        QDomDocument doc;
        bool parsed = false;
        quint32 sender = 0, target = 0, request = 0, command = 0;
        qint64 receivedMs = 0;  // arrival, on a monotonic clock
        // The text of the first direct child of "Body" with that name; a
        // null string when there is none.
        QString field(const QString &name) const;
        // The names of the children of "Body", in order.
        QStringList bodyFields() const;
    };
    struct DiscoverRequest
    {
        QByteArray data;
        QHostAddress from;
        quint16 fromPort = 0;
    };

    explicit FakeManager(QObject *parent = nullptr);
    ~FakeManager() override;

    // Listens on UDP discoverPort (all addresses) and on TCP at tcpAddress
    // (tcpPort 0: any free port). A discoverPort of 0 skips discovery.
    bool start(const QHostAddress &tcpAddress = QHostAddress(QStringLiteral("127.0.0.2")), quint16 tcpPort = 0,
               quint16 discoverPort = DiscoverPort);
    QString lastError() const { return m_lastError; }
    QHostAddress tcpAddress() const;
    quint16 tcpPort() const;

    // Discovery.
    // Answers each well-formed request on the port that its last field names.
    void setAutoDiscoverReply(bool on) { m_autoDiscoverReply = on; }
    // Replaces the reply text; empty restores standardDiscoverReply().
    void setDiscoverReplyText(const QByteArray &text) { m_discoverReplyText = text; }
    QByteArray standardDiscoverReply() const;
    const QList<DiscoverRequest> &discoverRequests() const { return m_discoverRequests; }
    bool sendDiscoverReply(const QByteArray &text, quint16 port,
                           const QHostAddress &to = QHostAddress(QHostAddress::LocalHost));

    // The command connection.
    void setAutoRegisterReply(bool on) { m_autoRegisterReply = on; }
    // Leaves the first n Register messages of each connection unanswered.
    void setIgnoredRegisters(int n) { m_ignoredRegisters = n; }
    // Answers GetVersion (to the manager) with this text; empty: no answer.
    void setVersionReply(const QString &text) { m_versionReply = text; }
    // Sends a Heartbeat to the registered client every ms (0: none).
    void setHeartbeatInterval(int ms);
    // The outgoing encoding; Auto follows the client's last frame.
    void setEncoding(Encoding e) { m_encoding = e; }
    bool hasClient() const;
    quint32 clientID() const { return m_clientID; }
    int connectionCount() const { return m_connectionCount; }

    const QList<Message> &received() const { return m_received; }
    QList<Message> receivedCommand(quint32 command) const;
    void clearReceived() { m_received.clear(); }
    // Runs the event loop until `count` messages of that command have come
    // in (counting all received so far) or the time is up.
    bool waitForCommand(quint32 command, int count = 1, int timeoutMs = 5000);
    bool waitForClient(int timeoutMs = 5000);

    bool sendDocument(const QDomDocument &doc, Encoding e = Encoding::Auto);
    bool sendText(const QString &xml, Encoding e = Encoding::Auto);
    // A message from the manager: header values and the body's inner XML.
    bool sendEnvelope(quint32 target, quint32 request, quint32 command, const QString &bodyXml = QString(),
                      Encoding e = Encoding::Auto, quint32 sender = ManagerID);
    bool sendRegisterReply(quint32 target, Encoding e = Encoding::Auto);
    bool sendHeartbeat(quint32 target, Encoding e = Encoding::Auto);
    bool sendRaw(const QByteArray &bytes);
    void closeClient();

    // The frame of a document text: "Content-Length: N", a blank line and
    // the body as UTF-16LE, or as Latin-1 with a closing zero byte.
    static QByteArray frame(const QString &xml, bool unicode);
    static QString envelopeText(quint32 sender, quint32 target, quint32 request, quint32 command,
                                const QString &bodyXml);

signals:
    void discoverRequestReceived();
    void clientConnected();
    void clientDisconnected();
    void messageReceived(const FakeManager::Message &message);

private:
    void readDiscover();
    void acceptClient();
    void readClient();
    void handleMessage(const Message &message);
    bool outgoingUnicode(Encoding e) const;

    QUdpSocket *m_udp = nullptr;
    QTcpServer *m_server = nullptr;
    QPointer<QTcpSocket> m_client;
    QByteArray m_in;
    QString m_lastError;
    bool m_autoDiscoverReply = true;
    QByteArray m_discoverReplyText;
    QList<DiscoverRequest> m_discoverRequests;
    bool m_autoRegisterReply = true;
    int m_ignoredRegisters = 0;
    int m_registersSeen = 0;
    QString m_versionReply = QStringLiteral("FakeManager 1.0");
    Encoding m_encoding = Encoding::Auto;
    bool m_lastUnicode = true;
    quint32 m_clientID = 0;
    int m_connectionCount = 0;
    QList<Message> m_received;
    QTimer m_heartbeat;
    QElapsedTimer m_clock;
};

#endif
