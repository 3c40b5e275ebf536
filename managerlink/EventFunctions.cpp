/*
 * Builds each event command with Message and hands it to send(), which passes it to the command
 * socket and gives false when there is none. True therefore means handed over, not carried out by
 * the manager.
 */
#include "ManagerLink.h"

#include "MessageConstructor.h"

// Event senders. They always address the central manager (target 0); an
// event id of 0 stands for this client's own id.

bool ManagerLink::sendTriggerEventMessage(unsigned long requestID, unsigned long trigger, unsigned long eventID)
{
    return send(Message::createTriggerEvent(m_senderID, 0, requestID, trigger, eventID ? eventID : m_senderID));
}

bool ManagerLink::sendOffEventMessage(unsigned long eventID)
{
    return send(Message::createOffEvent(m_senderID, 0, 0, eventID ? eventID : m_senderID));
}

bool ManagerLink::sendRelativeIntensityEventMessage(unsigned long requestID, int change, unsigned long eventID)
{
    return send(Message::createRelativeIntensityEvent(m_senderID, 0, requestID, change,
                                                      eventID ? eventID : m_senderID));
}

bool ManagerLink::sendAbsoluteIntensityEventMessage(unsigned long requestID, int intensity, unsigned long eventID)
{
    return send(Message::createAbsoluteIntensityEvent(m_senderID, 0, requestID, intensity,
                                                      eventID ? eventID : m_senderID));
}

// Here an id of 0 goes out as it is and is not replaced by this client's own id.
bool ManagerLink::sendListEventsMessage(unsigned long requestID, unsigned long id, unsigned long trigger)
{
    return send(Message::createListEvents(m_senderID, 0, requestID, id, trigger));
}
