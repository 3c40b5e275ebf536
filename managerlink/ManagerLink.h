/*
 * Runs one connection at a time as a state machine on the Qt event loop. connectToCentralManager()
 * sends a UDP request, the first valid reply gives the address for the TCP socket, and once that
 * is connected the client registers. No call waits for the peer: outcomes arrive as signals, and
 * two one-shot deadlines bound discovery and registration. A sender's result therefore tells about
 * the sending, not about an answer, and request ids link a reply signal to its request.
 */
#ifndef MANAGERLINK_MANAGERLINK_H
#define MANAGERLINK_MANAGERLINK_H

#include <QDomDocument>
#include <QDomElement>
#include <QHostAddress>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

#include <functional>

#include "ConnectionDefinition.h"
#include "EventItem.h"
#include "ManagerLinkTypes.h"
#include "ScheduleItem.h"

class ConnectionSocket;
class DiscoverSocket;

// A process's link to the central manager's message bus: discovery over
// UDP, the framed XML command connection, registration, heartbeat and hold,
// the senders of the command catalogue and the signals of what arrives.
class ManagerLink : public QObject
{
    Q_OBJECT
public:
    // State 3 closed, 0 discovering, 1 connecting, 2 registered.
    enum { StateDiscovering = 0, StateConnecting = 1, StateRegistered = 2, StateClosed = 3 };
    // Milliseconds between two hold messages, so a held manager hears from this client every 15
    // seconds.
    static constexpr int DefaultHoldInterval = 15000;
    // The first UDP port tried for the discover socket; the scan may settle on a higher one, up to
    // 8181. Requests go to a different port, DiscoverSocket::DiscoverPort.
    static constexpr int DefaultDiscoverStartPort = 8081;

    // Starts nothing: the link stays closed until connectToCentralManager(). The id is kept in 32
    // bits, so where unsigned long is wider, 4294967301 becomes 5.
    ManagerLink(unsigned long id, QString name, QObject *parent = nullptr, const char *objectName = nullptr);
    ~ManagerLink() override;

    QString getVersion() const;
    void connectToCentralManager(ConnectionType type, unsigned long discoverMs, unsigned long registrationMs,
                                 bool broadcast);
    int connectionState() const { return m_state; }
    QString getCentralManagerIP() const;
    // True sends a hold message now and repeats it by timer, but is refused unless registered.
    // False stops the repeats and sends nothing. A close by the peer ends the hold too, so it has
    // to be asked for again.
    bool holdCentralManager(bool hold);

    bool sendGetVersionMessage(unsigned long target, unsigned long requestID);

    // Seams for tests and embedding; the defaults are those of the protocol.
    void setHoldInterval(int ms) { m_holdInterval = ms; }
    // A new interval reaches the timer at the next holdCentralManager(true), not in the middle of
    // a hold.
    int holdInterval() const { return m_holdInterval; }
    // Takes effect with the next connectToCentralManager().
    void setDiscoverStartPort(int port) { m_discoverStartPort = port; }
    // Replaces the host name lookup that gives the address advertised in the
    // discover request (first octet most significant; 0 for none).
    void setHostAddressLookup(std::function<quint32()> lookup) { m_hostLookup = std::move(lookup); }
    // The UDP port of the current discovery, -1 when there is none.
    int discoverBindPort() const;
    unsigned long senderID() const { return m_senderID; }

    // Process and connection control.
    bool sendSetProcessNameMessage(unsigned long target, QString name);
    bool sendSetProcessNameReplyMessage(QString name);
    bool sendServerShutdownMessage();
    bool sendGetVersionReplyMessage(unsigned long target, unsigned long requestID, QString version);
    bool sendGetPauseMessage();

    // Events, all addressed to the central manager.
    bool sendTriggerEventMessage(unsigned long requestID, unsigned long trigger, unsigned long eventID);
    // Has no request id to pass: 0 is sent, and offEventReply() carries none either.
    bool sendOffEventMessage(unsigned long eventID);
    bool sendRelativeIntensityEventMessage(unsigned long requestID, int change, unsigned long eventID);
    bool sendAbsoluteIntensityEventMessage(unsigned long requestID, int intensity, unsigned long eventID);
    bool sendListEventsMessage(unsigned long requestID, unsigned long id, unsigned long trigger);

