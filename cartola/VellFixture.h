#ifndef CARTOLA_VELLFIXTURE_H
#define CARTOLA_VELLFIXTURE_H

#include "OwnedList.h"

#include <QString>

class QDomDocument;
class QDomElement;
class VellXmlSink;

// One light node of a fixture template, relative to the template's origin.
class VellNode
{
public:
    double x = 0;
    double y = 0;
    int addr = 0;
};

// A fixture placed on one output of a supply template.
class VellFixture
{
public:
    VellFixture();
    ~VellFixture();

    bool save(QDomDocument &doc, QDomElement &parent) const;
    void write(VellXmlSink &sink) const;

    quint32 templateid = 0xFFFFFFFF;
    QString name;
    double x = 0;
    double y = 0;
    double theta = 0;
    int baseaddr = 0;
};

// A named chain of light nodes; owns its nodes.
class VellFixtureTemplate
{
public:
    VellFixtureTemplate();
    ~VellFixtureTemplate();

    bool save(QDomDocument &doc, QDomElement &parent) const;
    void write(VellXmlSink &sink) const;
    void getBounds(double &minx, double &miny, double &maxx, double &maxy) const;

    quint32 uid = 0xFFFFFFFF;
    QString name;
    bool locked = true;
    double xoffset = 0;
    double yoffset = 0;
    OwnedList<VellNode> nodelist;
};

#endif
