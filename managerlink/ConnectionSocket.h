#ifndef MANAGERLINK_CONNECTIONSOCKET_H
#define MANAGERLINK_CONNECTIONSOCKET_H

#include <QByteArray>
#include <QList>
#include <QString>
#include <QDomDocument>
#include <QTcpSocket>

// The TCP command connection: XML documents framed by a "Content-Length:"
// line and a blank line, as UTF-16LE or as 8-bit text with a closing zero.
class ConnectionSocket : public QTcpSocket
{
    Q_OBJECT
public:
    // Frames are outside input: bodies above this are dropped unread.
    static constexpr int MaxBodyLength = 16 * 1024 * 1024;
    // A header line longer than this is malformed.
    static constexpr int MaxHeaderLineLength = 1024;

    explicit ConnectionSocket(QObject *parent = nullptr, const char *name = nullptr);
    ~ConnectionSocket() override;

    void setUsingUnicode(bool unicode) { m_usingUnicode = unicode; }
    bool usingUnicode() const { return m_usingUnicode; }

    bool sendMessage(QDomDocument &doc);
    bool sendUnicodeMessage(QDomDocument &doc);
    bool sendAsciiMessage(QDomDocument &doc);

signals:
    void errorMessage(const QString &msg);
    void readDocument(QDomDocument &doc);
    // The peer closed the connection; a local close() stays silent only when
    // the caller disconnects from this signal first.
    void connectionClosed();

private slots:
    // Named apart from QIODevice::readyRead() and QAbstractSocket::error(),
    // which they would hide.
    void handleReadyRead();
    void handleError(QAbstractSocket::SocketError code);

private:
    bool writeFrame(const QByteArray &body);
    bool pull();
    qsizetype available() const { return m_in.size() - m_pos; }
    bool discardPending();
    void deliver(QByteArray body);
    // Takes the rest of what is received in a later pass of the event loop.
    void continueLater();
    const QString &ateCharText(uchar byte);

    // Masks FtpPassword text in the bytes that get quoted in reports while
    // the stream is out of step (eaten bytes, malformed lines).
    class SecretFilter
    {
    public:
        char pass(char byte);
        QByteArray pass(const QByteArray &bytes);
        void reset() { *this = SecretFilter(); }

    private:
        char m_tail[12] = {};  // the last non-zero bytes, for "<FtpPassword"
        int m_tailSize = 0;
        int m_tailNext = 0;
        bool m_openTag = false;
        bool m_secret = false;
    };

    bool m_usingUnicode = true;
    SecretFilter m_reportFilter;
    QByteArray m_in;   // received bytes not yet taken, from m_pos on
    qsizetype m_pos = 0;
    bool m_skipLine = false;  // the blank line of an oversized frame
    qint64 m_discard = 0;     // body bytes of an oversized frame still to drop
    bool m_reading = false;
    bool m_continuePending = false;
    QList<QString> m_ateCharTexts;
};

#endif
