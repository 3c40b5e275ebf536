#ifndef ZELM_TESTS_MANAGERLISTS_H
#define ZELM_TESTS_MANAGERLISTS_H

// Lists for the manager's list replies that tests and benchmarks send
// through the fake. Header only: it needs the client library's record
// types, which the fake itself does without.

#include <QList>
#include <QString>

#include "EventItem.h"
#include "ManagerLinkTypes.h"

namespace ManagerLists {

// The largest list a manager sends: 10,000 event records (4.4 MB as
// UTF-16LE), their names, shows and zones all different or few.
inline QList<EventItem> largestEventList()
{
    QList<EventItem> events;
    for (int n = 0; n < 10000; ++n) {
        EventItem e;
        e.name = QStringLiteral("Event %1").arg(n);
        e.trigger = quint32(n);
        e.show = QStringLiteral("show%1.show").arg(n % 50);
        e.zone = QStringLiteral("Zone %1").arg(n % 7);
        e.transitionType = TransitionType(n % 3);
        e.transitionTime = n % 1000;
        events.append(e);
    }
    return events;
}

} // namespace ManagerLists

#endif
