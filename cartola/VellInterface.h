#ifndef CARTOLA_VELLINTERFACE_H
#define CARTOLA_VELLINTERFACE_H

#include "OwnedList.h"
#include "VellFixture.h"

#include <QString>

class QDomDocument;
class QDomElement;
class VellXmlSink;

// One output of a supply template; owns its fixtures (in slot order).
class VellInterfaceOutput
{
public:
    quint8 portnum = 1;
    quint8 porttype = 0;
    OwnedList<VellFixture> fixtures;
};

// A supply template: its outputs in output order; owns them.
class VellInterfaceTemplate
{
public:
    VellInterfaceTemplate();
    ~VellInterfaceTemplate();

    bool save(QDomDocument &doc, QDomElement &parent) const;
    void write(VellXmlSink &sink) const;

    quint32 uid = 0xFFFFFFFF;
    QString name;
    bool locked = true;
    double xoffset = 0;
    double yoffset = 0;
    OwnedList<VellInterfaceOutput> outputs;
};

// A supply placed on the map.
class VellInterface
{
public:
    // Region 666 means "no region".
    static constexpr quint32 NoRegion = 666;

    VellInterface();
    ~VellInterface();

    bool save(QDomDocument &doc, QDomElement &parent) const;
    void write(VellXmlSink &sink) const;

    quint32 uid = 0xFFFFFFFF;
    quint32 templateid = 0xFFFFFFFF;
    quint32 region = NoRegion;
    QString name;
    double x = 0;
    double y = 0;
    double theta = 0;
    QString ip;
    QString mac;
    quint8 flags = 0;
    quint32 sn = 0xFFFFFFFF;
    quint16 ver = 0;
    quint32 uni = 0;
    QString vers;
    QString id;
};

#endif
