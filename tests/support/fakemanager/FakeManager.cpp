/*
 * Plays the manager's end of two sockets and records what arrives on them. Bytes on the command
 * connection collect in m_in, and readClient cuts them into frames, decodes and parses each one,
 * files it in m_received and passes it to handleMessage for an automatic answer before
 * messageReceived goes out. Outgoing messages run the other way, from XML text through frame to
 * sendRaw, in an encoding that may follow the client's last frame. Discovery works apart from
 * that, one datagram at a time. Both sides run on signals, so start must come first and the event
 * loop must turn.
 */
#include "FakeManager.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDomElement>
#include <QDomNodeList>
#include <QNetworkDatagram>
#include <QScopeGuard>
#include <QTcpServer>
#include <QTcpSocket>
#include <QUdpSocket>
#include <QtEndian>

namespace {

// Takes the first element of that name in document order, so a header ahead of the body wins over
// a body field of the same name. A missing or non-numeric value reads as 0, which as an address
// equals ManagerID.
quint32 headerValue(const QDomDocument &doc, const char *name)
{
    return doc.elementsByTagName(QString::fromLatin1(name)).item(0).toElement().text().toUInt();
}

} // namespace

QString FakeManager::Message::field(const QString &name) const
{
    const QDomElement body = doc.elementsByTagName(QStringLiteral("Body")).item(0).toElement();
    const QDomElement e = body.firstChildElement(name);
    return e.isNull() ? QString() : e.text();
}

QStringList FakeManager::Message::bodyFields() const
{
    QStringList names;
    const QDomElement body = doc.elementsByTagName(QStringLiteral("Body")).item(0).toElement();
    for (QDomElement e = body.firstChildElement(); !e.isNull(); e = e.nextSiblingElement())
        names.append(e.tagName());
    return names;
}

FakeManager::FakeManager(QObject *parent) : QObject(parent)
{
    m_clock.start();
    // The client ID stays 0 until a Register has been handled, so a timer started earlier ticks
    // without sending.
    connect(&m_heartbeat, &QTimer::timeout, this, [this] {
        if (m_clientID)
            sendHeartbeat(m_clientID);
    });
}

FakeManager::~FakeManager() = default;

bool FakeManager::start(const QHostAddress &tcpAddress, quint16 tcpPort, quint16 discoverPort)
{
    m_server = new QTcpServer(this);
    if (!m_server->listen(tcpAddress, tcpPort)) {
        m_lastError = QStringLiteral("TCP listen: ") + m_server->errorString();
        return false;
    }
    connect(m_server, &QTcpServer::newConnection, this, &FakeManager::acceptClient);
    if (discoverPort) {
        m_udp = new QUdpSocket(this);
        // ShareAddress lets another socket on this host bind the same discovery port.
        if (!m_udp->bind(QHostAddress::AnyIPv4, discoverPort, QUdpSocket::ShareAddress)) {
            m_lastError = QStringLiteral("UDP bind: ") + m_udp->errorString();
            return false;
        }
        connect(m_udp, &QUdpSocket::readyRead, this, &FakeManager::readDiscover);
    }
    return true;
}

QHostAddress FakeManager::tcpAddress() const { return m_server ? m_server->serverAddress() : QHostAddress(); }
quint16 FakeManager::tcpPort() const { return m_server ? m_server->serverPort() : 0; }

QByteArray FakeManager::standardDiscoverReply() const
{
    return QByteArray::number(ManagerID) + ":2:" + tcpAddress().toString().toLatin1() + ':'
        + QByteArray::number(tcpPort()) + '\n';
}

bool FakeManager::sendDiscoverReply(const QByteArray &text, quint16 port, const QHostAddress &to)
{
    // From the discovery port, as a manager would answer.
    if (m_udp)
        return m_udp->writeDatagram(text, to, port) == text.size();
    // Without a discovery socket the reply leaves from a port the system picks.
    QUdpSocket out;
    return out.writeDatagram(text, to, port) == text.size();
}

void FakeManager::readDiscover()
{
    // Drains the socket, because readyRead does not fire again while a datagram is left unread.
    while (m_udp->hasPendingDatagrams()) {
        const QNetworkDatagram datagram = m_udp->receiveDatagram();
        DiscoverRequest request;
        request.data = datagram.data();
        request.from = datagram.senderAddress();
        request.fromPort = quint16(datagram.senderPort());
        // Recorded before any check, so that tests also see malformed requests and those left
        // unanswered.
        m_discoverRequests.append(request);
        emit discoverRequestReceived();
        if (!m_autoDiscoverReply)
            continue;
        // Answer on the port the request names, as a manager does; a request
        // that names none gets no answer.
        const QList<QByteArray> fields = request.data.trimmed().split(':');
        bool ok = false;
        // "7:1:x:5000" gives port 5000. With another shape ok stays false, and "7:1:x:70000"
        // parses but fails the range check below.
        const uint port = fields.size() == 4 && fields.at(1) == "1" ? fields.at(3).toUInt(&ok) : 0;
        if (!ok || port == 0 || port > 0xFFFF)
            continue;
        // A broadcast's source may read 0.0.0.0; the sender is on this host.
        QHostAddress to = request.from;
        if (to.isNull() || to == QHostAddress::AnyIPv4)
            to = QHostAddress(QHostAddress::LocalHost);
        sendDiscoverReply(m_discoverReplyText.isEmpty() ? standardDiscoverReply() : m_discoverReplyText,
                          quint16(port), to);
    }
}

