/*
 * Turns each call into one document from a Message builder, stamped with m_senderID, and hands it
 * to send(), whose result the caller gets unchanged. No record of a request is kept here, so
 * matching a reply to its requestID is left to the caller.
 */
#include "ManagerLink.h"

#include "MessageConstructor.h"

// Senders of process control, log texts, central manager control,
// connections, FTP details and the date.

bool ManagerLink::sendGetVersionMessage(unsigned long target, unsigned long requestID)
{
    return send(Message::createGetVersion(m_senderID, target, requestID));
}

bool ManagerLink::sendSetProcessNameMessage(unsigned long target, QString name)
{
    return send(Message::createSetProcessName(m_senderID, target, name));
}

// Takes no target, unlike the request above; only the sender and the name go into the document.
bool ManagerLink::sendSetProcessNameReplyMessage(QString name)
{
    return send(Message::createSetProcessNameReply(m_senderID, name));
}

bool ManagerLink::sendServerShutdownMessage() { return send(Message::createShutdownServer(m_senderID)); }

// The caller must pass in the requestID being answered, as nothing here remembers it.
bool ManagerLink::sendGetVersionReplyMessage(unsigned long target, unsigned long requestID, QString version)
{
    return send(Message::createGetVersionReply(m_senderID, target, requestID, version));
}

bool ManagerLink::sendGetPauseMessage() { return send(Message::createGetPause(m_senderID)); }

bool ManagerLink::sendStatusMessage(const QString &msg) { return send(Message::createStatus(m_senderID, msg)); }

bool ManagerLink::sendErrorMessage(const QString &msg) { return send(Message::createError(m_senderID, msg)); }

bool ManagerLink::sendReloadConfigMessage(unsigned long requestID, QString config)
{
    return send(Message::createReloadConfig(m_senderID, requestID, config));
}

bool ManagerLink::sendStopMessage() { return send(Message::createStop(m_senderID)); }

// One message serves both directions: true and false travel as its value, so there is no separate
// resume sender.
bool ManagerLink::sendPauseMessage(bool pause) { return send(Message::createPause(m_senderID, pause)); }

bool ManagerLink::sendHoldMessage() { return send(Message::createHold(m_senderID)); }

bool ManagerLink::sendListConnectionsMessage(unsigned long requestID)
{
    return send(Message::createListConnections(m_senderID, requestID));
}

bool ManagerLink::sendGetFtpInfoMessage(unsigned long requestID)
{
    return send(Message::createGetFtp(m_senderID, requestID));
}

bool ManagerLink::sendGetSystemDateMessage(unsigned long requestID)
{
    return send(Message::createGetDate(m_senderID, requestID));
}
