/*
 * Plain value type for one listed connection, with numbers starting at zero and comparison by
 * value.
 */
#ifndef MANAGERLINK_CONNECTIONDEFINITION_H
#define MANAGERLINK_CONNECTIONDEFINITION_H

#include <QList>
#include <QString>

// One connection of a ListConnectionsReply.
class ConnectionDefinition
{
public:
    QString name;
    int type = 0;
    unsigned long connectionID = 0;
    unsigned long uniqueID = 0;

    bool operator==(const ConnectionDefinition &o) const
    {
        // A new field must be added here too, or differing entries would compare equal.
        return name == o.name && type == o.type && connectionID == o.connectionID
            && uniqueID == o.uniqueID;
    }
    bool operator!=(const ConnectionDefinition &o) const { return !(*this == o); }
};

#endif
