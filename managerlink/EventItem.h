/*
 * Holds what handleEventListReply() reads from one entry of the reply, as plain values compared
 * field by field.
 */
#ifndef MANAGERLINK_EVENTITEM_H
#define MANAGERLINK_EVENTITEM_H

#include <QList>
#include <QString>

#include "ManagerLinkTypes.h"

// One event of a ListEventsReply.
class EventItem
{
public:
    QString name;
    unsigned long trigger = 0;
    QString show;
    QString zone;
    TransitionType transitionType = Snap;
    // Stays 0 when the reply gives a negative time or one too large for an int.
    int transitionTime = 0;

    bool operator==(const EventItem &o) const
    {
        return name == o.name && trigger == o.trigger && show == o.show && zone == o.zone
            && transitionType == o.transitionType && transitionTime == o.transitionTime;
    }
    bool operator!=(const EventItem &o) const { return !(*this == o); }
};

#endif
