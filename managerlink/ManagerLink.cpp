/*
 * Drives the life of the link: it starts an attempt, makes and drops the two sockets, registers,
 * repeats the hold and passes received documents on. The path runs from connectToCentralManager()
 * through the discover reply to createCommandConnection(), then by the socket's signals to
 * commandSocketConnected() and readDocument(). The deadline slots look at m_state first, since
 * they can fire after the step they guard is over. Sockets are given up by cutting their signals,
 * closing them and deleting them later.
 */
#include "ManagerLink.h"

#include <QtGlobal>

#include <climits>

#include "ConnectionSocket.h"
#include "DiscoverSocket.h"
#include "ManagerLinkFeed_p.h"
#include "MessageConstructor.h"

namespace {

int timerMs(unsigned long ms)
{
    return int(qMin<unsigned long>(ms, INT_MAX));
}

// A report quotes at most this much of a message: a peer may send millions
// of nodes, and the report is for a reader.
constexpr int ReportNodes = 4096;
constexpr qsizetype ReportCharacters = 64 * 1024;

// The first nodes of a received message, copied for a report in document
// order; every password element's content becomes asterisks, also one with
// a namespace prefix, which the field reader takes for the password too.
class ReportCopy
{
public:
    // QDomDocument copies share one tree, so a new document is made here; masking in a shared one
    // would change the message itself.
    explicit ReportCopy(const QDomDocument &doc) : m_copy(doc.cloneNode(false).toDocument())
    {
        copyChildren(doc, m_copy);
    }
    const QDomDocument &copy() const { return m_copy; }

private:
    // Both counters run across the whole recursion, and each level uses up a node, so the node
    // limit also bounds the depth.
    void copyChildren(const QDomNode &from, QDomNode to)
    {
        for (QDomNode n = from.firstChild(); !n.isNull(); n = n.nextSibling()) {
            if (m_nodes >= ReportNodes || m_characters >= ReportCharacters)
                return;
            // importNode() cannot import a document type.
            if (n.isDocumentType())
                continue;
            ++m_nodes;
            QDomNode c = m_copy.importNode(n, false);
            if (c.isCharacterData()) {
                QDomCharacterData data = c.toCharacterData();
                // Above 0 thanks to the test at the top of the loop. With 65000 characters copied,
                // 536 are left, and a text of 1000 is cut to that.
                const qsizetype room = ReportCharacters - m_characters;
                if (data.length() > room)
                    data.setData(data.data().left(room));
                m_characters += data.length();
            }
            to.appendChild(c);
            // The children of a password element are not visited at all, and the number of
            // asterisks is fixed, so not even the length shows.
            if (n.isElement() && n.toElement().tagName() == QLatin1String("FtpPassword"))
                c.appendChild(m_copy.createTextNode(QStringLiteral("********")));
            else
                copyChildren(n, c);
        }
    }

    QDomDocument m_copy;
    int m_nodes = 0;
    qsizetype m_characters = 0;
};

QString reportText(const QDomDocument &doc)
{
    return Message::maskSecrets(ReportCopy(doc).copy().toString());
}

} // namespace

// The heartbeat reply depends on the id alone, so it is built once here and sent again by each
// heartbeat().
ManagerLink::ManagerLink(unsigned long id, QString name, QObject *parent, const char *objectName)
    : QObject(parent),
      m_senderID(quint32(id)),
      m_clientName(name),
      m_heartbeatReply(Message::createHeartbeatReply(quint32(id)))
{
    if (objectName)
        setObjectName(QString::fromLatin1(objectName));
    m_holdTimer.setSingleShot(false);
    // The manager drops a hold that is not renewed in time; a coarse timer
    // may fire up to 5 % early or late, so keep the interval exact.
    m_holdTimer.setTimerType(Qt::PreciseTimer);
    connect(&m_holdTimer, &QTimer::timeout, this, &ManagerLink::holdTimeout);
    m_discoverDeadline.setSingleShot(true);
    connect(&m_discoverDeadline, &QTimer::timeout, this, &ManagerLink::discoverTimeout);
    m_registrationDeadline.setSingleShot(true);
    connect(&m_registrationDeadline, &QTimer::timeout, this, &ManagerLink::registrationTimeout);
}