void FakeManager::acceptClient()
{
    while (QTcpSocket *socket = m_server->nextPendingConnection()) {
        // The newest connection takes over. Cutting the old socket's signals keeps its late data
        // and its disconnect away from the new client's state; the socket itself remains a child
        // of the server.
        if (m_client)
            m_client->disconnect(this);
        m_client = socket;
        // A half frame from the previous client would corrupt the first frame of this one, and the
        // ignored Registers are counted per connection. Until the client has sent something, Auto
        // means UTF-16LE. The received messages and the client ID carry over.
        m_in.clear();
        m_registersSeen = 0;
        m_lastUnicode = true;
        ++m_connectionCount;
        connect(socket, &QTcpSocket::readyRead, this, &FakeManager::readClient);
        connect(socket, &QTcpSocket::disconnected, this, [this, socket] {
            socket->deleteLater();
            if (socket == m_client)
                emit clientDisconnected();
        });
        emit clientConnected();
    }
}

// TCP may split a frame or join several, so each call adds to m_in and takes as many whole frames
// as it holds. pos marks the first byte not yet taken, and the guard cuts up to it on whichever
// return is reached.
void FakeManager::readClient()
{
    QTcpSocket *socket = qobject_cast<QTcpSocket *>(sender());
    if (!socket || socket != m_client)
        return;
    m_in += socket->readAll();
    qsizetype pos = 0;
    // Taken frames are cut off once, at the end.
    const auto compact = qScopeGuard([this, &pos] { m_in.remove(0, pos); });
    for (;;) {
        const qsizetype end = m_in.indexOf("\r\n\r\n", pos);
        if (end < 0)
            return;
        const QByteArray header = m_in.mid(pos, end - pos);
        bool ok = false;
        // The prefix is 16 characters long and the rest must be a plain number, so a header block
        // with a further line is refused.
        const int length = header.startsWith("Content-Length: ") ? header.mid(16).toInt(&ok) : -1;
        if (!ok || length < 0) {
            pos = end + 4;  // not a frame of ours: drop the header
            continue;
        }
        // pos still points at the header, so the frame is parsed again from its start when more
        // bytes come.
        if (m_in.size() < end + 4 + length)
            return;
        Message message;
        message.body = m_in.mid(end + 4, length);
        pos = end + 4 + length;
        // A document starts with an ASCII character, whose second byte is zero in UTF-16LE: "<" is
        // 3C 00. In 8-bit text that byte is the next character. The length test comes first, so
        // at(1) is not reached for an empty body.
        message.unicode = length >= 2 && length % 2 == 0 && message.body.at(1) == '\0';
        if (message.unicode) {
            QString text(length / 2, Qt::Uninitialized);
            qFromLittleEndian<quint16>(message.body.constData(), text.size(), text.data());
            message.text = text;
        } else {
            // Stops at the closing zero byte, or at the end of the body if there is none.
            message.text = QString::fromLatin1(message.body.constData(),
                                               qstrnlen(message.body.constData(), message.body.size()));
        }
        // A document that does not parse is still recorded, with its header values left at 0.
        message.parsed = bool(message.doc.setContent(message.text));
        if (message.parsed) {
            message.sender = headerValue(message.doc, "SenderID");
            message.target = headerValue(message.doc, "TargetID");
            message.request = headerValue(message.doc, "RequestID");
            message.command = headerValue(message.doc, "Command");
        }
        message.receivedMs = m_clock.elapsed();
        // Set before handleMessage, so that an automatic answer in Auto goes out in the encoding
        // of the message it answers.
        m_lastUnicode = message.unicode;
        m_received.append(message);
        handleMessage(message);
        emit messageReceived(message);
    }
}