    // Playback.
    bool sendPlaybackOffMessage(unsigned long target, unsigned long requestID, TransitionType transType,
                                unsigned long transTime);
    bool sendPlaybackOffReplyMessage(unsigned long target, unsigned long requestID, bool success);
    bool sendPlaybackRelativeIntensityMessage(unsigned long target, unsigned long requestID, int change);
    bool sendPlaybackGetIntensityMessage(unsigned long target, unsigned long requestID);
    bool sendPlaybackAbsoluteIntensityMessage(unsigned long target, unsigned long requestID, int intensity);
    bool sendPlaybackIntensityReplyMessage(unsigned long target, unsigned long requestID, int intensity);
    bool sendPlaybackPlayShowMessage(unsigned long target, unsigned long requestID, QString show, QString name,
                                     TransitionType transType, unsigned long transTime);
    bool sendPlaybackPlayShowReplyMessage(unsigned long target, unsigned long requestID, QString show,
                                          bool success);
    bool sendPlaybackLoadMapMessage(unsigned long target, unsigned long requestID, QString name, QString map);
    bool sendPlaybackLoadMapReplyMessage(unsigned long target, unsigned long requestID, QString map,
                                         bool success);
    bool sendPlaybackLoadShowMessage(unsigned long target, unsigned long requestID, QString name, QString show);
    bool sendPlaybackLoadShowReplyMessage(unsigned long target, unsigned long requestID, QString show,
                                          bool success);
    bool sendPlaybackListShowsMessage(unsigned long target, unsigned long requestID);
    bool sendPlaybackListShowsReplyMessage(unsigned long target, unsigned long requestID, QStringList shows);
    bool sendPlaybackListMapMessage(unsigned long target, unsigned long requestID);
    bool sendPlaybackListMapReplyMessage(unsigned long target, unsigned long requestID, QString map);
    bool sendPlaybackSetRateMessage(unsigned long target, unsigned long requestID, double rate);
    bool sendPlaybackGetRateMessage(unsigned long target, unsigned long requestID);
    bool sendPlaybackGetRateReplyMessage(unsigned long target, unsigned long requestID, double rate);
    bool sendPlaybackListEffectsMessage(unsigned long target, unsigned long requestID);
    bool sendPlaybackGetEffectsReplyMessage(unsigned long target, unsigned long requestID, QStringList effects,
                                            QStringList versions);
    bool sendPlaybackCurrentShowMessage(unsigned long target, unsigned long requestID);
    bool sendPlaybackCurrentShowReplyMessage(unsigned long target, unsigned long requestID, QString show);
    bool sendPlaybackSetRegionMessage(unsigned long target, unsigned long requestID, unsigned long region);
    bool sendPlaybackGetRegionMessage(unsigned long target, unsigned long requestID);
    bool sendPlaybackGetRegionReplyMessage(unsigned long target, unsigned long requestID, unsigned long region);
    bool sendPlaybackGetDroppedFramesMessage(unsigned long target, unsigned long requestID);
    bool sendPlaybackGetDroppedFramesReplyMessage(unsigned long target, unsigned long requestID,
                                                  unsigned long dropped);
    bool sendPlaybackLoadGammaMessage(unsigned long target, unsigned long requestID, QString gammaPath);

    // Log texts for the central manager.
    bool sendStatusMessage(const QString &msg);
    bool sendErrorMessage(const QString &msg);

    // Schedules.
    bool sendListScheduleMessage(unsigned long target, unsigned long requestID);
    bool sendListScheduleReplyMessage(unsigned long target, unsigned long requestID,
                                      QList<ScheduleItem> eventList);

    // Control of the central manager.
    bool sendReloadConfigMessage(unsigned long requestID, QString config);
    bool sendStopMessage();
    bool sendPauseMessage(bool pause);
    // The single message behind a hold: holdCentralManager(true) sends it at once and
    // holdTimeout() repeats it.
    bool sendHoldMessage();

