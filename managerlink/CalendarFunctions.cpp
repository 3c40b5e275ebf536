/*
 * Builds the schedule request and its reply with m_senderID as the sender, and passes send()'s
 * result back to the caller unchanged.
 */
#include "ManagerLink.h"

#include "MessageConstructor.h"

// Schedule senders.

bool ManagerLink::sendListScheduleMessage(unsigned long target, unsigned long requestID)
{
    return send(Message::createListSchedule(m_senderID, target, requestID));
}

bool ManagerLink::sendListScheduleReplyMessage(unsigned long target, unsigned long requestID,
                                               QList<ScheduleItem> eventList)
{
    return send(Message::createListScheduleReply(m_senderID, target, requestID, eventList));
}
