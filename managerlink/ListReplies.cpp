/*
 * Turns the body of each list reply into a list of items and emits it with the request id, so that
 * a receiver can match it to its request. The parsers differ in how they treat a bad entry: an
 * event stays in the list, while a schedule or connection that lacks a needed field is left out.
 * Such problems go out through errorMessage() during the walk, so they come before the list
 * signal. An empty body gives an empty list, not silence.
 */
#include "ManagerLink.h"

#include <climits>

#include "MessageConstructor.h"
#include "MessageFields.h"

using namespace MessageFields;

// Parsers of the five list replies. Every child of "Body" is one entry; a
// bad entry never stops the walk, and each parser emits its signal once.

void ManagerLink::handleEventListReply(unsigned long requestID, QDomElement &body)
{
    QList<EventItem> events;
    for (QDomNode n = body.firstChild(); !n.isNull(); n = n.nextSibling()) {
        QDomElement entry = n.toElement();
        EventItem item;
        QString raw;
        item.name = text(entry, "Name");
        // Reported but not fatal: the event is still listed, so the list has one item for each
        // child of the body.
        if (!unsignedValue(entry, "Trigger", item.trigger, raw))
            emit errorMessage(tr("Invalid trigger value: %1").arg(raw));
        item.show = text(entry, "Show");
        item.zone = text(entry, "Zone");
        item.transitionType = Message::convertFromTransitionType(text(entry, "TransitionType"));
        // Read as unsigned: a negative time is refused and becomes 0.
        unsigned long time = 0;
        // The upper bound keeps the cast to int in range: 3000000000 is above 2147483647 and is
        // refused, which leaves transitionTime at 0.
        if (unsignedValue(entry, "TransitionTime", time, raw) && time <= unsigned(INT_MAX))
            item.transitionTime = int(time);
        else
            emit errorMessage(tr("Invalid transition time: %1").arg(raw));
        events.append(item);
    }
    emit listEventsReply(requestID, events);
}

void ManagerLink::handleListShowsReply(unsigned long senderID, unsigned long requestID, QDomElement &body)
{
    QStringList shows;
    for (QDomNode n = body.firstChild(); !n.isNull(); n = n.nextSibling()) {
        const QDomElement e = n.toElement();
        // Other elements, comments and stray text are passed over; a Show without text still adds
        // an empty string.
        if (!e.isNull() && e.tagName() == QLatin1String("Show"))
            shows.append(e.text());
    }
    emit playbackListShowsReply(senderID, requestID, shows);
}

void ManagerLink::handlePlaybackListEffectsReply(unsigned long senderID, unsigned long requestID,
                                                 QDomElement &body)
{
    QStringList effects;
    QStringList versions;
    for (QDomNode n = body.firstChild(); !n.isNull(); n = n.nextSibling()) {
        QDomElement entry = n.toElement();
        // Both lists grow in step, so the version at an index belongs to the effect at that index.
        // Skipping one append would shift all later pairs.
        effects.append(text(entry, "Name"));
        versions.append(text(entry, "Version"));
    }
    emit playbackListEffectsReply(senderID, requestID, effects, versions);
}

void ManagerLink::handleListScheduleReply(unsigned long senderID, unsigned long requestID, QDomElement &body)
{
    QList<ScheduleItem> items;
    for (QDomNode n = body.firstChild(); !n.isNull(); n = n.nextSibling()) {
        QDomElement entry = n.toElement();
        ScheduleItem item;
        QString raw;
        item.name = text(entry, "Name");
        // The checks stop at the first problem, so a bad entry gives one report, not several.
        if (item.name.isEmpty()) {
            emit errorMessage(tr("No Name in schedule reply"));
            continue;
        }
        raw = text(entry, "dtstart");
        if (raw.isEmpty()) {
            emit errorMessage(tr("No dtstart in schedule reply"));
            continue;
        }
        // Text in another format gives an invalid QDateTime without a report, and the item is
        // kept, so a receiver has to test isValid().
        item.dtstart = QDateTime::fromString(raw, Qt::TextDate);
        // Optional, unlike the fields around it: an empty rrule does not drop the item.
        item.rrule = text(entry, "rrule");
        raw = text(entry, "NextFire");
        if (raw.isEmpty()) {
            emit errorMessage(tr("No NextFire in schedule reply"));
            continue;
        }
        item.nextFire = QDateTime::fromString(raw, Qt::TextDate);
        // Tested apart from the number, so that a missing id and an unreadable one get different
        // messages.
        if (text(entry, "TriggerID").isEmpty()) {
            emit errorMessage(tr("No TriggerID in schedule reply"));
            continue;
        }
        if (!unsignedValue(entry, "TriggerID", item.triggerID, raw)) {
            emit errorMessage(tr("Invalid TriggerID in schedule reply"));
            continue;
        }
        items.append(item);
    }
    emit listScheduleReply(senderID, requestID, items);
}

void ManagerLink::handleConnectionsReply(unsigned long requestID, QDomElement &body)
{
    QList<ConnectionDefinition> definitions;
    for (QDomNode n = body.firstChild(); !n.isNull(); n = n.nextSibling()) {
        QDomElement entry = n.toElement();
        ConnectionDefinition item;
        QString raw;
        // Optional here, unlike in a schedule: a connection without a name is still listed.
        item.name = text(entry, "Name");
        if (text(entry, "Type").isEmpty()) {
            emit errorMessage(tr("No Type in connection reply"));
            continue;
        }
        if (!intValue(entry, "Type", item.type, raw)) {
            emit errorMessage(tr("Invalid Type in connection reply"));
            continue;
        }
        if (text(entry, "ConnectionID").isEmpty()) {
            emit errorMessage(tr("No ConnectionID in connection reply"));
            continue;
        }
        if (!unsignedValue(entry, "ConnectionID", item.connectionID, raw)) {
            emit errorMessage(tr("Invalid connectionID in connection reply"));
            continue;
        }
        if (text(entry, "UniqueID").isEmpty()) {
            emit errorMessage(tr("No UniqueID in connection reply"));
            continue;
        }
        if (!unsignedValue(entry, "UniqueID", item.uniqueID, raw)) {
            emit errorMessage(tr("Invalid UniqueID in connection reply"));
            continue;
        }
        definitions.append(item);
    }
    emit connectionList(requestID, definitions);
}