    // Connections, FTP details and the system date.
    bool sendListConnectionsMessage(unsigned long requestID);
    bool sendGetFtpInfoMessage(unsigned long requestID);
    bool sendGetSystemDateMessage(unsigned long requestID);

public slots:
    // Sends the reply prepared in the constructor. An override has to call this version too if
    // that reply is still to go out.
    virtual void heartbeat();

signals:
    // Emitted for the first valid reply, while the state is still discovering and before the
    // command socket exists.
    void discoveredCentralManager();
    // Comes when the discover time is over, also if the socket could not be set up or this host
    // had no address to send.
    void failedDiscover();
    // Names a manager whose reply was not used; it changes nothing in the link.
    void multipleDiscoverReplies(QString address, int port);
    void registered();
    // Comes after the second try. The command socket is left as it is, so the receiver decides
    // whether to start again.
    void failedRegistration();
    void connected();
    void connectionClosed();
    void shutdownProcess();
    void setProcessName(unsigned long senderID, QString name);
    void pauseProcess(bool doPause);
    void hold();
    // Texts for a reader, including those passed on from the command socket. They do not mark the
    // end of an attempt; failedDiscover() and failedRegistration() do.
    void errorMessage(const QString &msg);
    void statusMessage(const QString &msg);
    void offEventReply(bool success);
    void intensityEventReply(int value, bool success);
    void triggerEventReply(unsigned long requestID, unsigned long trigger, bool success);
    // Sent once for each reply, also with an empty list. An event with a bad trigger or time is
    // still in it.
    void listEventsReply(unsigned long requestID, QList<EventItem> events);
    void serialSetPort(QString port);
    void playbackOff(unsigned long senderID, unsigned long requestID, TransitionType transType,
                     unsigned long transTime);
    void playbackRelativeIntensity(unsigned long senderID, unsigned long requestID, int change);
    void playbackAbsoluteIntensity(unsigned long senderID, unsigned long requestID, int intensity);
    void playbackSetPath(unsigned long senderID, unsigned long requestID, QString path);
    void playbackSetRate(unsigned long senderID, unsigned long requestID, double rate);
    void playbackSetRegion(unsigned long senderID, unsigned long requestID, unsigned long region);
    void playbackPlayShow(unsigned long senderID, unsigned long requestID, QString showpath, QString showname,
                          TransitionType transType, unsigned long transTime);
    void playbackLoadMap(unsigned long senderID, unsigned long requestID, QString mapPath, QString mapName);
    void playbackLoadGamma(unsigned long senderID, unsigned long requestID, QString gammaPath);
    void playbackLoadShow(unsigned long senderID, unsigned long requestID, QString showPath, QString showName);
    void playbackListShows(unsigned long senderID, unsigned long requestID);
    void playbackCurrentShow(unsigned long senderID, unsigned long requestID);
    void playbackListMap(unsigned long senderID, unsigned long requestID);
    void playbackGetRate(unsigned long senderID, unsigned long requestID);
    void playbackGetRegion(unsigned long senderID, unsigned long requestID);
    void playbackGetDroppedFrames(unsigned long senderID, unsigned long requestID);
    void playbackListEffects(unsigned long senderID, unsigned long requestID);
    void playbackOffReply(unsigned long senderID, unsigned long requestID, bool success);
    void playbackListShowsReply(unsigned long senderID, unsigned long requestID, QStringList shows);
    void playbackCurrentShowReply(unsigned long senderID, unsigned long requestID, QString show);
    void playbackLoadMapReply(unsigned long senderID, unsigned long requestID, bool success);
    void playbackLoadShowReply(unsigned long senderID, unsigned long requestID, bool success);
    void playbackPlayShowReply(unsigned long senderID, unsigned long requestID, bool success);
    void playbackIntensityReply(unsigned long senderID, unsigned long requestID, int value);
    void playbackListMapReply(unsigned long senderID, unsigned long requestID, QString mapname);
    void playbackGetRateReply(unsigned long senderID, unsigned long requestID, double rate);
    void playbackGetRegionReply(unsigned long senderID, unsigned long requestID, unsigned long region);
    void playbackGetDroppedFramesReply(unsigned long senderID, unsigned long requestID, unsigned long dropped);
    void playbackListEffectsReply(unsigned long senderID, unsigned long requestID, QStringList effects,
                                  QStringList versions);
    void scheduleEvent(unsigned long senderID, unsigned long requestID, QString name, QString dtstart,
                       QString rrule, unsigned long triggerID);
    void listSchedule(unsigned long senderID, unsigned long requestID);
    // May hold fewer items than the reply had entries: incomplete ones are left out, each with an
    // errorMessage(). The same goes for connectionList().
    void listScheduleReply(unsigned long senderID, unsigned long requestID, QList<ScheduleItem> eventList);
    void reconnect(unsigned long senderID);
    void loadKeypad(unsigned long senderID, QHostAddress ipAddress, unsigned long serialNumber, QString name,
                    unsigned long eventID);
    void connectionList(unsigned long requestID, QList<ConnectionDefinition> definitionList);
    // Carries login data. Reports of this class mask the FtpPassword element, but a slot that logs
    // these values has to do so itself.
    void ftpInfo(unsigned long requestID, QString user, QString pass, QString path, QString basePath);
    void dateInfo(unsigned long requestID, QString date);
    // Shares its name with the method that returns a text, so a connect() by member pointer needs
    // qOverload or a cast to pick one.
    void getVersion(unsigned long senderID, unsigned long requestID);
    void version(unsigned long senderID, unsigned long requestID, QString version);
    void getPauseReply(unsigned long senderID, bool paused);

private slots:
    // Reads one datagram for each readReady(); if more are waiting, the notifier fires again.
    void readDiscoverSocket();
    // Runs on the socket's connected() and is called once more by registrationTimeout() for the
    // second try.
    void commandSocketConnected();
    void commandSocketClosed();
    void discoverTimeout();
    void registrationTimeout();
    void readDocument(QDomDocument &doc);
    void holdTimeout();

private:
    // Lets ManagerLinkFeed set the state and the socket directly when it hands in an open
    // descriptor.
    friend class ManagerLinkFeed;

