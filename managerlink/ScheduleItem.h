/*
 * Plain value record whose equality covers every field, so a moved next fire time alone makes two
 * entries differ.
 */
#ifndef MANAGERLINK_SCHEDULEITEM_H
#define MANAGERLINK_SCHEDULEITEM_H

#include <QDateTime>
#include <QList>
#include <QString>

// One entry of a ListScheduleReply.
class ScheduleItem
{
public:
    QString name;
    QDateTime dtstart;
    QString rrule;
    QDateTime nextFire;
    unsigned long triggerID = 0;

    bool operator==(const ScheduleItem &o) const
    {
        // QDateTime compares instants, so equal moments in different time zones match.
        return name == o.name && dtstart == o.dtstart && rrule == o.rrule
            && nextFire == o.nextFire && triggerID == o.triggerID;
    }
    bool operator!=(const ScheduleItem &o) const { return !(*this == o); }
};

#endif