ManagerLink::~ManagerLink()
{
    // Destroy the sockets before this object is half gone, silently.
    if (m_commandSocket) {
        disconnect(m_commandSocket, nullptr, this, nullptr);
        delete m_commandSocket;
    }
    delete m_discoverSocket;
}

QString ManagerLink::getVersion() const
{
    return tr("ManagerLink v%1 [Build %2]").arg(QStringLiteral("1.8.0")).arg(2);
}

int ManagerLink::discoverBindPort() const
{
    return m_discoverSocket ? m_discoverSocket->getBindPort() : -1;
}

void ManagerLink::connectToCentralManager(ConnectionType type, unsigned long discoverMs,
                                          unsigned long registrationMs, bool broadcast)
{
    m_registrationTimeout = registrationMs;
    m_connectionType = type;
    m_broadcast = broadcast;

    // Local close: no connectionClosed(), the hold timer untouched, and the
    // deadlines of the last attempt cancelled.
    m_state = StateClosed;
    closeDiscoverSocket();
    closeCommandSocket();
    m_discoverDeadline.stop();
    m_registrationDeadline.stop();

    m_state = StateDiscovering;
    // Started before the socket is set up: if that fails below, failedDiscover() still follows
    // when the time is over.
    m_discoverDeadline.start(timerMs(discoverMs));

    m_discoverSocket = new DiscoverSocket(false, this, "discover socket");
    connect(m_discoverSocket, &DiscoverSocket::readReady, this, &ManagerLink::readDiscoverSocket);
    if (!m_discoverSocket->initialize(m_discoverStartPort)) {
        emit errorMessage(tr("Failed to initialize discover socket"));
        return;
    }
    sendDiscoverPacket(broadcast);
}

QString ManagerLink::getCentralManagerIP() const
{
    if (m_state == StateRegistered && m_commandSocket)
        return m_commandSocket->peerName();
    return QString::fromLatin1("");
}

bool ManagerLink::holdCentralManager(bool hold)
{
    if (!hold) {
        // Releasing always stops the timer, whatever the state.
        m_holdTimer.stop();
        return m_state == StateRegistered;
    }
    if (m_state != StateRegistered)
        return false;
    const bool sent = sendHoldMessage();
    // Started even if the first send failed, so that the next tick tries again; the result tells
    // of the first send only.
    m_holdTimer.start(m_holdInterval);
    return sent;
}

void ManagerLink::heartbeat()
{
    if (!m_commandSocket || !m_commandSocket->sendMessage(m_heartbeatReply))
        emit errorMessage(tr("Error sending hearbeat reply msg"));
}

void ManagerLink::closeDiscoverSocket()
{
    if (!m_discoverSocket)
        return;
    disconnect(m_discoverSocket, nullptr, this, nullptr);
    // Its port is freed now; the object may be inside its own signal.
    m_discoverSocket->close();
    m_discoverSocket->deleteLater();
    m_discoverSocket = nullptr;
}

void ManagerLink::closeCommandSocket()
{
    if (!m_commandSocket)
        return;
    // Qt reports a local close as disconnected(); cut the signals first so
    // that it stays silent, and delete later: we may be inside its signal.
    disconnect(m_commandSocket, nullptr, this, nullptr);
    m_commandSocket->disconnect();
    m_commandSocket->abort();
    m_commandSocket->deleteLater();
    m_commandSocket = nullptr;
}

void ManagerLink::createCommandConnection(QString address, int port)
{
    m_registrationRetried = 0;
    // Runs from before the connect, so the time to reach the host counts as well and a host that
    // never answers is noticed.
    m_registrationDeadline.start(timerMs(m_registrationTimeout));
    emit statusMessage(tr("Command Connection: %1, %2").arg(address).arg(port));

    createCommandSocket();
    m_commandSocket->connectToHost(address, quint16(port));
}