    // This and closeCommandSocket() clear the pointer at once and leave the deletion to the event
    // loop, so a new socket can be made in the same call. Without a socket they do nothing.
    void closeDiscoverSocket();
    void closeCommandSocket();
    void createCommandConnection(QString address, int port);
    // Overwrites m_commandSocket, so an earlier socket must have been given up through
    // closeCommandSocket() first.
    void createCommandSocket();
    void sendDiscoverPacket(bool broadcast);
    quint32 getIPAddress();
    bool send(QDomDocument doc);

    void handleMessage(unsigned long senderID, unsigned long targetID, unsigned long requestID,
                       unsigned long command, QDomElement &body);
    void handlePlaybackOffMessage(unsigned long senderID, unsigned long requestID, QDomElement &body);
    void handlePlaybackPlayMessage(unsigned long senderID, unsigned long requestID, QDomElement &body);
    // Takes no sender id, and neither does handleConnectionsReply(): their signals carry the
    // request id alone.
    void handleEventListReply(unsigned long requestID, QDomElement &body);
    void handleListShowsReply(unsigned long senderID, unsigned long requestID, QDomElement &body);
    void handlePlaybackListEffectsReply(unsigned long senderID, unsigned long requestID, QDomElement &body);
    void handleListScheduleReply(unsigned long senderID, unsigned long requestID, QDomElement &body);
    void handleConnectionsReply(unsigned long requestID, QDomElement &body);

    // Null while there is none, as with m_commandSocket, so test both before use: a timer or a
    // sender can run without a socket.
    DiscoverSocket *m_discoverSocket = nullptr;
    ConnectionSocket *m_commandSocket = nullptr;
    // Closed has the highest number, so a test for more than StateDiscovering is also true on a
    // closed link; code that needs a registered link must compare for equality.
    int m_state = StateClosed;
    quint32 m_senderID;
    QString m_clientName;
    QDomDocument m_heartbeatReply;
    ConnectionType m_connectionType = ConnectionType(0);
    QTimer m_holdTimer;
    // Kept because the deadline starts later, when a reply has come, and once more for the second
    // try.
    unsigned long m_registrationTimeout = 0;
    // 0 during the first try, 1 after the switch to 8-bit text; reset for each command connection.
    int m_registrationRetried = 0;

    // Member deadlines, so that a new attempt cancels those of the last one.
    QTimer m_discoverDeadline;
    QTimer m_registrationDeadline;
    // Kept for the replies: when false, those from other hosts are refused.
    bool m_broadcast = true;
    int m_holdInterval = DefaultHoldInterval;
    int m_discoverStartPort = DefaultDiscoverStartPort;
    // When empty, getIPAddress() looks up the host name itself, which can block the event loop for
    // a while.
    std::function<quint32()> m_hostLookup;
};

#endif
