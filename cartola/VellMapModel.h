#ifndef CARTOLA_VELLMAPMODEL_H
#define CARTOLA_VELLMAPMODEL_H

#include <QString>

class VellMapModel
{
public:
    QString getVersion() const;
    int getBuildNumber() const;
};

#endif