void ManagerLink::createCommandSocket()
{
    m_commandSocket = new ConnectionSocket(this, "command socket");
    connect(m_commandSocket, &QAbstractSocket::connected, this, &ManagerLink::commandSocketConnected);
    connect(m_commandSocket, &ConnectionSocket::connectionClosed, this, &ManagerLink::commandSocketClosed);
    connect(m_commandSocket, &ConnectionSocket::errorMessage, this, &ManagerLink::errorMessage);
    // Direct, because the document is passed by reference and has to be used while the emit is
    // still running.
    connect(m_commandSocket, &ConnectionSocket::readDocument, this, &ManagerLink::readDocument,
            Qt::DirectConnection);
}

// Takes over an open descriptor without discovery and without starting a deadline. On failure the
// state stays closed.
bool ManagerLinkFeed::adoptCommandSocket(ManagerLink &link, qintptr descriptor, bool unicode)
{
    link.m_state = ManagerLink::StateClosed;
    link.closeDiscoverSocket();
    link.closeCommandSocket();
    link.createCommandSocket();
    // Set before the descriptor, so that the first bytes are already read in the right encoding.
    link.m_commandSocket->setUsingUnicode(unicode);
    if (!link.m_commandSocket->setSocketDescriptor(descriptor))
        return false;
    link.m_state = ManagerLink::StateConnecting;
    return true;
}

void ManagerLink::commandSocketConnected()
{
    emit statusMessage(tr("Command Socket Connection Accepted"));
    QDomDocument doc = Message::createRegister(m_senderID, m_clientName, m_connectionType);
    if (!m_commandSocket || !m_commandSocket->sendMessage(doc))
        emit errorMessage(tr("Error sending register message"));
}

void ManagerLink::registrationTimeout()
{
    // A close by the peer does not stop this deadline, so a late one has to end here.
    if (m_state == StateRegistered || m_state == StateClosed || !m_commandSocket)
        return;
    if (m_registrationRetried == 0) {
        emit errorMessage(tr("Failed to register with central manager"));
        // A new socket starts with UTF-16. The second try sends the register message again as
        // 8-bit text on the same connection, for a manager that reads that form, and the socket
        // then stays in it.
        m_commandSocket->setUsingUnicode(false);
        m_registrationRetried = 1;
        m_registrationDeadline.start(timerMs(m_registrationTimeout));
        commandSocketConnected();
        return;
    }
    emit failedRegistration();
}

void ManagerLink::discoverTimeout()
{
    // Closed also ranks above discovering. A failure changes neither state nor socket here, so a
    // late reply is still taken.
    if (m_state > StateDiscovering)
        return;
    emit errorMessage(tr("Failed to discover central manager"));
    emit failedDiscover();
}

void ManagerLink::holdTimeout()
{
    sendHoldMessage();
}

void ManagerLink::commandSocketClosed()
{
    // State, timer and socket are settled before connectionClosed() goes out, so a slot may call
    // connectToCentralManager() at once; setting the state afterwards would overwrite its
    // StateDiscovering.
    m_state = StateClosed;
    m_holdTimer.stop();
    emit statusMessage(tr("Command Socket closed by remote host"));
    closeCommandSocket();
    emit connectionClosed();
}

void ManagerLink::readDocument(QDomDocument &doc)
{
    unsigned long sender = 0;
    unsigned long target = 0;
    unsigned long request = 0;
    unsigned long command = 0;
    QDomElement body;
    if (!Message::parseHeader(doc, sender, target, request, command, body)) {
        // Such a message may still hold a password, so reportText() shortens and masks it before
        // it is quoted. The message is dropped and the connection stays open.
        emit errorMessage(tr("Failed to parse header from:\n%1").arg(reportText(doc)));
        return;
    }
    handleMessage(sender, target, request, command, body);
}

// Takes the document by value because sendMessage() wants a non-const reference, to which the
// temporaries from Message cannot bind. The state is not checked: it is enough that a command
// socket exists.
bool ManagerLink::send(QDomDocument doc)
{
    if (!m_commandSocket)
        return false;
    return m_commandSocket->sendMessage(doc);
}