void FakeManager::handleMessage(const Message &message)
{
    // The answer carries the request number back to the sender. The version is escaped because the
    // body is pasted in as XML: "A<B" has to become "A&lt;B".
    if (message.command == 13 && message.target == ManagerID && !m_versionReply.isEmpty()) {
        QString version = m_versionReply.toHtmlEscaped();
        sendEnvelope(message.sender, message.request, 14, QStringLiteral("<Version>%1</Version>").arg(version));
        return;
    }
    if (message.command != 3)
        return;
    // A Register without an ID gives 0, which silences the heartbeat.
    m_clientID = message.field(QStringLiteral("ID")).toUInt();
    // With two ignored Registers the count reaches 1 and 2 without an answer, and the third gets
    // one. Registers are not counted while automatic replies are off.
    if (m_autoRegisterReply && ++m_registersSeen > m_ignoredRegisters)
        sendRegisterReply(m_clientID);
}

QList<FakeManager::Message> FakeManager::receivedCommand(quint32 command) const
{
    QList<Message> out;
    for (const Message &m : m_received)
        if (m.command == command)
            out.append(m);
    return out;
}

// Checks the count before the deadline, so messages already received satisfy even a timeout of 0.
// Slots and timers run inside this call.
bool FakeManager::waitForCommand(quint32 command, int count, int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (receivedCommand(command).size() < count) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

bool FakeManager::waitForClient(int timeoutMs)
{
    QDeadlineTimer deadline(timeoutMs);
    while (!hasClient()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return true;
}

void FakeManager::setHeartbeatInterval(int ms)
{
    if (ms > 0)
        m_heartbeat.start(ms);
    else
        m_heartbeat.stop();
}

// The socket lingers after a disconnect until its deferred deletion, so the pointer alone does not
// prove a live connection.
bool FakeManager::hasClient() const
{
    return m_client && m_client->state() == QAbstractSocket::ConnectedState;
}

// Resolves Auto in two steps: the call's own choice, then the one from setEncoding, and last the
// client's latest frame.
bool FakeManager::outgoingUnicode(Encoding e) const
{
    if (e == Encoding::Auto)
        e = m_encoding;
    if (e == Encoding::Auto)
        return m_lastUnicode;
    return e == Encoding::Unicode;
}

// The length counts bytes, not characters: "<a/>" gives 8 as UTF-16LE and 5 as Latin-1, where the
// closing zero is included. Characters outside Latin-1 do not survive the 8-bit form.
QByteArray FakeManager::frame(const QString &xml, bool unicode)
{
    QByteArray body;
    if (unicode) {
        body.resize(xml.size() * 2);
        qToLittleEndian<quint16>(xml.constData(), xml.size(), body.data());
    } else {
        body = xml.toLatin1();
        body.append('\0');
    }
    return "Content-Length: " + QByteArray::number(body.size()) + "\r\n\r\n" + body;
}

// The body is put in last, so that a "%1" inside it is not taken for a placeholder. It goes in as
// it stands, and callers must escape any text in it.
QString FakeManager::envelopeText(quint32 sender, quint32 target, quint32 request, quint32 command,
                                  const QString &bodyXml)
{
    return QStringLiteral("<!DOCTYPE document>\n<Envelope>\n <Header>\n  <SenderID>%1</SenderID>\n"
                          "  <TargetID>%2</TargetID>\n  <RequestID>%3</RequestID>\n  <Command>%4</Command>\n"
                          " </Header>\n <Body>%5</Body>\n</Envelope>\n")
        .arg(sender)
        .arg(target)
        .arg(request)
        .arg(command)
        .arg(bodyXml);
}

// True means that the socket took all the bytes, not that the client has read them.
bool FakeManager::sendRaw(const QByteArray &bytes)
{
    if (!hasClient())
        return false;
    const bool ok = m_client->write(bytes) == bytes.size();
    m_client->flush();
    return ok;
}

bool FakeManager::sendText(const QString &xml, Encoding e)
{
    return sendRaw(frame(xml, outgoingUnicode(e)));
}

bool FakeManager::sendDocument(const QDomDocument &doc, Encoding e)
{
    return sendText(doc.toString(), e);
}

bool FakeManager::sendEnvelope(quint32 target, quint32 request, quint32 command, const QString &bodyXml,
                               Encoding e, quint32 sender)
{
    return sendText(envelopeText(sender, target, request, command, bodyXml), e);
}

bool FakeManager::sendRegisterReply(quint32 target, Encoding e) { return sendEnvelope(target, 0, 4, QString(), e); }

bool FakeManager::sendHeartbeat(quint32 target, Encoding e) { return sendEnvelope(target, 0, 6, QString(), e); }

// disconnectFromHost first sends what is still queued, so the close may take a while; the wait is
// limited to a second. The pointer is tested again because slots can run during the call.
void FakeManager::closeClient()
{
    if (m_client) {
        m_client->disconnectFromHost();
        if (m_client && m_client->state() != QAbstractSocket::UnconnectedState)
            m_client->waitForDisconnected(1000);
    }
}
